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
  k32 = 1,  // a HashTable, bucket arrays of up to 8 heads
  k64 = 2,  // bucket arrays of up to 16 heads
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
// of kSlabBytes and keeps the freed ones on a list for the next block of that class. A slab is
// never given back -- blocks are reused, not returned -- and there is no cap on their number short
// of the handle space below, so the memory of a table's entries costs its block size and little
// more (no malloc header per entry, no per-list limit that sends the rest back to malloc; a page
// per slab for the malloc block it is aligned in). The lists are per thread like the pool's; a
// thread that ends leaves its free blocks to its slabs.
//
// A block is also known by a 32-bit handle, so that the tables' links and bucket heads take half
// the room of pointers. A slab starts at a multiple of kSlabBytes with a small header (its number
// and class), so that a block's handle and class come from its address alone: a handle is the slab
// number above kSlabOffsetBits bits of the block's offset in 8-byte units, and gSlabBases turns it
// back into the block. Slab number 0 is never made: handle 0 is "none". The handles of class
// 0 have their top bit clear and all others set (class 0 slabs take the lower half of the
// numbers), so that a chain walk tells the two apart without reading a slab header. Handles never
// wrap: a block that would need a slab number past the last of its half is refused as memory no
// system can give (the end of common/allocation.h's AllocateOrExit: the process ends with
// "(renv) Out of memory").
//
// Under AddressSanitizer every block is its own malloc block, so that a use after free is still
// caught: its header sits in the 8 bytes before it and its handle indexes a table of live blocks
// (one per half).

constexpr size_t kSlabBytes = size_t{64} * 1024;
constexpr unsigned kSlabClassCount = 6;
// Block sizes of the classes. Their use is the hash table's (hash_table.h): an integer-keyed entry;
// entries with a borrowed and with an owned out-of-line string key; then entries with their string
// key inline, from the shortest keys up.
constexpr size_t kSlabClassBytes[kSlabClassCount] = {24, 40, 40, 48, 64, 96};
// Set in the handle of every block not of class 0.
constexpr uint32_t kSlabHandleHighBit = uint32_t{1} << 31;

// A slab's header, at its start (under AddressSanitizer: the 8 bytes before each block).
struct SlabHeader {
  uint32_t number;  // the slab's number (under AddressSanitizer: the block's handle)
  uint8_t cls;      // the class of its blocks
};
constexpr size_t kSlabHeaderBytes = 16;  // blocks start here, 8-byte aligned like their sizes
constexpr unsigned kSlabOffsetBits = 13;  // kSlabBytes / 8 offsets
constexpr uint32_t kSlabNumberLimit = uint32_t{1} << (32 - kSlabOffsetBits);
static_assert(kSlabBytes >> 3 == size_t{1} << kSlabOffsetBits);

// Every slab by number (0 for numbers not made yet); written once per slab, before any of its
// blocks is handed out, and shared by all threads. The slab's address less its number times
// kSlabBytes is kept, so that a block's address is that plus 8 times its handle: a handle costs a
// shift, a load and an add on every step of a chain. 4 MiB of address space, of which only the
// pages for the slabs made are ever touched.
#ifndef RENV_POOL_DISABLED
inline constinit uintptr_t gSlabBases[kSlabNumberLimit]{};
#else
// The live blocks by handle without its top bit, for class 0 and for the others (a free handle
// holds the next free one, shifted left and tagged 1).
inline constinit uintptr_t* gSlabBlocks[2]{};
#endif

struct SlabClass {
  PoolFreeBlock* free;  // recycled blocks
  char* next;           // the unused rest of the newest slab (null before the first)
  size_t left;          // its bytes
};
inline constinit thread_local SlabClass gSlabClasses[kSlabClassCount]{};

// The out-of-line halves: a new slab for the class; under AddressSanitizer, a block of its own.
#ifndef RENV_POOL_DISABLED
void* SlabTakeSlow(unsigned cls);
#else
void* SlabTakeSeparate(unsigned cls);
void SlabGiveSeparate(void* block);
#endif

// For tests: at most `slabs` more slabs are made (under AddressSanitizer: blocks are taken) from
// now on, as if the handle space ended there. 0 lifts the limit.
void LimitSlabsForTesting(uint32_t slabs);

inline const SlabHeader* SlabHeaderOf(const void* block) {
#ifdef RENV_POOL_DISABLED
  return reinterpret_cast<const SlabHeader*>(static_cast<const char*>(block) - 8);
#else
  return reinterpret_cast<const SlabHeader*>(reinterpret_cast<uintptr_t>(block) & ~(kSlabBytes - 1));
#endif
}

// The class a block was taken for.
inline unsigned SlabClassOf(const void* block) { return SlabHeaderOf(block)->cls; }

// The handle of a block taken with SlabTake (never 0).
inline uint32_t SlabHandleOf(const void* block) {
#ifdef RENV_POOL_DISABLED
  return SlabHeaderOf(block)->number;
#else
  uint32_t offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block) & (kSlabBytes - 1));
  return (SlabHeaderOf(block)->number << kSlabOffsetBits) | (offset >> 3);
#endif
}

// The block of a handle (not 0) whose block is live.
inline void* SlabBlockAt(uint32_t handle) {
#ifdef RENV_POOL_DISABLED
  return reinterpret_cast<void*>(gSlabBlocks[handle >> 31][handle & ~kSlabHandleHighBit]);
#else
  return reinterpret_cast<void*>(gSlabBases[handle >> kSlabOffsetBits] + (uintptr_t{handle} << 3));
#endif
}

// A block of kSlabClassBytes[cls] bytes (8-byte aligned), uninitialised. Never null (as PoolTake).
inline void* SlabTake(unsigned cls) {
#ifdef RENV_POOL_DISABLED
  return SlabTakeSeparate(cls);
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

// Gives back a block taken with SlabTake; its handle may then name another block.
inline void SlabGive(void* block) {
#ifdef RENV_POOL_DISABLED
  SlabGiveSeparate(block);
#else
  SlabClass& c = gSlabClasses[SlabClassOf(block)];
  PoolFreeBlock* b = static_cast<PoolFreeBlock*>(block);
  b->next = c.free;
  c.free = b;
#endif
}

// --- Bucket arrays ----------------------------------------------------------------------------
//
// A table's bucket array is replaced by one twice its size at every growth, so a program that
// builds tables of thousands of entries frees arrays of every size from 128 bytes up and asks for
// the next larger ones. From malloc those come back as fresh pages more often than not (the freed
// arrays are too small, or split by others), and in a virtual machine each fresh page is a fault
// of microseconds. Arrays of up to kBucketArrayMaxBytes are therefore kept per power-of-two class
// and thread: a freed array waits for the next table that grows through its size. They come from
// the large-page chunks, like the slabs (up to 64 KiB carved from 64 KiB pieces, larger ones one
// each), and are never given back; a table of thousands of entries that stays alive then costs a
// few faults of a large page instead of one per 4 KiB of its buckets. The table module decides
// which arrays come from here (hash_table.cpp). Under AddressSanitizer every array is malloc's.

constexpr size_t kBucketArrayMinBytes = 128;
// The largest class fills a large page: from malloc such an array was 512 faults of 4 KiB, here it
// is one (a table of 200,000 entries grows into it).
constexpr size_t kBucketArrayMaxBytes = 32 * kSlabBytes;
constexpr unsigned kBucketArrayClassCount = 15;  // 128 B .. 2 MiB
static_assert(kBucketArrayMinBytes << (kBucketArrayClassCount - 1) == kBucketArrayMaxBytes);

// A zeroed array of at least `bytes` (kBucketArrayMinBytes / 2 < bytes <= kBucketArrayMaxBytes),
// aligned at least as malloc aligns, or null when no memory was left (the flag of
// common/allocation.h is up).
void* BucketArrayTake(size_t bytes);
// Gives back an array taken with BucketArrayTake for the same `bytes`.
void BucketArrayGive(void* array, size_t bytes);
