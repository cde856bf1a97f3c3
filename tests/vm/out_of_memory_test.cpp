// Allocation failures: the tables stay usable and a run ends with a runtime error instead of
// dereferencing null. Failure is forced with an address-space limit, which sanitizer runtimes
// (they reserve terabytes of shadow memory) cannot run under, so those builds skip these tests;
// the growth cases also run with the allocation hook, which works everywhere.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/allocation.h"
#include "hash_table/hash_table.h"
#include "program_builder.h"

namespace {

using namespace vmtest;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Limits the address space to what is mapped now plus `headroom` bytes while it lives.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(uint64_t headroom) {
    getrlimit(RLIMIT_AS, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = MappedBytes() + headroom;
    active_ = setrlimit(RLIMIT_AS, &limited) == 0;
  }
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
  bool active() const { return active_; }

 private:
  static uint64_t MappedBytes() {
    uint64_t pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    return pages * 4096;
  }
  rlimit saved_{};
  bool active_ = false;
};

TEST(OutOfMemory, TablesSurviveBucketArraysThatCannotBeAllocated) {
  if (kSanitized) GTEST_SKIP() << "address-space limits do not work under sanitizers";
  HashTable* t = HT_Create(4);
  ASSERT_NE(t, nullptr);
  for (int32_t k = 0; k < 2; ++k) HT_Add(t, nullptr, k, nullptr);
  ASSERT_EQ(t->size, 4u);
  {
    AddressSpaceLimit limit(64 << 20);
    ASSERT_TRUE(limit.active());
    EXPECT_EQ(HT_Create(UINT32_MAX), nullptr);  // 32 GiB of buckets
    HT_Resize(t, UINT32_MAX);
  }
  EXPECT_EQ(t->size, 4u);
  EXPECT_EQ(t->entries, 2);
  for (int32_t k = 0; k < 2; ++k) EXPECT_NE(HT_Find(t, nullptr, k), nullptr) << k;
  HT_Free(t, nullptr);
}

TEST(OutOfMemory, ConcatenationThatCannotBeAllocatedEndsTheRun) {
  if (kSanitized) GTEST_SKIP() << "address-space limits do not work under sanitizers";
  // s = "x"; repeat: s = s + s (the string doubles until its copy no longer fits).
  Program p;
  p.LoadS(1, "x");
  int32_t loop = p.Op(BC_ADD_R_R, 1, 1);
  p.Op(BC_JMP, loop);
  p.lines = {{0, 1}, {loop, 2}};
  RunResult r;
  {
    AddressSpaceLimit limit(256 << 20);
    ASSERT_TRUE(limit.active());
    r = Execute(p);
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, ":2: runtime error: Out of memory (BC_ADD_R_R)");
}

// Programs that grow until memory runs out; the loop is line 2. Where several instructions of the
// loop allocate, which one finds memory missing first depends on the allocator, so any of them
// may be named -- but the run must always end with the error, never abort or crash.
struct GrowthCase {
  const char* name;
  void (*loop)(Program& p);  // registers: 5 a table, 1 a counter, 3 the number 1
  std::vector<std::string> errors;
};

void CountOn(Program& p) {
  p.Op(BC_ADD_R_R, 1, 3);
}

const GrowthCase kGrowthCases[] = {
    {"one table gains an element per pass",
     [](Program& p) {
       p.Op(BC_MLOAD_R, 5);
       p.Op(BC_MADD_R, 1);
       p.Op(BC_MLOAD_R, 1);
       p.OpA(BC_MSET_N, 7);
       CountOn(p);
     },
     {":2: runtime error: Out of memory (BC_MADD_R)"}},
    {"a new live table per pass, so the collector keeps running",
     [](Program& p) {
       p.Op(BC_NEWTBL_R, 4);
       p.Op(BC_MLOAD_R, 5);
       p.Op(BC_MADD_R, 1);
       p.Op(BC_MLOAD_R, 1);
       p.Op(BC_MSET_R, 4);
       CountOn(p);
     },
     {":2: runtime error: Out of memory (BC_NEWTBL_R)", ":2: runtime error: Out of memory (BC_MADD_R)"}},
    {"a deep copy of the table added to itself, doubling it",
     [](Program& p) {
       p.Op(BC_COPY_R_R, 4, 5);
       p.Op(BC_MLOAD_R, 5);
       p.Op(BC_MADD_R, 1);
       p.Op(BC_MLOAD_R, 1);
       p.Op(BC_MSET_R, 4);
       CountOn(p);
     },
     {":2: runtime error: Out of memory (BC_COPY_R_R)", ":2: runtime error: Out of memory (BC_MADD_R)"}},
    {"keys too long to share their entry's block",
     [](Program& p) {
       p.LoadS(2, "a key longer than the forty bytes kept inline with its entry ");
       p.Op(BC_ADD_R_R, 2, 1);
       p.Op(BC_MLOAD_R, 5);
       p.Op(BC_MADD_R, 2);
       CountOn(p);
     },
     {":2: runtime error: Out of memory (BC_ADD_R_R)", ":2: runtime error: Out of memory (BC_MADD_R)",
      ":2: runtime error: Out of memory (BC_LOAD_R_S)"}},
};

Program GrowthProgram(const GrowthCase& c) {
  Program p;
  p.Op(BC_NEWTBL_R, 5);
  p.LoadN(1, 0);
  p.LoadN(3, 1);
  int32_t loop = p.Here();
  c.loop(p);
  p.Op(BC_JMP, loop);
  p.lines = {{0, 1}, {loop, 2}};
  return p;
}

TEST(OutOfMemory, GrowingProgramsEndWithTheRuntimeError) {
  if (kSanitized) GTEST_SKIP() << "address-space limits do not work under sanitizers";
  for (const GrowthCase& c : kGrowthCases) {
    SCOPED_TRACE(c.name);
    Program p = GrowthProgram(c);
    RunResult r;
    {
      AddressSpaceLimit limit(64 << 20);
      ASSERT_TRUE(limit.active());
      r = Execute(p);
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), r.error), c.errors.end()) << r.error;
  }
}

// The same programs with the shortage forced by the allocation hook instead of a limit: fast, and
// run under the sanitizers too. The request that fails lies deep in the growth (tables resized,
// collections run, pool blocks in use) at a different place each time.
TEST(OutOfMemory, GrowingProgramsEndWithTheRuntimeErrorWhenTheHookFails) {
  for (const GrowthCase& c : kGrowthCases) {
    for (uint64_t n : {997u, 20011u}) {
      SCOPED_TRACE(std::string(c.name) + ", request " + std::to_string(n));
      Program p = GrowthProgram(c);
      FailAllocationNumber(n);
      RunResult r = Execute(p);
      ClearAllocationFailures();
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), r.error), c.errors.end()) << r.error;
    }
  }
}

}  // namespace
