// Keeping the memory cursor from dangling.
//
// The memory cursor (gMachine.memory) and the saved cursors (gMachine.memoryStack) point at
// Variables wherever they live, and a program may keep them after the variable's owner let go of
// it. The rules that
// make every such pointer safe, without a cost on the paths valid programs take:
//
//  1. Registers, value-stack slots, call frames' `locals` and the program memory variable are
//     static or live for the whole run. A pop moves the value out and leaves the slot UNSET, a
//     push frees whatever a cursor wrote into a dead slot, and BC_RET clears the frame's `locals`,
//     so a cursor on any of them sees a valid (if stale) place.
//  2. A table's values live in its entries, which never move. Every entry a table lets go of
//     during a run goes through ReleaseTableEntry: an entry whose value the cursor or a saved
//     cursor points at becomes an orphan instead -- unlinked, but allocated with its value usable,
//     and freed at a later collection (or at the end of the run) once no cursor points at it.
//     Deleting a field, sweeping a table and clearing a returning call's local table all take this
//     path; only the check costs anything, and only when an entry is freed. A value moved to
//     another entry (the table commands that close or open a gap) takes the cursors with it
//     (MoveTableValue), so a cursor keeps following the value it was set on.
//  3. A call frame's local table is recycled at BC_RET (a pool, so calls do not allocate) unless a
//     reference to it may have left the frame: BC_MGET_R or BC_LOADPARENT_R copying the frame's
//     `locals`, or BC_ILOAD iterating it, mark the frame escaped, and an escaped frame's table is
//     handed to the collector instead, which frees it once nothing refers to it.
//  4. gMachine.memoryParent (a snapshot, not a collector root) is reset to UNSET when the table it
//     refers to is swept or a returning call's local table is released, so BC_LOADPARENT_R never
//     hands out a freed table.
//  5. Iterators keep their table alive (every live iterator is a collector root) and locked, so
//     their entry snapshots stay valid.
#include "vm/reclaim.h"

#include <algorithm>
#include <new>
#include <vector>

#include "common/allocation.h"
#include "vm/collector.h"

using namespace renv::vm;

namespace {

std::vector<HashEntry*> sOrphans;
// Orphans are also checked when their number reaches this, so that a program that deletes what a
// cursor points at over and over without collecting does not pile them up.
constexpr size_t kOrphanCheckMinimum = 1024;
size_t sOrphanCheckAt = kOrphanCheckMinimum;

bool IsCursorTarget(const Variable* v) {
  if (v == gMachine.memory) return true;
  for (int32_t i = 0; i < gMachine.memoryStackIndex; ++i) {
    if (gMachine.memoryStack[i] == v) return true;
  }
  return false;
}

}  // namespace

// Frees the value's string; the entry goes back to its table's allocator.
bool DropTableEntry(HashEntry* entry) {
  ReleaseString(TableValue(entry));
  return true;
}

namespace {

// The orphan half of ReleaseTableEntry.
bool KeepOrphan(HashEntry* entry) {
  try {
    sOrphans.push_back(entry);
  } catch (const std::bad_alloc&) {
    // It cannot be freed while a cursor points at it, nor remembered: it stays allocated (a
    // leak, never a dangling cursor) and the run stops.
    ReportOutOfMemory();
    return false;
  }
  if (sOrphans.size() >= sOrphanCheckAt) {
    FlushOrphans(false);
    sOrphanCheckAt = std::max(kOrphanCheckMinimum, sOrphans.size() * 2);
  }
  return false;
}

inline bool ReleaseInline(HashEntry* entry) {
  Variable* v = TableValue(entry);
  if (__builtin_expect(IsCursorTarget(v), 0)) return KeepOrphan(entry);
  return DropTableEntry(entry);
}

}  // namespace

bool ReleaseTableEntry(HashEntry* entry) { return ReleaseInline(entry); }

void DiscardTableValue(Variable* value) {
  if (!IsCursorTarget(value)) {
    ClearVariable(value);
    return;
  }
  HashEntry* keeper = HT_NewEntry(nullptr, 0, nullptr);
  MoveTableValue(TableValue(keeper), value);
  if (ReleaseTableEntry(keeper)) HT_FreeEntry(keeper);
}

void MoveTableValue(Variable* to, Variable* from) {
  MoveVariable(to, from);
  if (gMachine.memory == from) gMachine.memory = to;
  for (int32_t i = 0; i < gMachine.memoryStackIndex; ++i) {
    if (gMachine.memoryStack[i] == from) gMachine.memoryStack[i] = to;
  }
}

namespace renv::vm {

void FlushOrphans(bool all) {
  if (sOrphans.empty()) return;
  size_t kept = 0;
  for (HashEntry* e : sOrphans) {
    if (!all && IsCursorTarget(TableValue(e))) {
      sOrphans[kept++] = e;
    } else {
      DropTableEntry(e);
      HT_FreeEntry(e);
    }
  }
  sOrphans.resize(kept);
  if (all) {
    sOrphans.shrink_to_fit();
    sOrphanCheckAt = kOrphanCheckMinimum;
  }
}

// The pool is a fixed array, so that recycling a table at every return costs a store and can never
// fail for want of memory.
HashTable* AcquireLocalTableSlow(uint32_t n) {
  if (gLocalTablePoolCount == 0) return HT_Create(n);
  HashTable* t = gLocalTablePool[gLocalTablePoolCount - 1];
  HT_Resize(t, n);
  if (t->size != n) return nullptr;  // no memory for the buckets: the table stays in the pool
  --gLocalTablePoolCount;
  t->minSize = n;
  t->marked = 0;
  return t;
}

void ReleaseLocalTable(CallFrame* frame) {
  HashTable* t = frame->table;
  frame->table = nullptr;
  if (gMachine.memoryParent.type == TBL && gMachine.memoryParent.table == t) gMachine.memoryParent.type = UNSET;
  if (frame->escaped) {
    AdoptTable(t);
    return;
  }
  HT_ClearWith(t, ReleaseInline);
  if (gLocalTablePoolCount < kLocalTablePoolLimit) {
    gLocalTablePool[gLocalTablePoolCount++] = t;
    return;
  }
  HT_Free(t, nullptr);
}

void DrainLocalTablePool() {
  for (int32_t i = 0; i < gLocalTablePoolCount; ++i) HT_Free(gLocalTablePool[i], nullptr);
  gLocalTablePoolCount = 0;
}

}  // namespace renv::vm
