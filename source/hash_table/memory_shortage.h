// Running out of memory without stopping the process.
//
// Most allocations of a run happen deep inside operations that have no way to report a failure (a
// field, a string copy, a table entry) and whose callers would then hold a null pointer. So a
// failed allocation raises a flag instead, and the interpreter checks it after every instruction
// that may allocate and ends the run with "Out of memory". For the failing instruction to finish,
// an address-space reserve taken at the start of the run is given back at the first failure and
// the allocation is tried once more; after that the run stops before it can need much more.
#pragma once

#include <cstddef>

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
// only when that did not help either.
void* AllocateOrReport(size_t bytes);
// The same for blocks whose callers cannot do without them (pool blocks, string copies). When even
// the spent reserve leaves no room -- more allocations after the first failure than the reserve
// covers -- the process ends with the error on stderr and status 1: a last resort that never hands
// out null.
void* AllocateOrExit(size_t bytes);
