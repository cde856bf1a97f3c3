#include "common/allocation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every test starts a "run" with the flag down and ends with the hooks off.
class Allocation : public testing::Test {
 protected:
  void SetUp() override { ArmMemoryReserve(); }
  void TearDown() override {
    ClearAllocationFailures();
    DropMemoryReserve();
  }
};

TEST_F(Allocation, SizeArithmeticSaturatesInsteadOfWrapping) {
  const struct {
    size_t a, b, sum, product;
  } cases[] = {
      {3, 4, 7, 12},
      {SIZE_MAX, 1, SIZE_MAX, SIZE_MAX},
      {SIZE_MAX - 1, 1, SIZE_MAX, SIZE_MAX - 1},
      {size_t{1} << 32, size_t{1} << 32, size_t{1} << 33, SIZE_MAX},
      {SIZE_MAX / 2 + 1, 2, SIZE_MAX / 2 + 3, SIZE_MAX},
      {0, SIZE_MAX, SIZE_MAX, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckedAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(CheckedMultiply(c.a, c.b), c.product) << c.a << " * " << c.b;
  }
}

TEST_F(Allocation, RequestsThatCanNeverFitFailAtOnceAndRaiseTheFlag) {
  // Sizes no system can meet: more than half the address space, or an overflowed computation.
  const size_t sizes[] = {SIZE_MAX, size_t{PTRDIFF_MAX} + 1, CheckedMultiply(size_t{1} << 40, size_t{1} << 30)};
  for (size_t bytes : sizes) {
    ArmMemoryReserve();
    EXPECT_EQ(AllocateOrReport(bytes), nullptr) << bytes;
    EXPECT_TRUE(gOutOfMemory) << bytes;
    ArmMemoryReserve();
    void* block = AllocateOrReport(16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ReallocateOrReport(block, bytes), nullptr) << bytes;
    EXPECT_TRUE(gOutOfMemory) << bytes;
    std::free(block);  // still the caller's after a failed realloc
    ArmMemoryReserve();
    EXPECT_EQ(AllocateZeroedOrReport(bytes, 2), nullptr) << bytes;
    EXPECT_TRUE(gOutOfMemory) << bytes;
  }
  ArmMemoryReserve();
  EXPECT_EQ(AllocateZeroedOrReport(size_t{1} << 33, size_t{1} << 33), nullptr);  // count * size overflows
  EXPECT_TRUE(gOutOfMemory);
}

TEST_F(Allocation, TheNthRequestFailsOnceAndTheReserveCoversItsRetry) {
  FailAllocationNumber(3);
  void* blocks[5];
  for (int i = 0; i < 5; ++i) {
    blocks[i] = AllocateOrReport(32);
    ASSERT_NE(blocks[i], nullptr) << i;
    std::memset(blocks[i], i, 32);
    // The flag goes up with the third request and stays up: the run is to stop.
    EXPECT_EQ(gOutOfMemory, i >= 2) << i;
  }
  for (void* b : blocks) std::free(b);

  // Each kind of request counts once, so a test can aim at any of them.
  const struct {
    const char* kind;
    void* (*request)(void* old);
    bool takesOld;
  } kinds[] = {
      {"malloc", [](void*) { return AllocateOrReport(8); }, false},
      {"calloc", [](void*) { return AllocateZeroedOrReport(2, 4); }, false},
      {"realloc", [](void* old) { return ReallocateOrReport(old, 64); }, true},
  };
  for (const auto& k : kinds) {
    ArmMemoryReserve();
    void* old = std::malloc(8);
    uint64_t before = AllocationRequests();
    FailAllocationNumber(1);
    void* p = k.request(old);
    EXPECT_EQ(AllocationRequests(), before + 1) << k.kind;
    EXPECT_NE(p, nullptr) << k.kind;
    EXPECT_TRUE(gOutOfMemory) << k.kind;
    if (!k.takesOld) std::free(old);
    std::free(p);
  }
}

TEST_F(Allocation, RequestsAboveTheHookSizeFailRetriesIncluded) {
  FailAllocationsAbove(1000);
  void* small = AllocateOrReport(1000);
  EXPECT_NE(small, nullptr);
  EXPECT_FALSE(gOutOfMemory);
  std::memcpy(small, "kept", 5);
  EXPECT_EQ(ReallocateOrReport(small, 1001), nullptr);
  EXPECT_TRUE(gOutOfMemory);
  EXPECT_STREQ(static_cast<char*>(small), "kept");
  EXPECT_EQ(AllocateOrReport(1001), nullptr);
  EXPECT_EQ(AllocateZeroedOrReport(11, 100), nullptr);
  std::free(small);

  ClearAllocationFailures();
  ArmMemoryReserve();
  void* big = AllocateOrReport(1001);
  EXPECT_NE(big, nullptr);
  EXPECT_FALSE(gOutOfMemory);
  std::free(big);
}

TEST_F(Allocation, ZeroedBlocksAreZero) {
  // Large enough to come from the system as fresh pages, small enough for any test machine.
  const size_t counts[] = {3, 1 << 20};
  for (size_t n : counts) {
    auto* p = static_cast<uint64_t*>(AllocateZeroedOrReport(n, sizeof(uint64_t)));
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < n; i += 511) EXPECT_EQ(p[i], 0u) << i;
    EXPECT_EQ(p[n - 1], 0u);
    std::free(p);
  }
}

TEST_F(Allocation, TheLastResortEndsTheProcessWithTheRunnersErrorLine) {
  char path[] = "/tmp/renv_allocation_test_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EXIT(
      {
        ASSERT_NE(std::freopen(path, "w", stdout), nullptr);
        std::fputs("written before\n", stdout);  // still buffered: the exit must flush it first
        FailAllocationsAbove(64);
        AllocateOrExit(65);
        std::fputs("not reached\n", stdout);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "written before\n(renv) Out of memory\n");
  std::remove(path);

  void* fine = AllocateOrExit(65);  // the hook was set in the child only
  EXPECT_NE(fine, nullptr);
  std::free(fine);
}

}  // namespace

namespace {

// The smaps flag of the mapping that holds `address`: whether it may get transparent huge pages.
// -1 when the system does not say (no /proc, an older kernel).
int LargePageEligible(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  uintptr_t at = reinterpret_cast<uintptr_t>(address);
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    // A mapping's first line is "from-to perms ..."; its attribute lines are "Name: value".
    unsigned long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) inside = from <= at && at < to;
    if (inside && line.rfind("THPeligible:", 0) == 0) return std::atoi(line.c_str() + 12);
  }
  return -1;
}

bool LargePagesOnRequest() {
  std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(f, modes);
  return modes.find("[madvise]") != std::string::npos;
}

}  // namespace

TEST_F(Allocation, LargePageBlocksAreAlignedAndLaterChunksAskForLargePages) {
  // Three chunks' worth of 64 KiB blocks: at least two chunks of this test's own.
  constexpr size_t kBlock = size_t{64} << 10;
  std::vector<char*> blocks;
  for (size_t i = 0; i < 3 * kLargePageBytes / kBlock; ++i) {
    char* block = static_cast<char*>(AllocateFromLargePagesOrReport(kBlock));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kBlock, 0u);
    std::memset(block, 0x5a, kBlock);  // all of it is ours
    blocks.push_back(block);
  }
  EXPECT_FALSE(gOutOfMemory);

  // A failing first attempt raises the flag and still gives the block, as a retry would.
  FailAllocationNumber(1);
  EXPECT_NE(AllocateFromLargePagesOrReport(kBlock), nullptr);
  EXPECT_TRUE(gOutOfMemory);

  // In the "madvise" mode only an advised mapping may get huge pages; the last block lies in a
  // chunk after the first of the process.
  if (!LargePagesOnRequest() || LargePageEligible(blocks.back()) < 0) GTEST_SKIP() << "no transparent huge pages on request here";
  EXPECT_EQ(LargePageEligible(blocks.back()), 1);
}
