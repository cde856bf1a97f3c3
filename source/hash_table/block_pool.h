// Recycled small blocks: the allocator behind hash entries (slabs, at the end), tables, small bucket
// arrays and the runner's heap Variables.
//
// Program tables are created and dropped by the thousand (objects, temporaries, the collector's
// sweeps), so their small pieces go through per-thread free lists of three block sizes instead of
// straight back to malloc. Every block is an ordinary malloc block: a full list simply frees, a
// block may be given back on another thread, and a block from plain malloc may be given to the
// pool (or a pool block to free()) as long as its size class is right. Under AddressSanitizer
// nothing is kept, so a use after free is still caught.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define RENV_POOL_DISABLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RENV_POOL_DISABLED 1
#endif
#endif

enum class BlockSize : unsigned char {
  k16 = 0,  // a Variable
  k32 = 1,  // a HashTable, bucket arrays of up to 4 heads
  k64 = 2,  // bucket arrays of up to 8 heads
};

constexpr size_t BlockBytes(BlockSize s) { return size_t{16} << static_cast<unsigned>(s); }

// Blocks kept per size class and thread. The collector's allocation table grows when collections
// come often, and one sweep then frees tens of thousands of small tables at once; a list that
// can take them all lets the next round of tables be built without malloc (1.5x less CPU time on
// a churn of small linked tables than with 8192). At most 7 MB stays held per thread, and only
// after a program has had that much live in small blocks.
#ifdef RENV_POOL_DISABLED
constexpr uint32_t kPoolCapacity = 0;
#else
constexpr uint32_t kPoolCapacity = 65536;
#endif

// The lists of one thread. Constant-initialised and trivially destructible, so that the inline
// fast paths below reach them without a thread-local initialisation guard; the object that hands
// a thread's blocks back to malloc when the thread ends is registered by the slow paths.
struct PoolFreeBlock {
  PoolFreeBlock* next;
};
struct PoolLists {
  PoolFreeBlock* head[3];
  uint32_t count[3];
  bool cleanupRegistered;
};
inline constinit thread_local PoolLists gPoolLists{};

// malloc and free under the policy of common/allocation.h, for the ASan forms of the slabs below.
void* AllocateBlockOrExit(size_t bytes);
void FreeBlock(void* block);

// The out-of-line halves of PoolTake and PoolGive: malloc, or free when the list is full.
void* PoolTakeSlow(BlockSize s);
void PoolGiveSlow(BlockSize s, void* block);

// A block of at least BlockBytes(s) bytes, uninitialised. Never null: running out of memory raises
// the flag of common/allocation.h (see AllocateOrExit there).
inline void* PoolTake(BlockSize s) {
  PoolLists& lists = gPoolLists;
  unsigned i = static_cast<unsigned>(s);
  PoolFreeBlock* block = lists.head[i];
  if (__builtin_expect(block == nullptr, 0)) return PoolTakeSlow(s);
  lists.head[i] = block->next;
  --lists.count[i];
  return block;
}

// Gives a block of size class s back (null is ignored).
inline void PoolGive(BlockSize s, void* block) {
  PoolLists& lists = gPoolLists;
  unsigned i = static_cast<unsigned>(s);
  if (__builtin_expect(!block || !lists.cleanupRegistered || lists.count[i] >= kPoolCapacity, 0)) {
    PoolGiveSlow(s, block);
    return;
  }
  PoolFreeBlock* b = static_cast<PoolFreeBlock*>(block);
  b->next = lists.head[i];
  lists.head[i] = b;
  ++lists.count[i];
}

// --- Entry slabs ------------------------------------------------------------------------------
//
// Hash entries are the most numerous blocks of a run (a million-element array is a million of
// them), so they do not go through malloc one by one: each size class carves its blocks from slabs
// of kSlabBytes and keeps the freed ones on a list for the next entry of that class. A slab is
// never given back -- entries are reused, not returned -- and there is no cap on their number, so
// the memory of a table's entries costs its block size and nothing more (no malloc header, no
// per-list limit that sends the rest back to malloc). The lists are per thread like the pool's; a
// thread that ends leaves its free blocks to its slabs. Under AddressSanitizer every entry is its
// own malloc block, so that a use after free is still caught.

constexpr size_t kSlabBytes = size_t{64} * 1024;
constexpr unsigned kSlabClassCount = 4;
// Block sizes of the classes: a 40-byte entry, then entries with their string key inline.
constexpr size_t kSlabClassBytes[kSlabClassCount] = {40, 48, 64, 96};

struct SlabClass {
  PoolFreeBlock* free;  // recycled blocks
  char* next;           // the unused rest of the newest slab (null before the first)
  size_t left;          // its bytes
};
inline constinit thread_local SlabClass gSlabClasses[kSlabClassCount]{};

// The out-of-line half of SlabTake: a new slab for the class.
void* SlabTakeSlow(unsigned cls);

// A block of kSlabClassBytes[cls] bytes (8-byte aligned), uninitialised. Never null (as PoolTake).
inline void* SlabTake(unsigned cls) {
#ifdef RENV_POOL_DISABLED
  return AllocateBlockOrExit(kSlabClassBytes[cls]);
#else
  SlabClass& c = gSlabClasses[cls];
  if (PoolFreeBlock* block = c.free) {
    c.free = block->next;
    return block;
  }
  size_t bytes = kSlabClassBytes[cls];
  if (__builtin_expect(c.left < bytes, 0)) return SlabTakeSlow(cls);
  void* block = c.next;
  c.next += bytes;
  c.left -= bytes;
  return block;
#endif
}

// Gives back a block of class cls taken with SlabTake.
inline void SlabGive(unsigned cls, void* block) {
#ifdef RENV_POOL_DISABLED
  (void)cls;
  FreeBlock(block);
#else
  SlabClass& c = gSlabClasses[cls];
  PoolFreeBlock* b = static_cast<PoolFreeBlock*>(block);
  b->next = c.free;
  c.free = b;
#endif
}
