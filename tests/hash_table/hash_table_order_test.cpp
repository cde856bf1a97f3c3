// Table order, growth, shrink and rehashing: the observable layout of a table, bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hash_table/hash_table.h"
#include "hash_table/hash_table_check.h"

namespace {

// Integer keys of the table in table order (string keys as -1).
std::vector<int32_t> KeysInOrder(const HashTable* ht) {
  std::vector<int32_t> keys;
  for (uint32_t i = 0; i < ht->size; ++i)
    for (const HashEntry* e = HT_BucketHead(ht, i); e; e = HT_NextEntry(e)) keys.push_back(HT_KeyOf(e) ? -1 : e->intKey);
  return keys;
}

int* Tag(intptr_t n) { return reinterpret_cast<int*>(n); }

TEST(HashTableOrder, HashesAreDjb2WithSignedBytesAndKnuthMultiplier) {
  EXPECT_EQ(HT_StringHash("abc"), 193485963u);
  EXPECT_EQ(HT_StringHash(""), 5381u);
  EXPECT_EQ(HT_StringHash("\x80"), 5381u * 33u - 128u);  // 0x80 adds -128, not +128
  EXPECT_EQ(HT_StringHash("\xff" "a"), (5381u * 33u - 1u) * 33u + 97u);
  EXPECT_EQ(HT_Hash("abc", 0), 193485963u);
  EXPECT_EQ(HT_Hash(nullptr, 3), 3u * 2654435761u);
  EXPECT_EQ(HT_Hash("abc", 1), 2654435761u ^ 193485963u);
  static_assert(HT_StringHash("abc") == 193485963u);
}

TEST(HashTableOrder, TenIntegerKeysIntoOneBucketTable) {
  HashTable* ht = HT_Create(1);
  std::vector<uint32_t> sizes;
  for (int32_t k = 0; k < 10; ++k) {
    ASSERT_EQ(HT_Add(ht, nullptr, k, Tag(k + 1)), 1);
    sizes.push_back(ht->size);
  }
  // Doubles on the 1st, 2nd, 3rd, 5th and 10th entry.
  EXPECT_EQ(sizes, (std::vector<uint32_t>{2, 4, 8, 8, 16, 16, 16, 16, 16, 32}));
  EXPECT_EQ(KeysInOrder(ht), (std::vector<int32_t>{0, 2, 4, 6, 8, 1, 3, 5, 7, 9}));
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

TEST(HashTableOrder, GrowthAtExactlySixTenths) {
  struct Case {
    uint32_t created;
    std::vector<uint32_t> sizesAfterEachAdd;
  };
  const Case cases[] = {
      {0, {2, 4, 8, 8, 16}},   // 0 is taken as 1
      {5, {5, 5, 10, 10, 10}}, // 3/5 is exactly 0.6: grows
      {3, {3, 6, 6, 12}},      // 2/3 >= 0.6, 4/6 >= 0.6
      {10, {10, 10, 10, 10, 10, 20}},
  };
  for (const Case& c : cases) {
    HashTable* ht = HT_Create(c.created);
    std::vector<uint32_t> sizes;
    for (size_t k = 0; k < c.sizesAfterEachAdd.size(); ++k) {
      HT_Add(ht, nullptr, static_cast<int32_t>(k), nullptr);
      sizes.push_back(ht->size);
    }
    EXPECT_EQ(sizes, c.sizesAfterEachAdd) << "created with " << c.created;
    EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
    HT_Free(ht, nullptr);
  }
}

TEST(HashTableOrder, EveryInsertionKindAppliesTheGrowthRuleExceptAddEntry) {
  HashTable* a = HT_Create(1);
  HT_UnsafeAdd(a, "x", 0, nullptr);
  EXPECT_EQ(a->size, 2u);
  HT_UnsafeAddPH(a, HT_StringHash("y"), "y", 0, nullptr);
  EXPECT_EQ(a->size, 4u);
  HT_GetOrCreateEntry(a, "z", 0);
  EXPECT_EQ(a->size, 8u);
  HT_GetOrCreateEntryPH(a, HT_StringHash("w"), "w", 0);
  HT_AddPH(a, HT_StringHash("v"), "v", 0, nullptr);
  EXPECT_EQ(a->size, 16u);
  HashTable* b = HT_Create(1);
  HT_AddEntry(b, HT_NewEntry(nullptr, 1, nullptr));
  HT_AddEntry(b, HT_NewEntry(nullptr, 2, nullptr));
  EXPECT_EQ(b->size, 1u);
  EXPECT_EQ(b->entries, 2);
  EXPECT_EQ(HT_CheckInvariants(a), nullptr);
  HT_Free(a, nullptr);
  EXPECT_EQ(HT_CheckInvariants(b), nullptr);
  HT_Free(b, nullptr);
}

TEST(HashTableOrder, ShrinkByHalvesDownToMinSize) {
  HashTable* ht = HT_Create(1);
  for (int32_t k = 0; k < 4; ++k) HT_Add(ht, nullptr, k, nullptr);
  ASSERT_EQ(ht->size, 8u);
  std::vector<uint32_t> sizes;
  for (int32_t k = 0; k < 4; ++k) {
    ASSERT_EQ(HT_Delete(ht, nullptr, k, nullptr), 1);
    sizes.push_back(ht->size);
  }
  EXPECT_EQ(sizes, (std::vector<uint32_t>{8, 8, 4, 2}));
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);

  HashTable* floor = HT_Create(16);
  for (int32_t k = 0; k < 10; ++k) HT_Add(floor, nullptr, k, nullptr);
  ASSERT_EQ(floor->size, 32u);
  for (int32_t k = 0; k < 10; ++k) HT_Delete(floor, nullptr, k, nullptr);
  EXPECT_EQ(floor->size, 16u);  // never below the bucket count it was created with
  EXPECT_EQ(floor->minSize, 16u);
  EXPECT_EQ(HT_CheckInvariants(floor), nullptr);
  HT_Free(floor, nullptr);
}

TEST(HashTableOrder, ChainEndForCheckedAddsChainHeadForUncheckedOnes) {
  // With 64 buckets, keys 0, 64 and 128 share bucket 0 (64 divides 64 * m and 2^32).
  HashTable* checked = HT_Create(64);
  HashTable* unchecked = HT_Create(64);
  HashTable* created = HT_Create(64);
  for (int32_t k : {0, 64, 128}) {
    HT_Add(checked, nullptr, k, nullptr);
    HT_UnsafeAdd(unchecked, nullptr, k, nullptr);
    HT_GetOrCreateEntry(created, nullptr, k);
  }
  EXPECT_EQ(KeysInOrder(checked), (std::vector<int32_t>{0, 64, 128}));
  EXPECT_EQ(KeysInOrder(unchecked), (std::vector<int32_t>{128, 64, 0}));
  EXPECT_EQ(KeysInOrder(created), (std::vector<int32_t>{0, 64, 128}));

  // Rehashing walks each old chain from its head and links at the new heads: 0 and 128 stay
  // together in bucket 0 in reversed order, 64 moves to bucket 64.
  HT_Resize(checked, 128);
  EXPECT_EQ(KeysInOrder(checked), (std::vector<int32_t>{128, 0, 64}));
  EXPECT_EQ(HT_BucketHead(checked, 64)->intKey, 64);
  EXPECT_EQ(HT_CheckInvariants(checked), nullptr);
  HT_Free(checked, nullptr);
  EXPECT_EQ(HT_CheckInvariants(unchecked), nullptr);
  HT_Free(unchecked, nullptr);
  EXPECT_EQ(HT_CheckInvariants(created), nullptr);
  HT_Free(created, nullptr);
}

TEST(HashTableOrder, EntriesLieInBucketHashModSizeForAnySize) {
  // Non-power-of-two sizes take the division path; compare every entry with the formula.
  for (uint32_t created : {1u, 3u, 5u, 7u, 100u}) {
    HashTable* ht = HT_Create(created);
    char name[32];
    for (int32_t k = -50; k < 150; ++k) {
      HT_Add(ht, nullptr, k * 7919, nullptr);
      std::snprintf(name, sizeof name, "f%d\xe9", k);
      HT_Add(ht, name, k % 3, nullptr);
    }
    for (uint32_t i = 0; i < ht->size; ++i)
      for (const HashEntry* e = HT_BucketHead(ht, i); e; e = HT_NextEntry(e)) {
        uint32_t h = static_cast<uint32_t>(e->intKey) * 2654435761u;
        if (const char* key = HT_KeyOf(e)) h ^= HT_StringHash(key);
        ASSERT_EQ(h % ht->size, i) << "created " << created;
      }
    EXPECT_EQ(ht->entries, 400);
    EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
    HT_Free(ht, nullptr);
  }
}

TEST(HashTableOrder, ResizeKeepsEntryAddressesAndAdjustsMinSize) {
  HashTable* ht = HT_Create(8);
  HashEntry* e = HT_GetOrCreateEntry(ht, "keep", 0);
  HT_Resize(ht, 3);
  EXPECT_EQ(ht->size, 3u);
  EXPECT_EQ(ht->minSize, 3u);
  EXPECT_EQ(HT_GetEntry(ht, "keep", 0), e);
  HT_Resize(ht, 0);
  EXPECT_EQ(ht->size, 1u);
  EXPECT_EQ(ht->minSize, 1u);
  HT_Resize(ht, 64);
  EXPECT_EQ(ht->minSize, 1u);  // growing never raises the floor
  EXPECT_EQ(HT_GetEntry(ht, "keep", 0), e);
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

// A table's chains, bucket by bucket, each from its head, as printable keys ("7", "\"ab\"/2").
using Layout = std::vector<std::vector<std::string>>;

std::string KeyName(const HashEntry* e) {
  const char* str = HT_KeyOf(e);
  return str ? "\"" + std::string(str) + "\"/" + std::to_string(e->intKey) : std::to_string(e->intKey);
}

// The chains of a table as entries, so that a model can move them.
std::vector<std::vector<const HashEntry*>> Chains(const HashTable* ht) {
  std::vector<std::vector<const HashEntry*>> chains(ht->size);
  for (uint32_t i = 0; i < ht->size; ++i)
    for (const HashEntry* e = HT_BucketHead(ht, i); e; e = HT_NextEntry(e)) chains[i].push_back(e);
  return chains;
}

Layout Named(const std::vector<std::vector<const HashEntry*>>& chains) {
  Layout layout(chains.size());
  for (size_t i = 0; i < chains.size(); ++i)
    for (const HashEntry* e : chains[i]) layout[i].push_back(KeyName(e));
  return layout;
}

// The layout a rehash into n buckets must give, by its definition: old buckets from 0, each chain
// from its head, every entry linked at the head of the chain of its hash % n.
Layout RehashedModel(const std::vector<std::vector<const HashEntry*>>& chains, uint32_t n) {
  std::vector<std::vector<const HashEntry*>> fresh(n);
  for (const auto& chain : chains)
    for (const HashEntry* e : chain) {
      auto& target = fresh[HT_Hash(HT_KeyOf(e), e->intKey) % n];
      target.insert(target.begin(), e);
    }
  return Named(fresh);
}

enum class Keys { kIntegers, kStrings, kMixed };

// The i-th key of a set: integers spread over the whole range (negative ones too), strings with
// high bytes and non-zero integer parts, or both alternating. Added with HT_Add (growth rule
// applied) or HT_AddEntry (no growth: chains as long as the caller likes). Returns its entry.
const HashEntry* AddKey(HashTable* ht, Keys keys, int32_t i, bool checked) {
  char name[32];
  bool string = keys == Keys::kStrings || (keys == Keys::kMixed && i % 2 == 1);
  std::snprintf(name, sizeof name, "k%d\xe9", i);
  const char* str = string ? name : nullptr;
  int32_t key = string ? i % 3 : (i - 40) * 7919;
  if (!checked) {
    HashEntry* e = HT_NewEntry(str, key, nullptr);
    HT_AddEntry(ht, e);
    return e;
  }
  EXPECT_EQ(HT_Add(ht, str, key, nullptr), 1);
  return HT_GetEntry(ht, str, key);
}

TEST(HashTableOrder, ResizeGivesTheChainsOfTheOldWalkLinkedAtTheHeads) {
  // Tables loaded far past the growth point (so chains of dozens of entries) and ordinary ones,
  // power-of-two sizes and others, then doubled (the growth step) and resized otherwise.
  struct Case {
    uint32_t size;
    int32_t count;
  };
  const Case cases[] = {{1, 40},   {2, 100},  {3, 300},    {5, 3},
                        {8, 4},    {64, 2000}, {100, 59},  {1000, 600},
                        {1 << 18, 157287}};  // enough entries for the walks' look-ahead
  for (Keys keys : {Keys::kIntegers, Keys::kStrings, Keys::kMixed})
    for (const Case& c : cases)
      for (uint64_t factor2 : {4u, 1u, 3u, 6u}) {  // n = size * factor2 / 2: doubling first
        uint32_t n = static_cast<uint32_t>(c.size * factor2 / 2);
        if (n == 0 || n == c.size) continue;  // no resize at all
        HashTable* ht = HT_Create(c.size);
        for (int32_t i = 0; i < c.count; ++i) AddKey(ht, keys, i, false);
        Layout expected = RehashedModel(Chains(ht), n);
        HT_Resize(ht, n);
        ASSERT_EQ(ht->size, n);
        EXPECT_EQ(Named(Chains(ht)), expected)
            << "keys " << static_cast<int>(keys) << ", " << c.count << " in " << c.size << " -> " << n;
        EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
        HT_Free(ht, nullptr);
      }
}

TEST(HashTableOrder, GrowthByInsertionRehashesLikeTheOldWalk) {
  // Every growth an insertion triggers, against the model applied to the layout just before it
  // with the new entry at the end of its chain (where a checked add puts it).
  for (Keys keys : {Keys::kIntegers, Keys::kStrings, Keys::kMixed})
    for (uint32_t created : {1u, 3u, 7u, 16u, 100u}) {
      HashTable* ht = HT_Create(created);
      int growths = 0;
      for (int32_t i = 0; i < 2000; ++i) {
        uint32_t size = ht->size;
        bool grows = 5 * (ht->entries + 1) >= 3 * static_cast<int64_t>(size);
        auto before = grows ? Chains(ht) : decltype(Chains(ht)){};
        const HashEntry* added = AddKey(ht, keys, i, true);
        ASSERT_EQ(ht->size, grows ? 2 * size : size) << "entry " << i;
        if (!grows) continue;
        before[HT_Hash(HT_KeyOf(added), added->intKey) % size].push_back(added);
        EXPECT_EQ(Named(Chains(ht)), RehashedModel(before, 2 * size))
            << "keys " << static_cast<int>(keys) << ", created " << created << ", grown to " << ht->size;
        ++growths;
      }
      EXPECT_GE(growths, 6);
      EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
      HT_Free(ht, nullptr);
    }
}

TEST(HashTableOrder, ReIndexClosesGapsInKeyOrder) {
  HashTable* ht = HT_Create(1);
  for (int32_t k : {0, 1, 3, 4}) HT_Add(ht, nullptr, k, Tag(100 + k));
  HT_Add(ht, "name", 0, Tag(7));
  uint32_t size = ht->size;
  HT_ReIndex(ht, 0, 4);
  EXPECT_EQ(ht->size, size);
  EXPECT_EQ(ht->entries, 5);
  const int32_t keys[] = {0, 1, 2, 3};
  const intptr_t was[] = {100, 101, 103, 104};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(HT_Get(ht, nullptr, keys[i]), Tag(was[i]));
  EXPECT_FALSE(HT_Exists(ht, nullptr, 4));
  EXPECT_EQ(HT_Get(ht, "name", 0), Tag(7));
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

TEST(HashTableOrder, ReIndexOnlyInsideTheRangeAndAnyWidth) {
  HashTable* ht = HT_Create(4);
  for (int32_t k : {-5, 10, 20, 30, 2147483647}) HT_Add(ht, nullptr, k, Tag(k == -5 ? 1 : k));
  HT_ReIndex(ht, 15, 40);  // 20, 30 -> 15, 16; -5, 10 and INT32_MAX untouched
  EXPECT_EQ(HT_Get(ht, nullptr, 15), Tag(20));
  EXPECT_EQ(HT_Get(ht, nullptr, 16), Tag(30));
  EXPECT_EQ(HT_Get(ht, nullptr, 10), Tag(10));
  EXPECT_EQ(HT_Get(ht, nullptr, -5), Tag(1));
  EXPECT_EQ(HT_Get(ht, nullptr, 2147483647), Tag(2147483647));
  HT_ReIndex(ht, INT32_MIN, INT32_MAX);  // the full range finishes at once
  EXPECT_EQ(HT_Get(ht, nullptr, INT32_MIN), Tag(1));
  EXPECT_EQ(HT_Get(ht, nullptr, INT32_MIN + 4), Tag(2147483647));
  HT_ReIndex(ht, 5, 4);  // first > last: nothing
  EXPECT_EQ(ht->entries, 5);
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

TEST(HashTableOrder, ReIndexMovesEntriesToTheHeadOfTheirNewChain) {
  // With 16 buckets integer key k sits in bucket k % 16. Put a string key in bucket b, then an
  // integer key b + 16 behind it in the same chain; renumbering it to b relinks it at the head.
  HashTable* ht = HT_Create(16);
  HT_Add(ht, "s", 0, nullptr);
  int32_t b = static_cast<int32_t>(HT_StringHash("s") % 16);
  HT_Add(ht, nullptr, b + 16, nullptr);
  ASSERT_EQ(KeysInOrder(ht), (std::vector<int32_t>{-1, b + 16}));
  HT_ReIndex(ht, b, b + 16);
  EXPECT_EQ(KeysInOrder(ht), (std::vector<int32_t>{b, -1}));
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

}  // namespace
