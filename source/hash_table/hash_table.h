// The chained hash table behind every program table and every registry of renv.
//
// A key is a pair (string part, 32-bit integer part): a string key has a string part and, by
// convention, integer part 0; an integer key has no string part. '5' and 5 are different keys.
//
// Hash: h = key * 2654435761, XOR the djb2 hash of the string part (bytes taken as signed 8-bit
// values) when there is one; the bucket is h % size. For a string key with integer part 0 the hash
// is exactly HT_StringHash(str): the program loader stores that value for each string of the image
// and the interpreter passes it to the PH operations, so no field name is hashed at run time.
//
// Table order -- the order of every whole-table walk and of every program iteration -- is bucket 0
// to size-1, each chain from its head. Programs observe it, so these rules are fixed:
//   - HT_Add, HT_AddPH, HT_GetOrCreateEntry(PH), HT_GetOrCreateEntryBorrowedPH link a new entry
//     at the END of its chain;
//     HT_UnsafeAdd(PH), HT_AddEntry, rehashing and HT_ReIndex link at the HEAD.
//   - Growth: after an insertion (entries already counting it), when 5*entries >= 3*size the
//     table doubles. Integer arithmetic: a load of exactly 0.6 grows.
//   - Shrink: after HT_Delete(Releasing), when size/2 >= minSize and 4*entries < size, the table
//     halves.
//   - Rehash walks the old buckets from 0 and each chain from its head, linking at the head of the
//     new chains; entries are moved, never copied, so HashEntry pointers stay valid.
//
// Data pointers and values are opaque: the table never looks inside them and lets go of them only
// through the callback passed to HT_Clear / HT_Free / HT_Delete or their Releasing forms. No
// operation raises an error; only HT_Free and HT_FreeReleasing accept a null table. Running out of
// memory: see HT_Create, HT_Resize and common/allocation.h; an entry past the last 32-bit handle
// is memory that cannot be had (block_pool.h). Lookups allocate nothing. Tables are not
// synchronised: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hash_table/block_pool.h"

// Bytes of caller storage inside every entry.
constexpr size_t kHT_ValueBytes = 16;

// Entries come from slabs (block_pool.h) and never move once made: rehashing, HT_ReIndex and the
// entry surgery below relink them, so a pointer to an entry -- or into its value storage -- stays
// valid until the entry itself is freed. Inside a table, links and bucket heads are the entries'
// 32-bit handles (0: none), half the room of pointers; HT_EntryAt turns one into the entry.
//
// Every entry carries kHT_ValueBytes of storage the table never interprets, so that a caller's
// value can live in the entry instead of in a block of its own. Two callers use it two ways:
//   - registries keep a pointer they own in `data` (HT_Add's data; the HT_FreeFunction callbacks);
//   - program tables keep a whole 16-byte value in `value` (the runner reads it as a Variable:
//     this layer cannot name that type, being below it) and let go of entries through the
//     HT_ReleaseFunction callbacks, which may keep an entry alive past its removal.
// A table is used one way only. A new entry's storage is all zero bytes, then `data` is set.
//
// An entry's slab class says what follows the fields below (read it through HT_KeyOf and
// HT_HashOf, never directly):
//   - an integer key: nothing; the hash is computed again from intKey when needed (a multiply);
//   - a string key: its stored hash, then a pointer to the key: to a copy right after it (the
//     usual case, in the smallest class with room for it), to the caller's string when borrowed
//     (HT_GetOrCreateEntryBorrowedPH: not copied and never freed), or to a malloc'd copy of its
//     own for a key too long for every class.
// A handle tells the two kinds apart by itself (HT_HandleHasStringKey), so that the lookups need
// not read the class from the slab.
struct HashEntry {
  uint32_t next;     // handle of the next entry of the same bucket, 0 at the chain's end
  int32_t intKey;    // the integer key, or the integer part of a string key
  union {
    void* data;                                   // a registry's pointer; may be null
    alignas(8) unsigned char value[kHT_ValueBytes];  // a program table's value, in place
  };
};
static_assert(sizeof(HashEntry) == 24, "an integer-keyed entry is a 24-byte slab block");

// The slab classes of entries (block_pool.h's kSlabClassBytes).
constexpr unsigned kHT_IntegerKeyClass = 0;
constexpr unsigned kHT_BorrowedKeyClass = 1;
constexpr unsigned kHT_OwnedKeyClass = 2;  // a malloc'd copy, for a key too long to go inline
constexpr unsigned kHT_FirstInlineKeyClass = 3;
// Where a string-keyed entry keeps its hash, the pointer to its key and its inline key.
constexpr size_t kHT_HashOffset = sizeof(HashEntry);
constexpr size_t kHT_KeyPointerOffset = kHT_HashOffset + 8;
constexpr size_t kHT_InlineKeyOffset = kHT_KeyPointerOffset + sizeof(char*);

struct HashTable {
  uint8_t marked;      // collector mark flag; the table module only sets it to 0
  // Live iterators over the table; the table module sets it to 0, and tells the watcher of
  // HT_NoteChange before it changes a table whose count is not 0.
  uint8_t lockCount;
  uint16_t stampHigh;  // the stamp's top 16 bits (see HT_Stamp)
  uint32_t size;       // bucket count, always >= 1
  uint32_t minSize;    // deletions never shrink below this (the initial bucket count)
  int32_t entries;     // number of entries
  uint32_t* buckets;   // size chain heads (entry handles), 0 when empty
  uint32_t ownBucket;  // the chain head of a one-bucket table (`buckets` then points here)
  uint32_t stampLow;   // the stamp's low 32 bits: 48 in all, in the record's padding
};

// Callback types. The walks read an entry's `next` only after its callback returned, so a callback
// must not unlink or free the entry it is given (it may walk other tables).
using HT_FreeFunction = void (*)(void* data);
using HT_DataFunction = void (*)(void* data, void* user);
using HT_KeyFunction = void (*)(const char* strKey, int32_t intKey, void* data, void* user);
using HT_Predicate = int (*)(void* data, void* user);
// Lets go of an entry that has just been unlinked from its table (its key and storage intact):
// true when the table may recycle it now; false when the callee keeps it, to free it later with
// HT_FreeEntry (a value something still points at).
using HT_ReleaseFunction = bool (*)(HashEntry* entry);

// --- Hashing ----------------------------------------------------------------------------------

constexpr uint32_t kHT_IntMultiplier = 2654435761u;  // Knuth's golden-ratio multiplier

// djb2 over the bytes of str, each taken as a signed 8-bit value. HT_StringHash("") == 5381.
constexpr uint32_t HT_StringHash(const char* str) {
  uint32_t s = 5381;
  for (; *str; ++str) s = s * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*str)));
  return s;
}

// The full hash of a key (str may be null).
constexpr uint32_t HT_Hash(const char* str, int32_t key) {
  uint32_t h = static_cast<uint32_t>(key) * kHT_IntMultiplier;
  return str ? h ^ HT_StringHash(str) : h;
}

// --- Entries --------------------------------------------------------------------------------

// The entry of a handle (not 0) and back.
inline HashEntry* HT_EntryAt(uint32_t handle) { return static_cast<HashEntry*>(SlabBlockAt(handle)); }
inline uint32_t HT_HandleOf(const HashEntry* entry) { return SlabHandleOf(entry); }
// Whether the entry of a handle has a string key (every class but the integer keys' is in the
// upper half of the handles).
inline bool HT_HandleHasStringKey(uint32_t handle) { return (handle & kSlabHandleHighBit) != 0; }
static_assert(kHT_IntegerKeyClass == 0, "integer-keyed entries have the lower handles");

// The string part of an entry's key, or null for an integer key.
inline const char* HT_KeyOf(const HashEntry* entry) {
  if (SlabClassOf(entry) == kHT_IntegerKeyClass) return nullptr;
  const char* key;
  std::memcpy(&key, reinterpret_cast<const char*>(entry) + kHT_KeyPointerOffset, sizeof key);
  return key;
}

// HT_Hash of an entry's key: stored for a string key, computed for an integer key.
inline uint32_t HT_HashOf(const HashEntry* entry) {
  if (SlabClassOf(entry) == kHT_IntegerKeyClass) return HT_Hash(nullptr, entry->intKey);
  uint32_t hash;
  std::memcpy(&hash, reinterpret_cast<const char*>(entry) + kHT_HashOffset, sizeof hash);
  return hash;
}

// Stores a string-keyed entry's hash and the key it points at, where the two readers above find them.
[[gnu::always_inline]] inline void HT_SetStringKey(HashEntry* entry, uint32_t hash, const char* key) {
  char* bytes = reinterpret_cast<char*>(entry);
  std::memcpy(bytes + kHT_HashOffset, &hash, sizeof hash);
  std::memcpy(bytes + kHT_KeyPointerOffset, &key, sizeof key);
}

// The entry after `entry` in its chain, and the first of bucket i (< size); null when none.
inline HashEntry* HT_NextEntry(const HashEntry* entry) { return entry->next ? HT_EntryAt(entry->next) : nullptr; }
inline HashEntry* HT_BucketHead(const HashTable* ht, uint32_t i) {
  return ht->buckets[i] ? HT_EntryAt(ht->buckets[i]) : nullptr;
}

// --- Changes to a table someone walks -----------------------------------------------------------
//
// A table whose lockCount is not 0 may be walked in place (HT_Walk, below). Before any operation
// that adds, removes or moves an entry of such a table, the table module calls the watcher (when
// one is set), so that a walker can first turn the rest of its walk into an array (HT_WalkRest).
inline void (*gHT_BeforeLockedChange)(HashTable* ht) = nullptr;
[[gnu::always_inline]] inline void HT_NoteChange(HashTable* ht) {
  if (__builtin_expect(ht->lockCount != 0, 0) && gHT_BeforeLockedChange) gHT_BeforeLockedChange(ht);
}

// --- Stamps -----------------------------------------------------------------------------------
//
// Every table carries a stamp that names its current set of entries: a table gets a new one when
// it is made and whenever an entry may leave it or a key may come to stand for another entry than
// before (a deletion, a clear, an unchecked add, the entry surgery, a renumbering). Growth and
// checked additions of absent keys keep it: they change no existing key's entry. A stamp is never
// given twice in a process, whatever the table or thread, so a caller that remembers (stamp,
// entry) for a key may use the entry for as long as the table shows that stamp -- without asking
// which table it is: no other table can show it. Stamps are 48-bit and never wrap: after the last
// one every table gets kHT_UncachedStamp, which a caller must not remember. (2^48 stamps are years
// of deletions at any rate a program reaches.)

constexpr uint64_t kHT_UncachedStamp = (uint64_t{1} << 48) - 1;
// Stamps are handed to each thread in blocks, so that no thread waits for another.
struct HT_StampBlock {
  uint64_t next;
  uint64_t end;
};
inline constinit thread_local HT_StampBlock gHT_Stamps{};
// The out-of-line half of HT_NewStamp: the next block, or the uncached stamp.
uint64_t HT_NewStampSlow();
inline uint64_t HT_NewStamp() {
  HT_StampBlock& b = gHT_Stamps;
  if (__builtin_expect(b.next == b.end, 0)) return HT_NewStampSlow();
  return b.next++;
}
// For tests: while on, every new stamp is kHT_UncachedStamp, as after the last one; off, stamps
// go on from where they were.
void HT_ExhaustStampsForTesting(bool exhausted);
inline uint64_t HT_Stamp(const HashTable* ht) { return (uint64_t{ht->stampHigh} << 32) | ht->stampLow; }
inline void HT_Restamp(HashTable* ht) {
  uint64_t s = HT_NewStamp();
  ht->stampLow = static_cast<uint32_t>(s);
  ht->stampHigh = static_cast<uint16_t>(s >> 32);
}
// Makes the table show kHT_UncachedStamp until its next restamp; always allowed, as nothing may
// remember that stamp. For a table emptied too often for a remembered entry to pay (a call's local
// table): clearing it then needs no new stamp (HT_ClearWith).
inline void HT_SetUncached(HashTable* ht) {
  ht->stampLow = static_cast<uint32_t>(kHT_UncachedStamp);
  ht->stampHigh = static_cast<uint16_t>(kHT_UncachedStamp >> 32);
}

// --- Life of a table --------------------------------------------------------------------------

// New empty table with n buckets (0 is taken as 1); size = minSize = n. Null only when memory for
// the record or the bucket array runs out (the out-of-memory flag is then up). Buckets nobody uses
// cost address space, not resident memory: a large array comes from the system as zero pages.
HashTable* HT_Create(uint32_t n);
// Empties the table as HT_Clear does, then frees it. Null is ignored.
void HT_Free(HashTable* ht, HT_FreeFunction freeData);
// Frees every entry in table order, calling freeData(data) for non-null data when freeData is
// non-null. Keeps size and minSize; never shrinks.
void HT_Clear(HashTable* ht, HT_FreeFunction freeData);
// The same for tables whose values live in their entries: release(entry) for every entry, in table
// order, after the entry's bucket was emptied; entries the callback keeps are not recycled.
void HT_ClearReleasing(HashTable* ht, HT_ReleaseFunction release);
void HT_FreeReleasing(HashTable* ht, HT_ReleaseFunction release);

// --- Counts -----------------------------------------------------------------------------------

inline int32_t HT_EntryCount(const HashTable* ht) { return ht->entries; }
// Sum over non-empty buckets of (chain length - 1); the largest single value goes to *largest
// when it is non-null (0 for an empty table).
int32_t HT_CollisionCount(const HashTable* ht, int32_t* largest);

// --- Insertion (all apply the growth rule) ----------------------------------------------------

// Adds at the end of its chain, copying str. 1 = added; 0 = key present, nothing changed and the
// caller still owns data.
int HT_Add(HashTable* ht, const char* str, int32_t key, void* data);
int HT_AddPH(HashTable* ht, uint32_t hash, const char* str, int32_t key, void* data);
// Adds at the head of its chain without looking for the key: the caller guarantees it is absent.
void HT_UnsafeAdd(HashTable* ht, const char* str, int32_t key, void* data);
void HT_UnsafeAddPH(HashTable* ht, uint32_t hash, const char* str, int32_t key, void* data);
// The existing entry for the key, or a new one with null data at the end of its chain.
// (HT_GetOrCreateEntryPH is inline below, with the lookups: existing fields are its common case.)
HashEntry* HT_GetOrCreateEntry(HashTable* ht, const char* str, int32_t key);

// --- Lookup (allocates nothing) ---------------------------------------------------------------

// The bucket of a hash. Power-of-two sizes (the usual case: tables only double and halve) take a
// mask instead of a division; the result is the same as hash % size.
inline uint32_t HT_BucketOf(const HashTable* ht, uint32_t hash) {
  uint32_t size = ht->size;
  return (size & (size - 1)) == 0 ? (hash & (size - 1)) : (hash % size);
}

// Equal C strings. The lookups compare bytes only after the stored hashes matched, that is almost
// only for the key they are looking for, and keys are short: a plain loop beats a library call.
inline bool HT_SameKey(const char* a, const char* b) {
  for (; *a == *b; ++a, ++b)
    if (*a == '\0') return true;
  return false;
}

// First entry of the chain matching the key: with a string part, same intKey and an equal string
// part; without, same intKey and an integer key. Inline because it is the interpreter's field
// access. `hash` must be HT_Hash(str, key). Integer and string entries are told apart by their
// handles, string entries by their stored hash first; a borrowed key is then matched by identity
// (the program passes the same string of its image it was made with) before its bytes are
// compared.
// The entry of handle h (not 0) when its key is the string key (str, key) of hash `hash`, else null.
[[gnu::always_inline]] inline HashEntry* HT_EntryWithStringKey(uint32_t h, uint32_t hash, const char* str,
                                                               int32_t key) {
  if (!HT_HandleHasStringKey(h)) return nullptr;
  HashEntry* e = HT_EntryAt(h);
  const char* bytes = reinterpret_cast<const char*>(e);
  uint32_t stored;
  std::memcpy(&stored, bytes + kHT_HashOffset, sizeof stored);
  if (stored != hash || e->intKey != key) return nullptr;
  const char* pointed;
  std::memcpy(&pointed, bytes + kHT_KeyPointerOffset, sizeof pointed);
  return pointed == str || HT_SameKey(pointed, str) ? e : nullptr;
}

// HT_FindPH for a string key (str not null), always inline: the interpreter's variable reads.
[[gnu::always_inline]] inline HashEntry* HT_FindStringPH(const HashTable* ht, uint32_t hash, const char* str,
                                                         int32_t key) {
  for (uint32_t h = ht->buckets[HT_BucketOf(ht, hash)]; h; h = HT_EntryAt(h)->next) {
    if (HashEntry* e = HT_EntryWithStringKey(h, hash, str, key)) return e;
  }
  return nullptr;
}

inline HashEntry* HT_FindPH(const HashTable* ht, uint32_t hash, const char* str, int32_t key) {
  if (str) return HT_FindStringPH(ht, hash, str, key);
  for (uint32_t h = ht->buckets[HT_BucketOf(ht, hash)]; h; h = HT_EntryAt(h)->next) {
    HashEntry* e = HT_EntryAt(h);
    if (e->intKey == key && !HT_HandleHasStringKey(h)) return e;
  }
  return nullptr;
}

inline HashEntry* HT_Find(const HashTable* ht, const char* str, int32_t key) {
  return HT_FindPH(ht, HT_Hash(str, key), str, key);
}

// The entry's data, or null both when the key is absent and when its data is null.
inline void* HT_GetPH(const HashTable* ht, uint32_t hash, const char* str, int32_t key) {
  HashEntry* e = HT_FindPH(ht, hash, str, key);
  return e ? e->data : nullptr;
}
inline void* HT_Get(const HashTable* ht, const char* str, int32_t key) {
  return HT_GetPH(ht, HT_Hash(str, key), str, key);
}
// The entry itself; the caller may read and replace its data in place.
inline HashEntry* HT_GetEntry(const HashTable* ht, const char* str, int32_t key) {
  return HT_Find(ht, str, key);
}
// 1 when an entry with the key exists, whatever its data.
inline int HT_Exists(const HashTable* ht, const char* str, int32_t key) {
  return HT_Find(ht, str, key) != nullptr;
}
// Appends a new entry with null data at the end of its chain for a key the caller has just found
// absent (growth rule applied; the key is not looked for again). The slow half of
// HT_GetOrCreateEntryPH.
HashEntry* HT_AppendAbsentPH(HashTable* ht, uint32_t hash, const char* str, int32_t key);

// The existing entry for the key, or a new one with null data at the end of its chain.
inline HashEntry* HT_GetOrCreateEntryPH(HashTable* ht, uint32_t hash, const char* str, int32_t key) {
  HashEntry* e = HT_FindPH(ht, hash, str, key);
  return e ? e : HT_AppendAbsentPH(ht, hash, str, key);
}

void HT_Resize(HashTable* ht, uint32_t n);  // see Reshaping, below

// The growth rule, applied after every addition: double when the load reaches 0.6, in integers
// (5 * entries >= 3 * size) because a double-precision test gives the opposite answer at exactly 0.6.
[[gnu::always_inline]] inline void HT_GrowIfLoaded(HashTable* ht) {
  uint64_t entries = static_cast<uint64_t>(ht->entries);
  if (5 * entries >= 3 * static_cast<uint64_t>(ht->size) && ht->size <= UINT32_MAX / 2)
    HT_Resize(ht, ht->size * 2);
}

// HT_GetOrCreateEntryPH for a string key, except that a new entry keeps `str` itself as its key
// instead of a copy: str must stay unchanged while the entry lives (a string of the loaded program,
// which outlives every table of its run). Inline, in one walk of the chain: every parameter of
// every call is made here.
// A detached entry for the string key (str, key) of hash `hash` that keeps `str` itself as its key,
// under the same condition as above, with zero storage. Link it with HT_AppendEntry or
// HT_AddEntry; free it with HT_FreeEntry while it is in no table.
[[gnu::always_inline]] inline HashEntry* HT_NewBorrowedEntry(uint32_t hash, const char* str, int32_t key) {
  HashEntry* e = static_cast<HashEntry*>(SlabTake(kHT_BorrowedKeyClass));
  HT_SetStringKey(e, hash, str);
  std::memset(e->value, 0, kHT_ValueBytes);
  e->intKey = key;
  e->next = 0;
  return e;
}

[[gnu::always_inline]] inline HashEntry* HT_GetOrCreateEntryBorrowedPH(HashTable* ht, uint32_t hash, const char* str,
                                                                       int32_t key) {
  uint32_t* link = &ht->buckets[HT_BucketOf(ht, hash)];
  for (uint32_t h = *link; h; h = *link) {
    if (HashEntry* e = HT_EntryWithStringKey(h, hash, str, key)) return e;
    link = &HT_EntryAt(h)->next;
  }
  // Absent: a new entry at the chain's end, then the growth rule.
  HT_NoteChange(ht);
  HashEntry* e = HT_NewBorrowedEntry(hash, str, key);
  *link = HT_HandleOf(e);
  ++ht->entries;
  HT_GrowIfLoaded(ht);
  return e;
}

// Calls fn(data) when the key is present. 1 = found, 0 = absent.
int HT_Function(HashTable* ht, const char* str, int32_t key, HT_FreeFunction fn);

// --- Deletion ---------------------------------------------------------------------------------

// Unlinks the entry, calls freeData(data) when freeData is non-null (data may be null), frees the
// entry and applies the shrink rule. 1 = deleted, 0 = absent (no callback).
int HT_Delete(HashTable* ht, const char* str, int32_t key, HT_FreeFunction freeData);
// The same with release(entry) once the entry is unlinked (see HT_ReleaseFunction).
int HT_DeleteReleasing(HashTable* ht, const char* str, int32_t key, HT_ReleaseFunction release);

// --- Walks in table order ---------------------------------------------------------------------
// A walk ends once it has met as many entries as the table holds, so the empty buckets behind the
// last entry are never read (a large, sparsely used table stays without resident pages for them).
// A callback that deletes entries already visited may therefore end a walk early.

// The first entry with non-null data for which pred(data, user) != 0, or null.
HashEntry* HT_FindEntry(HashTable* ht, HT_Predicate pred, void* user);
// fn(data, user) for every entry with non-null data.
void HT_ApplyDataFunction(HashTable* ht, HT_DataFunction fn, void* user);
// fn(strKey, intKey, data, user) for every entry, null data included.
void HT_ApplyKeyFunction(HashTable* ht, HT_KeyFunction fn, void* user);
// fn(entry) for every entry, in table order, until fn returns false; returns the entry it stopped
// at, or null. The three walks above are made of it; it is inline so that the runner's walks over
// program tables (marking, searching values) pay no indirect call per entry. fn follows the
// callbacks' rule above: it must not unlink or free the entry it is given.
template <typename Fn>
HashEntry* HT_WalkEntries(const HashTable* ht, Fn fn) {
  int32_t seen = 0;
  for (uint32_t i = 0; i < ht->size && seen < ht->entries; ++i) {
    for (uint32_t h = ht->buckets[i]; h; ++seen) {
      HashEntry* e = HT_EntryAt(h);
      if (!fn(e)) return e;
      h = e->next;
    }
  }
  return nullptr;
}
// New malloc'd array of entries + 1 pointers: the entries in table order, then null. The caller
// frees the array with free(), never the entries. Null when memory runs out (the flag of
// common/allocation.h is then raised).
HashEntry** HT_GetEntriesArray(const HashTable* ht);

// A walk in table order that reads the table itself, an entry at a time, as HT_WalkEntries does:
// valid only while the table does not change. A table walked this way is locked (lockCount), so
// that the walker hears of a change before it happens (HT_NoteChange) and can take the rest of
// its walk as an array then (HT_WalkRest).
struct HT_Walk {
  HashEntry* entry;  // the current entry; null past the last
  uint32_t bucket;   // its bucket
  int32_t left;      // entries after it
};
// At the first entry.
HT_Walk HT_WalkStart(const HashTable* ht);
// To the next entry. In a table of kHT_PrefetchWalkFrom entries or more, an entry some buckets
// ahead is asked for early: table order scatters an array-like table's entries over memory.
constexpr int32_t kHT_PrefetchWalkFrom = 1 << 17;
constexpr uint32_t kHT_WalkLookahead = 16;  // buckets
[[gnu::always_inline]] inline void HT_WalkNext(const HashTable* ht, HT_Walk* w) {
  if (w->left == 0) {
    w->entry = nullptr;
    return;
  }
  uint32_t h = w->entry->next;
  while (!h) {
    h = ht->buckets[++w->bucket];
    if (ht->entries >= kHT_PrefetchWalkFrom && ht->size - w->bucket > kHT_WalkLookahead) {
      if (uint32_t ahead = ht->buckets[w->bucket + kHT_WalkLookahead]) __builtin_prefetch(HT_EntryAt(ahead));
    }
  }
  w->entry = HT_EntryAt(h);
  --w->left;
}
// The entries after the current one, in table order, as HT_GetEntriesArray gives them (null when
// memory runs out, the flag then up).
HashEntry** HT_WalkRest(const HashTable* ht, const HT_Walk* w);

// --- Entry surgery (no duplicate check, no growth or shrink) ----------------------------------

// Gives an entry back to the allocator (its key with it unless borrowed); it must be in no table.
// Inline for HT_ClearWith.
inline void HT_RecycleEntry(HashEntry* entry) {
  if (__builtin_expect(SlabClassOf(entry) == kHT_OwnedKeyClass, 0)) FreeBlock(const_cast<char*>(HT_KeyOf(entry)));
  SlabGive(entry);
}

// Empties the table as HT_ClearReleasing does, with release(entry) inline (HT_Clear and
// HT_ClearReleasing are made of it; the runner's returning calls use it directly, as their small
// local tables are cleared at every return). The entry is unlinked and uncounted first.
template <typename Release>
void HT_ClearWith(HashTable* ht, Release release) {
  if (ht->entries > 0 && HT_Stamp(ht) != kHT_UncachedStamp) HT_Restamp(ht);
  for (uint32_t i = 0; i < ht->size && ht->entries > 0; ++i) {
    uint32_t h = ht->buckets[i];
    if (!h) continue;
    ht->buckets[i] = 0;
    while (h) {
      HashEntry* e = HT_EntryAt(h);
      h = e->next;
      --ht->entries;
      e->next = 0;
      if (release(e)) HT_RecycleEntry(e);
    }
  }
}

// A detached entry made by this module (copies str). Link it with HT_AddEntry; free it with
// HT_FreeEntry only while it is in no table (an entry a release callback kept is in none).
HashEntry* HT_NewEntry(const char* str, int32_t key, void* data);
void HT_FreeEntry(HashEntry* entry);
// Links an entry made by this module (HT_NewEntry, or one taken out with HT_RemoveEntry) at the
// head of its bucket's chain and counts it.
void HT_AddEntry(HashTable* ht, HashEntry* entry);
// Links such an entry, whose key the table does not hold, at the END of its chain, counts it and
// applies the growth rule: the table becomes what adding the key with HT_GetOrCreateEntry(PH) or
// HT_GetOrCreateEntryBorrowedPH would have made it, with this entry as the key's. The stamp stays.
void HT_AppendEntry(HashTable* ht, HashEntry* entry);
// Unlinks that very entry (by identity) from its bucket's chain and uncounts it. Frees nothing.
// 1 = removed, 0 = not found there.
int HT_RemoveEntry(HashTable* ht, HashEntry* entry);

// --- Reshaping --------------------------------------------------------------------------------

// Rehashes into n buckets (0 is taken as 1); lowers minSize to n when n is below it. When the new
// bucket array cannot be allocated the table keeps its buckets and size (it stays valid) and the
// out-of-memory flag is raised.
void HT_Resize(HashTable* ht, uint32_t n);
// Renumbers the integer-keyed entries with keys in first..last to first, first+1, ... keeping
// their relative order; moved entries are linked at the head of their new chain. Size unchanged.
// Without memory for its working list it changes nothing and raises the out-of-memory flag.
void HT_ReIndex(HashTable* ht, int32_t first, int32_t last);
