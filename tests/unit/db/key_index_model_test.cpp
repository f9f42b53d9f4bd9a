// The key index against std::map: random inserts, removes, lookups and walks
// on two indexes at once (they share the page cache, so each evicts and
// writes the other's pages). After every batch both are closed, checked with
// the integrity checker, compared entry by entry with the model, and opened
// again. Each runs with a budget that leaves the cache its first 12 pages
// only, and with one that lets it grow and, now and then, takes the room
// back between two operations (changed pages written early).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

#include "db/integrity.h"
#include "db/key_index.h"
#include "db_test_support.h"

namespace {

class Model {
 public:
  Model(db::Database& db, std::string name, int keyLength, std::string alphabet, int maxLength)
      : x(db),
        name_(std::move(name)),
        k_(keyLength),
        alphabet_(std::move(alphabet)),
        maxLength_(maxLength) {
    db::CreateIndex(x, name_, k_);
  }

  std::string RandomKey(std::mt19937& rng) {
    std::uniform_int_distribution<int> len(0, maxLength_), ch(0, int(alphabet_.size()) - 1);
    std::string k(std::size_t(len(rng)), ' ');
    for (char& c : k) c = alphabet_[std::size_t(ch(rng))];
    return k;
  }
  std::string SomeKey(std::mt19937& rng) {
    if (map_.empty() || rng() % 4 == 0) return RandomKey(rng);
    auto it = map_.lower_bound(RandomKey(rng));
    return it == map_.end() ? map_.begin()->first : it->first;
  }
  std::string Cut(std::string k) const { return k.substr(0, std::size_t(k_)); }

  void Step(std::mt19937& rng, bool growing) {
    const int op = int(rng() % 100);
    const int insertShare = growing ? 75 : 25;
    if (op < insertShare) {
      std::string k = RandomKey(rng);
      const int32_t ref = int32_t(rng() % 1000000) + 1;
      const bool expected = !map_.count(Cut(k));
      ASSERT_EQ(db::InsertEntry(x, ref, k), expected) << k;
      ASSERT_EQ(k, Cut(k));
      if (expected) map_[k] = ref;
      pos_.reset();
    } else if (op < 85) {
      std::string k = SomeKey(rng);
      int32_t ref = 0;
      auto it = map_.find(Cut(k));
      ASSERT_EQ(db::RemoveEntry(x, ref, k), it != map_.end()) << k;
      if (it != map_.end()) {
        ASSERT_EQ(ref, it->second);
        map_.erase(it);
      }
      pos_.reset();
    } else if (op < 92) {
      std::string k = SomeKey(rng), cut = Cut(k);
      int32_t ref = -1;
      const bool seek = rng() % 2;
      auto it = seek ? map_.lower_bound(cut) : map_.find(cut);
      bool ok = seek ? db::SeekAtLeast(x, ref, k) : db::LookupKey(x, ref, k);
      ASSERT_EQ(ok, it != map_.end()) << k;
      if (ok) {
        ASSERT_EQ(k, it->first);
        ASSERT_EQ(ref, it->second);
        pos_ = it->first;
      } else if (seek) {
        pos_.reset();
      } else {
        // The greatest key below the one looked up, or no position.
        auto below = map_.lower_bound(cut);
        if (below == map_.begin())
          pos_.reset();
        else
          pos_ = std::prev(below)->first;
      }
    } else if (op < 99) {
      const bool forward = rng() % 2;
      const int steps = 1 + int(rng() % 40);
      for (int s = 0; s < steps; ++s) {
        std::map<std::string, int32_t>::iterator expected;
        if (forward)
          expected = pos_ ? map_.upper_bound(*pos_) : map_.begin();
        else
          expected = pos_ ? map_.find(*pos_) : map_.end();
        bool has;
        if (forward) {
          has = expected != map_.end();
        } else {
          has = expected != map_.begin();
          if (has) --expected;
        }
        std::string k = "unchanged";
        int32_t ref = -1;
        bool ok = forward ? db::NextEntry(x, ref, k) : db::PreviousEntry(x, ref, k);
        ASSERT_EQ(ok, has) << (forward ? "next" : "previous");
        if (ok) {
          ASSERT_EQ(k, expected->first);
          ASSERT_EQ(ref, expected->second);
          pos_ = k;
        } else {
          pos_.reset();
        }
      }
    } else {
      db::RewindIndex(x);
      pos_.reset();
    }
  }

  // Close, check every invariant and the contents, open again.
  void Verify() {
    db::CloseIndex(x);
    db::IndexCheck check = db::CheckIndexIntegrity(name_, k_);
    for (const auto& p : check.problems) ADD_FAILURE() << name_ << ": " << p;
    ASSERT_EQ(check.entries.size(), map_.size());
    auto it = map_.begin();
    for (const auto& e : check.entries) {
      ASSERT_EQ(e.key, it->first);
      ASSERT_EQ(e.dataRef, it->second);
      ++it;
    }
    maxDepth = std::max(maxDepth, check.depth);
    db::OpenIndex(x, name_, k_);
    ASSERT_TRUE(x.file.db->dbOk);
    pos_.reset();
  }

  std::size_t Size() const { return map_.size(); }

  db::KeyIndex x;
  int maxDepth = 0;

 private:
  std::string name_;
  int k_;
  std::string alphabet_;
  int maxLength_;
  std::map<std::string, int32_t> map_;
  std::optional<std::string> pos_;
};

class KeyIndexModelTest : public dbtest::ScratchDir,
                          public ::testing::WithParamInterface<std::size_t> {
 protected:
  dbtest::TestDb t{GetParam()};

  // Every other batch: a charge that needs all the memory the cache took
  // beyond its first pages, released again.
  void Squeeze(int batch) {
    if (batch % 2 || t.db.cache.Buffers() == db::kCacheSlots) return;
    platform::BudgetCharge all(t.budget, t.budget.FreeBytes());
    EXPECT_TRUE(all);
    EXPECT_EQ(t.db.cache.Buffers(), db::kCacheSlots);
  }
};

TEST_P(KeyIndexModelTest, AgreesWithAMapThroughGrowthAndShrinking) {
  std::mt19937 rng(20240531);
  // Short keys from a tiny alphabet (many duplicates, K = 3 so keys are cut
  // and pages are packed) beside long keys with umlauts and both cases.
  Model small(t.db, "SMALL.ZPA", 3, "abM", 5);
  Model large(t.db, "LARGE.ZPA", 37, "aAbBmMzZ\x84\x81\x94 ", 40);
  for (int batch = 0; batch < 60; ++batch) {
    const bool growing = batch < 35;
    for (int i = 0; i < 250; ++i) {
      ASSERT_NO_FATAL_FAILURE(small.Step(rng, growing));
      ASSERT_NO_FATAL_FAILURE(large.Step(rng, growing));
    }
    Squeeze(batch);
    ASSERT_NO_FATAL_FAILURE(small.Verify());
    ASSERT_NO_FATAL_FAILURE(large.Verify());
  }
  // The tiny alphabet fills its whole key space; the long keys reach three
  // levels and shrink again.
  EXPECT_GE(small.maxDepth, 2);
  EXPECT_GE(large.maxDepth, 3);
  db::CloseIndex(small.x);
  db::CloseIndex(large.x);
}

TEST_P(KeyIndexModelTest, FourLevelsUpAndDown) {
  std::mt19937 rng(7);
  Model m(t.db, "FOUR.ZPA", 6, "0123456789", 6);
  // Grow past 4 393 keys (the least a fourth level needs) and down again.
  for (int batch = 0; batch < 40; ++batch) {
    const bool growing = batch < 24;
    for (int i = 0; i < 1500; ++i) ASSERT_NO_FATAL_FAILURE(m.Step(rng, growing));
    Squeeze(batch);
    ASSERT_NO_FATAL_FAILURE(m.Verify());
  }
  EXPECT_EQ(m.maxDepth, 4);
  db::CloseIndex(m.x);
}

// 16 000 bytes leave the cache no room to grow; 400 000 let it take about
// 200 more pages, all of them in the first test, some in the second.
INSTANTIATE_TEST_SUITE_P(Budgets, KeyIndexModelTest, ::testing::Values(16000, 400000),
                         [](const auto& testInfo) {
                           return testInfo.param == 16000 ? std::string("FirstPagesOnly")
                                                          : std::string("Growing");
                         });

}  // namespace
