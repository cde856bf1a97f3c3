// Safe reclamation of table variables and call frames' local tables while cursors point at them.
// The design is described at the top of reclaim.cpp.
#pragma once

// Internal to source/vm: the build defines RENV_VM_INTERNAL for the module and its tests only.
// Other layers use vm/renv.h, vm/host.h, vm/value.h, vm/collector.h and vm/errors.h.
#ifndef RENV_VM_INTERNAL
#error "vm/reclaim.h is internal to source/vm"
#endif

#include <cstdint>

#include "vm/collector.h"
#include "vm/frame_locals.h"
#include "vm/machine.h"

namespace renv::vm {

// ReleaseTableEntry, the release callback of program tables' entries, and MoveTableValue are
// declared with the table allocator in vm/collector.h: the table commands use them too.
// Frees the kept entries whose value no cursor points at any more (all of them when `all`, at the
// end of a run, which also frees the index of the saved cursors).
void FlushOrphans(bool all);

// The frame whose `locals` variable is at `place`, or -1.
inline int32_t FrameOfLocals(const Variable* place) {
  uintptr_t offset = reinterpret_cast<uintptr_t>(place) - reinterpret_cast<uintptr_t>(gMachine.callStack);
  if (offset >= sizeof gMachine.callStack) return -1;
  return static_cast<int32_t>(offset / sizeof(CallFrame));
}
// A copy of a frame's local table may have left the frame (through `from`): the table must then
// outlive the call and goes to the collector when the call returns.
inline void NoteLocalsEscape(const Variable* from) {
  int32_t f = FrameOfLocals(from);
  if (f >= 0 && f < CallStackIndex()) gMachine.callStack[f].escaped = true;
}

// --- Whether a cursor points at a value -------------------------------------------------------

// Saved cursors this deep or less are scanned; a deeper stack is looked up in an index of them.
constexpr int32_t kShallowCursorStack = 16;
// For a stack deeper than kShallowCursorStack.
bool IsSavedCursorTarget(const Variable* v);
// Asked once for every entry a table lets go of (RET's local tables among them): with a few saved
// cursors it is a scan, and a deep stack is a call of its own.
[[gnu::always_inline]] inline bool IsCursorTarget(const Variable* v) {
  if (__builtin_expect(v == gMachine.memory, 0)) return true;
  int32_t depth = gMachine.memoryStackIndex;
  if (depth > kShallowCursorStack) return IsSavedCursorTarget(v);
  for (int32_t i = 0; i < depth; ++i) {
    if (gMachine.memoryStack[i] == v) return true;
  }
  return false;
}
// The orphan half of ReleaseTableEntry: remembers an entry that a cursor points at, to free it
// once none does. Returns false, the entry being kept (when it cannot be remembered, it stays
// allocated -- a leak, never a dangling cursor -- and the run stops for want of memory).
bool KeepOrphan(HashEntry* entry);
// ReleaseTableEntry, inline.
[[gnu::always_inline]] inline bool ReleaseEntry(HashEntry* entry) {
  if (__builtin_expect(IsCursorTarget(TableValue(entry)), 0)) return KeepOrphan(entry);
  return DropTableEntry(entry);
}

// Ends field i of a returning frame as ReleaseFrameFields does, whatever its value and the cursors.
void ReleaseFrameField(CallFrame* frame, uint32_t i);
// Ends the fields of a returning frame (already popped) that has no table (vm/frame_locals.h), as
// ReleaseLocalTable empties a table that did not escape; inline, as every such return takes it.
// The emptied entries stay with the frame for the next call at its depth; one that a cursor points
// at is kept as an orphan instead.
[[gnu::always_inline]] inline void ReleaseFrameFields(CallFrame* frame) {
  if (gMachine.memoryParent.type == kUnmadeTable && gMachine.memoryParentSource == &frame->locals)
    gMachine.memoryParent.type = UNSET;
  uint32_t count = frame->fieldCount;
  frame->fieldCount = 0;
  // Without saved cursors only the cursor itself can point at a field. A field that is not simply
  // made UNSET is ended out of line.
  bool saved = gMachine.memoryStackIndex > 0;
  if (count == 1 && !saved) {  // a call of one parameter, the commonest: no loop
    Variable* value = TableValue(frame->fields[0]);
    if (__builtin_expect(value != gMachine.memory && value->type != STR, 1)) {
      value->type = UNSET;
      return;
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    Variable* value = TableValue(frame->fields[i]);
    if (__builtin_expect(value == gMachine.memory || saved || value->type == STR, 0))
      ReleaseFrameField(frame, i);
    else
      value->type = UNSET;
  }
}

// Cleared local tables kept for the next calls (the pool is reclaim.cpp's; it is here so that a
// call takes one inline).
constexpr int32_t kLocalTablePoolLimit = 256;
inline HashTable* gLocalTablePool[kLocalTablePoolLimit];
inline int32_t gLocalTablePoolCount;

// The out-of-line half of AcquireLocalTable: a new table, or a pooled one resized.
HashTable* AcquireLocalTableSlow(uint32_t buckets);
// A cleared local table of `buckets` buckets (size = minSize = buckets) for a new call, or null
// when memory runs out.
inline HashTable* AcquireLocalTable(int32_t buckets) {
  uint32_t n = buckets > 1 ? static_cast<uint32_t>(buckets) : 1;
  if (gLocalTablePoolCount == 0 || gLocalTablePool[gLocalTablePoolCount - 1]->size != n)
    return AcquireLocalTableSlow(n);
  HashTable* t = gLocalTablePool[--gLocalTablePoolCount];
  t->minSize = n;
  t->marked = 0;
  return t;
}
// Ends the local table of a returning frame (already popped): recycled when nothing else can refer
// to it, handed to the collector when it escaped.
void ReleaseLocalTable(CallFrame* frame);
// Frees the pooled local tables (end of run).
void DrainLocalTablePool();

// For tests: how many saved-cursor slots have been compared one by one, since the process started,
// while the stack was deeper than the few that every check simply scans. A check or a moved value
// that consults the index compares none.
uint64_t SavedCursorSlotsScanned();
// For tests: while on, the index cannot be built, as when no memory can be had for it.
void DenyCursorIndexForTesting(bool deny);

}  // namespace renv::vm
