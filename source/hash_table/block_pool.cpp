// Per-thread free lists of 16-, 32- and 64-byte malloc blocks. See block_pool.h for why.
#include "hash_table/block_pool.h"

#include <cstdint>
#include <cstdlib>

#include "common/allocation.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define RENV_POOL_DISABLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RENV_POOL_DISABLED 1
#endif
#endif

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
  if (!block) return AllocateOrExit(BlockBytes(s));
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
