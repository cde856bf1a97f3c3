// The out-of-memory flag, the reserve that lets the failing instruction finish, and the hooks.
//
// The reserve is address space, not memory: a PROT_NONE mapping costs no pages, but it counts
// against an address-space limit just as the heap does, and unmapping it makes room for malloc to
// extend its heap or map a new arena. It must be larger than the smallest extension malloc asks
// the system for (1 MiB with glibc when the heap cannot grow in place).
#include "common/allocation.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define RENV_HAVE_MMAP 1
#endif

bool gOutOfMemory;

namespace {

constexpr size_t kReserveBytes = size_t{4} << 20;
// No object may be larger than PTRDIFF_MAX (pointer differences inside it must fit), and no system
// hands out that much: a request above it is refused without asking.
constexpr size_t kLargestRequest = static_cast<size_t>(PTRDIFF_MAX);

void* sReserve;
uint64_t sRequests;
uint64_t sFailingRequest;  // 0: none
size_t sFailAbove;         // 0: none

void ReleaseReserve() {
#ifdef RENV_HAVE_MMAP
  if (sReserve) munmap(sReserve, kReserveBytes);
#endif
  sReserve = nullptr;
}

// Whether a request can be met at all (the retry after spending the reserve asks again).
bool Possible(size_t bytes) { return bytes <= kLargestRequest && (sFailAbove == 0 || bytes <= sFailAbove); }

// Counts a new request; true when the hook makes it fail its first attempt.
bool FailsFirstAttempt() { return ++sRequests == sFailingRequest; }

}  // namespace

void ArmMemoryReserve() {
  gOutOfMemory = false;
#ifdef RENV_HAVE_MMAP
  if (sReserve) return;
  void* p = mmap(nullptr, kReserveBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  sReserve = p == MAP_FAILED ? nullptr : p;
#endif
}

void DropMemoryReserve() {
  ReleaseReserve();
  gOutOfMemory = false;
}

void ReportOutOfMemory() {
  ReleaseReserve();
  gOutOfMemory = true;
}

namespace {

constexpr size_t kDenseBlockBytes = size_t{4} << 20;

void* Dense(void* block, size_t bytes) {
  if (block && bytes >= kDenseBlockBytes) AdviseLargePages(block, bytes);
  return block;
}

// kLargePageBytes of fresh memory aligned to its size, or null.
void* MapAlignedChunk() {
#ifdef RENV_HAVE_MMAP
  // Most mappings come out aligned only by chance: ask for twice the size and trim both ends.
  size_t span = 2 * kLargePageBytes;
  void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(p);
  uintptr_t aligned = (start + kLargePageBytes - 1) & ~(uintptr_t{kLargePageBytes} - 1);
  if (aligned > start) munmap(p, aligned - start);
  uintptr_t end = aligned + kLargePageBytes;
  if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
  return reinterpret_cast<void*>(aligned);
#else
  return std::aligned_alloc(kLargePageBytes, kLargePageBytes);
#endif
}

}  // namespace

void AdviseLargePages([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes) {
#if defined(RENV_HAVE_MMAP) && defined(MADV_HUGEPAGE)
  uintptr_t start = reinterpret_cast<uintptr_t>(block);
  uintptr_t first = (start + kLargePageBytes - 1) & ~(uintptr_t{kLargePageBytes} - 1);
  uintptr_t last = (start + bytes) & ~(uintptr_t{kLargePageBytes} - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

// Not subject to FailAllocationsAbove: the chunks are carved into blocks far smaller than the
// sizes such a test refuses.
namespace {

char* sChunkNext;
size_t sChunkLeft;

// A fresh chunk for the carving, or false.
bool NextChunk() {
  void* chunk = MapAlignedChunk();
  if (!chunk) return false;
  if (sChunkNext) AdviseLargePages(chunk, kLargePageBytes);  // not the process's first chunk
  sChunkNext = static_cast<char*>(chunk);
  sChunkLeft = kLargePageBytes;
  return true;
}

}  // namespace

void* AllocateFromLargePagesOrReport(size_t bytes) {
  // The hook's failure stands for a shortage that the reserve covers: the flag goes up and the
  // carving goes on, as the retry of any other request would succeed.
  if (FailsFirstAttempt()) ReportOutOfMemory();
  if (sChunkLeft < bytes && !NextChunk()) {
    ReportOutOfMemory();
    if (!NextChunk()) return nullptr;
  }
  char* block = sChunkNext;
  sChunkNext += bytes;
  sChunkLeft -= bytes;
  return block;
}

void* AllocateOrReport(size_t bytes) {
  bool failing = FailsFirstAttempt();
  if (!Possible(bytes)) {
    ReportOutOfMemory();
    return nullptr;
  }
  if (!failing) {
    if (void* p = std::malloc(bytes)) return Dense(p, bytes);
  }
  ReportOutOfMemory();
  return Dense(std::malloc(bytes), bytes);
}

void* AllocateZeroedOrReport(size_t count, size_t size) {
  size_t bytes = CheckedMultiply(count, size);
  bool failing = FailsFirstAttempt();
  if (!Possible(bytes)) {
    ReportOutOfMemory();
    return nullptr;
  }
  if (!failing) {
    if (void* p = std::calloc(count, size)) return p;
  }
  ReportOutOfMemory();
  return std::calloc(count, size);
}

void* ReallocateOrReport(void* block, size_t bytes) {
  bool failing = FailsFirstAttempt();
  if (!Possible(bytes)) {
    ReportOutOfMemory();
    return nullptr;
  }
  if (!failing) {
    if (void* p = std::realloc(block, bytes)) return p;
  }
  ReportOutOfMemory();
  return std::realloc(block, bytes);
}

void* AllocateOrExit(size_t bytes) {
  if (void* p = AllocateOrReport(bytes)) return p;
  // The same line a run that ends with an error leaves, after everything the program wrote.
  std::fflush(stdout);
  std::fputs("(renv) Out of memory\n", stdout);
  std::fflush(stdout);
  std::_Exit(1);
}

size_t CheckedAdd(size_t a, size_t b) {
  size_t sum;
  return __builtin_add_overflow(a, b, &sum) ? SIZE_MAX : sum;
}

size_t CheckedMultiply(size_t a, size_t b) {
  size_t product;
  return __builtin_mul_overflow(a, b, &product) ? SIZE_MAX : product;
}

void FailAllocationNumber(uint64_t n) { sFailingRequest = n ? sRequests + n : 0; }
void FailAllocationsAbove(size_t bytes) { sFailAbove = bytes; }
uint64_t AllocationRequests() { return sRequests; }

void ClearAllocationFailures() {
  sFailingRequest = 0;
  sFailAbove = 0;
}
