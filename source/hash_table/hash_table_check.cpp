// The invariants of hash_table_check.h, read straight from the buckets.
#include "hash_table/hash_table_check.h"

#include <cstddef>

namespace {

bool SameKey(const HashEntry* a, const HashEntry* b) {
  if (a->intKey != b->intKey) return false;
  const char* as = HT_KeyOf(a);
  const char* bs = HT_KeyOf(b);
  if (!as || !bs) return !as && !bs;
  return HT_SameKey(as, bs);
}

}  // namespace

const char* HT_CheckInvariants(const HashTable* ht) {
  if (!ht) return "null table";
  if (ht->size < 1) return "size is 0";
  if (ht->minSize < 1 || ht->minSize > ht->size) return "minSize outside 1..size";
  if (!ht->buckets) return "no bucket array";
  if (ht->entries < 0) return "negative entry count";
  // Every step of every chain counts, so a loop stops once it has passed `entries`.
  const size_t limit = static_cast<size_t>(ht->entries);
  size_t counted = 0;
  for (uint32_t i = 0; i < ht->size; ++i) {
    for (const HashEntry* e = HT_BucketHead(ht, i); e; e = HT_NextEntry(e)) {
      if (++counted > limit) return "more chained entries than counted (or a chain loops)";
      if (HT_HashOf(e) != HT_Hash(HT_KeyOf(e), e->intKey)) return "stored hash differs from the key's";
      if (HT_BucketOf(ht, HT_HashOf(e)) != i) return "entry in the wrong bucket";
      // Equal keys hash alike, so a duplicate can only sit earlier in the same chain.
      for (const HashEntry* before = HT_BucketHead(ht, i); before != e; before = HT_NextEntry(before))
        if (SameKey(before, e)) return "key present twice";
    }
  }
  if (counted != limit) return "fewer chained entries than counted";
  return nullptr;
}
