// Per-thread free lists of 16-, 32- and 64-byte malloc blocks. See block_pool.h for why.
#include "hash_table/block_pool.h"

#include <cstdint>
#include <cstdlib>

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define RENV_POOL_DISABLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RENV_POOL_DISABLED 1
#endif
#endif

// Blocks kept per size class and thread: enough to absorb a collector sweep of small tables
// (512 tables of a few fields) without holding more than about 1 MB per thread.
#ifdef RENV_POOL_DISABLED
constexpr uint32_t kPoolCapacity = 0;
#else
constexpr uint32_t kPoolCapacity = 8192;
#endif

struct FreeBlock {
  FreeBlock* next;
};

struct FreeList {
  FreeBlock* head = nullptr;
  uint32_t count = 0;
};

// The lists of one thread; their blocks go back to malloc when the thread ends.
struct ThreadPools {
  FreeList lists[3];
  ~ThreadPools() {
    for (FreeList& list : lists)
      while (list.head) {
        FreeBlock* next = list.head->next;
        std::free(list.head);
        list.head = next;
      }
  }
};

thread_local ThreadPools sPools;

}  // namespace

void* PoolTake(BlockSize s) {
  FreeList& list = sPools.lists[static_cast<unsigned>(s)];
  FreeBlock* block = list.head;
  if (!block) return std::malloc(BlockBytes(s));
  list.head = block->next;
  --list.count;
  return block;
}

void PoolGive(BlockSize s, void* block) {
  if (!block) return;
  FreeList& list = sPools.lists[static_cast<unsigned>(s)];
  if (list.count >= kPoolCapacity) {
    std::free(block);
    return;
  }
  FreeBlock* b = static_cast<FreeBlock*>(block);
  b->next = list.head;
  list.head = b;
  ++list.count;
}
