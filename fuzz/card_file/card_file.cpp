// The card files under any bytes: the three files are opened through the
// keyed table and through kittwerk's check, export and rebuild, and no card
// that could be read before is missing afterwards.
//
// Input: byte 0 says which files are absent (bit 0 .DAT, bit 1 .ZPA, bit 2
// .TAG); bytes 1..2 and 3..4 are the lengths of the .DAT and .ZPA parts
// (little-endian), which follow; the rest of the input is the .TAG. A short
// input gives short files.
//
// A card that could be read before is
//   - a record the analysis counts as a card (AnalyseCardFile: a readable
//     access code, IsPossibleCard), and
//   - a card the keyed table shows when its cards are walked in key order.
// After the rebuild each is still a card in its record, with the same
// texts (the analysis' cards byte for byte, length bytes clamped). Where the
// rebuild succeeded and no access code is doubled, the files are sound, the
// keyed table finds every card under its code, and a card inserted, marked,
// updated and deleted through it leaves the files sound again.
#include "address/card_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "csv.h"
#include "db/database.h"
#include "platform/memory_budget.h"
#include "platform/program_exit.h"

namespace {

using address::CardFileAnalysis;
using address::CardFileNames;
using address::CardRecord;
using address::RecordKind;

// A directory of the process's own, emptied before each input.
struct Scratch {
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rz-fuzz-cards-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    base = dir + "/K";
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Clear() const {
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e);
  }
  std::string dir, base;
};

void Write(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

void Lay(const Scratch& s, const CardFileNames& n, std::string_view in) {
  const auto byte = [&](std::size_t i) { return i < in.size() ? uint8_t(in[i]) : uint8_t(0); };
  const unsigned absent = byte(0);
  std::size_t dataLength = byte(1) | std::size_t(byte(2)) << 8;
  std::size_t indexLength = byte(3) | std::size_t(byte(4)) << 8;
  std::string_view rest = in.size() > 5 ? in.substr(5) : std::string_view();
  const std::string_view data = rest.substr(0, std::min(dataLength, rest.size()));
  rest.remove_prefix(data.size());
  const std::string_view index = rest.substr(0, std::min(indexLength, rest.size()));
  rest.remove_prefix(index.size());
  s.Clear();
  if (!(absent & 1)) Write(n.data, data);
  if (!(absent & 2)) Write(n.index, index);
  if (!(absent & 4)) Write(n.marks, rest);
}

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "card_file: %s\n", what.c_str());
  std::abort();
}

std::vector<std::string> Texts(const CardRecord& c) {
  std::vector<std::string> t = {
      c.mark.Text(),     c.accessCode.Text(), c.name.Text(), c.firstName.Text(), c.company.Text(),
      c.addition.Text(), c.street.Text(),     c.town.Text(), c.phone.Text(),     c.fax.Text()};
  for (const auto& r : c.remarks) t.push_back(r.Text());
  return t;
}

// A database whose failures end the run as kittwerk's do, silently.
struct Db {
  Db() : budget(platform::MemoryBudget::kDefaultLimit), db(budget) {
    db::StartDatabase(db);
    db.failureExitCode = kittwerk::kExitCannotRun;
    db.reportError = [](const std::string&, int32_t) {};
  }
  platform::MemoryBudget budget;
  db::Database db;
};

struct Shown {
  int32_t record;
  CardRecord card;
};

// The cards the keyed table shows, in key order, read-only. Damage that
// ends the program (a reference outside the data file) ends the walk.
std::vector<Shown> Walk(const CardFileNames& n) {
  std::vector<Shown> shown;
  Db d;
  address::CardFile cards(d.db);
  d.db.dbErrorHook = [&] { cards.Close(); };
  try {
    if (cards.Open(n, db::Access::kReadOnly, false) != address::OpenResult::kOpened) return shown;
    CardRecord c;
    for (int steps = 0; steps < 100000 && cards.Next(c); ++steps)
      shown.push_back({cards.LastRecord(), c});
    for (int steps = 0; steps < 100000 && cards.Previous(c); ++steps) {
    }
    for (const Shown& s : shown) cards.Find(s.card.accessCode.Text(), c);
    cards.Close();
  } catch (const platform::ProgramExit&) {
  }
  return shown;
}

int Kittwerk(const std::vector<std::string>& args, std::string* out = nullptr) {
  std::ostringstream o, e;
  const int exit = kittwerk::RunCommand(args, o, e);
  if (exit < kittwerk::kExitSound || exit > kittwerk::kExitCannotRun)
    Fault("exit code " + std::to_string(exit));
  if (out) *out = o.str();
  return exit;
}

std::map<int32_t, CardRecord> Cards(const CardFileAnalysis& a) {
  std::map<int32_t, CardRecord> cards;
  for (std::size_t r = 1; r < a.records.size(); ++r)
    if (a.kind[r] == RecordKind::kCard) cards.emplace(int32_t(r), a.records[r]);
  return cards;
}

// The export holds one CSV record per card besides its header.
void CheckExport(const std::string& base, const CardFileAnalysis& a) {
  std::string csv;
  if (Kittwerk({"export", base}, &csv) == kittwerk::kExitCannotRun) return;
  std::vector<kittwerk::CsvRecord> records;
  std::string error;
  if (!kittwerk::ParseCsv(csv, records, error)) Fault("export is no CSV: " + error);
  if (records.size() != std::size_t(a.cards) + 1)
    Fault("export of " + std::to_string(a.cards) + " cards has " + std::to_string(records.size()) +
          " records");
}

// Every card of `before` is still a card in its record with the same texts.
void CheckKept(const std::map<int32_t, CardRecord>& before, const std::vector<Shown>& shown,
               const CardFileAnalysis& after, const char* when) {
  auto kept = [&](int32_t r, const CardRecord& card, bool bytes) {
    const auto i = std::size_t(r);
    if (i >= after.kind.size() || after.kind[i] != RecordKind::kCard)
      Fault(std::string(when) + ": the card of record " + std::to_string(r) + " is gone");
    if (bytes ? after.records[i].Encode() != card.Encode() : Texts(after.records[i]) != Texts(card))
      Fault(std::string(when) + ": the card of record " + std::to_string(r) + " changed");
  };
  for (const auto& [r, card] : before) kept(r, card, true);
  for (const Shown& s : shown)
    if (address::IsCard(s.card)) kept(s.record, s.card, false);
}

// Sound files after a successful rebuild: every card found under its code,
// and a card going through its whole life leaves them sound.
void CheckRebuilt(const CardFileNames& n, const std::map<int32_t, CardRecord>& before,
                  const std::vector<Shown>& shown) {
  const CardFileAnalysis a = address::AnalyseCardFile(n);
  if (!a.Sound()) Fault("rebuilt files are not sound");
  CheckKept(before, shown, a, "after rebuild");
  Db d;
  address::CardFile cards(d.db);
  d.db.dbErrorHook = [&] { cards.Close(); };
  try {
    if (cards.Open(n) != address::OpenResult::kOpened) Fault("rebuilt files do not open");
    for (const auto& [r, card] : Cards(a)) {
      CardRecord found;
      if (!cards.Find(card.accessCode.Text(), found) || found.Encode() != card.Encode())
        Fault("card of record " + std::to_string(r) + " not found under its code");
    }
    CardRecord fresh;
    address::ClearCard(fresh);
    fresh.accessCode.Set("\x15 fuzz \xFF");
    fresh.name.SetFullWidth("Neu");
    if (cards.Insert(fresh)) {
      if (!cards.Mark(fresh)) Fault("a new card cannot be marked");
      fresh.town.SetFullWidth("12345 Ort");
      if (!cards.Update(fresh)) Fault("a new card cannot be updated");
      if (!cards.Delete(fresh.accessCode.Text())) Fault("a new card cannot be deleted");
    }
    cards.Close();
  } catch (const platform::ProgramExit& e) {
    Fault("a file failure on rebuilt files (" + std::to_string(e.Code()) + ")");
  }
  const CardFileAnalysis last = address::AnalyseCardFile(n);
  if (!last.Sound()) Fault("files not sound after a card came and went");
  CheckKept(before, shown, last, "after a card came and went");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const Scratch scratch;
  const CardFileNames n = CardFileNames::ForBase(scratch.base);
  Lay(scratch, n, std::string_view(reinterpret_cast<const char*>(data), size));

  const CardFileAnalysis before = address::AnalyseCardFile(n);
  const std::map<int32_t, CardRecord> cards = Cards(before);
  const std::vector<Shown> shown = Walk(n);

  Kittwerk({"check", scratch.base});
  if (before.dataReadable) CheckExport(scratch.base, before);
  const int rebuilt = Kittwerk({"rebuild", scratch.base});
  Kittwerk({"check", scratch.base});

  const CardFileAnalysis after = address::AnalyseCardFile(n);
  CheckKept(cards, shown, after, "after rebuild");
  if (rebuilt != kittwerk::kExitCannotRun && after.duplicates.empty()) {
    CheckRebuilt(n, cards, shown);
    CheckExport(scratch.base, address::AnalyseCardFile(n));
  }
  return 0;
}
