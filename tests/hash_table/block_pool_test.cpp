// Bucket arrays from the pool: zeroed whatever the array held before, usable to the last byte,
// and recycled within their size class.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/allocation.h"
#include "hash_table/block_pool.h"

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
      EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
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
