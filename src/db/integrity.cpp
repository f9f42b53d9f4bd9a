/*
 * Examines a record file or key index read-only and collects its flaws as lines of German text,
 * without going through the database's failure report. The header and the chain of free records
 * are checked first, for both kinds of file. For an index the tree is then walked from the root,
 * using the free-record marks to spot pages that are both free and in use, and its entries are
 * gathered in key order. Last come the pages that are neither free nor reached, which is why the
 * walk has to be finished by then.
 */
#include "db/integrity.h"

#include <optional>

#include "db/key_index.h"
#include "db/page_format.h"
#include "db/record_file.h"
#include "platform/cp437.h"
#include "platform/record_io.h"

namespace db {

namespace {

std::string N(int64_t v) {
  return std::to_string(v);
}

FileCheck ReadAndCheck(platform::RecordIo& io, std::string_view name, int recordLength) {
  FileCheck c;
  c.openCode = io.OpenReadOnly(name);
  if (c.openCode != 0) {
    c.problems.push_back("Datei kann nicht geöffnet werden (Fehler "_cp + N(c.openCode) + ")");
    return c;
  }
  c.opened = true;
  std::vector<uint8_t> header(kHeaderBytes);
  int code = 0;
  if (io.ReadAt(0, header.data(), header.size(), code) != header.size()) {
    c.problems.push_back("Kopfsatz fehlt oder ist unvollständig"_cp);
    return c;
  }
  const RecordHeader h = RecordHeader::Decode(header.data());
  c.firstFree = h.firstFree;
  c.freeCount = h.freeCount;
  c.rootPage = h.rootPage;
  c.recordLength = h.recordLength;
  if (c.recordLength != recordLength) {
    c.problems.push_back("Satzlänge im Kopfsatz ist "_cp + N(c.recordLength) + " statt "_cp +
                         N(recordLength));
    return c;
  }
  const uint64_t size = io.Size();
  // Record 0 is the header and counts here: 1000 bytes at length 100 make 10 records, of which 1
  // to 9 can hold data. The limit keeps the cast from overflowing on a huge file.
  c.recordCount = int32_t(std::min<uint64_t>(size / uint64_t(recordLength), INT32_MAX));
  if (size % uint64_t(recordLength) != 0)
    c.problems.push_back("Dateilänge "_cp + N(int64_t(size)) +
                         " ist kein Vielfaches der Satzlänge"_cp);
  c.onFreeChain.assign(std::size_t(std::max(c.recordCount, 1)), false);

  if (c.freeCount < 0 || c.freeCount > c.recordCount - 1)
    c.problems.push_back("Anzahl freier Sätze "_cp + N(c.freeCount) + " passt nicht zu "_cp +
                         N(c.recordCount) + " Sätzen"_cp);
  // Follow the chain at most once around the file: a repeat is a loop.
  int32_t r = c.firstFree;
  int32_t length = 0;
  bool broken = false;
  std::vector<uint8_t> link(4);
  // The link -1 ends the chain. The range check must come before the marks are indexed, and since
  // each round marks a new record, even a damaged chain ends. A chain 3, 5, 3 stops at the second
  // 3.
  while (r != -1) {
    if (r < 1 || r >= c.recordCount) {
      c.problems.push_back("Kette freier Sätze zeigt auf Satz "_cp + N(r) +
                           " außerhalb der Datei"_cp);
      broken = true;
      break;
    }
    if (c.onFreeChain[std::size_t(r)]) {
      c.problems.push_back("Kette freier Sätze läuft im Kreis (Satz "_cp + N(r) + ")");
      broken = true;
      break;
    }
    c.onFreeChain[std::size_t(r)] = true;
    ++length;
    // A free record keeps the number of the next free one in its first four bytes.
    if (io.ReadAt(uint64_t(r) * uint64_t(recordLength), link.data(), 4, code) != 4) {
      c.problems.push_back("Satz "_cp + N(r) + " ist nicht lesbar"_cp);
      broken = true;
      break;
    }
    r = DecodeFreeLink(link.data());
  }
  // After a break the length covers only part of the chain, so comparing it would add a misleading
  // second message.
  if (!broken && length != c.freeCount)
    c.problems.push_back("Kette freier Sätze hat "_cp + N(length) +
                         " Sätze, der Kopfsatz nennt "_cp + N(c.freeCount));
  c.chainSound = !broken && length == c.freeCount;
  return c;
}

// State of one walk through an index tree. It refers to the caller's check results and writes
// straight into them, so it must not outlive them.
struct TreeWalk {
  platform::RecordIo& io;
  int keyLength;
  int pageSize;
  const FileCheck& file;
  std::vector<bool> seen;
  std::vector<IndexEntry>& entries;
  std::vector<std::string>& problems;
  // 0 until the first leaf is reached; that leaf then sets the depth that the others must have.
  int leafDepth = 0;
  int32_t pages = 0;

  void Problem(int32_t page, const std::string& text) {
    problems.push_back("Seite "_cp + N(page) + ": " + text);
  }

  // Visits a page and its subtree in key order. The bounds are the separator keys around this page
  // in its ancestors, both exclusive, and an absent one means no limit on that side. The root is
  // level 1. Range is tested before the page number indexes the marks, and a page that fails an
  // early test is abandoned with its whole subtree.
  void Visit(int32_t page, int level, const std::optional<std::string>& lower,
             const std::optional<std::string>& upper) {
    if (level > kMaxLevels) {
      Problem(page, "Baum ist tiefer als 5 Ebenen"_cp);
      return;
    }
    if (page < 1 || page >= file.recordCount) {
      Problem(page, "liegt außerhalb der Datei"_cp);
      return;
    }
    if (file.onFreeChain[std::size_t(page)]) {
      Problem(page, "steht in der Kette freier Sätze, wird aber benutzt"_cp);
      return;
    }
    // Catches two parents sharing a child as well as a link back to an ancestor, which would
    // otherwise be followed again.
    if (seen[std::size_t(page)]) {
      Problem(page, "wird mehrfach benutzt"_cp);
      return;
    }
    seen[std::size_t(page)] = true;
    ++pages;
    std::vector<uint8_t> rec(static_cast<std::size_t>(pageSize));
    int code = 0;
    if (io.ReadAt(uint64_t(page) * uint64_t(pageSize), rec.data(), rec.size(), code) !=
        rec.size()) {
      Problem(page, "ist nicht lesbar"_cp);
      return;
    }
    Page decoded;
    const PageFlaws flaws = DecodePage(rec.data(), keyLength, decoded);
    const int count = flaws.storedCount;
    // Only the root may fall below the usual minimum, down to a single entry.
    const int minimum = level == 1 ? 1 : kMinItems;
    if (count < minimum || count > kPageItems) {
      Problem(page, "hat "_cp + N(count) + " Einträge (erlaubt "_cp + N(minimum) + " bis 24)"_cp);
      // A page with too few entries is still examined further; only a count that cannot be used to
      // read the items ends the visit.
      if (flaws.CountOutOfRange()) return;
    }
    if (flaws.firstLongKey != 0)
      Problem(page, "Schlüssel "_cp + N(flaws.firstLongKey) + " ist länger als "_cp + N(keyLength));
    std::vector<IndexEntry> items(static_cast<std::size_t>(count));
    // One more child than entries: children[i] lies left of items[i] and children[i + 1] right of
    // it. The decoded page numbers its items from 1, the vectors here from 0.
    std::vector<int32_t> children(static_cast<std::size_t>(count) + 1);
    children[0] = decoded.leftChild;
    for (int i = 0; i < count; ++i) {
      const PageItem& item = decoded.items[std::size_t(i) + 1];
      items[std::size_t(i)].dataRef = item.dataRef;
      items[std::size_t(i)].key.assign(item.Key());
      children[std::size_t(i) + 1] = item.childPage;
    }
    for (int i = 0; i < count; ++i) {
      const std::string& k = items[std::size_t(i)].key;
      const std::string* before = i > 0   ? &items[std::size_t(i) - 1].key
                                  : lower ? &*lower
                                          : nullptr;
      // The first key is compared with the lower bound, later ones with their predecessor. Equal
      // keys count as a flaw too, and only the first offence on a page is reported.
      if (before && CompareKeys(*before, k) >= 0) {
        Problem(page, "Schlüssel "_cp + N(i + 1) + " steht nicht in aufsteigender Folge"_cp);
        break;
      }
    }
    if (upper && count > 0 && CompareKeys(items.back().key, *upper) >= 0)
      Problem(page, "Schlüssel liegen nicht unter dem Trennschlüssel der Elternseite"_cp);
    int zeroLinks = 0;
    for (int32_t child : children) zeroLinks += child == 0;
    // A leaf has only zero links, an inner page none. With 3 entries there are 4 links, so 1 to 3
    // zeros fit neither kind and the subtree is given up.
    if (zeroLinks != 0 && zeroLinks != count + 1) {
      Problem(page, "Verweise auf Unterseiten sind teils leer"_cp);
      return;
    }
    if (zeroLinks != 0) {
      if (leafDepth == 0) leafDepth = level;
      if (level != leafDepth)
        Problem(page, "Blatt in Tiefe "_cp + N(level) + " statt "_cp + N(leafDepth));
      for (auto& item : items) entries.push_back(item);
      return;
    }
    // Child, entry, child keeps the entries sorted. With keys C and F the three children get the
    // bounds lower to C, C to F and F to upper.
    for (int i = 0; i <= count; ++i) {
      std::optional<std::string> lo =
          i == 0 ? lower : std::optional<std::string>(items[std::size_t(i) - 1].key);
      std::optional<std::string> hi =
          i == count ? upper : std::optional<std::string>(items[std::size_t(i)].key);
      Visit(children[std::size_t(i)], level + 1, lo, hi);
      if (i < count) entries.push_back(items[std::size_t(i)]);
    }
  }
};

}  // namespace

FileCheck CheckRecordFileIntegrity(std::string_view name, int recordLength) {
  platform::RecordIo io;
  return ReadAndCheck(io, name, recordLength);
}

IndexCheck CheckIndexIntegrity(std::string_view name, int keyLength) {
  IndexCheck c;
  platform::RecordIo io;
  // A page is one record of the index file, so the page size serves as the record length to
  // expect.
  const int pageSize = PageSize(keyLength);
  c.file = ReadAndCheck(io, name, pageSize);
  // Copied, so that flaws of the tree are added to the index's list only and the file's own list
  // stays as it was.
  c.problems = c.file.problems;
  if (!c.file.opened || c.file.recordLength != pageSize || c.file.recordCount < 1) return c;
  // Header fields are as damaged as the file: counted in 64 bits.
  const int64_t used = int64_t(c.file.recordCount) - 1 - int64_t(c.file.freeCount);
  if (c.file.rootPage == 0) {
    // Root 0 stands for an empty index, so no page may be in use: 10 records with 3 free would
    // leave 10 - 1 - 3 = 6 occupied. The free count is relied on only when the chain confirmed it.
    if (c.file.chainSound && used > 0)
      c.problems.push_back("Wurzel ist 0, aber "_cp + N(used) + " Seiten sind belegt"_cp);
    return c;
  }
  TreeWalk walk{
      io,        keyLength, pageSize, c.file, std::vector<bool>(std::size_t(c.file.recordCount)),
      c.entries, c.problems};
  walk.Visit(c.file.rootPage, 1, std::nullopt, std::nullopt);
  c.depth = walk.leafDepth;
  c.pages = walk.pages;
  // With a broken chain, free pages beyond the break would look lost, so the search is left out.
  // Pages below a subtree that the walk gave up are listed here as well, since they were not
  // reached.
  if (c.file.chainSound) {
    for (int32_t r = 1; r < c.file.recordCount; ++r)
      if (!walk.seen[std::size_t(r)] && !c.file.onFreeChain[std::size_t(r)])
        c.problems.push_back("Seite "_cp + N(r) + ": gehört zu keinem Baum (verloren)"_cp);
  }
  return c;
}

}  // namespace db
