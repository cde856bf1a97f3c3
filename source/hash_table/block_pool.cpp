// The slow halves of the per-thread free lists (see block_pool.h for why they exist) and the
// hand-back of a thread's blocks to malloc when it ends.
#include "hash_table/block_pool.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "common/allocation.h"

namespace {

// Frees the blocks the ending thread still holds. Constructed (and so destroyed) only on threads
// that gave a block to the pool.
struct ThreadCleanup {
  ThreadCleanup() { gPoolLists.cleanupRegistered = true; }
  ~ThreadCleanup() {
    PoolLists& lists = gPoolLists;
    for (unsigned i = 0; i < 3; ++i) {
      while (lists.head[i]) {
        PoolFreeBlock* next = lists.head[i]->next;
        std::free(lists.head[i]);
        lists.head[i] = next;
      }
      lists.count[i] = 0;
    }
    lists.cleanupRegistered = false;  // blocks given back after this point go to free()
  }
};

}  // namespace

void* PoolTakeSlow(BlockSize s) { return AllocateOrExit(BlockBytes(s)); }

void* AllocateBlockOrExit(size_t bytes) { return AllocateOrExit(bytes); }
void FreeBlock(void* block) { std::free(block); }

namespace {

// Slabs are made under a lock: their numbers and bases are shared by all threads.
std::mutex sSlabLock;

// No more blocks can be named (or no memory is left for a slab): refused like a request no memory
// can meet, which ends the run.
[[noreturn]] void SlabsExhausted() {
  AllocateOrExit(SIZE_MAX);
  std::abort();  // not reached: that request always fails
}

#ifndef RENV_POOL_DISABLED

// Slabs are carved from aligned chunks of large pages (common/allocation.h): a million entries
// are read at random over tens of megabytes, and on small pages each read would miss the TLB and
// each page be a fault of its own. One request per slab, so that the allocation hooks see as many
// requests as memory grows.
char* NewSlabMemory() {
  void* slab = AllocateFromLargePagesOrReport(kSlabBytes);
  if (!slab) SlabsExhausted();  // not even the reserve made room: the run ends
  return static_cast<char*>(slab);
}
static_assert(kLargePageBytes % kSlabBytes == 0, "chunks hold whole slabs, aligned to their size");

// The next number and the end of each half: class 0 below kSlabNumberLimit / 2, the others above.
// Number 0 is no slab, so that no handle is 0.
uint32_t sNextNumber[2] = {1, kSlabNumberLimit / 2};
uint32_t sNumberEnd[2] = {kSlabNumberLimit / 2, kSlabNumberLimit};

// A new slab of class cls, its header written and its base published.
char* NewSlab(unsigned cls) {
  std::lock_guard<std::mutex> lock(sSlabLock);
  unsigned half = cls == 0 ? 0 : 1;
  if (sNextNumber[half] >= sNumberEnd[half]) SlabsExhausted();
  char* slab = NewSlabMemory();
  uint32_t number = sNextNumber[half]++;
  SlabHeader* header = reinterpret_cast<SlabHeader*>(slab);
  header->number = number;
  header->cls = static_cast<uint8_t>(cls);
  gSlabBases[number] = reinterpret_cast<uintptr_t>(slab) - (uintptr_t{number} << (kSlabOffsetBits + 3));
  return slab;
}

#else

// Per half (class 0, the others), as gSlabBlocks.
uint32_t sBlockCapacity[2];    // handles gSlabBlocks[half] has room for
uint32_t sBlockEnd[2] = {1, 1};  // handles below this have been used; 0 is none in either half
uint32_t sFreeHandle[2];       // the most recently freed handle, 0 when none
uint64_t sTakesLeft = UINT64_MAX;

// A handle of the half without its top bit.
uint32_t NewHandle(unsigned half) {
  if (sFreeHandle[half]) {
    uint32_t handle = sFreeHandle[half];
    sFreeHandle[half] = static_cast<uint32_t>(gSlabBlocks[half][handle] >> 1);
    return handle;
  }
  uint32_t& capacity = sBlockCapacity[half];
  if (sBlockEnd[half] >= capacity) {
    if (capacity == kSlabHandleHighBit) SlabsExhausted();
    uint32_t grown = capacity ? capacity * 2 : 1024;
    // Bookkeeping of this build only, so not a request the hooks of common/allocation.h count or
    // refuse: the release build makes none, and the sanitizer builds must fail where it fails.
    void* table = std::realloc(gSlabBlocks[half], size_t{grown} * sizeof(uintptr_t));
    if (!table) SlabsExhausted();
    gSlabBlocks[half] = static_cast<uintptr_t*>(table);
    capacity = grown;
  }
  return sBlockEnd[half]++;
}

#endif

}  // namespace

#ifndef RENV_POOL_DISABLED

// The slab's tail that cannot hold another block stays unused: at most one block per slab.
void* SlabTakeSlow(unsigned cls) {
  SlabClass& c = gSlabClasses[cls];
  size_t bytes = kSlabClassBytes[cls];
  char* slab = NewSlab(cls);
  c.next = slab + kSlabHeaderBytes + bytes;
  c.left = kSlabBytes - kSlabHeaderBytes - bytes;
  return slab + kSlabHeaderBytes;
}

void LimitSlabsForTesting(uint32_t slabs) {
  std::lock_guard<std::mutex> lock(sSlabLock);
  for (unsigned half = 0; half < 2; ++half) {
    uint32_t last = half == 0 ? kSlabNumberLimit / 2 : kSlabNumberLimit;
    uint64_t end = uint64_t{sNextNumber[half]} + slabs;
    sNumberEnd[half] = slabs == 0 || end > last ? last : static_cast<uint32_t>(end);
  }
}

#else

void* SlabTakeSeparate(unsigned cls) {
  char* raw = static_cast<char*>(AllocateOrExit(8 + kSlabClassBytes[cls]));
  std::lock_guard<std::mutex> lock(sSlabLock);
  if (sTakesLeft == 0) SlabsExhausted();
  if (sTakesLeft != UINT64_MAX) --sTakesLeft;
  unsigned half = cls == 0 ? 0 : 1;
  uint32_t index = NewHandle(half);
  SlabHeader* header = reinterpret_cast<SlabHeader*>(raw);
  header->number = half ? index | kSlabHandleHighBit : index;
  header->cls = static_cast<uint8_t>(cls);
  gSlabBlocks[half][index] = reinterpret_cast<uintptr_t>(raw + 8);
  return raw + 8;
}

void SlabGiveSeparate(void* block) {
  char* raw = static_cast<char*>(block) - 8;
  {
    std::lock_guard<std::mutex> lock(sSlabLock);
    uint32_t handle = reinterpret_cast<SlabHeader*>(raw)->number;
    unsigned half = handle >> 31;
    uint32_t index = handle & ~kSlabHandleHighBit;
    gSlabBlocks[half][index] = (uintptr_t{sFreeHandle[half]} << 1) | 1;
    sFreeHandle[half] = index;
  }
  std::free(raw);
}

void LimitSlabsForTesting(uint32_t slabs) {
  std::lock_guard<std::mutex> lock(sSlabLock);
  sTakesLeft = slabs == 0 ? UINT64_MAX : slabs;
}

#endif

void PoolGiveSlow(BlockSize s, void* block) {
  if (!block) return;
  PoolLists& lists = gPoolLists;
  unsigned i = static_cast<unsigned>(s);
  if (!lists.cleanupRegistered) {
    thread_local ThreadCleanup cleanup;
    (void)cleanup;
  }
  if (!lists.cleanupRegistered || lists.count[i] >= kPoolCapacity) {
    std::free(block);
    return;
  }
  PoolFreeBlock* b = static_cast<PoolFreeBlock*>(block);
  b->next = lists.head[i];
  lists.head[i] = b;
  ++lists.count[i];
}

// --- Bucket arrays ----------------------------------------------------------------------------

#ifndef RENV_POOL_DISABLED

namespace {

struct BucketArrayClass {
  PoolFreeBlock* free;  // recycled arrays
  char* next;           // the unused rest of the class's newest piece
  size_t left;          // its bytes
};
constinit thread_local BucketArrayClass sBucketArrayClasses[kBucketArrayClassCount]{};

unsigned BucketArrayClassOf(size_t bytes) {
  unsigned width = static_cast<unsigned>(std::bit_width(bytes - 1));  // 2^width >= bytes
  return width <= 7 ? 0 : width - 7;
}

}  // namespace

void* BucketArrayTake(size_t bytes) {
  unsigned cls = BucketArrayClassOf(bytes);
  size_t classBytes = kBucketArrayMinBytes << cls;
  BucketArrayClass& c = sBucketArrayClasses[cls];
  void* array = c.free;
  if (array) {
    c.free = c.free->next;
  } else {
    if (c.left < classBytes) {
      // A 64 KiB piece for the small classes; a piece of its own for each larger array.
      size_t pieceBytes = classBytes > kSlabBytes ? classBytes : kSlabBytes;
      std::lock_guard<std::mutex> lock(sSlabLock);
      void* piece = AllocateFromLargePagesOrReport(pieceBytes);
      if (!piece) return nullptr;
      c.next = static_cast<char*>(piece);
      c.left = pieceBytes;
    }
    array = c.next;
    c.next += classBytes;
    c.left -= classBytes;
  }
  return std::memset(array, 0, bytes);
}

void BucketArrayGive(void* array, size_t bytes) {
  BucketArrayClass& c = sBucketArrayClasses[BucketArrayClassOf(bytes)];
  PoolFreeBlock* b = static_cast<PoolFreeBlock*>(array);
  b->next = c.free;
  c.free = b;
}

#else

void* BucketArrayTake(size_t bytes) { return AllocateZeroedOrReport(1, bytes); }
void BucketArrayGive(void* array, size_t) { std::free(array); }

#endif
