// The slow halves of the per-thread free lists (see block_pool.h for why they exist) and the
// hand-back of a thread's blocks to malloc when it ends.
#include "hash_table/block_pool.h"

#include <cstdlib>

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

// The slab's tail that cannot hold another block stays unused: at most one block per slab.
void* SlabTakeSlow(unsigned cls) {
  SlabClass& c = gSlabClasses[cls];
  size_t bytes = kSlabClassBytes[cls];
  c.next = static_cast<char*>(AllocateOrExit(kSlabBytes));
  c.left = kSlabBytes;
  void* block = c.next;
  c.next += bytes;
  c.left -= bytes;
  return block;
}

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
