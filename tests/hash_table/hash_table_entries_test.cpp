// Entries as blocks: they stay where they were made, carry zeroed value storage, come back from
// the slabs for other tables, and may outlive their removal when a release callback keeps them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hash_table/hash_table.h"
#include "hash_table/hash_table_check.h"

namespace {

bool AllZero(const HashEntry* e) {
  for (unsigned char b : e->value)
    if (b != 0) return false;
  return true;
}

// Keys of every length class: none, short, medium, long and one too long to sit in its entry.
std::string KeyFor(int i) {
  switch (i % 5) {
    case 0: return "";
    case 1: return "k" + std::to_string(i);
    case 2: return "medium_key_" + std::to_string(i);
    case 3: return "a_key_that_needs_the_largest_inline_" + std::to_string(i);
    default: return std::string(80, 'x') + std::to_string(i);
  }
}

TEST(HashTableEntries, RecycledEntriesStartZeroedAndKeepTheirKeys) {
  // Round after round, tables of mixed keys are filled, dirtied and freed: every entry handed out
  // again must start with zero storage, and an entry given back to the wrong size class would
  // overlap its neighbours and show here as a changed key or value.
  for (int round = 0; round < 20; ++round) {
    std::vector<HashTable*> tables;
    for (int t = 0; t < 8; ++t) {
      HashTable* ht = HT_Create(1);
      tables.push_back(ht);
      for (int i = 0; i < 300; ++i) {
        std::string key = KeyFor(i);
        HashEntry* e = (i % 5 == 0) ? HT_GetOrCreateEntry(ht, nullptr, i) : HT_GetOrCreateEntry(ht, key.c_str(), 0);
        ASSERT_TRUE(AllZero(e)) << "round " << round << " entry " << i;
        std::memset(e->value, 0xA0 + t, kHT_ValueBytes);
      }
    }
    for (int t = 0; t < 8; ++t) {
      HashTable* ht = tables[static_cast<size_t>(t)];
      ASSERT_EQ(HT_CheckInvariants(ht), nullptr);
      for (int i = 0; i < 300; ++i) {
        std::string key = KeyFor(i);
        const HashEntry* e = (i % 5 == 0) ? HT_Find(ht, nullptr, i) : HT_Find(ht, key.c_str(), 0);
        ASSERT_NE(e, nullptr) << key;
        if (HT_KeyOf(e)) {
          EXPECT_EQ(HT_KeyOf(e), key);
        }
        for (unsigned char b : e->value) ASSERT_EQ(b, 0xA0 + t);
      }
      // Half by deletion, half by freeing the table.
      for (int i = 0; i < 300; i += 2) {
        std::string key = KeyFor(i);
        EXPECT_EQ((i % 5 == 0) ? HT_Delete(ht, nullptr, i, nullptr) : HT_Delete(ht, key.c_str(), 0, nullptr), 1);
      }
      HT_Free(ht, nullptr);
    }
  }
}

TEST(HashTableEntries, EntriesStayPutThroughGrowthAndShrink) {
  HashTable* ht = HT_Create(1);
  constexpr int kCount = 5000;
  std::vector<HashEntry*> made;
  for (int i = 0; i < kCount; ++i) {
    HashEntry* e = HT_GetOrCreateEntry(ht, nullptr, i);
    std::memcpy(e->value, &i, sizeof i);
    made.push_back(e);
  }
  uint32_t grown = ht->size;
  ASSERT_GT(grown, 4096u);  // it grew many times
  for (int i = 0; i < kCount; i += 4) ASSERT_EQ(HT_Delete(ht, nullptr, i, nullptr), 1);
  for (int i = kCount / 2; i < kCount; ++i) HT_Delete(ht, nullptr, i, nullptr);
  ASSERT_LT(ht->size, grown);  // and shrank
  for (int i = 0; i < kCount / 2; ++i) {
    if (i % 4 == 0) continue;
    HashEntry* e = HT_Find(ht, nullptr, i);
    ASSERT_EQ(e, made[static_cast<size_t>(i)]) << i;
    int stored;
    std::memcpy(&stored, e->value, sizeof stored);
    EXPECT_EQ(stored, i);
  }
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

// Keeps the entries whose first value byte is odd, as a runner keeps a value a cursor points at.
std::vector<HashEntry*> sKept;
int sReleased = 0;
bool KeepOdd(HashEntry* e) {
  ++sReleased;
  EXPECT_EQ(e->next, 0u);  // unlinked before the callback
  if (e->value[0] % 2 == 0) return true;
  sKept.push_back(e);
  return false;
}

TEST(HashTableEntries, ReleaseCallbacksMayKeepEntriesPastTheirRemoval) {
  sKept.clear();
  sReleased = 0;
  HashTable* ht = HT_Create(4);
  for (int i = 0; i < 40; ++i) HT_GetOrCreateEntry(ht, i % 2 ? "odd" : nullptr, i)->value[0] = static_cast<unsigned char>(i);

  EXPECT_EQ(HT_DeleteReleasing(ht, "odd", 7, KeepOdd), 1);
  EXPECT_EQ(HT_DeleteReleasing(ht, nullptr, 8, KeepOdd), 1);
  EXPECT_EQ(HT_DeleteReleasing(ht, nullptr, 8, KeepOdd), 0);  // absent: no callback
  EXPECT_EQ(sReleased, 2);
  ASSERT_EQ(sKept.size(), 1u);
  EXPECT_EQ(ht->entries, 38);
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);

  HT_ClearReleasing(ht, KeepOdd);
  EXPECT_EQ(sReleased, 40);
  EXPECT_EQ(ht->entries, 0);
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  ASSERT_EQ(sKept.size(), 20u);

  // Refilling the table must not hand out a kept entry: they are still readable as they were.
  for (int i = 0; i < 40; ++i) std::memset(HT_GetOrCreateEntry(ht, nullptr, i)->value, 0xEE, kHT_ValueBytes);
  for (HashEntry* e : sKept) {
    EXPECT_EQ(e->value[0] % 2, 1);
    EXPECT_STREQ(HT_KeyOf(e), "odd");
    EXPECT_EQ(e->intKey, e->value[0]);
    HT_FreeEntry(e);
  }
  HT_FreeReleasing(ht, KeepOdd);  // 0xEE is even: none of the refilled entries is kept
  EXPECT_EQ(sKept.size(), 20u);
  HT_FreeReleasing(nullptr, KeepOdd);
}

TEST(HashTableEntries, MillionEntriesWalkInBucketOrder) {
  constexpr int32_t kCount = 1000000;
  HashTable* ht = HT_Create(1);
  std::vector<HashEntry*> made(kCount);
  for (int32_t i = 0; i < kCount; ++i) made[static_cast<size_t>(i)] = HT_GetOrCreateEntry(ht, nullptr, i);
  EXPECT_EQ(ht->size, 1u << 21);
  HashEntry** list = HT_GetEntriesArray(ht);
  ASSERT_NE(list, nullptr);
  std::vector<bool> seen(kCount);
  uint32_t lastBucket = 0;
  size_t n = 0;
  for (; list[n]; ++n) {
    const HashEntry* e = list[n];
    uint32_t bucket = HT_BucketOf(ht, HT_HashOf(e));
    ASSERT_GE(bucket, lastBucket) << n;
    lastBucket = bucket;
    ASSERT_TRUE(e->intKey >= 0 && e->intKey < kCount && !HT_KeyOf(e));
    ASSERT_FALSE(seen[static_cast<size_t>(e->intKey)]);
    seen[static_cast<size_t>(e->intKey)] = true;
    ASSERT_EQ(e, made[static_cast<size_t>(e->intKey)]);  // twenty doublings moved no entry
  }
  EXPECT_EQ(n, static_cast<size_t>(kCount));
  size_t walked = 0;  // the snapshot is table order itself, chains included
  HT_WalkEntries(ht, [&](HashEntry* e) {
    if (list[walked] != e) return false;
    ++walked;
    return true;
  });
  EXPECT_EQ(walked, static_cast<size_t>(kCount));
  std::free(list);
  HT_Free(ht, nullptr);
}

}  // namespace

namespace {

TEST(HashTableEntries, BorrowedKeysBuildTheSameTableAsCopiedOnes) {
  // 300 keys into 1 bucket: chains, every growth step, and keys met again. The borrowing form
  // links, counts and grows as the copying form does, and adding an absent key keeps the stamp.
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("k" + std::to_string(i * 7919 % 1000));
  HashTable* copied = HT_Create(1);
  HashTable* borrowed = HT_Create(1);
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& n : names) {
      HashEntry* c = HT_GetOrCreateEntry(copied, n.c_str(), 0);
      uint64_t stamp = HT_Stamp(borrowed);
      HashEntry* b = HT_GetOrCreateEntryBorrowedPH(borrowed, HT_StringHash(n.c_str()), n.c_str(), 0);
      EXPECT_EQ(HT_Stamp(borrowed), stamp);
      EXPECT_STREQ(HT_KeyOf(b), HT_KeyOf(c));
    }
  }
  EXPECT_EQ(HT_EntryCount(borrowed), HT_EntryCount(copied));
  EXPECT_EQ(borrowed->size, copied->size);
  EXPECT_EQ(HT_CheckInvariants(borrowed), nullptr);
  HashEntry** a = HT_GetEntriesArray(copied);
  HashEntry** b = HT_GetEntriesArray(borrowed);
  for (int32_t i = 0; i < HT_EntryCount(copied); ++i) EXPECT_STREQ(HT_KeyOf(b[i]), HT_KeyOf(a[i])) << "at " << i;
  std::free(a);
  std::free(b);
  HT_Free(copied, nullptr);
  HT_Free(borrowed, nullptr);
}

TEST(HashTableEntries, BorrowedKeysAreTheCallersStringsAndAreNeverFreed) {
  // Static storage: freeing it (or keeping a copy that differs) would show at once under ASan.
  static char name[] = "param";
  static char other[] = "other";
  HashTable* ht = HT_Create(2);
  HashEntry* e = HT_GetOrCreateEntryBorrowedPH(ht, HT_StringHash(name), name, 0);
  EXPECT_EQ(HT_KeyOf(e), name);
  EXPECT_EQ(HT_GetOrCreateEntryBorrowedPH(ht, HT_StringHash(name), name, 0), e);
  std::string copy = name;
  EXPECT_EQ(HT_Find(ht, copy.c_str(), 0), e);  // equal bytes find it as well as the same pointer
  EXPECT_EQ(HT_Find(ht, name, 1), nullptr);    // the integer part still counts
  // A key already present as a copy is found, not borrowed a second time.
  HashEntry* copied = HT_GetOrCreateEntry(ht, other, 0);
  EXPECT_NE(HT_KeyOf(copied), other);
  EXPECT_EQ(HT_GetOrCreateEntryBorrowedPH(ht, HT_StringHash(other), other, 0), copied);
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  EXPECT_EQ(HT_Delete(ht, name, 0, nullptr), 1);
  EXPECT_STREQ(name, "param");
  for (int round = 0; round < 3; ++round) {
    HT_GetOrCreateEntryBorrowedPH(ht, HT_StringHash(name), name, 0);
    HT_Clear(ht, nullptr);
  }
  EXPECT_STREQ(name, "param");
  HT_Free(ht, nullptr);
}

}  // namespace

namespace {

// Every key length from the empty key to past the longest inline one crosses each size class's
// edge: an entry whose key is cut short, overlaps the next block or is freed from the wrong class
// shows as a changed key, a wrong stored hash, a handle that leads elsewhere or (under ASan) a bad
// access. The integer-keyed twin of each key shares its integer part.
TEST(HashTableEntries, KeysOfEveryLengthKeepTheirBytesHashAndHandle) {
  constexpr int32_t kLongest = 120;
  HashTable* ht = HT_Create(1);
  std::vector<std::string> keys;
  std::vector<HashEntry*> named, numbered;
  for (int32_t n = 0; n <= kLongest; ++n) {
    std::string key;
    for (int32_t i = 0; i < n; ++i) key.push_back(static_cast<char>(i % 7 == 6 ? '\xe9' : 'a' + (n + i) % 26));
    keys.push_back(key);
    named.push_back(HT_GetOrCreateEntry(ht, key.c_str(), n));
    numbered.push_back(HT_GetOrCreateEntry(ht, nullptr, n));
  }
  ASSERT_EQ(HT_CheckInvariants(ht), nullptr);
  for (int32_t n = 0; n <= kLongest; ++n) {
    SCOPED_TRACE(n);
    const std::string& key = keys[static_cast<size_t>(n)];
    HashEntry* e = named[static_cast<size_t>(n)];
    HashEntry* i = numbered[static_cast<size_t>(n)];
    ASSERT_NE(HT_KeyOf(e), nullptr);
    EXPECT_EQ(std::string(HT_KeyOf(e)), key);
    EXPECT_EQ(HT_HashOf(e), HT_Hash(key.c_str(), n));
    EXPECT_EQ(HT_KeyOf(i), nullptr);
    EXPECT_EQ(HT_HashOf(i), HT_Hash(nullptr, n));
    for (HashEntry* x : {e, i}) {
      EXPECT_NE(HT_HandleOf(x), 0u);
      EXPECT_EQ(HT_EntryAt(HT_HandleOf(x)), x);
      EXPECT_EQ(HT_HandleHasStringKey(HT_HandleOf(x)), x == e);
    }
    EXPECT_EQ(HT_Find(ht, key.c_str(), n), e);
    EXPECT_EQ(HT_Find(ht, nullptr, n), i);
  }
  // Deleting every other key (their blocks go back to their classes and are taken again for new
  // keys) leaves the others whole.
  for (int32_t n = 0; n <= kLongest; n += 2) EXPECT_EQ(HT_Delete(ht, keys[static_cast<size_t>(n)].c_str(), n, nullptr), 1);
  for (int32_t n = 0; n <= kLongest; n += 2) HT_Add(ht, (keys[static_cast<size_t>(n)] + "!").c_str(), n, nullptr);
  for (int32_t n = 1; n <= kLongest; n += 2) {
    HashEntry* e = HT_Find(ht, keys[static_cast<size_t>(n)].c_str(), n);
    ASSERT_EQ(e, named[static_cast<size_t>(n)]) << n;
    EXPECT_EQ(std::string(HT_KeyOf(e)), keys[static_cast<size_t>(n)]);
  }
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

// Handles are 32 bits: past the last one the allocator must refuse, as when memory runs out (the
// process ends as a run does, with status 1), never hand out a handle that wraps onto a live entry.
TEST(HashTableEntriesDeathTest, RunningOutOfHandlesEndsTheProcessAsOutOfMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LimitSlabsForTesting(2);
        HashTable* ht = HT_Create(1);
        for (int32_t i = 0; i < 1000000; ++i) HT_GetOrCreateEntry(ht, nullptr, i);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
