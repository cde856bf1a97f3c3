// The out-of-memory flag and the reserve that lets the failing instruction finish.
//
// The reserve is address space, not memory: a PROT_NONE mapping costs no pages, but it counts
// against an address-space limit just as the heap does, and unmapping it makes room for malloc to
// extend its heap or map a new arena. It must be larger than the smallest extension malloc asks
// the system for (1 MiB with glibc when the heap cannot grow in place).
#include "hash_table/memory_shortage.h"

#include <cstdio>
#include <cstdlib>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define RENV_HAVE_MMAP 1
#endif

bool gOutOfMemory;

namespace {

constexpr size_t kReserveBytes = size_t{4} << 20;
void* sReserve;

}  // namespace

void ArmMemoryReserve() {
  gOutOfMemory = false;
#ifdef RENV_HAVE_MMAP
  if (sReserve) return;
  void* p = mmap(nullptr, kReserveBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  sReserve = p == MAP_FAILED ? nullptr : p;
#endif
}

namespace {

void ReleaseReserve() {
#ifdef RENV_HAVE_MMAP
  if (sReserve) munmap(sReserve, kReserveBytes);
#endif
  sReserve = nullptr;
}

}  // namespace

void DropMemoryReserve() {
  ReleaseReserve();
  gOutOfMemory = false;
}

void ReportOutOfMemory() {
  ReleaseReserve();
  gOutOfMemory = true;
}

void* AllocateOrReport(size_t bytes) {
  if (void* p = std::malloc(bytes)) return p;
  ReportOutOfMemory();
  return std::malloc(bytes);
}

void* AllocateOrExit(size_t bytes) {
  if (void* p = AllocateOrReport(bytes)) return p;
  std::fflush(stdout);
  std::fputs("renv: Out of memory\n", stderr);
  std::_Exit(1);
}
