// Stamps: a table gets a new one whenever a key may stop finding the entry it found, keeps it
// otherwise, and no stamp is shown by two tables or given twice, across threads too.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "hash_table/hash_table.h"

namespace {

// One change to a sound table. restamps says whether the stamp must differ afterwards, so a case
// can fail for a missing new stamp as well as for a needless one.
struct Case {
  const char* what;
  std::function<void(HashTable*)> change;
  bool restamps;
};

TEST(HashTableStamps, ChangeExactlyWhenAKeyMayFindAnotherEntry) {
  // Static, so the captureless lambdas in the table can take its address.
  static int data = 0;
  // Additions and resizes leave every key leading to the entry it led to, so they keep the stamp.
  // The unchecked add of "a" is different: it links a second "a" at the chain head, ahead of the
  // entry that lookups found before.
  const Case cases[] = {
      {"adding an absent key", [](HashTable* t) { HT_Add(t, "new", 0, &data); }, false},
      {"adding a present key (refused)", [](HashTable* t) { HT_Add(t, "a", 0, &data); }, false},
      {"get-or-create of a present key", [](HashTable* t) { HT_GetOrCreateEntry(t, "a", 0); }, false},
      {"get-or-create of an absent key", [](HashTable* t) { HT_GetOrCreateEntry(t, nullptr, 99); }, false},
      {"growth by many additions", [](HashTable* t) { for (int k = 100; k < 200; ++k) HT_Add(t, nullptr, k, &data); }, false},
      {"a resize", [](HashTable* t) { HT_Resize(t, 64); }, false},
      {"deleting a key", [](HashTable* t) { HT_Delete(t, "a", 0, nullptr); }, true},
      {"deleting an absent key", [](HashTable* t) { HT_Delete(t, "zz", 0, nullptr); }, false},
      {"deleting with a release callback", [](HashTable* t) { HT_DeleteReleasing(t, nullptr, 1, [](HashEntry*) { return true; }); }, true},
      {"clearing", [](HashTable* t) { HT_Clear(t, nullptr); }, true},
      {"an unchecked add", [](HashTable* t) { HT_UnsafeAdd(t, "a", 0, &data); }, true},
      {"removing an entry", [](HashTable* t) { HT_RemoveEntry(t, HT_Find(t, nullptr, 2)); }, true},
      {"renumbering", [](HashTable* t) { HT_Delete(t, nullptr, 1, nullptr); HT_ReIndex(t, 0, 3); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HashTable* t = HT_Create(4);
    HT_Add(t, "a", 0, &data);
    for (int k = 1; k <= 3; ++k) HT_Add(t, nullptr, k, &data);
    // Read after the setup, so that only the case's own change can make a difference.
    uint64_t before = HT_Stamp(t);
    c.change(t);
    EXPECT_EQ(HT_Stamp(t) != before, c.restamps);
    // A table that fell back to the uncached stamp would also count as changed above; this rules
    // it out.
    EXPECT_NE(HT_Stamp(t), kHT_UncachedStamp);
    HT_Free(t, nullptr);
  }
}

TEST(HashTableStamps, AnUncachedTableStaysSoWhenClearedAndTakesANewStampOtherwise) {
  static int data = 0;
  HashTable* t = HT_Create(1);
  HT_Add(t, "a", 0, &data);
  HT_SetUncached(t);
  HT_ClearWith(t, [](HashEntry*) { return true; });
  EXPECT_EQ(HT_Stamp(t), kHT_UncachedStamp);
  // Adding an absent key keeps a stamp, so the delete after it is the step that must bring a new
  // one.
  HT_Add(t, "a", 0, &data);
  HT_Delete(t, "a", 0, nullptr);
  EXPECT_NE(HT_Stamp(t), kHT_UncachedStamp);
  HT_Free(t, nullptr);
}

TEST(HashTableStamps, AreNeverGivenTwiceAcrossThreadsAndEndUncached) {
  // Each thread makes and changes tables; every stamp seen is new.
  constexpr int kThreads = 4;
  constexpr int kPerThread = 100000;  // more than one block of stamps per thread
  // Sized before the threads start: each thread appends only to its own inner vector, and the
  // outer one never moves.
  std::vector<std::vector<uint64_t>> seen(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&seen, i] {
      HashTable* t = HT_Create(1);
      for (int n = 0; n < kPerThread; ++n) {
        // Clearing first keeps the table at one entry through all the rounds. The unchecked add
        // then restamps, and only the stamp after both steps is recorded.
        HT_Clear(t, nullptr);
        HT_UnsafeAdd(t, nullptr, n, nullptr);
        seen[static_cast<size_t>(i)].push_back(HT_Stamp(t));
      }
      HT_Free(t, nullptr);
    });
  }
  for (std::thread& th : threads) th.join();
  std::set<uint64_t> all;
  for (const auto& list : seen) all.insert(list.begin(), list.end());
  // The set drops duplicates, so 4 * 100000 = 400000 distinct values remain only if no stamp was
  // seen twice, within a thread or between two.
  EXPECT_EQ(all.size(), size_t{kThreads} * kPerThread);
  EXPECT_EQ(all.count(0), 0u);

  HT_ExhaustStampsForTesting(true);
  HashTable* t = HT_Create(1);
  EXPECT_EQ(HT_Stamp(t), kHT_UncachedStamp);
  HT_ExhaustStampsForTesting(false);
  // With stamps available again, this change must take the table out of the uncached state, with a
  // stamp none of the threads recorded.
  HT_UnsafeAdd(t, nullptr, 1, nullptr);
  EXPECT_EQ(all.count(HT_Stamp(t)), 0u);
  EXPECT_NE(HT_Stamp(t), kHT_UncachedStamp);
  HT_Free(t, nullptr);
}

}  // namespace
