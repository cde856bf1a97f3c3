// The table allocator and the mark-and-sweep collector.
//
// Roots: the registers; every active call frame's local table (walked even when marked: local
// tables are not registered, so their mark is never cleared), or the fields its frame keeps while
// the table is not made (vm/frame_locals.h), and its `locals` variable; the value
// stack; the program memory; the saved cursors and the cursor; the table of every live iterator
// (also those in slots above the current one, which a later BC_IPUSH makes current again); and the
// two places that hold tables under construction (a deep copy, a local table being adopted).
// gMachine.memoryParent is not a root: a sweep resets it when it frees its table.
//
// The timing rule (collections less than a second apart on average double the allocation table)
// applies only to collections that a full allocation table forced.
//
// Marking and deep copying keep explicit work stacks, so a table nested a million levels deep is
// handled without growing the C stack.
//
// Running out of memory: a collection must finish whatever it gets, so a mark stack that cannot
// grow drops the push and remembers it; marking then rescans every marked table until nothing new
// is marked (slow, but needs no memory). An allocation table that cannot grow makes NewHashTable
// return null; a deep copy that runs out stops where it is, with a valid partial copy. Both raise
// the out-of-memory flag, which ends the run after the instruction.
#include "vm/collector.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

#include "common/allocation.h"

#include "vm/machine.h"
#include "vm/reclaim.h"

using namespace renv::vm;

namespace {

constexpr int32_t kInitialCapacity = 512;
constexpr int32_t kTimingRing = 16;

HashTable** sAllocTable;
int32_t sAllocTableIndex;
int32_t sAllocTableCapacity;
int32_t sGCLockIndex;
int32_t sAllocTableCapacityBeforeLock;
int32_t sGCPerformanceTimer;
uint32_t sGCPerformanceTimeDeltas[kTimingRing];
int32_t sGCPerformanceDeltaIndex;
int32_t sGCPerformanceCycleCount;

// Tables under construction that no program place refers to yet.
Variable sCopyRoot;
HashTable* sAdoptRoot;

std::vector<HashTable*> sMarkStack;
bool sMarkOverflow;  // a marked table could not be pushed, so it may not have been scanned

// Without memory the allocation table keeps its capacity.
void Grow() {
  if (sAllocTableCapacity > INT32_MAX / 2) return;
  int32_t newCapacity = sAllocTableCapacity * 2;
  if (gMachine.debugOutput) std::printf("gc: Increasing capacity from %d to %d\n", sAllocTableCapacity, newCapacity);
  void* grown = ReallocateOrReport(sAllocTable, sizeof(HashTable*) * static_cast<size_t>(newCapacity));
  if (!grown) return;
  sAllocTable = static_cast<HashTable**>(grown);
  sAllocTableCapacity = newCapacity;
  sGCPerformanceCycleCount = 0;
  sGCPerformanceDeltaIndex = 0;
  sGCPerformanceTimer = CurrentMilliseconds();
}

size_t sMarkStackLimit;  // 0, or the test limit

bool GrowMarkStack() {
  size_t wanted = sMarkStack.capacity() < 1024 ? 1024 : sMarkStack.capacity() * 2;
  if (sMarkStackLimit) {
    if (sMarkStack.capacity() >= sMarkStackLimit) return false;
    wanted = std::min(wanted, sMarkStackLimit);
  }
  try {
    sMarkStack.reserve(wanted);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The table must be marked already.
void PushMarked(HashTable* t) {
  if (sMarkStack.size() == sMarkStack.capacity() && !GrowMarkStack()) {
    sMarkOverflow = true;
    return;
  }
  sMarkStack.push_back(t);
}

void Mark(HashTable* t) {
  if (t->marked) return;
  t->marked = 1;
  PushMarked(t);
}

void MarkVariable(const Variable* v) {
  if (v && v->type == TBL) Mark(v->table);
}

// Marks the tables a table's values refer to.
void MarkValuesOf(const HashTable* t) {
  HT_WalkEntries(t, [](const HashEntry* e) {
    MarkVariable(TableValue(e));
    return true;
  });
}

// Marks the tables a call frame's locals refer to: its table's values, or the fields its frame
// keeps while the table is not made (vm/frame_locals.h).
void MarkFrameValues(const CallFrame& frame) {
  if (frame.table) {
    MarkValuesOf(frame.table);
    return;
  }
  for (uint32_t i = 0; i < frame.fieldCount; ++i) MarkVariable(TableValue(frame.fields[i]));
}

void DrainMarkStack() {
  while (!sMarkStack.empty()) {
    HashTable* t = sMarkStack.back();
    sMarkStack.pop_back();
    MarkValuesOf(t);
  }
}

// After a push was dropped: every marked table is scanned again until a pass drops nothing. Only
// tables that are registered, local to a frame or being adopted can be marked.
void RecoverFromMarkOverflow() {
  while (sMarkOverflow) {
    sMarkOverflow = false;
    for (int32_t i = 0; i < sAllocTableIndex; ++i) {
      if (!sAllocTable[i]->marked) continue;
      MarkValuesOf(sAllocTable[i]);
      DrainMarkStack();
    }
    for (int32_t f = 0; f < CallStackIndex(); ++f) {
      MarkFrameValues(gMachine.callStack[f]);
      DrainMarkStack();
    }
    if (sAdoptRoot) MarkValuesOf(sAdoptRoot);
    DrainMarkStack();
  }
}

void MarkRoots() {
  for (const Variable& r : gRegisters) MarkVariable(&r);
  for (int32_t f = 0; f < CallStackIndex(); ++f) {
    const CallFrame& frame = gMachine.callStack[f];
    if (HashTable* t = frame.table) {
      t->marked = 1;
      PushMarked(t);
    } else {
      MarkFrameValues(frame);
    }
    MarkVariable(&frame.locals);
  }
  for (int32_t i = 0; i < gMachine.stackIndex; ++i) MarkVariable(&gStack[i]);
  MarkVariable(gMachine.programMemory);
  for (int32_t i = 0; i < gMachine.memoryStackIndex; ++i) MarkVariable(gMachine.memoryStack[i]);
  MarkVariable(gMachine.memory);
  for (int32_t i = 0; i < gMachine.iteratorHighWater; ++i) {
    if (gMachine.iteratorStack[i]) Mark(gMachine.iteratorStack[i]->table);
  }
  MarkVariable(&sCopyRoot);
  if (sAdoptRoot) Mark(sAdoptRoot);
  DrainMarkStack();
  RecoverFromMarkOverflow();
}

// Frees the unmarked tables and packs the survivors in order. Returns how many were freed.
int32_t Sweep() {
  int32_t survivors = 0;
  for (int32_t i = 0; i < sAllocTableIndex; ++i) {
    HashTable* t = sAllocTable[i];
    if (t->marked) {
      sAllocTable[survivors++] = t;
      continue;
    }
    if (gMachine.memoryParent.type == TBL && gMachine.memoryParent.table == t) gMachine.memoryParent.type = UNSET;
    HT_FreeReleasing(t, ReleaseTableEntry);
  }
  int32_t released = sAllocTableIndex - survivors;
  for (int32_t i = survivors; i < sAllocTableIndex; ++i) sAllocTable[i] = nullptr;
  sAllocTableIndex = survivors;
  return released;
}

// False when the allocation table is full and can neither be emptied nor grown.
bool Register(HashTable* t) {
  if (sAllocTableIndex >= sAllocTableCapacity) GarbageCollect(1);
  if (sAllocTableIndex >= sAllocTableCapacity) return false;
  sAllocTable[sAllocTableIndex++] = t;
  return true;
}

}  // namespace

void InitCollector() {
  sAllocTableCapacity = kInitialCapacity;
  sAllocTable = static_cast<HashTable**>(AllocateOrExit(sizeof(HashTable*) * kInitialCapacity));
  sAllocTableIndex = 0;
  sMarkOverflow = false;
  sGCLockIndex = 0;
  sAllocTableCapacityBeforeLock = 0;
  for (uint32_t& d : sGCPerformanceTimeDeltas) d = 0;
  sGCPerformanceDeltaIndex = 0;
  sGCPerformanceCycleCount = 0;
  sGCPerformanceTimer = CurrentMilliseconds();
  sCopyRoot.type = UNSET;
  sAdoptRoot = nullptr;
}

int32_t DisposeAllTables() {
  int32_t disposed = 0;
  for (int32_t i = 0; i < sAllocTableIndex; ++i) {
    HT_FreeReleasing(sAllocTable[i], DropTableEntry);
    sAllocTable[i] = nullptr;
    ++disposed;
  }
  std::free(sAllocTable);
  sAllocTable = nullptr;
  sAllocTableIndex = 0;
  sAllocTableCapacity = 0;
  sMarkStack.clear();
  sMarkStack.shrink_to_fit();
  return disposed;
}

HashTable* NewHashTable(uint32_t buckets) {
  HashTable* t = HT_Create(buckets);
  if (!t || !sAllocTable) return t;  // outside a run (command tests): nobody collects it
  if (__builtin_expect(!Register(t), 0)) {
    HT_Free(t, nullptr);
    ReportOutOfMemory();
    return nullptr;
  }
  return t;
}

void LimitMarkStackForTesting(size_t tables) { sMarkStackLimit = tables; }

Variable* AddTableValue(HashTable* table, const char* strKey, int32_t intKey) {
  uint32_t hash = HT_Hash(strKey, intKey);
  if (HT_FindPH(table, hash, strKey, intKey)) return nullptr;
  return TableValue(HT_AppendAbsentPH(table, hash, strKey, intKey));
}

void AdoptTable(HashTable* table) {
  // The table still holds the call's values: keep it a root while its registration may collect.
  sAdoptRoot = table;
  table->marked = 0;
  // With no slot left the table cannot be freed either (values may refer to it): it is left
  // unregistered, a leak until the process ends, and the run stops on the raised flag.
  if (__builtin_expect(!Register(table), 0)) ReportOutOfMemory();
  sAdoptRoot = nullptr;
}

int32_t GarbageCollect(int grow) {
  if (!sAllocTable) return 0;
  if (sGCLockIndex != 0) {
    if (grow) Grow();
    return 0;
  }
  FlushOrphans(false);
  for (int32_t i = 0; i < sAllocTableIndex; ++i) sAllocTable[i]->marked = 0;
  MarkRoots();
  int32_t released = Sweep();
  if (released == 0) {
    if (grow) Grow();
    return 0;
  }
  if (gMachine.debugOutput) std::printf("gc: Released %d tables\n", released);

  int32_t now = CurrentMilliseconds();
  sGCPerformanceTimeDeltas[sGCPerformanceDeltaIndex] = static_cast<uint32_t>(now - sGCPerformanceTimer);
  sGCPerformanceDeltaIndex = (sGCPerformanceDeltaIndex + 1) % kTimingRing;
  sGCPerformanceTimer = now;
  if (sGCPerformanceCycleCount <= 15) {
    ++sGCPerformanceCycleCount;
    return released;
  }
  // Only a collection forced by a full allocation table may grow it by the timing rule. Counting
  // requested ones (BC_GC, unlocking) too would let a loop of BC_GC double the table every 16
  // iterations without allocating anything, until memory runs out.
  if (!grow) return released;
  uint32_t average = 0;
  for (uint32_t d : sGCPerformanceTimeDeltas) average += d / kTimingRing;
  if (average <= 999) Grow();
  return released;
}

void LockGC() {
  if (sGCLockIndex++ == 0) sAllocTableCapacityBeforeLock = sAllocTableCapacity;
}

void UnlockGC() {
  if (--sGCLockIndex == 0 && sAllocTableCapacity > sAllocTableCapacityBeforeLock) GarbageCollect(0);
}

void GC() {}

// --- Deep copy --------------------------------------------------------------------------------
//
// The same order as a recursive walk: each source table's entries are visited in table order, and
// a sub-table is copied completely as soon as its entry is met. One frame per table being copied.

namespace {

struct CopyFrame {
  HashEntry** entries;  // snapshot of the source table, null-terminated; owned
  HashEntry** next;
  HashTable* destination;
};


// Fills topCopy with a copy of top's tree. When memory runs out it stops where it is: what was
// copied so far is a valid table tree, and the out-of-memory flag is up.
void CopyTree(HashTable* top, HashTable* topCopy) {
  std::unordered_map<HashTable*, HashTable*> copied;  // source -> copy, below the top level
  std::vector<CopyFrame> frames;
  // Opens a frame over the source table; false when its snapshot or the frame found no memory.
  // The frame goes in first, so that a push that throws leaves no snapshot behind.
  auto open = [&frames](HashTable* source, HashTable* destination) {
    frames.push_back({nullptr, nullptr, destination});
    HashEntry** entries = HT_GetEntriesArray(source);
    if (!entries) {
      frames.pop_back();
      return false;
    }
    frames.back().entries = entries;
    frames.back().next = entries;
    return true;
  };
  try {
    if (!open(top, topCopy)) return;
    while (!frames.empty() && !gOutOfMemory) {
      CopyFrame& frame = frames.back();
      HashEntry* e = *frame.next;
      if (!e) {
        std::free(frame.entries);
        frames.pop_back();
        continue;
      }
      ++frame.next;
      HashTable* destination = frame.destination;
      Variable* value = AddTableValue(destination, HT_KeyOf(e), e->intKey);
      if (!value) continue;  // a duplicate key in the source: the first one wins
      CopyVariable(value, TableValue(e));
      if (value->type != TBL) continue;
      HashTable* sub = value->table;
      auto found = copied.find(sub);
      if (found != copied.end()) {
        value->table = found->second;
        continue;
      }
      HashTable* subCopy = NewHashTable(1);  // may collect: `value` still refers to the source
      if (!subCopy) {
        value->type = UNSET;
        break;
      }
      value->table = subCopy;
      copied.emplace(sub, subCopy);
      if (!open(sub, subCopy)) break;
    }
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  }
  for (CopyFrame& frame : frames) std::free(frame.entries);
}

}  // namespace

void DeepCopyVariable(Variable* place, const Variable* source) {
  if (source->type != TBL) {
    CopyVariable(place, source);
    return;
  }
  // The copy is built in sCopyRoot, a collector root, and moved into place at the end: `place`
  // may be the source's own register, which must keep the source alive until then.
  HashTable* top = source->table;
  sCopyRoot.type = TBL;
  sCopyRoot.table = top;  // keeps the source reachable while the first table is allocated
  HashTable* topCopy = NewHashTable(1);
  if (!topCopy) {
    sCopyRoot.type = UNSET;
    ClearVariable(place);
    return;
  }
  sCopyRoot.table = topCopy;
  CopyTree(top, topCopy);
  ReleaseString(place);
  *place = sCopyRoot;
  sCopyRoot.type = UNSET;
}
