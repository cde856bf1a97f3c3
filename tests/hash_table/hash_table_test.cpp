// Hash table operations: keys, duplicates, null data, callbacks, walks and entry surgery.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "hash_table/hash_table.h"
#include "hash_table/hash_table_check.h"

namespace {

// Drives the hash table through its C-style calls and compares every outcome with hand-worked
// values, or with a std::map in the random test. The fixture tests use small integers cast to
// pointers as data, so identity can be compared without allocating anything. Callbacks report back
// through the shared vector sFreed, emptied before each fixture test, or through a user pointer
// passed along with the walk. Most tests end by asking HT_CheckInvariants for a null result before
// the table is freed. The last test measures process memory and needs no fixture.
int* Tag(intptr_t n) { return reinterpret_cast<int*>(n); }

// A free callback that records what it was given.
std::vector<void*> sFreed;
// Releases nothing, because the tags point at no memory. Nulls are recorded too, in call order, so
// a test can compare the whole vector and catch a missing, extra or misplaced call.
void RecordFree(void* data) { sFreed.push_back(data); }

class HashTableTest : public ::testing::Test {
 protected:
  void SetUp() override { sFreed.clear(); }
};

TEST_F(HashTableTest, StringAndIntegerPartsMakeDistinctKeys) {
  HashTable* ht = HT_Create(0);
  EXPECT_EQ(HT_Add(ht, "5", 0, Tag(1)), 1);
  EXPECT_EQ(HT_Add(ht, nullptr, 5, Tag(2)), 1);
  EXPECT_EQ(HT_Add(ht, "5", 1, Tag(3)), 1);
  // An empty string and a null string with the same integer are two separate keys. If they were
  // treated alike, the next add would return 0 and the count would stop at 4.
  EXPECT_EQ(HT_Add(ht, "", 0, Tag(4)), 1);
  EXPECT_EQ(HT_Add(ht, nullptr, 0, Tag(5)), 1);
  EXPECT_EQ(ht->entries, 5);
  EXPECT_EQ(HT_Get(ht, "5", 0), Tag(1));
  EXPECT_EQ(HT_Get(ht, nullptr, 5), Tag(2));
  EXPECT_EQ(HT_Get(ht, "5", 1), Tag(3));
  EXPECT_EQ(HT_Get(ht, "", 0), Tag(4));
  EXPECT_EQ(HT_Get(ht, nullptr, 0), Tag(5));
  EXPECT_EQ(HT_Get(ht, "6", 0), nullptr);
  EXPECT_EQ(HT_Get(ht, "55", 0), nullptr);  // a prefix match is no match
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

TEST_F(HashTableTest, DuplicatesKeepTheOldData) {
  HashTable* ht = HT_Create(4);
  ASSERT_EQ(HT_Add(ht, "k", 0, Tag(1)), 1);
  // A result of 0 means the new pointer was not stored, so the caller still has to deal with it.
  EXPECT_EQ(HT_Add(ht, "k", 0, Tag(2)), 0);
  EXPECT_EQ(HT_AddPH(ht, HT_StringHash("k"), "k", 0, Tag(3)), 0);
  EXPECT_EQ(HT_Get(ht, "k", 0), Tag(1));
  HashEntry* e = HT_GetOrCreateEntry(ht, "k", 0);
  EXPECT_EQ(e->data, Tag(1));
  EXPECT_EQ(HT_GetOrCreateEntryPH(ht, HT_StringHash("k"), "k", 0), e);
  EXPECT_EQ(ht->entries, 1);
  // Asking for a missing key inserts it with null data, so this call alone raises the count from 1
  // to 2.
  HashEntry* fresh = HT_GetOrCreateEntry(ht, nullptr, 9);
  EXPECT_EQ(fresh->data, nullptr);
  EXPECT_EQ(fresh->intKey, 9);
  EXPECT_EQ(HT_KeyOf(fresh), nullptr);
  EXPECT_EQ(ht->entries, 2);
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

// HT_Get returns null both for a missing key and for a stored null. Only HT_Exists and HT_GetEntry
// tell the two cases apart.
TEST_F(HashTableTest, NullDataExistsButGetsNull) {
  HashTable* ht = HT_Create(1);
  HT_Add(ht, "empty", 0, nullptr);
  EXPECT_EQ(HT_Get(ht, "empty", 0), nullptr);
  EXPECT_EQ(HT_Exists(ht, "empty", 0), 1);
  EXPECT_NE(HT_GetEntry(ht, "empty", 0), nullptr);
  EXPECT_EQ(HT_Exists(ht, "other", 0), 0);
  EXPECT_EQ(HT_GetEntry(ht, "other", 0), nullptr);
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

TEST_F(HashTableTest, HighBytesHashSignedAndPrecomputedHashFindsThem) {
  HashTable* ht = HT_Create(1);
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // \xdf escape.
  const char* name = "gr\xfc\xdf" "e\x80";
  HT_Add(ht, name, 0, Tag(42));
  EXPECT_EQ(HT_GetPH(ht, HT_StringHash(name), name, 0), Tag(42));
  // The PH flavours store where the plain ones look.
  HT_AddPH(ht, HT_StringHash("\xc0\xc1"), "\xc0\xc1", 0, Tag(43));
  EXPECT_EQ(HT_Get(ht, "\xc0\xc1", 0), Tag(43));
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

TEST_F(HashTableTest, DeleteCallsTheCallbackEvenWithNullData) {
  HashTable* ht = HT_Create(1);
  HT_Add(ht, "a", 0, Tag(1));
  HT_Add(ht, "b", 0, nullptr);
  // A miss returns 0 and must leave the callback uncalled.
  EXPECT_EQ(HT_Delete(ht, "missing", 0, RecordFree), 0);
  EXPECT_TRUE(sFreed.empty());
  EXPECT_EQ(HT_Delete(ht, "a", 0, RecordFree), 1);
  EXPECT_EQ(HT_Delete(ht, "b", 0, RecordFree), 1);
  EXPECT_EQ(sFreed, (std::vector<void*>{Tag(1), nullptr}));
  EXPECT_EQ(ht->entries, 0);
  EXPECT_EQ(HT_Delete(ht, "a", 0, nullptr), 0);
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

TEST_F(HashTableTest, ClearFreesNonNullDataInTableOrderAndKeepsSize) {
  HashTable* ht = HT_Create(16);
  // Integer keys 0 to 5 fall into buckets 0 to 5 of 16, so table order equals key order. Key 3
  // holds null, which is why Tag(13) is absent from the expected list: HT_Clear skips null data,
  // while HT_Delete passes it on.
  for (int32_t k = 0; k < 6; ++k) HT_Add(ht, nullptr, k, k == 3 ? nullptr : Tag(10 + k));
  HT_Clear(ht, RecordFree);
  EXPECT_EQ(sFreed, (std::vector<void*>{Tag(10), Tag(11), Tag(12), Tag(14), Tag(15)}));
  EXPECT_EQ(ht->entries, 0);
  EXPECT_EQ(ht->size, 16u);
  EXPECT_EQ(HT_Get(ht, nullptr, 1), nullptr);
  HT_Add(ht, "again", 0, Tag(1));  // still usable
  EXPECT_EQ(HT_Get(ht, "again", 0), Tag(1));
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, RecordFree);
  EXPECT_EQ(sFreed.back(), Tag(1));
  HT_Free(nullptr, RecordFree);
}

TEST_F(HashTableTest, CollisionCounts) {
  HashTable* ht = HT_Create(64);
  // Starts at -1 so that the check for 0 proves the empty table really writes the result.
  int32_t largest = -1;
  EXPECT_EQ(HT_CollisionCount(ht, &largest), 0);
  EXPECT_EQ(largest, 0);
  // Buckets 0: {0, 64, 128}; 1: {1, 65}; 2: {2}.
  for (int32_t k : {0, 64, 128, 1, 65, 2}) HT_Add(ht, nullptr, k, nullptr);
  // Each entry after the first in its bucket counts as a collision: 2 + 1 + 0 = 3. The largest
  // value is likewise 2 for bucket 0, not its chain length of 3.
  EXPECT_EQ(HT_CollisionCount(ht, &largest), 3);
  EXPECT_EQ(largest, 2);
  EXPECT_EQ(HT_CollisionCount(ht, nullptr), 3);
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

struct Visit {
  std::vector<std::string> keys;
};

// Writes the string part if there is one, otherwise the integer, and marks null data. Key 2 with
// null data becomes "2(null)".
void RecordKey(const char* str, int32_t key, void* data, void* user) {
  auto* v = static_cast<Visit*>(user);
  v->keys.push_back((str ? std::string(str) : std::to_string(key)) + (data ? "" : "(null)"));
}

void RecordData(void* data, void* user) {
  static_cast<std::vector<void*>*>(user)->push_back(data);
}

// Counts before comparing, so the counter includes the matching entry and shows how many were
// offered.
int IsTwenty(void* data, void* user) {
  ++*static_cast<int*>(user);
  return data == Tag(20);
}

TEST_F(HashTableTest, WalksFollowTableOrderAndTreatNullDataAsSpecified) {
  HashTable* ht = HT_Create(16);
  HT_Add(ht, nullptr, 1, Tag(10));
  HT_Add(ht, nullptr, 2, nullptr);
  HT_Add(ht, nullptr, 3, Tag(20));
  HT_Add(ht, nullptr, 4, Tag(20));
  Visit visit;
  // The key walk reports the entry with null data, whereas the data walk below leaves it out.
  HT_ApplyKeyFunction(ht, RecordKey, &visit);
  EXPECT_EQ(visit.keys, (std::vector<std::string>{"1", "2(null)", "3", "4"}));
  std::vector<void*> data;
  HT_ApplyDataFunction(ht, RecordData, &data);
  EXPECT_EQ(data, (std::vector<void*>{Tag(10), Tag(20), Tag(20)}));
  int calls = 0;
  HashEntry* found = HT_FindEntry(ht, IsTwenty, &calls);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->intKey, 3);  // the first in table order
  EXPECT_EQ(calls, 2);          // the null entry is skipped, not offered
  // The array lists all four entries, null data included, and ends with a null pointer. The caller
  // frees the array alone; the entries still belong to the table.
  HashEntry** list = HT_GetEntriesArray(ht);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list[i]->intKey, i + 1);
  EXPECT_EQ(list[4], nullptr);
  std::free(list);

  HashTable* empty = HT_Create(3);
  // An empty table still yields an array, holding just the terminator, so it has to be freed as
  // well.
  HashEntry** none = HT_GetEntriesArray(empty);
  EXPECT_EQ(none[0], nullptr);
  std::free(none);
  calls = 0;
  EXPECT_EQ(HT_FindEntry(empty, IsTwenty, &calls), nullptr);
  EXPECT_EQ(HT_CheckInvariants(empty), nullptr);
  HT_Free(empty, nullptr);
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

void Bump(void* data) { ++*static_cast<int*>(data); }

TEST_F(HashTableTest, FunctionRunsOnlyForPresentKeys) {
  HashTable* ht = HT_Create(1);
  int counter = 0;
  // The data is a local variable here, so the table must be freed without a callback.
  HT_Add(ht, "c", 0, &counter);
  EXPECT_EQ(HT_Function(ht, "c", 0, Bump), 1);
  EXPECT_EQ(HT_Function(ht, "d", 0, Bump), 0);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

TEST_F(HashTableTest, EntriesMoveBetweenTablesByIdentity) {
  HashTable* from = HT_Create(4);
  HashTable* to = HT_Create(4);
  HT_Add(from, "long key well beyond the inline limit of the entry", 0, Tag(1));
  HT_Add(from, "short", 0, Tag(2));
  for (const char* k : {"long key well beyond the inline limit of the entry", "short"}) {
    HashEntry* e = HT_GetEntry(from, k, 0);
    // Removal unlinks the entry without freeing it, so it stays valid for the calls below and is
    // the caller's until HT_AddEntry hands it to the other table.
    ASSERT_EQ(HT_RemoveEntry(from, e), 1);
    EXPECT_EQ(HT_RemoveEntry(from, e), 0);  // no longer there
    HT_AddEntry(to, e);
    EXPECT_EQ(HT_CheckInvariants(from), nullptr);
    EXPECT_EQ(HT_CheckInvariants(to), nullptr);
  }
  EXPECT_EQ(from->entries, 0);
  EXPECT_EQ(to->entries, 2);
  EXPECT_EQ(HT_Get(to, "short", 0), Tag(2));
  EXPECT_EQ(HT_Get(to, "long key well beyond the inline limit of the entry", 0), Tag(1));
  // This entry never joins a table, so no HT_Free would reach it and it needs its own
  // HT_FreeEntry.
  HashEntry* loose = HT_NewEntry("loose", 3, Tag(3));
  EXPECT_STREQ(HT_KeyOf(loose), "loose");
  EXPECT_EQ(loose->intKey, 3);
  HT_FreeEntry(loose);
  EXPECT_EQ(HT_CheckInvariants(from), nullptr);
  HT_Free(from, nullptr);
  EXPECT_EQ(HT_CheckInvariants(to), nullptr);
  HT_Free(to, nullptr);
}

TEST_F(HashTableTest, KeysWithEqualHashesAreToldApartByTheirBytes) {
  // djb2 multiplies by 33: "aZ" and "b9" hash alike, as do "aZaZ" and "aZb9", so only the bytes
  // tell them apart once the hashes matched.
  ASSERT_EQ(HT_StringHash("aZ"), HT_StringHash("b9"));
  // After the common "aZ" the remaining bytes add the same amount: 97 * 33 + 90 = 98 * 33 + 57 =
  // 3291.
  ASSERT_EQ(HT_StringHash("aZaZ"), HT_StringHash("aZb9"));
  HashTable* ht = HT_Create(1);
  const char* keys[] = {"aZ", "b9", "aZaZ", "aZb9"};
  for (intptr_t i = 0; i < 4; ++i) EXPECT_EQ(HT_AddPH(ht, HT_StringHash(keys[i]), keys[i], 0, Tag(i + 1)), 1);
  // The duplicate check must go on past "aZ", whose hash is equal, until it reaches the entry with
  // the same bytes.
  EXPECT_EQ(HT_Add(ht, "b9", 0, Tag(9)), 0);
  HT_Resize(ht, 1);  // one chain: every lookup passes the other keys
  for (intptr_t i = 0; i < 4; ++i) EXPECT_EQ(HT_GetPH(ht, HT_StringHash(keys[i]), keys[i], 0), Tag(i + 1));
  EXPECT_EQ(HT_Get(ht, "aZa", 0), nullptr);  // a prefix of a key
  EXPECT_EQ(HT_Get(ht, "b9", 1), nullptr);   // same string, other integer part
  // Only the entry with matching bytes may be unlinked; "aZ" shares both its hash and its chain
  // and must survive.
  EXPECT_EQ(HT_Delete(ht, "b9", 0, nullptr), 1);
  EXPECT_EQ(HT_Get(ht, "aZ", 0), Tag(1));
  EXPECT_EQ(HT_Get(ht, "b9", 0), nullptr);
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

TEST_F(HashTableTest, RenumberedEntriesSurviveRehashingAndSurgery) {
  // After HT_ReIndex the entries live under their new keys for every later operation, not only
  // for the lookup right after it: growth, shrinking, removal by identity and deletion.
  HashTable* ht = HT_Create(8);
  // The data records the old key, so it shows where an entry came from after renumbering: old key
  // 14 becomes 7 and still carries Tag(15).
  for (int32_t k = 0; k < 40; k += 2) HT_Add(ht, nullptr, k, Tag(k + 1));  // 0, 2, .., 38
  HT_ReIndex(ht, 0, 38);                                                     // -> 0 .. 19
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  for (int32_t k = 100; k < 140; ++k) HT_Add(ht, nullptr, k, Tag(k + 1));   // grows
  HT_Resize(ht, 3);                                                          // not a power of two
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  for (int32_t k = 0; k < 20; ++k) ASSERT_EQ(HT_Get(ht, nullptr, k), Tag(2 * k + 1)) << k;
  HashEntry* e = HT_GetEntry(ht, nullptr, 7);
  ASSERT_NE(e, nullptr);
  // The entry was inserted as 14 but must be found in the bucket that belongs to 7.
  EXPECT_EQ(HT_RemoveEntry(ht, e), 1);
  HT_FreeEntry(e);
  for (int32_t k = 100; k < 140; ++k) EXPECT_EQ(HT_Delete(ht, nullptr, k, nullptr), 1);
  // Key 7 was already taken out by identity, so its deletion reports 0.
  for (int32_t k = 0; k < 20; ++k) EXPECT_EQ(HT_Delete(ht, nullptr, k, nullptr), k == 7 ? 0 : 1) << k;
  EXPECT_EQ(ht->entries, 0);
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

TEST_F(HashTableTest, ManyInsertionsAndDeletionsAgreeWithAMap) {
  // Random churn against std::map: contents, counts and the bucket invariant after every step.
  std::mt19937 rng(12345);
  HashTable* ht = HT_Create(1);
  std::map<std::pair<std::string, int32_t>, intptr_t> model;
  // Integer-only keys get "" as their model string. Text keys start with "k", so the two kinds
  // cannot meet in the map.
  auto keyOf = [&](bool text, int n) { return std::make_pair(text ? "k" + std::to_string(n) : "", text ? n % 2 : n); };
  for (int step = 0; step < 20000; ++step) {
    bool text = rng() % 2;
    int n = static_cast<int>(rng() % 500) - 100;
    auto key = keyOf(text, n);
    // The pointer is valid only while key lives, which is this one step, so the table has to keep
    // its own copy of the text.
    const char* str = text ? key.first.c_str() : nullptr;
    if (rng() % 3 == 0) {
      EXPECT_EQ(HT_Delete(ht, str, key.second, nullptr), static_cast<int>(model.erase(key)));
    } else {
      intptr_t value = step + 1;
      int added = HT_Add(ht, str, key.second, Tag(value));
      // The model is asked before emplace changes it. Like HT_Add, emplace leaves an existing
      // value alone.
      EXPECT_EQ(added, model.count(key) ? 0 : 1);
      model.emplace(key, value);
    }
    ASSERT_EQ(ht->entries, static_cast<int32_t>(model.size()));
    ASSERT_EQ(HT_CheckInvariants(ht), nullptr) << "step " << step;
    // This is entries / size < 0.6 in whole numbers. The extra 3 admits one entry in a single
    // bucket: 5 < 6.
    ASSERT_LT(5ull * ht->entries, 3ull * ht->size + 3);  // load stays below 0.6 after an add
  }
  for (const auto& [key, value] : model)
    EXPECT_EQ(HT_Get(ht, key.first.empty() ? nullptr : key.first.c_str(), key.second), Tag(value));
  EXPECT_EQ(HT_CheckInvariants(ht), nullptr);
  HT_Free(ht, nullptr);
}

// Resident bytes of the process now (not its peak).
size_t ResidentBytes() {
  long pages = 0, resident = 0;
  // The second number is the resident page count. If the file cannot be opened or parsed, the
  // result is 0.
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * 4096;
}

TEST(HashTable, SparseLargeTableCostsNoPagesForItsEmptyBuckets) {
  // 2^24 buckets are 64 MiB of address space. With two entries in the first buckets, creating,
  // walking, snapshotting, doubling (128 MiB more) and clearing it must not make those pages
  // resident.
  constexpr uint32_t kBuckets = 1u << 24;
  size_t before = ResidentBytes();
  HashTable* t = HT_Create(kBuckets);
  ASSERT_NE(t, nullptr);
  HT_Add(t, nullptr, 0, nullptr);  // bucket 0
  HT_Add(t, "", 0, nullptr);       // bucket 5381
  int visits = 0;
  // A lambda without captures converts to a plain function pointer, so the counter has to travel
  // through the user argument.
  HT_ApplyKeyFunction(t, [](const char*, int32_t, void*, void* n) { ++*static_cast<int*>(n); }, &visits);
  EXPECT_EQ(visits, 2);
  EXPECT_EQ(HT_CollisionCount(t, nullptr), 0);
  HashEntry** list = HT_GetEntriesArray(t);
  ASSERT_NE(list, nullptr);
  EXPECT_NE(list[1], nullptr);
  EXPECT_EQ(list[2], nullptr);
  std::free(list);
  HT_Resize(t, 2 * kBuckets);
  ASSERT_EQ(t->size, 2 * kBuckets);
  EXPECT_TRUE(HT_Exists(t, nullptr, 0));
  EXPECT_TRUE(HT_Exists(t, "", 0));
  HT_Clear(t, nullptr);
  // Measured after the clear, so pages it touches count, and before HT_Free, which could give them
  // back and hide the growth.
  size_t grown = ResidentBytes() - before;
  // The limit of 32 MiB is half of the first bucket array, so touching all of its pages would
  // already exceed it.
  EXPECT_LT(grown, size_t{32} << 20) << "resident growth after the walks: " << grown;
  HT_Free(t, nullptr);
}

}  // namespace
