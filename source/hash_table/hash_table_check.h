// Structural self-check of a hash table, for the unit tests and the fuzzer only: the runtime
// never links it (it is its own library, renv_hash_table_check), so it costs programs nothing.
#pragma once

#include "hash_table/hash_table.h"

// Null when the table is sound, else a short description of the first broken rule:
//   - size >= 1, 1 <= minSize <= size, a bucket array;
//   - every entry's stored hash is HT_Hash(strKey, intKey) and it lies in the chain of
//     HT_BucketOf(hash);
//   - no key appears twice;
//   - `entries` is the number of chained entries.
// A chain that loops or holds more entries than `entries` says is reported, not followed forever.
// Reads every bucket, so it costs time and pages in proportion to the size: for tests.
const char* HT_CheckInvariants(const HashTable* ht);
