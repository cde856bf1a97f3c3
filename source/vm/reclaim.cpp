// Keeping the memory cursor from dangling.
//
// The memory cursor (gMachine.memory) and the saved cursors (gMachine.memoryStack) point at
// Variables wherever they live, and a program may keep them after the variable's owner let go of
// it. The rules that
// make every such pointer safe, without a cost on the paths valid programs take:
//
//  1. Registers, value-stack slots, call frames' `locals` and the program memory variable are
//     static or live for the whole run. A pop moves the value out and leaves the slot UNSET, a
//     push frees whatever a cursor wrote into a dead slot, and BC_RET clears the frame's `locals`
//     (the next call at that depth, or the end of the run, frees what a cursor wrote there since),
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
//     handed to the collector instead, which frees it once nothing refers to it. A frame whose
//     table was never made (vm/frame_locals.h) cannot have escaped: BC_RET empties its fields'
//     entries as a cleared table's, and keeps them in the frame for the next call.
//  4. gMachine.memoryParent (a snapshot, not a collector root) is reset to UNSET when the table it
//     refers to is swept or a returning call's local table is released, so BC_LOADPARENT_R never
//     hands out a freed table.
//  5. Iterators keep their table alive (every live iterator is a collector root) and locked, so
//     their entry snapshots stay valid.
#include "vm/reclaim.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "common/allocation.h"
#include "vm/collector.h"
#include "vm/frame_locals.h"

using namespace renv::vm;

namespace {

std::vector<HashEntry*> sOrphans;
// Orphans are also checked when their number reaches this, so that a program that deletes what a
// cursor points at over and over without collecting does not pile them up.
constexpr size_t kOrphanCheckMinimum = 1024;
size_t sOrphanCheckAt = kOrphanCheckMinimum;

// --- Where the saved cursors point -------------------------------------------------------------
// Every entry freed asks whether a cursor points at its value. A few saved cursors are scanned; a
// deep stack (up to kMemoryStackSize) scanned once per entry made clearing or collecting N entries
// cost N times the depth, and a table command moving a run of N values as much (minutes for one
// program). Above kShallowCursorStack the answer comes from an index of the stack instead: a hash
// table from each place pointed at to the slots below the top that point there, built in one pass.
// The top slot, which the interpreter writes in place, is always compared as it is. The slots
// below it stay as the index describes them while gMachine.memoryStackGeneration stays as it was
// (machine.h says which writes move it): pops alone only shorten the stack, so an index built at a
// depth also serves every smaller one, counting only the slots below the present top.
//
// The index is built lazily: a stack pushed to between every two checks (a push, a delete, a pop
// in a loop) would rebuild it each time at several times the cost of one scan, so a stack is
// scanned kScansBeforeIndex times (about the cost of one build) before its index is built. N
// checks on one stack then cost at most that many scans and one build, plus O(1) per check, and
// never much more than scanning them all would. Memory for the index is taken without the
// out-of-memory policy (a failure is no shortage of the program's): without it every check scans.

constexpr int32_t kScansBeforeIndex = 8;
constexpr int32_t kMovesBeforeIndex = 8;

struct CursorIndex {
  // Open addressing over `capacity` (a power of two, at least twice the depth) buckets: a place
  // (null: an empty bucket) and the lowest of its slots, then nextSlot[slot] for the others in
  // ascending order (-1 ends). The slots are those below the top at `depth`.
  const Variable** places = nullptr;
  int32_t* firstSlot = nullptr;
  int32_t* nextSlot = nullptr;
  uint32_t capacity = 0;
  uint32_t shift = 64;  // 64 - log2(capacity), for the multiplicative hash
  bool built = false;
  uint64_t generation = 0;
  int32_t depth = 0;
  // A mover is reading the slots as they were: the index is not rebuilt until it has finished.
  bool frozen = false;
  // Scans of the stack since its generation last changed (kScansBeforeIndex).
  uint64_t scannedGeneration = 0;
  int32_t scans = 0;
};
CursorIndex sIndex;
// For tests.
uint64_t sSlotsScanned;  // by the scans of a deep stack
bool sIndexDenied;       // as if no memory could be had for the index

inline uint32_t BucketOf(const Variable* v, uint32_t shift) {
  return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(v) * 0x9E3779B97F4A7C15ull) >> shift);
}

bool IndexIsCurrent() {
  return sIndex.built && sIndex.generation == gMachine.memoryStackGeneration &&
         gMachine.memoryStackIndex <= sIndex.depth;
}

// The lowest slot below the present top that points at `v`, as the index has it, or -1.
int32_t FirstSlotInIndex(const Variable* v) {
  uint32_t mask = sIndex.capacity - 1;
  for (uint32_t b = BucketOf(v, sIndex.shift);; b = (b + 1) & mask) {
    const Variable* place = sIndex.places[b];
    if (place == v) return sIndex.firstSlot[b] < gMachine.memoryStackIndex - 1 ? sIndex.firstSlot[b] : -1;
    if (!place) return -1;
  }
}

// False when no memory could be had for it (the index is then not built).
bool BuildIndex() {
  if (sIndexDenied) return false;
  int32_t depth = gMachine.memoryStackIndex;
  uint32_t capacity = 64;
  while (capacity < 2 * static_cast<uint32_t>(depth)) capacity *= 2;
  if (capacity > sIndex.capacity) {
    // One block: the places, then the first slots, then the next slots (capacity / 2 >= depth).
    size_t bytes =
        size_t{capacity} * (sizeof(Variable*) + sizeof(int32_t)) + size_t{capacity / 2} * sizeof(int32_t);
    void* block = std::malloc(bytes);
    if (!block) return false;
    std::free(sIndex.places);
    sIndex.places = static_cast<const Variable**>(block);
    sIndex.firstSlot = reinterpret_cast<int32_t*>(sIndex.places + capacity);
    sIndex.nextSlot = sIndex.firstSlot + capacity;
    sIndex.capacity = capacity;
  }
  capacity = sIndex.capacity;
  uint32_t shift = 64 - static_cast<uint32_t>(std::countr_zero(capacity));
  uint32_t mask = capacity - 1;
  const Variable** places = sIndex.places;
  int32_t* firstSlot = sIndex.firstSlot;
  int32_t* nextSlot = sIndex.nextSlot;
  Variable* const* stack = gMachine.memoryStack;
  std::memset(places, 0, sizeof(Variable*) * capacity);
  // From the top down, so that each place's slots end up in ascending order.
  for (int32_t slot = depth - 2; slot >= 0; --slot) {
    const Variable* v = stack[slot];
    if (!v) continue;
    uint32_t b = BucketOf(v, shift);
    while (places[b] && places[b] != v) b = (b + 1) & mask;
    nextSlot[slot] = places[b] ? firstSlot[b] : -1;
    places[b] = v;
    firstSlot[b] = slot;
  }
  sIndex.shift = shift;
  sIndex.built = true;
  sIndex.generation = gMachine.memoryStackGeneration;
  sIndex.depth = depth;
  return true;
}

void ReleaseCursorIndex() {
  std::free(sIndex.places);
  sIndex = CursorIndex{};
}

bool ScanSavedCursors(const Variable* v) {
  sSlotsScanned += static_cast<uint64_t>(gMachine.memoryStackIndex);
  for (int32_t i = 0; i < gMachine.memoryStackIndex; ++i) {
    if (gMachine.memoryStack[i] == v) return true;
  }
  return false;
}

// True when the index is current, or has just been made so.
bool IndexReady() {
  if (IndexIsCurrent()) return true;
  if (sIndex.scannedGeneration != gMachine.memoryStackGeneration) {
    sIndex.scannedGeneration = gMachine.memoryStackGeneration;
    sIndex.scans = 0;
  }
  return !sIndex.frozen && ++sIndex.scans > kScansBeforeIndex && BuildIndex();
}

}  // namespace

__attribute__((noinline)) bool renv::vm::IsSavedCursorTarget(const Variable* v) {
  if (!IndexReady()) return ScanSavedCursors(v);
  return gMachine.memoryStack[gMachine.memoryStackIndex - 1] == v || FirstSlotInIndex(v) >= 0;
}

bool renv::vm::KeepOrphan(HashEntry* entry) {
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

bool ReleaseTableEntry(HashEntry* entry) { return ReleaseEntry(entry); }

__attribute__((noinline)) void renv::vm::ReleaseFrameField(CallFrame* frame, uint32_t i) {
  HashEntry*& e = frame->fields[i];
  if (ReleaseEntry(e))
    TableValue(e)->type = UNSET;  // emptied, for the next call at this depth
  else
    e = nullptr;  // an orphan now
}

void DiscardTableValue(Variable* value) {
  if (!IsCursorTarget(value)) {
    ClearVariable(value);
    return;
  }
  HashEntry* keeper = HT_NewEntry(nullptr, 0, nullptr);
  MoveTableValue(TableValue(keeper), value);
  if (ReleaseTableEntry(keeper)) HT_FreeEntry(keeper);
}

namespace {

// `depth` is the stack's, read by the caller.
inline void MoveWithScan(Variable* to, Variable* from, int32_t depth) {
  MoveVariable(to, from);
  if (gMachine.memory == from) gMachine.memory = to;
  for (int32_t i = 0; i < depth; ++i) {
    if (gMachine.memoryStack[i] == from) gMachine.memoryStack[i] = to;
  }
}

// The same under a deep stack, whose slots below the top it may change. (A shallow stack is never
// indexed, and it can grow past kShallowCursorStack again only by pushes, which move the
// generation.)
void MoveWithDeepScan(Variable* to, Variable* from) {
  int32_t depth = gMachine.memoryStackIndex;
  sSlotsScanned += static_cast<uint64_t>(depth);
  ++gMachine.memoryStackGeneration;
  MoveWithScan(to, from, depth);
}

}  // namespace

void MoveTableValue(Variable* to, Variable* from) {
  int32_t depth = gMachine.memoryStackIndex;
  if (depth > kShallowCursorStack) return MoveWithDeepScan(to, from);
  MoveWithScan(to, from, depth);
}

// A run of moves, each with the snapshot semantics of the index: a slot below the top that pointed
// at `from` when the index was built is set to `to` (the top and the memory cursor are compared as
// they are, which is what one move at a time does). That is what the same moves made one by one
// through MoveTableValue do, as long as no move's `from` is an earlier move's `to` (nor an earlier
// `from`): then a slot is matched by at most one move, the one whose `from` it held from the
// start, since no earlier move can have pointed it there. The table commands' runs are such:
// opening a gap moves key j to j + 1 from the top down, closing one moves j + 1 to j from the
// bottom up, so a place is vacated before anything moves into it and never moved out of again.
// The first kMovesBeforeIndex moves of a run of unknown length scan, so that a short run under a
// deep stack costs what it did.
void TableValueMover::Move(Variable* to, Variable* from) {
  int32_t depth = gMachine.memoryStackIndex;
  if (__builtin_expect(depth > kShallowCursorStack, 0)) return MoveUnderDeepStack(to, from);
  MoveWithScan(to, from, depth);
}

__attribute__((noinline)) void TableValueMover::MoveUnderDeepStack(Variable* to, Variable* from) {
  if (!indexed_) {
    if (knownMoves_ <= kMovesBeforeIndex && ++moves_ <= kMovesBeforeIndex) {
      MoveWithDeepScan(to, from);
      return;
    }
    if (unindexed_ || (!IndexIsCurrent() && !BuildIndex())) {
      unindexed_ = true;  // no memory for the index: the rest of the run moves one by one
      MoveWithDeepScan(to, from);
      return;
    }
    indexed_ = true;
    sIndex.frozen = true;
  }
  MoveVariable(to, from);
  if (gMachine.memory == from) gMachine.memory = to;
  Variable*& top = gMachine.memoryStack[gMachine.memoryStackIndex - 1];
  if (top == from) top = to;
  int32_t slot = FirstSlotInIndex(from);
  if (slot < 0) return;
  for (int32_t below = gMachine.memoryStackIndex - 1; slot >= 0 && slot < below; slot = sIndex.nextSlot[slot])
    gMachine.memoryStack[slot] = to;
  ++gMachine.memoryStackGeneration;
}

TableValueMover::~TableValueMover() {
  if (indexed_) sIndex.frozen = false;
}

namespace renv::vm {

void FlushOrphans(bool all) {
  if (all) ReleaseCursorIndex();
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
    frame->escaped = false;
    HT_Restamp(t);  // a table of the program's now: its fields may be remembered
    AdoptTable(t);
    return;
  }
  // Emptied at every return, a local table is not worth remembering entries of (vm/field_cache.h).
  HT_SetUncached(t);
  HT_ClearWith(t, ReleaseEntry);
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

uint64_t SavedCursorSlotsScanned() { return sSlotsScanned; }
void DenyCursorIndexForTesting(bool deny) { sIndexDenied = deny; }

}  // namespace renv::vm
