// HT_CheckInvariants must notice each kind of damage, or the tests and the fuzzer that rely on it
// would pass over a broken table. Each case damages a sound table, expects the matching report,
// repairs it and expects silence again.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "hash_table/hash_table.h"
#include "hash_table/hash_table_check.h"

// The sanitizer builds run these tests to find faults, and the table's asserts are part of that.
#if defined(RENV_CHECKED_BUILD) && defined(NDEBUG)
#error "a sanitizer or fuzz build must keep its asserts, but NDEBUG is defined"
#endif

namespace {

// Three buckets (the division path) holding five keys: some chain has two or more.
HashTable* SoundTable() {
  HashTable* ht = HT_Create(8);
  HT_Add(ht, "a", 0, nullptr);
  HT_Add(ht, "a", 1, nullptr);
  HT_Add(ht, nullptr, 0, nullptr);
  HT_Add(ht, nullptr, 7, nullptr);
  HT_Add(ht, "longer name", 0, nullptr);
  HT_Resize(ht, 3);
  return ht;
}

uint32_t LongestChain(const HashTable* ht) {
  uint32_t best = 0;
  int32_t bestLength = 0;
  for (uint32_t i = 0; i < ht->size; ++i) {
    int32_t length = 0;
    for (const HashEntry* e = HT_BucketHead(ht, i); e; e = HT_NextEntry(e)) ++length;
    if (length > bestLength) best = i, bestLength = length;
  }
  return best;
}

HashEntry* TailOf(HashEntry* e) {
  while (HashEntry* next = HT_NextEntry(e)) e = next;
  return e;
}

// Flips a bit of a string-keyed entry's stored hash (twice undoes it).
void FlipStoredHash(HashEntry* e) {
  unsigned char* hash = reinterpret_cast<unsigned char*>(e) + kHT_HashOffset;
  *hash ^= 1;
}

using Repair = std::function<void()>;

struct Case {
  const char* what;
  const char* expected;  // part of the report
  std::function<Repair(HashTable*)> damage;
};

}  // namespace

TEST(HashTableCheck, ReportsEveryKindOfDamageAndNothingElse) {
  const Case cases[] = {
      {"one entry too many counted", "fewer chained entries",
       [](HashTable* ht) -> Repair { ++ht->entries; return [ht] { --ht->entries; }; }},
      {"one entry too few counted", "more chained entries",
       [](HashTable* ht) -> Repair { --ht->entries; return [ht] { ++ht->entries; }; }},
      {"negative count", "negative",
       [](HashTable* ht) -> Repair {
         const int32_t was = ht->entries;
         ht->entries = -1;
         return [ht, was] { ht->entries = was; };
       }},
      {"size 0", "size is 0",
       [](HashTable* ht) -> Repair {
         const uint32_t was = ht->size;
         ht->size = 0;
         return [ht, was] { ht->size = was; };
       }},
      {"minSize above size", "minSize",
       [](HashTable* ht) -> Repair {
         const uint32_t was = ht->minSize;
         ht->minSize = ht->size + 1;
         return [ht, was] { ht->minSize = was; };
       }},
      {"stale stored hash", "stored hash",
       [](HashTable* ht) -> Repair {
         HashEntry* e = HT_Find(ht, "longer name", 0);
         FlipStoredHash(e);
         return [e] { FlipStoredHash(e); };
       }},
      {"entry chained in the next bucket", "wrong bucket",
       [](HashTable* ht) -> Repair {
         const uint32_t from = LongestChain(ht), to = (from + 1) % ht->size;
         const uint32_t h = ht->buckets[from];
         HashEntry* e = HT_EntryAt(h);
         ht->buckets[from] = e->next;
         e->next = ht->buckets[to];
         ht->buckets[to] = h;
         return [ht, e, h, from, to] {
           ht->buckets[to] = e->next;
           e->next = ht->buckets[from];
           ht->buckets[from] = h;
         };
       }},
      {"duplicate key linked by hand", "twice",
       [](HashTable* ht) -> Repair {
         HashEntry* copy = HT_NewEntry("a", 1, nullptr);
         HT_AddEntry(ht, copy);
         return [ht, copy] {
           HT_RemoveEntry(ht, copy);
           HT_FreeEntry(copy);
         };
       }},
      {"chain that loops", "more chained entries",
       [](HashTable* ht) -> Repair {
         const uint32_t head = ht->buckets[LongestChain(ht)];
         HashEntry* tail = TailOf(HT_EntryAt(head));
         tail->next = head;
         return [tail] { tail->next = 0; };
       }},
  };
  for (const Case& c : cases) {
    HashTable* ht = SoundTable();
    ASSERT_EQ(HT_CheckInvariants(ht), nullptr) << c.what;
    Repair repair = c.damage(ht);
    const char* report = HT_CheckInvariants(ht);
    ASSERT_NE(report, nullptr) << c.what;
    EXPECT_NE(std::strstr(report, c.expected), nullptr) << c.what << ": " << report;
    repair();
    EXPECT_EQ(HT_CheckInvariants(ht), nullptr) << c.what;
    HT_Free(ht, nullptr);
  }
  EXPECT_NE(HT_CheckInvariants(nullptr), nullptr);
}
