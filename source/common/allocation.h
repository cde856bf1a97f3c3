// Running out of memory without stopping the process: the one allocation policy of the runtime.
//
// Most allocations of a run happen deep inside operations that have no way to report a failure (a
// field, a string copy, a table entry) and whose callers would then hold a null pointer. So a
// failed allocation raises a flag instead, and the interpreter checks it after every instruction
// that may allocate (and after every system command) and ends the run with "Out of memory (BC_...)"
// or "Out of memory (SYS_...)". For the failing instruction to finish, an address-space reserve
// taken at the start of the run is given back at the first failure and the allocation is tried
// once more; after that the run stops before it can need much more.
//
// Every heap block of the runtime that a program's data can make large -- the loaded image, table
// pieces, strings, the commands' results and buffers -- comes from here, so that the policy and the
// test hooks below see all of them. Blocks are ordinary malloc blocks: free() releases them.
//
// A request that can never be met (more than half the address space, or a size computation that
// overflowed, see the Checked* helpers) fails at once, without spending the reserve on it.
//
// One thread: the flag and the hooks are plain statics of the interpreter's thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Set by the first failed allocation of a run; cleared by ArmMemoryReserve.
extern bool gOutOfMemory;

// Clears the flag and takes the reserve (run start). Taking it again is harmless.
void ArmMemoryReserve();
// Gives the reserve back and clears the flag (run end), so that nothing outside a run sees a
// shortage that ended with it.
void DropMemoryReserve();

// Raises the flag for a failure found elsewhere (a container that could not grow) and gives the
// reserve back.
void ReportOutOfMemory();

// malloc that, when memory runs out, raises the flag, spends the reserve and tries again. Null
// only when that did not help either (or the size can never be met). A block of 4 MiB or more is
// taken to be written whole (a snapshot, a string, pixels) and asks for large pages (below).
void* AllocateOrReport(size_t bytes);
// calloc of count * size bytes under the same policy; null also when the product overflows. Large
// blocks come from the system as untouched zero pages, so an array that is never written costs
// address space but no resident memory.
void* AllocateZeroedOrReport(size_t count, size_t size);
// realloc under the same policy. On null the old block is still valid and still the caller's.
void* ReallocateOrReport(void* block, size_t bytes);
// AllocateOrReport for blocks whose callers cannot do without them (pool blocks, string copies).
// When even the spent reserve leaves no room -- more allocations after the first failure than the
// reserve covers -- the process ends as a failed run does: "(renv) Out of memory" on standard
// output (flushed after what the program wrote) and status 1. A last resort that never returns
// null.
void* AllocateOrExit(size_t bytes);

// --- Large pages -------------------------------------------------------------------------------
// A table of a million entries is read at random over tens of megabytes: on 4 KiB pages nearly
// every read misses the TLB, and every page is a fault of its own when first written (in a virtual
// machine a fault costs microseconds). Where the system gives transparent huge pages on request
// (Linux in its "madvise" mode), the dense blocks below ask for them: one fault and one TLB entry
// per 2 MiB. Elsewhere they are ordinary pages. Only dense blocks ask: a large page is resident as
// a whole once touched, so a sparse block (a bucket array sized by a hint and mostly empty) would
// cost up to 512 times the memory it uses.

constexpr size_t kLargePageBytes = size_t{2} << 20;

// Asks for large pages for the whole 2 MiB pages inside [block, block + bytes). A hint: nothing
// changes for the caller, and nothing happens where the system has no such request.
void AdviseLargePages(void* block, size_t bytes);

// `bytes` (a multiple of 64 KiB, at most kLargePageBytes) carved from chunks of kLargePageBytes
// taken from the system and never given back. As every request is such a multiple, every block is
// aligned to 64 KiB. One request under the policy above per call, so that the hooks see requests
// as memory grows. The first chunk of the process stays on ordinary pages, so that a small program
// does not grow by a whole large page; later ones ask for large pages. For the hash entry slabs and
// bucket arrays; one thread at a time.
void* AllocateFromLargePagesOrReport(size_t bytes);

// Size arithmetic for requests: the exact result, or SIZE_MAX (a size no allocation meets) when
// it overflows.
size_t CheckedAdd(size_t a, size_t b);
size_t CheckedMultiply(size_t a, size_t b);

// --- Test hooks ---------------------------------------------------------------------------------
// They make allocations fail on purpose, so that out-of-memory paths are tested in milliseconds,
// under sanitizers too, instead of under an address-space limit. Off unless set.

// The nth allocation request from now on (1 = the next) fails its first attempt, as it would when
// memory ran out: the flag goes up, the reserve is spent and the retry succeeds, like the real
// shortage the reserve was made for. 0 turns the hook off.
void FailAllocationNumber(uint64_t n);
// Every request above `bytes` fails, retries included, as one that no memory could meet.
// 0 turns the hook off.
void FailAllocationsAbove(size_t bytes);
// Requests made so far in this process (every request counts once, retries do not), so that a
// test can measure a run and then fail each of its allocations in turn.
uint64_t AllocationRequests();
// Turns both hooks off.
void ClearAllocationFailures();
