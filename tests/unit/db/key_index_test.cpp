/*
 * Tests the key index from two sides: the bytes it leaves on disk and the answers it gives to
 * inserts, removals, lookups and steps. The file tests run with three key lengths, close the index
 * so that its pages are written, and compare the result with pages built by hand. The behaviour
 * tests work on a started database whose failures arrive as DbFailure, which CodeOf turns into a
 * number. Lookups and steps share one position inside the index, so the order of calls within a
 * test matters.
 */
#include "db/key_index.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "db/integrity.h"
#include "db_test_support.h"

namespace {

using dbtest::DbFailure;
using dbtest::FileBytes;

// The leading zero makes byte order agree with number order up to K99. The result has exactly 3
// characters for those numbers, so it stays uncut even at the smallest key length tested.
std::string Key(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "K%02d", i);
  return b;
}

class KeyIndexTest : public dbtest::ScratchDir {
 protected:
  dbtest::TestDb t;
  // Bound to t.db, so t has to stay declared above it. The member can share its name with the
  // namespace because a name before :: is looked up among namespaces and types, not variables.
  db::Database& db = t.db;

  // The key is taken by value because InsertEntry shortens the string it is given when that is too
  // long. Tests that look at the cut call InsertEntry directly.
  bool Insert(db::KeyIndex& x, std::string key, int32_t ref) {
    return db::InsertEntry(x, ref, key);
  }
  bool Remove(db::KeyIndex& x, std::string key) {
    int32_t ref = 0;
    return db::RemoveEntry(x, ref, key);
  }
  // Keys from here on with `step` (NextEntry or PreviousEntry) until it fails.
  std::vector<std::string> Walk(db::KeyIndex& x, bool forward) {
    // The walk lists the whole index only if no position is set beforehand. The failing step that
    // ends the loop clears the position again, so a second walk can follow without a rewind.
    std::vector<std::string> keys;
    int32_t ref;
    std::string k;
    while (forward ? db::NextEntry(x, ref, k) : db::PreviousEntry(x, ref, k)) keys.push_back(k);
    return keys;
  }
  // Reads the file and not the cache, so the index has to be closed first. The header takes up one
  // page size, which puts page r at r * size: page 3 with key length 37 starts at byte 3 * 1109 =
  // 3327.
  db::Page ReadPage(const std::string& name, int keyLength, int32_t r) {
    auto bytes = FileBytes(name);
    const std::size_t size = std::size_t(db::PageSize(keyLength));
    db::Page p;
    EXPECT_TRUE(db::UnpackPage(&bytes[size * std::size_t(r)], keyLength, p));
    return p;
  }
  std::vector<std::string> PageKeys(const db::Page& p) {
    std::vector<std::string> keys;
    // Items are counted from 1, so itemCount itself is the last valid subscript.
    for (int i = 1; i <= p.itemCount; ++i) keys.emplace_back(p.items[std::size_t(i)].Key());
    return keys;
  }
  // Gives 0 when f ends without a reported failure. Exceptions of other types pass through and
  // fail the test.
  int CodeOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const DbFailure& e) {
      return e.code;
    }
    return 0;
  }
};

// --- Hand-built expected files ------------------------------------------------

struct ExpectedItem {
  int32_t dataRef, child;
  std::string key;
};

// The header is padded with zeros to a full page. The page size is stored in two bytes, low byte
// first: 1109 is 0x455, so byte 12 holds 0x55 and byte 13 holds 0x04.
std::vector<uint8_t> ExpectedHeader(int32_t firstFree, int32_t freeCount, int32_t root, int size) {
  std::vector<uint8_t> h(std::size_t(size), 0);
  dbtest::PutI32(h, 0, firstFree);
  dbtest::PutI32(h, 4, freeCount);
  dbtest::PutI32(h, 8, root);
  h[12] = uint8_t(size);
  h[13] = uint8_t(size >> 8);
  return h;
}

// Builds a page as it must stand on disk. Unused bytes stay zero, and as the tests compare whole
// files, the index has to leave zeros there too, even after a split or a merge has moved items
// out.
std::vector<uint8_t> ExpectedPage(int k, int32_t leftChild,
                                  const std::vector<ExpectedItem>& items) {
  std::vector<uint8_t> p(std::size_t(db::PageSize(k)), 0);
  p[0] = uint8_t(items.size());
  dbtest::PutI32(p, 1, leftChild);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // After the count byte and the left child come slots of key length + 9 bytes: two 4-byte
    // numbers, a length byte and the key. With key length 37 the second slot starts at 5 + 46 =
    // 51, and 24 slots give the page size 5 + 24 * 46 = 1109.
    std::size_t at = 5 + i * std::size_t(k + 9);
    dbtest::PutI32(p, at, items[i].dataRef);
    dbtest::PutI32(p, at + 4, items[i].child);
    p[at + 8] = uint8_t(items[i].key.size());
    for (std::size_t j = 0; j < items[i].key.size(); ++j) p[at + 9 + j] = uint8_t(items[i].key[j]);
  }
  return p;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class KeyIndexFileTest : public KeyIndexTest, public ::testing::WithParamInterface<int> {};

TEST_P(KeyIndexFileTest, EmptyIndexIsItsHeader) {
  const int k = GetParam();
  db::KeyIndex x(db);
  db::CreateIndex(x, "X.ZPA", k);
  db::CloseIndex(x);
  // Even without pages the header has to be written: -1 ends the empty free list and root 0 stands
  // for no tree.
  EXPECT_EQ(FileBytes("X.ZPA"), ExpectedHeader(-1, 0, 0, db::PageSize(k)));
}

TEST_P(KeyIndexFileTest, OnePageTree) {
  const int k = GetParam();
  db::KeyIndex x(db);
  db::CreateIndex(x, "X.ZPA", k);
  ASSERT_TRUE(Insert(x, "b", 20));
  ASSERT_TRUE(Insert(x, "a", 10));
  ASSERT_TRUE(Insert(x, "c", 30));
  db::CloseIndex(x);
  // The keys went in as b, a, c but lie sorted in the page. Child numbers are 0 because the root
  // is also a leaf.
  EXPECT_EQ(FileBytes("X.ZPA"),
            Concat({ExpectedHeader(-1, 0, 1, db::PageSize(k)),
                    ExpectedPage(k, 0, {{10, 0, "a"}, {20, 0, "b"}, {30, 0, "c"}})}));
}

TEST_P(KeyIndexFileTest, FirstSplitMovesThe13thKeyIntoANewRoot) {
  const int k = GetParam();
  db::KeyIndex x(db);
  db::CreateIndex(x, "X.ZPA", k);
  // Inserted out of order, so that the split takes the new key into the
  // right half (R > 12).
  for (int i = 1; i <= 25; ++i)
    if (i != 20) {
      ASSERT_TRUE(Insert(x, Key(i), 100 + i));
    }
  // The other 24 keys fill page 1 exactly, so this one forces the split. Of the 25 sorted keys the
  // 13th moves up, leaving 12 on either side.
  ASSERT_TRUE(Insert(x, Key(20), 120));
  db::CloseIndex(x);
  std::vector<ExpectedItem> left, right;
  for (int i = 1; i <= 12; ++i) left.push_back({100 + i, 0, Key(i)});
  for (int i = 14; i <= 25; ++i) right.push_back({100 + i, 0, Key(i)});
  // The left half keeps page 1, the right half takes the new page 2 and the root page 3. The root
  // reaches page 1 through its left child and page 2 through the child of K13.
  EXPECT_EQ(FileBytes("X.ZPA"),
            Concat({ExpectedHeader(-1, 0, 3, db::PageSize(k)), ExpectedPage(k, 0, left),
                    ExpectedPage(k, 0, right), ExpectedPage(k, 1, {{113, 2, Key(13)}})}));
}

TEST_P(KeyIndexFileTest, MergeBackIntoOnePageFreesTwoPages) {
  const int k = GetParam();
  db::KeyIndex x(db);
  db::CreateIndex(x, "X.ZPA", k);
  for (int i = 1; i <= 25; ++i) ASSERT_TRUE(Insert(x, Key(i), 100 + i));
  ASSERT_TRUE(Remove(x, Key(1)));  // left leaf 11, right neighbour 12: merge, root empties
  db::CloseIndex(x);
  // The merged page takes the 11 keys left of the root, K13 from the root and the 12 keys on the
  // right: 24 items, just what a page holds.
  std::vector<ExpectedItem> all;
  for (int i = 2; i <= 25; ++i) all.push_back({100 + i, 0, Key(i)});
  // Page 2 is given back by the merge, then the old root 3.
  std::vector<uint8_t> free3(std::size_t(db::PageSize(k)), 0), free2(free3);
  // The free list is last in, first out: the header names page 3, page 3 names page 2, and -1 ends
  // the chain. The rest of a freed page is expected to be zero.
  dbtest::PutI32(free3, 0, 2);
  dbtest::PutI32(free2, 0, -1);
  EXPECT_EQ(FileBytes("X.ZPA"), Concat({ExpectedHeader(3, 2, 1, db::PageSize(k)),
                                        ExpectedPage(k, 0, all), free2, free3}));
  EXPECT_TRUE(db::CheckIndexIntegrity("X.ZPA", k).Sound());
}

// The three lengths give pages of 1109, 341 and 293 bytes (5 + 24 * (K + 9)), so a layout that
// held for one size only would show.
INSTANTIATE_TEST_SUITE_P(KeyLengths, KeyIndexFileTest, ::testing::Values(37, 5, 3));

// --- Behaviour ------------------------------------------------------------------

TEST_F(KeyIndexTest, EmptyIndexHasNothingToStepTo) {
  db::KeyIndex x(db);
  db::CreateIndex(x, "X.ZPA", 37);
  int32_t ref = -5;
  std::string k = "a";
  EXPECT_FALSE(db::NextEntry(x, ref, k));
  EXPECT_FALSE(db::PreviousEntry(x, ref, k));
  EXPECT_FALSE(db::SeekAtLeast(x, ref, k));
  EXPECT_FALSE(db::LookupKey(x, ref, k));
  // The failed calls must leave the caller's reference as it was.
  EXPECT_EQ(ref, -5);
  int32_t removed = 0;
  EXPECT_FALSE(db::RemoveEntry(x, removed, k));
  db::CloseIndex(x);
}

TEST_F(KeyIndexTest, DuplicateInsertChangesNothing) {
  db::KeyIndex x(db);
  db::CreateIndex(x, "X.ZPA", 37);
  for (int i = 1; i <= 30; ++i) ASSERT_TRUE(Insert(x, Key(i), i));
  db::CloseIndex(x);
  // Taken after a close, so that the file holds the finished tree. The refused insert must then
  // leave it the same byte for byte.
  const auto before = FileBytes("X.ZPA");
  db::OpenIndex(x, "X.ZPA", 37);
  EXPECT_FALSE(Insert(x, Key(17), 99));
  EXPECT_FALSE(db.dbOk);
  db::CloseIndex(x);
  EXPECT_EQ(FileBytes("X.ZPA"), before);
}

TEST_F(KeyIndexTest, SteppingPastEitherEndStartsAgain) {
  db::KeyIndex x(db);
  db::CreateIndex(x, "X.ZPA", 37);
  for (int i = 1; i <= 60; ++i) ASSERT_TRUE(Insert(x, Key(i), i));
  int32_t ref;
  std::string k = Key(60);
  ASSERT_TRUE(db::LookupKey(x, ref, k));
  // A failing step clears the position, so the next step forward starts at the smallest key.
  // Likewise, stepping back from K01 fails, and the step after that gives K60.
  EXPECT_FALSE(db::NextEntry(x, ref, k));
  ASSERT_TRUE(db::NextEntry(x, ref, k));
  EXPECT_EQ(k, Key(1));
  EXPECT_FALSE(db::PreviousEntry(x, ref, k));
  ASSERT_TRUE(db::PreviousEntry(x, ref, k));
  EXPECT_EQ(k, Key(60));
  EXPECT_EQ(ref, 60);
  db::RewindIndex(x);
  EXPECT_EQ(Walk(x, true).size(), 60u);
  EXPECT_EQ(Walk(x, false).size(), 60u);
  db::CloseIndex(x);
}

TEST_F(KeyIndexTest, PositionAfterAFailedLookup) {
  db::KeyIndex x(db);
  db::CreateIndex(x, "X.ZPA", 37);
  // Enough keys for three levels, so that the position climbs several steps.
  std::vector<std::string> keys;
  for (int i = 0; i < 800; ++i) keys.push_back("k" + std::to_string(1000 + 2 * i));
  // 7919 and 800 have no common factor, so the product modulo 800 hits each key once, in scattered
  // order, and no insert is refused as a duplicate.
  for (std::size_t i = 0; i < keys.size(); ++i)
    ASSERT_TRUE(Insert(x, keys[(i * 7919) % keys.size()], int32_t(i)));
  // A failed lookup leaves the position on the greatest smaller key. The probe k1003 stands on
  // k1002, so the neighbours are k1004 and k1000, and k1002 itself is not returned in either
  // direction.
  struct Case {
    std::string probe;
    const char* next;      // nullptr: fails
    const char* previous;  // nullptr: fails
  } cases[] = {
      {"k1001", "k1002", nullptr},  // above the first key only: no key before it
      {"k1003", "k1004", "k1000"},  // the key before the greatest smaller key
      {"k1999", "k2000", "k1996"},
      {"k0", "k1000", "k2598"},  // below all keys: no position, as after a rewind
      {"k9", nullptr, "k2596"},  // above all keys
  };
  for (const auto& c : cases) {
    for (bool forward : {true, false}) {
      int32_t ref;
      std::string k = c.probe;
      // Looked up afresh for both directions, since the step below moves the position.
      ASSERT_FALSE(db::LookupKey(x, ref, k)) << c.probe;
      const char* expected = forward ? c.next : c.previous;
      bool ok = forward ? db::NextEntry(x, ref, k) : db::PreviousEntry(x, ref, k);
      EXPECT_EQ(ok, expected != nullptr) << c.probe << (forward ? " next" : " previous");
      if (ok && expected) {
        EXPECT_EQ(k, expected) << c.probe;
      }
    }
  }
  db::CloseIndex(x);
}

TEST_F(KeyIndexTest, KeysOrderByByteValue) {
  db::KeyIndex x(db);
  db::CreateIndex(x, "X.ZPA", 37);
  // The bytes 0x81 and 0x84 have to compare as unsigned values, above the ASCII letters. With
  // signed characters they would sort in front of them.
  const std::vector<std::string> keys = {"meier", "Meiers",   "M\x81ller", "Meier",
                                         "zz",    "\x84rger", "",          "Mei"};
  for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(Insert(x, keys[i], int32_t(i + 1)));
  EXPECT_EQ(Walk(x, true), (std::vector<std::string>{"", "Mei", "Meier", "Meiers", "M\x81ller",
                                                     "meier", "zz", "\x84rger"}));
  int32_t ref;
  std::string k = "Mo";
  ASSERT_TRUE(db::SeekAtLeast(x, ref, k));
  EXPECT_EQ(k, "M\x81ller");
  db::CloseIndex(x);
}

TEST_F(KeyIndexTest, LongKeysAreCutToTheKeyLength) {
  db::KeyIndex x(db);
  db::CreateIndex(x, "X.ZPA", 37);
  std::string key(40, 'x');
  // Subscript 38 is the 39th character and lies beyond the 37 that are kept, so the y has no
  // influence on the stored key.
  key[38] = 'y';
  ASSERT_TRUE(db::InsertEntry(x, 7, key));
  EXPECT_EQ(key.size(), 37u);
  std::string other(39, 'x');  // the same after the cut
  EXPECT_FALSE(Insert(x, other, 8));
  int32_t ref = 0;
  std::string probe(45, 'x');
  ASSERT_TRUE(db::LookupKey(x, ref, probe));
  EXPECT_EQ(probe, std::string(37, 'x'));
  EXPECT_EQ(ref, 7);
  db::CloseIndex(x);
}

// Starts from the split tree K01 to K12, K13, K14 to K25. An extra key gives one leaf 13 items,
// and the removal drops the other to 11. The short leaf then takes K13 from the root, and the
// nearest key of the fuller leaf replaces it: K14 from the right or K12 from the left.
TEST_F(KeyIndexTest, BorrowFromEitherNeighbour) {
  struct Case {
    const char* what;
    std::vector<std::string> extra;  // besides K01..K25
    std::string remove;
    std::vector<std::string> left, root, right;
  } cases[] = {
      {"from the right", {"K26"}, "K01", {}, {"K14"}, {}},
      {"from the left", {"K015"}, "K25", {}, {"K12"}, {}},
  };
  for (auto& c : cases) {
    db::KeyIndex x(db);
    db::CreateIndex(x, "B.ZPA", 37);
    for (int i = 1; i <= 25; ++i) ASSERT_TRUE(Insert(x, Key(i), i));
    for (auto& e : c.extra) ASSERT_TRUE(Insert(x, e, 50));
    ASSERT_TRUE(Remove(x, c.remove));
    db::CloseIndex(x);
    // Page 3 is still the root because the one split made it and borrowing neither takes nor frees
    // a page.
    db::Page root = ReadPage("B.ZPA", 37, 3);
    EXPECT_EQ(PageKeys(root), c.root) << c.what;
    db::Page left = ReadPage("B.ZPA", 37, 1), right = ReadPage("B.ZPA", 37, 2);
    EXPECT_EQ(left.itemCount, 12) << c.what;
    EXPECT_EQ(right.itemCount, 12) << c.what;
    auto check = db::CheckIndexIntegrity("B.ZPA", 37);
    EXPECT_TRUE(check.Sound()) << c.what;
    EXPECT_EQ(check.entries.size(), 25u) << c.what;
  }
}

TEST_F(KeyIndexTest, RemovingTheLastKeyGivesBackTheRoot) {
  db::KeyIndex x(db);
  db::CreateIndex(x, "X.ZPA", 37);
  ASSERT_TRUE(Insert(x, "only", 1));
  int32_t ref = 0;
  std::string k = "only";
  ASSERT_TRUE(db::RemoveEntry(x, ref, k));
  EXPECT_EQ(ref, 1);
  // The index object shows the empty tree before the close.
  EXPECT_EQ(x.root, 0);
  db::CloseIndex(x);
  // The file does not shrink: page 1 stays as a free page with -1 as its link, so header and page
  // together take 2218 bytes.
  std::vector<uint8_t> freed(1109, 0);
  dbtest::PutI32(freed, 0, -1);
  EXPECT_EQ(FileBytes("X.ZPA"), Concat({ExpectedHeader(1, 1, 0, 1109), freed}));
  EXPECT_TRUE(db::CheckIndexIntegrity("X.ZPA", 37).Sound());
}

TEST_F(KeyIndexTest, KeyLengthAndPageSizeFailures) {
  {
    // Made first because two of the cases open this file. Its pages have 5 + 24 * 19 = 461 bytes,
    // which does not fit the 1109 that key length 37 calls for.
    db::KeyIndex x(db);
    db::CreateIndex(x, "K10.ZPA", 10);
    db::CloseIndex(x);
  }
  struct Case {
    const char* what;
    std::function<void(db::KeyIndex&)> run;
    int code;
  } cases[] = {
      {"create K 38", [](db::KeyIndex& x) { db::CreateIndex(x, "A.ZPA", 38); }, 1002},
      {"open K 38", [](db::KeyIndex& x) { db::OpenIndex(x, "K10.ZPA", 38); }, 1002},
      {"open with another K", [](db::KeyIndex& x) { db::OpenIndex(x, "K10.ZPA", 37); }, 1004},
      {"create in a missing directory",
       [](db::KeyIndex& x) { db::CreateIndex(x, "NODIR/A.ZPA", 37); }, 3},
      {"create over a directory", [](db::KeyIndex& x) { db::CreateIndex(x, ".", 37); }, 5},
  };
  for (auto& c : cases) {
    db::KeyIndex x(db);
    EXPECT_EQ(CodeOf([&] { c.run(x); }), c.code) << c.what;
  }
  db::KeyIndex x(db);
  // A missing file is no reported failure: a DbFailure thrown here would end the test, while the
  // call has to return with dbOk false.
  db::OpenIndex(x, "MISSING.ZPA", 37);
  EXPECT_FALSE(db.dbOk);
}

TEST_F(KeyIndexTest, CacheIsChargedToTheMemoryBudget) {
  EXPECT_EQ(t.budget.Used(), 14558u);
  dbtest::TestDb* none = nullptr;
  // One byte less than the start needs. The constructor throws, so the assignment to none is not
  // reached and the pointer stays null.
  try {
    dbtest::TestDb small(14557);
    none = &small;
  } catch (const DbFailure& e) {
    EXPECT_EQ(e.code, 1005);
  }
  EXPECT_EQ(none, nullptr);

  // Beyond its first 12 pages the cache takes a page buffer at a time from
  // what the budget has free, always leaving a quarter of the budget, and
  // gives them back when its index closes.
  for (std::size_t limit : {16000u, 100000u}) {
    dbtest::TestDb small(limit);
    db::KeyIndex x(small.db);
    db::CreateIndex(x, "GROW.ZPA", 37);
    // 7 and 3000 have no common factor, so the keys are distinct and the ASSERT_TRUE holds for
    // each insert.
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(Insert(x, "key" + std::to_string(i * 7 % 3000), i));
    const std::size_t extra = std::size_t(small.db.cache.Buffers() - db::kCacheSlots);
    EXPECT_EQ(extra > 0, limit == 100000u);
    EXPECT_EQ(small.budget.Used(), 14558u + extra * db::PageCache::kExtraSlotBytes);
    // With 100000 bytes growth has to stop at 75000. With 16000 that bound would be 12000, which
    // the first pages already exceed, so there the use must stay at its starting value.
    EXPECT_LE(small.budget.Used(), extra > 0 ? limit - limit / 4 : 14558u);
    db::CloseIndex(x);
    EXPECT_EQ(small.budget.Used(), 14558u);
    EXPECT_TRUE(db::CheckIndexIntegrity("GROW.ZPA", 37).Sound());
  }
}

// A sixth level is refused before anything changes. Ascending keys leave
// every page but the rightmost ones at 12 items, so 5 levels fill up soon
// after 742 585 keys.
TEST_F(KeyIndexTest, ASixthLevelIsRefused) {
  db::KeyIndex x(db);
  db::CreateIndex(x, "DEEP.ZPA", 4);
  // Writes i as four digits to base 200, highest first, with 33 added to each. Byte order then
  // follows number order: 199 ends in the bytes 33, 232 and 200 in 34, 33.
  auto key = [](int32_t i) {
    std::string k(4, ' ');
    for (int j = 3; j >= 0; --j, i /= 200) k[std::size_t(j)] = char(33 + i % 200);
    return k;
  };
  // Declared outside the lambda so that it still holds the number of the refused insert after the
  // exception.
  int32_t i = 0;
  int code = CodeOf([&] {
    for (; i < 3000000; ++i) {
      std::string k = key(i);
      db::InsertEntry(x, i + 1, k);
    }
  });
  ASSERT_EQ(code, 1006);
  // A tree of six levels needs at least 2 * 13^5 - 1 = 742585 keys. Numbers 0 to 742583 are
  // stored, and the insert with i = 742584 would be the one to reach that count.
  EXPECT_EQ(i, 2 * 13 * 13 * 13 * 13 * 13 - 2);
  const int32_t root = x.root;
  db::CloseIndex(x);
  auto check = db::CheckIndexIntegrity("DEEP.ZPA", 4);
  EXPECT_TRUE(check.Sound());
  EXPECT_EQ(check.depth, 5);
  EXPECT_EQ(check.file.rootPage, root);
  // As i counts from 0, it equals the number of keys stored before the refusal. The failed insert
  // must have added nothing.
  ASSERT_EQ(check.entries.size(), std::size_t(i));
  EXPECT_EQ(check.entries.back().key, key(i - 1));
}

}  // namespace
