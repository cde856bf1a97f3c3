// Bucket arrays from the pool: zeroed whatever the array held before, usable to the last byte,
// and recycled within their size class.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/allocation.h"
#include "hash_table/block_pool.h"
#include "hash_table/hash_table.h"

namespace {

bool AllZero(const void* p, size_t bytes) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < bytes; ++i)
    if (b[i]) return false;
  return true;
}

// Sizes at and around the class edges, the smallest and the largest.
constexpr size_t kSizes[] = {65, 128, 129, 4096, 6000, kSlabBytes, kSlabBytes + 4, kBucketArrayMaxBytes};

TEST(BucketArrays, ComeZeroedAfterAnyUseAndHoldTheirWholeSize) {
  ArmMemoryReserve();
  for (int round = 0; round < 3; ++round) {
    std::vector<void*> arrays;
    for (size_t bytes : kSizes) {
      SCOPED_TRACE(bytes);
      void* a = BucketArrayTake(bytes);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(std::max_align_t), 0u);
      EXPECT_TRUE(AllZero(a, bytes));
      std::memset(a, 0xa5, bytes);  // dirty for the next round
      arrays.push_back(a);
    }
    // Distinct arrays do not overlap: each still holds only its own pattern.
    for (size_t i = 0; i < arrays.size(); ++i) {
      std::memset(arrays[i], static_cast<int>(i + 1), kSizes[i]);
    }
    for (size_t i = 0; i < arrays.size(); ++i) {
      const unsigned char* b = static_cast<const unsigned char*>(arrays[i]);
      EXPECT_EQ(b[0], i + 1);
      EXPECT_EQ(b[kSizes[i] - 1], i + 1);
    }
    for (size_t i = 0; i < arrays.size(); ++i) BucketArrayGive(arrays[i], kSizes[i]);
  }
  EXPECT_FALSE(gOutOfMemory);
}

// Tables sized by hints of every kind (recycled, sparse of a recycled size, sparse of another
// size) grow through arrays of up to several MiB and shrink back, twice: every array goes back
// to where it came from (a recycled one freed to malloc would abort the process), and the
// entries stay findable.
TEST(BucketArrays, EveryKindOfArrayGoesBackWhereItCameFrom) {
  constexpr int32_t kEntries = 200000;
  for (int round = 0; round < 2; ++round) {
    for (uint32_t hint : {1u, 20000u, 65536u, 100000u, 131072u, 262144u}) {
      SCOPED_TRACE(hint);
      HashTable* t = HT_Create(hint);
      ASSERT_NE(t, nullptr);
      for (int32_t k = 0; k < kEntries; ++k) HT_Add(t, nullptr, k, nullptr);
      for (int32_t k = 0; k < kEntries; k += 997) ASSERT_NE(HT_Find(t, nullptr, k), nullptr) << k;
      for (int32_t k = 0; k < kEntries - 10; ++k) HT_Delete(t, nullptr, k, nullptr);
      EXPECT_EQ(HT_EntryCount(t), 10);
      EXPECT_NE(HT_Find(t, nullptr, kEntries - 1), nullptr);
      HT_Free(t, nullptr);
    }
  }
  EXPECT_FALSE(gOutOfMemory);
}

#ifndef RENV_POOL_DISABLED
// A table that grows through a size gets the array the last table of that size gave back.
TEST(BucketArrays, AFreedArrayServesTheNextRequestOfItsClass) {
  for (size_t bytes : {size_t{200}, size_t{256}, kSlabBytes, kBucketArrayMaxBytes}) {
    SCOPED_TRACE(bytes);
    void* a = BucketArrayTake(bytes);
    ASSERT_NE(a, nullptr);
    BucketArrayGive(a, bytes);
    void* again = BucketArrayTake(bytes - 1);  // same class
    EXPECT_EQ(again, a);
    void* other = BucketArrayTake(bytes);  // the list is empty again: a new one
    EXPECT_NE(other, a);
    BucketArrayGive(again, bytes);
    BucketArrayGive(other, bytes);
  }
}
#endif

}  // namespace
