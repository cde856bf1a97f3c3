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
//  2. A table's values are heap Variables. Every free of one during a run goes through
//     ReleaseTableVariable: a variable that the cursor or a saved cursor points at becomes an
//     orphan instead -- it stays allocated and usable, and is freed at a later collection (or at
//     the end of the run) once no cursor points at it. Deleting a field, sweeping a table and
//     clearing a returning call's local table all take this path; only the check costs anything,
//     and only when a variable is freed.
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

std::vector<Variable*> sOrphans;
// Orphans are also checked when their number reaches this, so that a program that deletes what a
// cursor points at over and over without collecting does not pile them up.
constexpr size_t kOrphanCheckMinimum = 1024;
size_t sOrphanCheckAt = kOrphanCheckMinimum;
std::vector<HashTable*> sLocalTablePool;
constexpr size_t kLocalTablePoolLimit = 256;

// False when the pool could not make room (the table is then simply freed).
bool KeepInPool(HashTable* t) {
  try {
    if (sLocalTablePool.capacity() == 0) sLocalTablePool.reserve(kLocalTablePoolLimit);
    sLocalTablePool.push_back(t);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool IsCursorTarget(const Variable* v) {
  if (v == gMachine.memory) return true;
  for (int32_t i = 0; i < gMachine.memoryStackIndex; ++i) {
    if (gMachine.memoryStack[i] == v) return true;
  }
  return false;
}

}  // namespace

void ReleaseTableVariable(void* variable) {
  if (!variable) return;
  Variable* v = static_cast<Variable*>(variable);
  if (IsCursorTarget(v)) {
    try {
      sOrphans.push_back(v);
    } catch (const std::bad_alloc&) {
      // It cannot be freed while a cursor points at it, nor remembered: it stays allocated (a
      // leak, never a dangling cursor) and the run stops.
      ReportOutOfMemory();
      return;
    }
    if (sOrphans.size() >= sOrphanCheckAt) {
      FlushOrphans(false);
      sOrphanCheckAt = std::max(kOrphanCheckMinimum, sOrphans.size() * 2);
    }
    return;
  }
  DeleteVariable(v);
}

namespace renv::vm {

void FlushOrphans(bool all) {
  if (sOrphans.empty()) return;
  size_t kept = 0;
  for (Variable* v : sOrphans) {
    if (!all && IsCursorTarget(v)) {
      sOrphans[kept++] = v;
    } else {
      DeleteVariable(v);
    }
  }
  sOrphans.resize(kept);
  if (all) {
    sOrphans.shrink_to_fit();
    sOrphanCheckAt = kOrphanCheckMinimum;
  }
}

HashTable* AcquireLocalTable(int32_t buckets) {
  uint32_t n = static_cast<uint32_t>(std::max(buckets, 1));
  if (sLocalTablePool.empty()) return HT_Create(n);
  HashTable* t = sLocalTablePool.back();
  if (t->size != n) {
    HT_Resize(t, n);
    if (t->size != n) return nullptr;  // no memory for the buckets: the table stays in the pool
  }
  sLocalTablePool.pop_back();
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
  HT_Clear(t, ReleaseTableVariable);
  if (sLocalTablePool.size() < kLocalTablePoolLimit && KeepInPool(t)) return;
  HT_Free(t, nullptr);
}

void DrainLocalTablePool() {
  for (HashTable* t : sLocalTablePool) HT_Free(t, nullptr);
  sLocalTablePool.clear();
  sLocalTablePool.shrink_to_fit();
}

}  // namespace renv::vm
