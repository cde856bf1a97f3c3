// The chained hash table: operations, growth and shrink rules, rehashing and renumbering.
//
// Invariant: every entry lies in the chain of bucket HT_BucketOf(HT_HashOf(entry)), and
// `entries` counts the chained entries. Table order (bucket 0 upwards, each chain from its head) is
// observable by programs, so where an entry is linked (end or head of its chain) is part of the
// contract in hash_table.h, not an implementation detail.
#include "hash_table/hash_table.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "common/allocation.h"
#include "hash_table/block_pool.h"

namespace {

// --- Allocation: entries from slabs, records and small bucket arrays from the block pool -----

static_assert(sizeof(HashTable) <= BlockBytes(BlockSize::k32));
static_assert(kSlabClassBytes[kHT_IntegerKeyClass] == sizeof(HashEntry));
static_assert(kSlabClassBytes[kHT_BorrowedKeyClass] == kHT_InlineKeyOffset);
static_assert(kSlabClassBytes[kHT_OwnedKeyClass] == kHT_InlineKeyOffset);
static_assert(kHT_FirstInlineKeyClass < kSlabClassCount);

// The inline class for a key of `bytes` bytes (terminator included), or kSlabClassCount when none
// has room: the inline classes run from the smallest block up.
unsigned InlineClassFor(size_t bytes) {
  for (unsigned c = kHT_FirstInlineKeyClass; c < kSlabClassCount; ++c)
    if (bytes <= kSlabClassBytes[c] - kHT_InlineKeyOffset) return c;
  return kSlabClassCount;
}

// A string key is copied into the entry's block, in the smallest class with room for it, or into
// a malloc block of its own when it is too long for every class. Either way the entry points at
// its key, so that a lookup needs not know which (a borrowed key, HT_GetOrCreateEntryBorrowedPH,
// is the caller's string itself).
[[gnu::always_inline]] inline HashEntry* AllocateEntry(uint32_t hash, const char* str, int32_t key, void* data) {
  HashEntry* entry;
  if (!str) {
    entry = static_cast<HashEntry*>(SlabTake(kHT_IntegerKeyClass));
  } else {
    const char* pointed = str;
    size_t bytes = std::strlen(str) + 1;
    unsigned cls = InlineClassFor(bytes);
    if (cls == kSlabClassCount) {
      char* copy = static_cast<char*>(AllocateOrExit(bytes));
      std::memcpy(copy, str, bytes);
      pointed = copy;
      cls = kHT_OwnedKeyClass;
    }
    entry = static_cast<HashEntry*>(SlabTake(cls));
    char* tail = reinterpret_cast<char*>(entry);
    if (cls >= kHT_FirstInlineKeyClass) {
      std::memcpy(tail + kHT_InlineKeyOffset, str, bytes);
      pointed = tail + kHT_InlineKeyOffset;
    }
    HT_SetStringKey(entry, hash, pointed);
  }
  std::memset(entry->value, 0, kHT_ValueBytes);
  entry->data = data;
  entry->intKey = key;
  entry->next = 0;
  return entry;
}

// Bucket arrays hold entry handles; entry lists hold pointers to entries, not entries.
constexpr size_t kHeadBytes = sizeof(uint32_t);
constexpr size_t kPointerBytes = sizeof(HashEntry*);  // NOLINT(bugprone-sizeof-expression)

// A one-bucket table keeps its head in its own record; bucket arrays of up to 16 heads are pool
// blocks. Up to kSparseRecycledBytes, arrays are the pool's recycled ones (block_pool.h); so are
// those of up to kBucketArrayMaxBytes that growth fills at a load of a quarter or more, with a
// power-of-two count (the counts growth from one bucket reaches). Larger or sparse ones (sized by
// a hint) are zeroed allocations, untouched pages from the system: a big table costs resident
// memory only for the buckets it uses. A sparse array of a recycled size that was allocated goes
// to the recycler when released, like the others of its size: it is a whole block of that size.
constexpr size_t kSparseRecycledBytes = size_t{256} << 10;

bool IsPowerOfTwo(uint32_t n) { return (n & (n - 1)) == 0; }

bool ReleasedToRecycler(size_t bytes, uint32_t n) {
  return bytes <= kSparseRecycledBytes || (bytes <= kBucketArrayMaxBytes && IsPowerOfTwo(n));
}

uint32_t* AllocateBuckets(HashTable* ht, uint32_t n, bool dense) {
  if (n == 1) {
    ht->ownBucket = 0;
    return &ht->ownBucket;
  }
  size_t bytes = size_t{n} * kHeadBytes;
  if (bytes > BlockBytes(BlockSize::k64)) {
    bool recycled = ReleasedToRecycler(bytes, n) && (dense || bytes <= kSparseRecycledBytes);
    return static_cast<uint32_t*>(recycled ? BucketArrayTake(bytes) : AllocateZeroedOrReport(n, kHeadBytes));
  }
  // The whole block is zeroed: a constant size is a few stores, where `bytes` would be a call.
  if (bytes <= BlockBytes(BlockSize::k32)) {
    void* block = PoolTake(BlockSize::k32);
    return block ? static_cast<uint32_t*>(std::memset(block, 0, BlockBytes(BlockSize::k32))) : nullptr;
  }
  void* block = PoolTake(BlockSize::k64);
  return block ? static_cast<uint32_t*>(std::memset(block, 0, BlockBytes(BlockSize::k64))) : nullptr;
}

void ReleaseBuckets(HashTable* ht, uint32_t* buckets, uint32_t n) {
  if (buckets == &ht->ownBucket) return;
  size_t bytes = size_t{n} * kHeadBytes;
  if (bytes <= BlockBytes(BlockSize::k64))
    PoolGive(bytes <= BlockBytes(BlockSize::k32) ? BlockSize::k32 : BlockSize::k64, buckets);
  else if (ReleasedToRecycler(bytes, n))
    BucketArrayGive(buckets, bytes);
  else
    std::free(buckets);
}

// The bucket array and the record of an emptied table.
void ReleaseEmptyTable(HashTable* ht) {
  ReleaseBuckets(ht, ht->buckets, ht->size);
  PoolGive(BlockSize::k32, ht);
}

// --- Chains -----------------------------------------------------------------------------------

// The hash of the entry of handle h, read where it is stored, computed for an integer key.
uint32_t HashOfHandle(uint32_t h, const HashEntry* e) {
  if (!HT_HandleHasStringKey(h)) return HT_Hash(nullptr, e->intKey);
  uint32_t hash;
  std::memcpy(&hash, reinterpret_cast<const char*>(e) + kHT_HashOffset, sizeof hash);
  return hash;
}

bool KeyMatches(uint32_t h, const HashEntry* e, uint32_t hash, const char* str, int32_t key) {
  if (e->intKey != key) return false;
  bool stringKey = HT_HandleHasStringKey(h);
  if (!str) return !stringKey;
  return stringKey && HashOfHandle(h, e) == hash && HT_SameKey(HT_KeyOf(e), str);
}

void LinkAtHead(HashTable* ht, uint32_t handle, HashEntry* e, uint32_t hash) {
  uint32_t* head = &ht->buckets[HT_BucketOf(ht, hash)];
  e->next = *head;
  *head = handle;
}

// The link that holds the matching entry's handle, or the 0 link at the chain's end.
uint32_t* FindLink(HashTable* ht, uint32_t hash, const char* str, int32_t key) {
  uint32_t* link = &ht->buckets[HT_BucketOf(ht, hash)];
  while (*link) {
    HashEntry* e = HT_EntryAt(*link);
    if (KeyMatches(*link, e, hash, str, key)) break;
    link = &e->next;
  }
  return link;
}

// The 0 link at the end of the chain of a hash.
uint32_t* EndLink(HashTable* ht, uint32_t hash) {
  uint32_t* link = &ht->buckets[HT_BucketOf(ht, hash)];
  while (*link) link = &HT_EntryAt(*link)->next;
  return link;
}

// Entries lie in their slabs in the order they were made, not in table order, so a walk over a
// large table misses the caches on nearly every chain head; and as whether a chain goes on depends
// on the entry just loaded, the processor cannot run far ahead by itself. The bucket array is read
// in order, so a walk asks for the head kPrefetchDistance buckets ahead early. A table of fewer
// than kPrefetchFromEntries entries (some 3 MB of them, which the caches mostly hold: there the
// requests cost more than they save) takes a loop without it, so that the growth of small tables
// pays nothing. The walks ask in place: the compiler takes a function that only prefetches for one
// without effect and drops the calls to it.
constexpr uint32_t kPrefetchDistance = 128;
constexpr int32_t kPrefetchFromEntries = 1 << 17;

// Rehashing into twice the buckets, the growth of every table. With s old buckets, hash % 2s is
// either hash % s or that plus s, so new bucket j is fed by old bucket j % s alone. The general
// rehash (HT_Resize) walks that old chain from its head and links each entry at the head of its
// new chain; no other old chain touches new buckets i or i + s, so their chains are the old chain
// i split in two, each part reversed -- exactly what walking chain i once and linking at the heads
// of two local lists builds. The difference is in the fresh array: the general rehash loads and
// rewrites a head there for every entry, and in a large array never touched before each of those
// loads waits for memory; here the heads are built in registers and each is stored once. Like
// every walk it stops after the last entry, and it stores only heads that get an entry, so the
// pages of a large, sparsely used array stay untouched.
template <bool kPowerOfTwo, bool kPrefetch>
void SplitBuckets(const uint32_t* old, uint32_t oldSize, uint32_t* fresh, int32_t entries) {
  int32_t moved = 0;
  for (uint32_t i = 0; i < oldSize && moved < entries; ++i) {
    if (kPrefetch && oldSize - i > kPrefetchDistance) {
      if (uint32_t ahead = old[i + kPrefetchDistance]) __builtin_prefetch(HT_EntryAt(ahead), 1);  // to relink
    }
    uint32_t h = old[i];
    if (!h) continue;
    uint32_t low = 0;
    uint32_t high = 0;
    do {
      HashEntry* e = HT_EntryAt(h);
      uint32_t next = e->next;
      uint32_t hash = HashOfHandle(h, e);
      if (kPowerOfTwo ? (hash & oldSize) != 0 : hash % (2 * oldSize) >= oldSize) {
        e->next = high;
        high = h;
      } else {
        e->next = low;
        low = h;
      }
      ++moved;
      h = next;
    } while (h);
    if (low) fresh[i] = low;
    if (high) fresh[i + oldSize] = high;
  }
}

// Shrink rule: halve when the load falls below 0.25 and the half is still >= minSize.
void ShrinkIfSparse(HashTable* ht) {
  uint32_t half = ht->size / 2;
  if (half >= ht->minSize && 4 * static_cast<uint64_t>(ht->entries) < ht->size) HT_Resize(ht, half);
}

// Adds a new entry at the end of its chain unless the key is present; returns the entry for the
// key and whether it was made.
HashEntry* FindOrAppend(HashTable* ht, uint32_t hash, const char* str, int32_t key, void* data, bool* added) {
  uint32_t* link = FindLink(ht, hash, str, key);
  if (*link) {
    *added = false;
    return HT_EntryAt(*link);
  }
  HT_NoteChange(ht);
  HashEntry* e = AllocateEntry(hash, str, key, data);
  *link = HT_HandleOf(e);
  ++ht->entries;
  *added = true;
  HT_GrowIfLoaded(ht);
  return e;
}

}  // namespace

// --- Stamps -----------------------------------------------------------------------------------

namespace {
constexpr uint64_t kStampBlock = uint64_t{1} << 16;
std::atomic<uint64_t> sNextStampBlock{1};  // stamp 0 is none: a cache's empty slot
}  // namespace

uint64_t HT_NewStampSlow() {
  HT_StampBlock& b = gHT_Stamps;
  uint64_t first = sNextStampBlock.fetch_add(kStampBlock, std::memory_order_relaxed);
  if (first >= kHT_UncachedStamp - kStampBlock) {
    sNextStampBlock.store(kHT_UncachedStamp, std::memory_order_relaxed);  // no more wrapping ahead
    return kHT_UncachedStamp;
  }
  b.next = first + 1;
  b.end = first + kStampBlock;
  return first;
}

void HT_ExhaustStampsForTesting(bool exhausted) {
  static uint64_t sSaved;
  static bool sExhausted;
  if (exhausted == sExhausted) return;
  sExhausted = exhausted;
  if (exhausted) {
    sSaved = sNextStampBlock.exchange(kHT_UncachedStamp);
  } else {
    sNextStampBlock.store(sSaved);
  }
  gHT_Stamps = HT_StampBlock{};  // the next stamp comes from the counter
}

// --- Life of a table --------------------------------------------------------------------------

HashTable* HT_Create(uint32_t n) {
  if (n == 0) n = 1;
  HashTable* ht = static_cast<HashTable*>(PoolTake(BlockSize::k32));
  if (!ht) return nullptr;
  uint32_t* buckets = AllocateBuckets(ht, n, false);
  if (!buckets) {
    PoolGive(BlockSize::k32, ht);
    return nullptr;
  }
  ht->marked = 0;
  ht->lockCount = 0;
  ht->size = n;
  ht->minSize = n;
  ht->entries = 0;
  ht->buckets = buckets;
  HT_Restamp(ht);
  return ht;
}

void HT_Free(HashTable* ht, HT_FreeFunction freeData) {
  if (!ht) return;
  HT_Clear(ht, freeData);
  ReleaseEmptyTable(ht);
}

void HT_FreeReleasing(HashTable* ht, HT_ReleaseFunction release) {
  if (!ht) return;
  HT_ClearReleasing(ht, release);
  ReleaseEmptyTable(ht);
}

// Both clear through HT_ClearWith (hash_table.h), which stops after the last entry and writes only
// the buckets that held one, so that clearing a large, sparsely used table neither walks nor
// dirties the pages of its empty buckets.
void HT_Clear(HashTable* ht, HT_FreeFunction freeData) {
  HT_NoteChange(ht);
  HT_ClearWith(ht, [freeData](HashEntry* e) {
    if (freeData && e->data) freeData(e->data);
    return true;
  });
  assert(ht->entries == 0);
}

void HT_ClearReleasing(HashTable* ht, HT_ReleaseFunction release) {
  HT_NoteChange(ht);
  HT_ClearWith(ht, release);
  assert(ht->entries == 0);
}

// --- Counts -----------------------------------------------------------------------------------

int32_t HT_CollisionCount(const HashTable* ht, int32_t* largest) {
  int32_t total = 0;
  int32_t most = 0;
  int32_t seen = 0;
  for (uint32_t i = 0; i < ht->size && seen < ht->entries; ++i) {
    if (!ht->buckets[i]) continue;
    int32_t extra = -1;
    for (uint32_t h = ht->buckets[i]; h; h = HT_EntryAt(h)->next) ++extra;
    seen += extra + 1;
    total += extra;
    most = std::max(most, extra);
  }
  if (largest) *largest = most;
  return total;
}

// --- Insertion --------------------------------------------------------------------------------

int HT_Add(HashTable* ht, const char* str, int32_t key, void* data) {
  return HT_AddPH(ht, HT_Hash(str, key), str, key, data);
}

int HT_AddPH(HashTable* ht, uint32_t hash, const char* str, int32_t key, void* data) {
  bool added;
  FindOrAppend(ht, hash, str, key, data, &added);
  return added ? 1 : 0;
}

void HT_UnsafeAdd(HashTable* ht, const char* str, int32_t key, void* data) {
  HT_UnsafeAddPH(ht, HT_Hash(str, key), str, key, data);
}

void HT_UnsafeAddPH(HashTable* ht, uint32_t hash, const char* str, int32_t key, void* data) {
  HT_NoteChange(ht);
  HashEntry* e = AllocateEntry(hash, str, key, data);
  LinkAtHead(ht, HT_HandleOf(e), e, hash);
  ++ht->entries;
  HT_Restamp(ht);  // the key may have been there: a lookup now finds the new entry
  HT_GrowIfLoaded(ht);
}

// One walk of the chain, out of line: the program's index assignments (t[i] = ...) come here.
HashEntry* HT_GetOrCreateEntry(HashTable* ht, const char* str, int32_t key) {
  bool added;
  return FindOrAppend(ht, HT_Hash(str, key), str, key, nullptr, &added);
}

HashEntry* HT_AppendAbsentPH(HashTable* ht, uint32_t hash, const char* str, int32_t key) {
  HT_NoteChange(ht);
  uint32_t* link = EndLink(ht, hash);
  HashEntry* e = AllocateEntry(hash, str, key, nullptr);
  *link = HT_HandleOf(e);
  ++ht->entries;
  HT_GrowIfLoaded(ht);
  return e;
}

// --- Lookup and deletion ----------------------------------------------------------------------

int HT_Function(HashTable* ht, const char* str, int32_t key, HT_FreeFunction fn) {
  HashEntry* e = HT_Find(ht, str, key);
  if (!e) return 0;
  fn(e->data);
  return 1;
}

int HT_Delete(HashTable* ht, const char* str, int32_t key, HT_FreeFunction freeData) {
  uint32_t* link = FindLink(ht, HT_Hash(str, key), str, key);
  if (!*link) return 0;
  HT_NoteChange(ht);
  HashEntry* e = HT_EntryAt(*link);
  *link = e->next;
  HT_Restamp(ht);
  if (freeData) freeData(e->data);
  HT_RecycleEntry(e);
  --ht->entries;
  ShrinkIfSparse(ht);
  return 1;
}

int HT_DeleteReleasing(HashTable* ht, const char* str, int32_t key, HT_ReleaseFunction release) {
  uint32_t* link = FindLink(ht, HT_Hash(str, key), str, key);
  if (!*link) return 0;
  HT_NoteChange(ht);
  HashEntry* e = HT_EntryAt(*link);
  *link = e->next;
  e->next = 0;
  --ht->entries;
  HT_Restamp(ht);
  if (release(e)) HT_RecycleEntry(e);
  ShrinkIfSparse(ht);
  return 1;
}

// --- Walks ------------------------------------------------------------------------------------
// `size` and `buckets` are re-read after every callback and `next` is read only after it returns,
// so a callback that resizes the table cannot make the walk read outside the bucket array.
// Every walk ends once it has met as many entries as the table holds: the empty buckets behind the
// last entry are never read, so a large, sparsely used table costs no pages for them.

namespace {

// The entries in table order into list, at most count of them; returns how many.
template <bool kPrefetch>
size_t ListEntries(const HashTable* ht, HashEntry** list, size_t count) {
  const uint32_t* buckets = ht->buckets;
  uint32_t size = ht->size;
  size_t n = 0;
  for (uint32_t i = 0; i < size && n < count; ++i) {
    if (kPrefetch && size - i > kPrefetchDistance) {
      if (uint32_t ahead = buckets[i + kPrefetchDistance]) __builtin_prefetch(HT_EntryAt(ahead));
    }
    for (uint32_t h = buckets[i]; h && n < count; ++n) {
      list[n] = HT_EntryAt(h);
      h = list[n]->next;
    }
  }
  return n;
}

}  // namespace

HashEntry* HT_FindEntry(HashTable* ht, HT_Predicate pred, void* user) {
  return HT_WalkEntries(ht, [&](HashEntry* e) { return !(e->data && pred(e->data, user)); });
}

void HT_ApplyDataFunction(HashTable* ht, HT_DataFunction fn, void* user) {
  HT_WalkEntries(ht, [&](HashEntry* e) {
    if (e->data) fn(e->data, user);
    return true;
  });
}

void HT_ApplyKeyFunction(HashTable* ht, HT_KeyFunction fn, void* user) {
  HT_WalkEntries(ht, [&](HashEntry* e) {
    fn(HT_KeyOf(e), e->intKey, e->data, user);
    return true;
  });
}

HashEntry** HT_GetEntriesArray(const HashTable* ht) {
  size_t count = ht->entries > 0 ? static_cast<size_t>(ht->entries) : 0;
  HashEntry** list = static_cast<HashEntry**>(AllocateOrReport((count + 1) * kPointerBytes));
  if (!list) return nullptr;
  size_t n = ht->entries >= kPrefetchFromEntries ? ListEntries<true>(ht, list, count) : ListEntries<false>(ht, list, count);
  list[n] = nullptr;
  return list;
}

HT_Walk HT_WalkStart(const HashTable* ht) {
  HT_Walk w{nullptr, 0, 0};
  if (ht->entries <= 0) return w;
  while (!ht->buckets[w.bucket]) ++w.bucket;
  w.entry = HT_EntryAt(ht->buckets[w.bucket]);
  w.left = ht->entries - 1;
  return w;
}

HashEntry** HT_WalkRest(const HashTable* ht, const HT_Walk* w) {
  size_t count = w->entry ? static_cast<size_t>(w->left) : 0;
  HashEntry** list = static_cast<HashEntry**>(AllocateOrReport((count + 1) * kPointerBytes));
  if (!list) return nullptr;
  HT_Walk rest = *w;
  for (size_t n = 0; n < count; ++n) {
    HT_WalkNext(ht, &rest);
    list[n] = rest.entry;
  }
  list[count] = nullptr;
  return list;
}

// --- Entry surgery ----------------------------------------------------------------------------

HashEntry* HT_NewEntry(const char* str, int32_t key, void* data) {
  return AllocateEntry(HT_Hash(str, key), str, key, data);
}

void HT_FreeEntry(HashEntry* entry) { HT_RecycleEntry(entry); }

void HT_AddEntry(HashTable* ht, HashEntry* entry) {
  HT_NoteChange(ht);
  LinkAtHead(ht, HT_HandleOf(entry), entry, HT_HashOf(entry));
  ++ht->entries;
  HT_Restamp(ht);
}

void HT_AppendEntry(HashTable* ht, HashEntry* entry) {
  HT_NoteChange(ht);
  entry->next = 0;
  *EndLink(ht, HT_HashOf(entry)) = HT_HandleOf(entry);
  ++ht->entries;
  HT_GrowIfLoaded(ht);
}

int HT_RemoveEntry(HashTable* ht, HashEntry* entry) {
  uint32_t handle = HT_HandleOf(entry);
  uint32_t* link = &ht->buckets[HT_BucketOf(ht, HT_HashOf(entry))];
  while (*link && *link != handle) link = &HT_EntryAt(*link)->next;
  if (!*link) return 0;
  HT_NoteChange(ht);
  *link = entry->next;
  entry->next = 0;
  --ht->entries;
  HT_Restamp(ht);
  return 1;
}

// --- Reshaping --------------------------------------------------------------------------------

void HT_Resize(HashTable* ht, uint32_t n) {
  if (n == 0) n = 1;
  if (n < ht->minSize) ht->minSize = n;
  if (n == ht->size) return;
  HT_NoteChange(ht);
  // Filled at a load of a quarter or more, every page of the array gets used: a large one may
  // take large pages (common/allocation.h). A sparse array, sized by a hint, stays on small ones.
  // (An array smaller than a large page holds none: no call for the small tables' growth.)
  bool dense = 4 * static_cast<uint64_t>(ht->entries) >= n;
  uint32_t* fresh = AllocateBuckets(ht, n, dense);
  // Without memory for the new array the table keeps its buckets: only its load is off.
  if (!fresh) return;
  size_t bytes = size_t{n} * kHeadBytes;
  if (bytes >= kLargePageBytes && dense) AdviseLargePages(fresh, bytes);
  uint32_t* old = ht->buckets;
  uint32_t oldSize = ht->size;
  ht->buckets = fresh;
  ht->size = n;
  if (n == 2 * static_cast<uint64_t>(oldSize)) {
    if ((oldSize & (oldSize - 1)) != 0)
      SplitBuckets<false, false>(old, oldSize, fresh, ht->entries);  // sized by a hint: rare
    else if (ht->entries >= kPrefetchFromEntries)
      SplitBuckets<true, true>(old, oldSize, fresh, ht->entries);
    else
      SplitBuckets<true, false>(old, oldSize, fresh, ht->entries);
  } else {
    int32_t moved = 0;  // the walk ends after the last entry (see Walks)
    for (uint32_t i = 0; i < oldSize && moved < ht->entries; ++i) {
      uint32_t h = old[i];
      while (h) {
        HashEntry* e = HT_EntryAt(h);
        uint32_t next = e->next;
        LinkAtHead(ht, h, e, HashOfHandle(h, e));  // a string key's is stored: never hashed again
        ++moved;
        h = next;
      }
    }
  }
  ReleaseBuckets(ht, old, oldSize);
}

// Equivalent to visiting k = first..last in order and moving the entry found for k (the first
// match in its chain) to the next free target key -- but in O(entries log entries) whatever the
// width of the range, since a caller may pass a range far wider than the table.
void HT_ReIndex(HashTable* ht, int32_t first, int32_t last) {
  if (first > last) return;
  HT_NoteChange(ht);
  std::vector<std::pair<int32_t, HashEntry*>> found;  // (original key, entry)
  try {
    found.reserve(static_cast<size_t>(ht->entries > 0 ? ht->entries : 0));
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();  // the keys stay as they were
    return;
  }
  int32_t seen = 0;
  for (uint32_t i = 0; i < ht->size && seen < ht->entries; ++i) {
    for (uint32_t h = ht->buckets[i]; h; ++seen) {
      HashEntry* e = HT_EntryAt(h);
      if (SlabClassOf(e) == kHT_IntegerKeyClass && e->intKey >= first && e->intKey <= last)
        found.emplace_back(e->intKey, e);
      h = e->next;
    }
  }
  // Stable: of entries sharing a key (possible only through the unchecked adds), the one a lookup
  // would find comes first in table order, and only that one is renumbered.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  int32_t target = first;
  for (size_t i = 0; i < found.size(); ++i) {
    if (i > 0 && found[i - 1].first == found[i].first) continue;
    HashEntry* e = found[i].second;
    if (e->intKey != target) {
      HT_RemoveEntry(ht, e);
      e->intKey = target;  // an integer key's hash is its key's: nothing else to change
      HT_AddEntry(ht, e);
    }
    ++target;
  }
}
