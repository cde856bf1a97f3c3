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

// A program table's values live in their entries (hash_table.h): the entry's value storage is the
// Variable, all zero (UNSET) in a new entry. Entries never move, so the address is stable until the
// entry is freed.
static_assert(sizeof(Variable) == kHT_ValueBytes, "a Variable fills an entry's value storage");
inline Variable* TableValue(HashEntry* e) { return reinterpret_cast<Variable*>(e->value); }
inline const Variable* TableValue(const HashEntry* e) { return reinterpret_cast<const Variable*>(e->value); }

// The value of a new entry for the key, linked where HT_Add links; null when the key is present
// (nothing changes then).
Variable* AddTableValue(HashTable* table, const char* strKey, int32_t intKey);

// Release callback for program tables' entries when they are deleted or tables are freed during
// a run (HT_DeleteReleasing, HT_ClearReleasing, HT_FreeReleasing): a value that the memory cursor
// or a saved cursor points at keeps its entry alive until no cursor does (vm/reclaim.cpp).
bool ReleaseTableEntry(HashEntry* entry);
// The same without the cursor check, for when no cursor can be left (the end of a run, tests).
inline bool DropTableEntry(HashEntry* entry) {
  ReleaseString(TableValue(entry));
  return true;
}
// Moves a table value to another entry's value (`to` is overwritten as MoveVariable does) and
// points every cursor that pointed at `from` at `to`: a cursor follows its value, as it would if
// values did not live in their entries.
void MoveTableValue(Variable* to, Variable* from);
// MoveTableValue for a run of values, each moved once, in an order where no value moves into a place
// before the value there has moved out, nor out of a place a value has moved into (a gap opened
// from the top, or closed from the bottom). The cursors end where MoveTableValue, one move at a
// time, would put them; under a deep stack of saved cursors the run costs O(run + depth) instead of
// O(run x depth). Nothing else may move a cursor while a mover lives.
class TableValueMover {
 public:
  // `moves`: how many moves the run will make, when known beforehand (0: not known). A long run
  // then looks the saved cursors up from its first move instead of scanning for its first few.
  explicit TableValueMover(int64_t moves = 0) : knownMoves_(moves) {}
  TableValueMover(const TableValueMover&) = delete;
  TableValueMover& operator=(const TableValueMover&) = delete;
  ~TableValueMover();
  void Move(Variable* to, Variable* from);

 private:
  void MoveUnderDeepStack(Variable* to, Variable* from);

  int64_t knownMoves_;
  int32_t moves_ = 0;
  bool indexed_ = false;    // the moves look the saved cursors up in their index
  bool unindexed_ = false;  // no memory for the index: one scan per move
};
// Empties a value that stays in its entry (set UNSET): when a cursor points at it, the value first
// moves to an entry of its own, kept as ReleaseTableEntry keeps one, and the cursors follow it.
void DiscardTableValue(Variable* value);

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
