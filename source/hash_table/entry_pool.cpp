// Recycling of hash entries: two per-thread free lists, one for bare entries and one for entries
// carrying their string key inline. See entry_pool.h for why.
#include "hash_table/entry_pool.h"

#include <cstdlib>
#include <cstring>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kPoolCapacity = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr uint32_t kPoolCapacity = 0;
#else
constexpr uint32_t kPoolCapacity = 8192;
#endif
#else
constexpr uint32_t kPoolCapacity = 8192;
#endif

constexpr size_t kBareBlock = sizeof(HashEntry);
constexpr size_t kInlineBlock = sizeof(HashEntry) + kInlineKeyBytes;

struct FreeBlock {
  FreeBlock* next;
};

// A free list of same-sized malloc blocks; it gives its blocks back to malloc when its thread ends.
struct BlockPool {
  FreeBlock* head = nullptr;
  uint32_t count = 0;

  ~BlockPool() {
    while (head) {
      FreeBlock* next = head->next;
      std::free(head);
      head = next;
    }
  }

  void* Take(size_t blockSize) {
    if (!head) return std::malloc(blockSize);
    FreeBlock* block = head;
    head = block->next;
    --count;
    return block;
  }

  void Give(void* block) {
    if (count >= kPoolCapacity) {
      std::free(block);
      return;
    }
    FreeBlock* b = static_cast<FreeBlock*>(block);
    b->next = head;
    head = b;
    ++count;
  }
};

thread_local BlockPool sBarePool;
thread_local BlockPool sInlinePool;

char* InlineKeyOf(HashEntry* entry) { return reinterpret_cast<char*>(entry + 1); }

}  // namespace

HashEntry* AllocateEntry(const char* str, int32_t key, void* data) {
  HashEntry* entry;
  if (!str) {
    entry = static_cast<HashEntry*>(sBarePool.Take(kBareBlock));
    entry->strKey = nullptr;
  } else {
    size_t bytes = std::strlen(str) + 1;
    if (bytes <= kInlineKeyBytes) {
      entry = static_cast<HashEntry*>(sInlinePool.Take(kInlineBlock));
      entry->strKey = InlineKeyOf(entry);
    } else {
      entry = static_cast<HashEntry*>(sBarePool.Take(kBareBlock));
      entry->strKey = static_cast<char*>(std::malloc(bytes));
    }
    std::memcpy(entry->strKey, str, bytes);
  }
  entry->data = data;
  entry->intKey = key;
  entry->next = nullptr;
  return entry;
}

void ReleaseEntry(HashEntry* entry) {
  if (entry->strKey == InlineKeyOf(entry)) {
    sInlinePool.Give(entry);
    return;
  }
  std::free(entry->strKey);
  sBarePool.Give(entry);
}
