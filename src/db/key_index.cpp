/*
 * Keeps sorted text keys with their data references in a B-tree whose pages are records of a file.
 * Work on the tree goes through GetPage, which serves a page from the cache shared by the
 * database's indexes or reads it into the slot least recently used, writing that slot's changed
 * page back first. Inserts and removals go down to a leaf and repair pages on the way back up, by
 * splitting, borrowing or merging, and may replace the root. Lookups and steps keep a path of page
 * and item numbers in the handle; an insert or removal clears it, because items move. Changed
 * pages and the root reach the file at the latest in CloseIndex, so an index has to be closed to
 * keep its changes.
 */
#include "db/key_index.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/database.h"
#include "db/page_format.h"

namespace db {

// --- Pages on disk --------------------------------------------------------

void PageItem::SetKey(std::string_view k) {
  // Cleared first, so a shorter key leaves no bytes of the previous one behind it in the item.
  key.fill(0);
  keyLength = uint8_t(std::min<std::size_t>(k.size(), kMaxKeyLength));
  std::memcpy(key.data(), k.data(), keyLength);
}

// memcmp compares bytes as unsigned values, which the CP437 order needs for characters above 127.
// When the common part is equal the shorter key comes first: "AB" against "ABC" compares 2 bytes,
// finds them equal and gives -1.
int CompareKeys(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (int c = std::memcmp(a.data(), b.data(), n); c != 0) return c < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace {

Database& Db(KeyIndex& x) {
  return *x.file.db;
}
// One cache serves the indexes of a database, so a slot is identified by its owner and record
// number together.
PageCache& Cache(KeyIndex& x) {
  return x.file.db->cache;
}

// Records reserved beyond those an insert needs (ReserveForInsert).
constexpr int32_t kReserveAhead = 15;

// Shortens the caller's own string, so after an operation the caller sees the key as it was really
// used.
void CutKey(const KeyIndex& x, std::string& key) {
  if (key.size() > x.keyLength) key.resize(x.keyLength);
}

// Must run before Unbind, because the slot's owner supplies both the key length for packing and
// the file to write to. The dirty mark goes only after WriteRecord has returned.
void WriteBack(PageCache& cache, int slot) {
  PageCache::Slot& s = cache.At(slot);
  if (s.owner == nullptr || !s.dirty) return;
  std::array<uint8_t, kWorkBufferBytes> record;
  PackPage(*s.page, s.owner->keyLength, record.data());
  WriteRecord(s.owner->file, s.record, record.data());
  s.dirty = false;
}

// The slots of x, each written back first when `write` is set.
void LeaveSlots(KeyIndex& x, bool write) {
  PageCache& cache = Cache(x);
  if (!cache.Allocated()) return;
  // The slots are collected first, so that the walk along the age order is over before Unbind
  // changes anything in it.
  std::vector<int> slots;
  for (int s = cache.Oldest(); s >= 0; s = cache.Newer(s))
    if (cache.At(s).owner == &x) slots.push_back(s);
  for (int s : slots) {
    if (write) WriteBack(cache, s);
    cache.Unbind(s);
  }
  cache.ShrinkToPages();
}

// Changed pages are thrown away here; use FlushIndex where they have to reach the file.
void DropSlots(KeyIndex& x) {
  LeaveSlots(x, false);
}

// Get page: the slot holding page r of x, read into the least recently used
// slot when it is not cached.
int GetPage(KeyIndex& x, int32_t r) {
  Database& db = Db(x);
  PageCache& cache = Cache(x);
  // Record 0 is the file header, so a page number starts at 1.
  if (r < 1 || r >= x.file.recordCount) FailDb(db, x.file, kReadFailed, r);
  int slot = cache.Find(&x, r);
  if (slot < 0) {
    slot = cache.Victim();
    // The victim may hold a changed page, perhaps of another index, so it is written before its
    // buffer is reused. The slot is unbound before the read and bound again only after the checks,
    // so a failed read never leaves a slot that claims to hold a page it does not.
    WriteBack(cache, slot);
    cache.Unbind(slot);
    PageCache::Slot& s = cache.At(slot);
    std::array<uint8_t, kWorkBufferBytes> record;
    ReadRecord(x.file, r, record.data());
    // A page that cannot be one, or a non-root page below the minimum fill,
    // means the file is damaged; going on would only spread the damage.
    if (!UnpackPage(record.data(), x.keyLength, *s.page) ||
        (r != x.root && s.page->itemCount < kMinItems))
      FailDb(db, x.file, kReadFailed, r);
    cache.Bind(slot, &x, r);
  }
  cache.Touch(slot);
  return slot;
}

// New page: a cleared slot bound to a record number taken from the file.
int NewPage(KeyIndex& x) {
  // The new page is empty and its record on disk does not hold it yet; the caller fills it and
  // marks it dirty, or its content would never be written.
  PageCache& cache = Cache(x);
  int slot = cache.Victim();
  WriteBack(cache, slot);
  cache.Unbind(slot);
  const int32_t r = AllocateRecord(x.file);
  *cache.At(slot).page = Page{};
  cache.Bind(slot, &x, r);
  cache.Touch(slot);
  return slot;
}

// Give back a page: its record joins the free chain and its slot is taken
// first for the next page.
void GiveBack(KeyIndex& x, PageRef& page) {
  // The page is not written back: its items have already been copied to the neighbour or, for an
  // emptied root, there are none left.
  FreeRecord(x.file, page.Record());
  Cache(x).Unbind(page.Slot());
}

// Also unbinds the slots, so the index holds nothing in the cache afterwards.
void FlushIndex(KeyIndex& x) {
  LeaveSlots(x, true);
}

// Binary search of a page. Found: the key is item m and r = m - 1.
// Otherwise r is the last item below the key (0: none); the child to follow
// is ChildAfter(r) in both cases.
bool SearchPage(const Page& page, std::string_view key, int& r, int& m) {
  // On a match both bounds move past m, so they end 2 apart; without one they end 1 apart. With 3
  // items and a key equal to item 2, m = 2 sets hi = 1 and lo = 3: found, r = 1. With a key
  // between items 1 and 2 the search ends with hi = 1 and lo = 2: not found, r = 1, and m is
  // merely the last item tried. An empty page gives r = 0.
  int lo = 1, hi = page.itemCount;
  m = 0;
  while (lo <= hi) {
    m = (lo + hi) / 2;
    const int c = CompareKeys(key, page.items[m].Key());
    if (c <= 0) hi = m - 1;
    if (c >= 0) lo = m + 1;
  }
  r = hi;
  return lo - hi > 1;
}

void AppendStep(KeyIndex& x, int32_t page, int32_t item) {
  // The path is never written past its end: a deeper tree is damaged.
  if (x.pathLength >= kMaxLevels) FailDb(Db(x), x.file, kReadFailed, page);
  x.path[x.pathLength++] = {page, item};
}

// Needs a path of at least one step; callers test pathLength or have just appended.
PathStep& LastStep(KeyIndex& x) {
  return x.path[x.pathLength - 1];
}

// Levels count from 1 at the root. The limit also ends the recursion when a damaged link leads
// back to a page higher up.
void CheckLevel(KeyIndex& x, int level, int32_t page) {
  if (level > kMaxLevels) FailDb(Db(x), x.file, kReadFailed, page);
}

void TakeItem(const PageItem& item, int32_t& dataRef, std::string& key) {
  dataRef = item.dataRef;
  key.assign(item.Key());
}

// --- Insert -----------------------------------------------------------------

struct Travelling {
  // True while `item` still needs a place in the level above. After a split, item.childPage is the
  // new right half; if passUp is still true above the root, the tree gets a new root.
  bool passUp = false;
  PageItem item;
};

// Puts t.item directly after item r of p. A full page has 25 items with the new one: the lowest 12
// stay, the 13th travels up and the highest 12 go to a new page on the right.
void InsertIntoPage(KeyIndex& x, PageRef& p, int r, Travelling& t) {
  Page& page = p.page();
  if (page.itemCount < kPageItems) {
    for (int i = page.itemCount; i > r; --i) page.items[i + 1] = page.items[i];
    page.items[r + 1] = t.item;
    ++page.itemCount;
    t.passUp = false;
  } else {
    PageRef q(Cache(x), NewPage(x));
    Page& right = q.page();
    PageItem up;
    // The new item is itself the 13th, so the old items only divide into 1..12 and 13..24.
    if (r == kMinItems) {
      up = t.item;
      for (int i = 1; i <= kMinItems; ++i) right.items[i] = page.items[kMinItems + i];
    } else if (r < kMinItems) {
      // Old item 12 becomes the 13th and must be copied before the shift overwrites it. With r =
      // 5, items 6..11 move to 7..12, the new one becomes item 6, and 13..24 go to the right page.
      up = page.items[kMinItems];
      for (int i = kMinItems - 1; i > r; --i) page.items[i + 1] = page.items[i];
      page.items[r + 1] = t.item;
      for (int i = 1; i <= kMinItems; ++i) right.items[i] = page.items[kMinItems + i];
    } else {
      // Old item 13 travels up. With r = 15, items 14 and 15 become 1 and 2 of the right page, the
      // new item becomes 3, and 16..24 become 4..12.
      up = page.items[kMinItems + 1];
      for (int i = kMinItems + 2; i <= r; ++i) right.items[i - kMinItems - 1] = page.items[i];
      right.items[r - kMinItems] = t.item;
      for (int i = r + 1; i <= kPageItems; ++i) right.items[i - kMinItems] = page.items[i];
    }
    for (int i = kMinItems + 1; i <= kPageItems; ++i) page.items[i] = PageItem{};
    page.itemCount = kMinItems;
    right.itemCount = kMinItems;
    // The subtree behind the middle item holds keys between it and the right page's first item, so
    // it becomes that page's leftmost child. Only then may the middle item's link be turned to the
    // new page.
    right.leftChild = up.childPage;
    up.childPage = q.Record();
    q.MarkDirty();
    t.item = up;
    t.passUp = true;
  }
  p.MarkDirty();
}

// Running out below a leaf (page 0) sets passUp, and each level on the way back inserts what it is
// handed until a page has room. A key already present sets dbOk to false and leaves every page
// unchanged.
void Descend(KeyIndex& x, int32_t pageNo, int level, std::string_view key, Travelling& t) {
  if (pageNo == 0) {
    t.passUp = true;
    return;
  }
  CheckLevel(x, level, pageNo);
  PageRef p(Cache(x), GetPage(x, pageNo));
  int r, m;
  if (SearchPage(p.page(), key, r, m)) {
    Db(x).dbOk = false;
    t.passUp = false;
    return;
  }
  Descend(x, p->ChildAfter(r), level + 1, key, t);
  if (t.passUp) InsertIntoPage(x, p, r, t);
}

// --- Remove -----------------------------------------------------------------

void RemoveItem(Page& page, int m) {
  // The item's child link disappears with it, so the subtree behind it must already be empty,
  // merged or given back.
  for (int i = m; i < page.itemCount; ++i) page.items[i] = page.items[i + 1];
  page.items[page.itemCount] = PageItem{};
  --page.itemCount;
}

// Page `childNo` below item r of `a` holds 11 items: borrow from a
// neighbour or merge with it.
void Rebalance(KeyIndex& x, PageRef& a, int32_t childNo, int r, bool& tooSmall) {
  Database& db = Db(x);
  // GetPage tests the minimum fill only on pages it reads from disk; the child with 11 items
  // passes because it was just in use and is still cached.
  PageRef b(Cache(x), GetPage(x, childNo));
  const int n = a->itemCount;
  // A valid parent has at least one item, hence at least two children, so a neighbour exists.
  // Equal slots would mean that a link leads back to the same page.
  if (b->itemCount != kMinItems - 1 || b.Slot() == a.Slot() || n < 1 || r < 0 || r > n)
    FailDb(db, x.file, kReadFailed, childNo);
  if (r < n) {
    const int32_t neighbourNo = a->items[r + 1].childPage;
    PageRef nb(Cache(x), GetPage(x, neighbourNo));
    if (nb->itemCount < kMinItems || nb.Slot() == b.Slot() || nb.Slot() == a.Slot())
      FailDb(db, x.file, kReadFailed, neighbourNo);
    // k counts the items the child gains, one of them through the parent. A neighbour with 24
    // gives k = 6, leaving 17 and 18; one with 13 gives k = 1, leaving 12 and 12. With 12 nothing
    // can be spared (k = 0), and 11 + 1 separator + 12 fill one page exactly.
    const int k = (nb->itemCount - (kMinItems - 1)) / 2;
    // Keys never pass directly between neighbours: the separator comes down and another item takes
    // its place, which keeps the order. Coming down, it takes the neighbour's leftmost subtree,
    // whose keys lie just above it.
    PageItem separator = a->items[r + 1];
    separator.childPage = nb->leftChild;
    b->items[kMinItems] = separator;
    if (k > 0) {
      for (int i = 1; i <= k - 1; ++i) b->items[kMinItems + i] = nb->items[i];
      // Item k becomes the new separator. Its subtree turns into the neighbour's leftmost child,
      // and its link now names the neighbour.
      PageItem middle = nb->items[k];
      nb->leftChild = middle.childPage;
      middle.childPage = neighbourNo;
      a->items[r + 1] = middle;
      const int left = nb->itemCount - k;
      for (int i = 1; i <= left; ++i) nb->items[i] = nb->items[i + k];
      for (int i = left + 1; i <= nb->itemCount; ++i) nb->items[i] = PageItem{};
      nb->itemCount = uint8_t(left);
      b->itemCount = uint8_t(kMinItems - 1 + k);
      tooSmall = false;
      nb.MarkDirty();
    } else {
      for (int i = 1; i <= kMinItems; ++i) b->items[kMinItems + i] = nb->items[i];
      b->itemCount = kPageItems;
      // The merge takes one item from the parent, which may now be too small itself; tooSmall
      // hands that on to the caller one level up.
      RemoveItem(a.page(), r + 1);
      GiveBack(x, nb);
      tooSmall = a->itemCount < kMinItems;
    }
    b.MarkDirty();
  } else {
    // Reached only with r = n: the child is the last one, so the left neighbour has to help.
    const int32_t neighbourNo = a->ChildAfter(r - 1);
    PageRef nb(Cache(x), GetPage(x, neighbourNo));
    if (nb->itemCount < kMinItems || nb.Slot() == b.Slot() || nb.Slot() == a.Slot())
      FailDb(db, x.file, kReadFailed, neighbourNo);
    const int k = (nb->itemCount - (kMinItems - 1)) / 2;
    if (k > 0) {
      const int c = nb->itemCount;
      // Shifted from the top down because the ranges overlap. With 16 items in the neighbour, k =
      // 2: its item 16 becomes the child's item 1, the separator item 2, and item 15 goes up to
      // the parent, leaving 14 and 13.
      for (int i = kMinItems - 1; i >= 1; --i) b->items[i + k] = b->items[i];
      PageItem separator = a->items[r];
      separator.childPage = b->leftChild;
      b->items[k] = separator;
      for (int j = 1; j <= k - 1; ++j) b->items[j] = nb->items[c - k + 1 + j];
      PageItem middle = nb->items[c - k + 1];
      b->leftChild = middle.childPage;
      middle.childPage = childNo;
      a->items[r] = middle;
      for (int i = c - k + 1; i <= c; ++i) nb->items[i] = PageItem{};
      nb->itemCount = uint8_t(c - k);
      b->itemCount = uint8_t(kMinItems - 1 + k);
      tooSmall = false;
      b.MarkDirty();
    } else {
      // Here the child is emptied into its left neighbour: the separator becomes item 13 and the
      // child's 11 items become 14..24. As r = n, the parent's last item is the one to drop, and
      // the child's record is given back.
      PageItem separator = a->items[r];
      separator.childPage = b->leftChild;
      nb->items[kMinItems + 1] = separator;
      for (int i = 1; i <= kMinItems - 1; ++i) nb->items[kMinItems + 1 + i] = b->items[i];
      nb->itemCount = kPageItems;
      a->items[n] = PageItem{};
      --a->itemCount;
      GiveBack(x, b);
      tooSmall = a->itemCount < kMinItems;
    }
    nb.MarkDirty();
  }
  a.MarkDirty();
}

// Replaces item m of `holder` by the greatest key of the subtree at pageNo.
void FromRight(KeyIndex& x, int32_t pageNo, int level, PageRef& holder, int m, bool& tooSmall) {
  CheckLevel(x, level, pageNo);
  PageRef q(Cache(x), GetPage(x, pageNo));
  const int n = q->itemCount;
  // The greatest key lies behind the last link of every page down to the leaf. Each level repairs
  // its own child on the way back.
  const int32_t down = q->items[n].childPage;
  if (down != 0) {
    FromRight(x, down, level + 1, holder, m, tooSmall);
    if (tooSmall) Rebalance(x, q, down, n, tooSmall);
  } else {
    PageItem last = q->items[n];
    // The replacement takes over the removed item's link; otherwise the subtree to the right of it
    // would be lost.
    last.childPage = holder->items[m].childPage;
    holder->items[m] = last;
    q->items[n] = PageItem{};
    --q->itemCount;
    tooSmall = q->itemCount < kMinItems;
    q.MarkDirty();
    holder.MarkDirty();
  }
}

using FoundHook = std::function<void(int32_t)>;

// dataRef is set only when the key is found; an absent key ends at page 0 with dbOk false and no
// page changed. tooSmall tells the level above that this page fell to 11 items.
void RemoveFrom(KeyIndex& x, int32_t pageNo, int level, std::string_view key, int32_t& dataRef,
                bool& tooSmall, const FoundHook* hook) {
  if (pageNo == 0) {
    Db(x).dbOk = false;
    tooSmall = false;
    return;
  }
  CheckLevel(x, level, pageNo);
  PageRef p(Cache(x), GetPage(x, pageNo));
  int r, m;
  const bool found = SearchPage(p.page(), key, r, m);
  const int32_t child = p->ChildAfter(r);
  if (found) {
    dataRef = p->items[m].dataRef;
    if (hook) (*hook)(dataRef);
    // Links in a page are either all 0 or none, so one zero link proves a leaf and the item can go
    // directly.
    if (child == 0) {
      RemoveItem(p.page(), m);
      tooSmall = p->itemCount < kMinItems;
      p.MarkDirty();
    } else {
      // In an inner page the item also separates two subtrees, so it is replaced rather than
      // removed. The child after r = m - 1 is the subtree to its left, whose greatest key can
      // stand in its place.
      FromRight(x, child, level + 1, p, m, tooSmall);
      if (tooSmall) Rebalance(x, p, child, r, tooSmall);
    }
  } else {
    RemoveFrom(x, child, level + 1, key, dataRef, tooSmall, hook);
    if (tooSmall) Rebalance(x, p, child, r, tooSmall);
  }
}

}  // namespace

// --- Operations -------------------------------------------------------------

KeyIndex::~KeyIndex() {
  // Slots refer to their owner by address; one left bound would make a later WriteBack reach into
  // a destroyed handle.
  DropSlots(*this);
}

namespace {
// Before a create or open: the cache exists, the handle holds nothing.
void Reset(KeyIndex& x) {
  AllocatePageCache(Db(x));
  // Pages left from an earlier file would otherwise be found under the same handle and record
  // number and be taken for pages of the new file.
  DropSlots(x);
  x.keyLength = 0;
  x.root = 0;
  x.pathLength = 0;
  x.reservedDepth = -1;
}
}  // namespace

void CreateIndex(KeyIndex& x, std::string_view name, int keyLength) {
  Database& db = Db(x);
  Reset(x);
  db.dbStatus = int16_t(CreateFileOnly(x.file, name, PageSize(keyLength)));
  if (keyLength > kMaxKeyLength || keyLength < 1) db.dbStatus = kKeyTooLong;
  CheckDbStatus(db, x.file, 0);
  // No page is made here: the root stays 0 until the first insert creates one.
  WriteNewHeader(x.file);
  x.keyLength = uint8_t(keyLength);
  db.dbOk = true;
}

void OpenIndex(KeyIndex& x, std::string_view name, int keyLength, Access access) {
  Database& db = Db(x);
  Reset(x);
  const int code = OpenFileOnly(x.file, name, PageSize(keyLength), access);
  if (code != 0) {
    db.dbStatus = int16_t(code);
    db.dbOk = false;
    return;
  }
  if (keyLength > kMaxKeyLength || keyLength < 1) FailDb(db, x.file, kKeyTooLong, 0);
  ReadHeader(x.file, kPageSizeMismatch);
  x.keyLength = uint8_t(keyLength);
  x.root = x.file.rootPage;
  // A root outside the file, or no root while pages are in use, is a
  // damaged header (typically a program stop without closing the index).
  if (x.root != 0 && (x.root < 1 || x.root >= x.file.recordCount))
    FailDb(db, x.file, kReadFailed, x.root);
  if (x.root == 0 && UsedRecordCount(x.file) > 0) FailDb(db, x.file, kReadFailed, 0);
  db.dbOk = true;
}

void CloseIndex(KeyIndex& x) {
  if (!x.file.IsOpen()) return;
  // Pages go out while the file is still open, and the root is put into the file's header fields
  // before CloseRecordFile. A second close does nothing.
  FlushIndex(x);
  x.file.rootPage = x.root;
  x.pathLength = 0;
  CloseRecordFile(x.file);
}

bool LookupKey(KeyIndex& x, int32_t& dataRef, std::string& key) {
  Database& db = Db(x);
  CutKey(x, key);
  db.dbOk = false;
  x.pathLength = 0;
  int32_t pageNo = x.root;
  bool found = false;
  while (pageNo != 0 && !found) {
    AppendStep(x, pageNo, 0);
    PageRef p(Cache(x), GetPage(x, pageNo));
    int r, m;
    if (SearchPage(p.page(), key, r, m)) {
      dataRef = p->items[m].dataRef;
      // A found key becomes the position itself, not the item before it.
      r = m;
      found = true;
    }
    LastStep(x).item = r;
    pageNo = p->ChildAfter(r);
  }
  if (!found && x.pathLength > 0) {
    // The position becomes the greatest key below the search key.
    while (x.pathLength > 1 && LastStep(x).item == 0) --x.pathLength;
    // Still 0 at the root means that no key is smaller. Without a position, NextEntry starts at
    // the first key, which is then the right successor.
    if (LastStep(x).item == 0) x.pathLength = 0;
  }
  db.dbOk = found;
  return found;
}

// The next key is the first one in the subtree behind the current item or, in a leaf, the
// following item. When a page is used up the path climbs: having come down behind item 3 of the
// parent, the next key is the parent's item 4. Without a position it starts at the smallest key,
// so a call after the end starts over.
bool NextEntry(KeyIndex& x, int32_t& dataRef, std::string& key) {
  Database& db = Db(x);
  int32_t pageNo;
  if (x.pathLength == 0) {
    pageNo = x.root;
  } else {
    PageRef p(Cache(x), GetPage(x, LastStep(x).page));
    pageNo = p->ChildAfter(std::clamp<int32_t>(LastStep(x).item, 0, p->itemCount));
  }
  while (pageNo != 0) {
    // Entered with item 0, so the increment below arrives at item 1 of the leaf.
    AppendStep(x, pageNo, 0);
    PageRef p(Cache(x), GetPage(x, pageNo));
    pageNo = p->leftChild;
  }
  if (x.pathLength > 0) {
    for (;;) {
      PageRef p(Cache(x), GetPage(x, LastStep(x).page));
      if (LastStep(x).item < p->itemCount) {
        ++LastStep(x).item;
        TakeItem(p->items[LastStep(x).item], dataRef, key);
        break;
      }
      if (x.pathLength == 1) {
        x.pathLength = 0;  // the end was passed
        break;
      }
      --x.pathLength;
    }
  }
  db.dbOk = x.pathLength > 0;
  return db.dbOk;
}

// Mirror image of NextEntry: from item 4 it goes to the subtree behind item 3 and takes the last
// item on each level, or item 3 itself in a leaf. A step at item 0 has nothing before it in its
// page, so the path climbs to the item it came down behind. Without a position it starts at the
// greatest key.
bool PreviousEntry(KeyIndex& x, int32_t& dataRef, std::string& key) {
  Database& db = Db(x);
  int32_t pageNo;
  if (x.pathLength == 0) {
    pageNo = x.root;
  } else {
    PageRef p(Cache(x), GetPage(x, LastStep(x).page));
    PathStep& last = LastStep(x);
    last.item = std::clamp<int32_t>(last.item - 1, 0, p->itemCount);
    pageNo = p->ChildAfter(last.item);
  }
  while (pageNo != 0) {
    PageRef p(Cache(x), GetPage(x, pageNo));
    AppendStep(x, pageNo, p->itemCount);
    pageNo = p->items[p->itemCount].childPage;
  }
  if (x.pathLength > 0) {
    while (x.pathLength > 1 && LastStep(x).item == 0) --x.pathLength;
    if (LastStep(x).item == 0) {
      x.pathLength = 0;  // the beginning was passed
    } else {
      PageRef p(Cache(x), GetPage(x, LastStep(x).page));
      TakeItem(p->items[LastStep(x).item], dataRef, key);
    }
  }
  db.dbOk = x.pathLength > 0;
  return db.dbOk;
}

bool SeekAtLeast(KeyIndex& x, int32_t& dataRef, std::string& key) {
  if (LookupKey(x, dataRef, key)) return true;
  // The failed lookup stands on the greatest key below the wanted one, so the next key is the
  // smallest above it. With keys B and D, seeking C stands on B and returns D.
  return NextEntry(x, dataRef, key);
}

bool ReserveForInsert(KeyIndex& x, std::string_view key) {
  Database& db = Db(x);
  AllocatePageCache(db);
  if (key.size() > x.keyLength) key = key.substr(0, x.keyLength);
  x.reservedDepth = -1;
  int depth = 0;
  int fullRun = 0;  // full pages at the bottom of the path
  int32_t pageNo = x.root;
  while (pageNo != 0) {
    CheckLevel(x, ++depth, pageNo);
    PageRef p(Cache(x), GetPage(x, pageNo));
    int r, m;
    if (SearchPage(p.page(), key, r, m)) return false;
    x.reservedPath[std::size_t(depth - 1)] = {pageNo, r};
    // A page with room absorbs the split from below, so full pages above it do not matter. A full
    // root, a middle page with room and a full leaf give 1, 0, 1: one new page.
    fullRun = p->itemCount >= kPageItems ? fullRun + 1 : 0;
    pageNo = p->ChildAfter(r);
  }
  int32_t pages = fullRun;
  if (x.root == 0) {
    pages = 1;
  } else if (fullRun == depth) {
    // Every page on the way splits and the root grows a level.
    if (depth == kMaxLevels) FailDb(db, x.file, kIndexFull, x.root);
    // Each level needs a right half and the new root one page more: three full levels need 4.
    pages = depth + 1;
  }
  // Pages split one at a time in a run of inserts: the records for the next
  // splits are written with this one.
  if (pages > 0) ReserveRecords(x.file, pages, kReserveAhead);
  // Set only now, so a key already present leaves no reservation behind.
  x.reservedDepth = depth;
  return true;
}

bool InsertEntry(KeyIndex& x, int32_t dataRef, std::string& key) {
  Database& db = Db(x);
  CutKey(x, key);
  x.pathLength = 0;
  if (!ReserveForInsert(x, key)) {
    db.dbOk = false;
    return false;
  }
  return InsertReservedEntry(x, dataRef, key);
}

bool InsertReservedEntry(KeyIndex& x, int32_t dataRef, std::string& key) {
  Database& db = Db(x);
  CutKey(x, key);
  db.dbOk = true;
  Travelling t;
  t.item.dataRef = dataRef;
  t.item.childPage = 0;
  t.item.SetKey(key);
  const int32_t depth = x.reservedDepth;
  // Used up at once: the insert changes the tree, and the stored path would be wrong for another
  // key.
  x.reservedDepth = -1;
  if (depth < 0) {
    // Without a reservation the key is searched here, and a duplicate is noticed only in this
    // branch.
    Descend(x, x.root, 1, key, t);
  } else {
    // Up the way ReserveForInsert came down: the item goes into the leaf, a
    // split passes its middle item to the level above.
    t.passUp = true;
    for (int32_t level = depth - 1; level >= 0 && t.passUp; --level) {
      const PathStep& step = x.reservedPath[std::size_t(level)];
      PageRef p(Cache(x), GetPage(x, step.page));
      InsertIntoPage(x, p, step.item, t);
    }
  }
  // Either the old root was split or the tree was empty. The old root becomes the leftmost child
  // and the item links to the right half; in an empty tree both are 0, which makes the new root a
  // leaf.
  if (t.passUp) {
    PageRef n(Cache(x), NewPage(x));
    n->itemCount = 1;
    n->leftChild = x.root;
    n->items[1] = t.item;
    x.root = n.Record();
    n.MarkDirty();
  }
  x.pathLength = 0;
  return db.dbOk;
}

bool RemoveEntry(KeyIndex& x, int32_t& dataRef, std::string& key, const FoundHook& found) {
  Database& db = Db(x);
  AllocatePageCache(db);
  CutKey(x, key);
  // A path found before the removal may no longer fit the tree.
  x.reservedDepth = -1;
  db.dbOk = true;
  bool tooSmall = false;
  RemoveFrom(x, x.root, 1, key, dataRef, tooSmall, found ? &found : nullptr);
  // The root may hold fewer than 12 items, so it is replaced only when empty. After its last two
  // children have merged, its leftmost child is the whole tree; for an emptied leaf that is 0, the
  // empty index.
  if (tooSmall && x.root != 0) {
    PageRef p(Cache(x), GetPage(x, x.root));
    if (p->itemCount == 0) {
      const int32_t below = p->leftChild;
      GiveBack(x, p);
      x.root = below;
    }
  }
  x.pathLength = 0;
  return db.dbOk;
}

bool RemoveEntry(KeyIndex& x, int32_t& dataRef, std::string& key) {
  return RemoveEntry(x, dataRef, key, nullptr);
}

void RewindIndex(KeyIndex& x) {
  x.pathLength = 0;
}

int32_t FollowingDataRef(const KeyIndex& x) {
  if (x.pathLength == 0) return 0;
  const PathStep& last = x.path[std::size_t(x.pathLength - 1)];
  const PageCache& cache = x.file.db->cache;
  const int slot = cache.Find(&x, last.page);
  if (slot < 0) return 0;
  const Page& page = *cache.At(slot).page;
  // Only in a leaf, and before its last item, does the next key lie on the same page. Find is used
  // without Touch, so asking does not alter which page is replaced next.
  if (page.leftChild != 0 || last.item < 0 || last.item >= page.itemCount) return 0;
  return page.items[std::size_t(last.item + 1)].dataRef;
}

void ReclaimPages(Database& db, std::size_t missing) {
  PageCache& cache = db.cache;
  // Between two operations (nothing pinned) every page in the cache is as
  // the tree needs it, and a changed page may be written early; within one,
  // or while a failure is reported, only unchanged pages go.
  const bool between = cache.Pins() == 0 && !db.failing;
  std::size_t given = 0;
  for (int s = cache.Oldest(); s >= 0 && given < missing && cache.Buffers() > kCacheSlots;) {
    // Fetched before the buffer is given back, since the slot's place in the age order may not
    // survive that.
    const int next = cache.Newer(s);
    if (!cache.At(s).dirty || between) {
      WriteBack(cache, s);
      if (cache.GiveBackBuffer(s)) given += PageCache::kExtraSlotBytes;
    }
    s = next;
  }
}

}  // namespace db
