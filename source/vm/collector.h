// Program tables: the allocator that registers them and the mark-and-sweep collector that frees
// the ones the program can no longer reach.
//
// Every table a program can hold as a value is registered here when it is made (NewHashTable) and
// dies only by collection or at the end of the run. A collection runs when the allocation table is
// full, on BC_GC and at the end; while the collector is locked it only grows. When the last 16
// releasing collections came less than a second apart on average, the allocation table doubles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hash_table/hash_table.h"
#include "vm/value.h"

// A new empty program table with n buckets (0 is taken as 1), registered with the collector. May
// run a collection first (the new table is never its victim). For commands that return tables.
// Null when memory runs out.
HashTable* NewHashTable(uint32_t buckets);

// Runs a collection; with grow = 1 it also guarantees a free allocation slot. Returns the number
// of tables released. Does nothing outside a run, and only grows (when asked) while locked.
int32_t GarbageCollect(int grow);

// Collector lock: collections wait while the depth is not 0. When the depth returns to 0 after the
// allocation table grew under the lock, one collection catches up.
void LockGC();
void UnlockGC();
// Does nothing: the pacing commands call it while they wait.
void GC();

// Free callback for the values of program tables when entries are deleted or tables are freed
// during a run (use it in place of DeleteVariable): a variable that the memory cursor or a saved
// cursor points at is kept alive until no cursor does (vm/reclaim.cpp).
void ReleaseTableVariable(void* variable);

// `place` := a deep copy of `source` (not the same place): tables are copied recursively into new
// program tables, shared sub-tables stay shared and cycles below the top are reproduced; a string,
// being immutable, is shared. Any nesting depth: the walk keeps its own stack, not the C stack.
void DeepCopyVariable(Variable* place, const Variable* source);

// --- For the runner (interpreter start and shutdown) ------------------------------------------

void InitCollector();
// Frees every registered table; returns how many. Leaves the collector uninitialised.
int32_t DisposeAllTables();
// Registers a table made elsewhere (a call frame's local table that outlives its call).
void AdoptTable(HashTable* table);

// For tests: the mark stack never holds more than `tables` tables (0: no limit), as if memory ran
// out whenever it had to grow beyond that.
void LimitMarkStackForTesting(size_t tables);
