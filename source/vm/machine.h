// The machine: the state of the runner in one record, with the registers and the value stack beside
// it, shared by the loader, the interpreter, the collector and the error reporter (internal to
// source/vm; the command layer sees only renv.h, host.h, errors.h, collector.h and value.h).
//
// All arrays are fixed in size and static: pushes and pops never allocate, and the interpreter
// addresses every member at a fixed place. Three lifetimes share the record:
//   - settings (the host, the step limit, the quick finish) last until they are set again;
//   - the loaded image lives from loading until the run returns;
//   - the run state is reset at the start of every run and again when it ends (ResetRunState),
//     so nothing one program leaves behind reaches the next in the same process.
// The collector's and the reclaimer's bookkeeping are their own (collector.cpp, reclaim.cpp) and
// follow the same two resets through InitCollector/DisposeAllTables and FlushOrphans.
#pragma once

// Internal to source/vm: the build defines RENV_VM_INTERNAL for the module and its tests only.
// Other layers use vm/renv.h, vm/host.h, vm/value.h, vm/collector.h and vm/errors.h.
#ifndef RENV_VM_INTERNAL
#error "vm/machine.h is internal to source/vm"
#endif

#include <csignal>
#include <cstdint>

#include "contract/instruction.h"
#include "vm/host.h"
#include "vm/trap.h"
#include "vm/value.h"

namespace renv::vm {

struct FieldCacheSlot;

constexpr int32_t kRegisterCount = 10;
constexpr int32_t kStackSize = 65536;
constexpr int32_t kCallStackSize = 16384;
constexpr int32_t kMemoryStackSize = 65536;
constexpr int32_t kIteratorStackSize = 16384;
constexpr int32_t kErrorSize = 1024;

struct LineNumberEntry {
  int32_t instruction;  // first instruction of the source line
  int32_t line;
};

struct FilenameEntry {
  int32_t instruction;  // first instruction that belongs to the file
  char* name;           // owned
};

// The fields a call keeps in its frame until its local table is made (vm/frame_locals.h).
constexpr int32_t kFrameFieldCapacity = 8;

struct CallFrame {
  // First, so that a frame is found from it (FrameOf). TBL of `table`, or kUnmadeTable while there
  // is none (vm/frame_locals.h), unless the program overwrote it through the cursor.
  Variable locals;
  HashTable* table;     // the local table this frame owns, whatever `locals` holds now; null until made
  Instruction* returnSite;  // the calling BC_CALL_R
  bool escaped;         // the local table may be referenced from elsewhere (reclaim.h)
  // While `table` is null: the fields made so far (the first fieldCount), in the order they were
  // made, as detached entries and their names (the strings of the image, one pointer per name: an
  // entry gets its key when the table is made), and the bucket counts the table starts with and
  // would have now. Entries past fieldCount are
  // emptied ones an earlier call at this depth left for the next (null where there are none).
  uint8_t fieldCount;
  uint32_t initialSize;
  uint32_t size;
  const char* keys[kFrameFieldCapacity];
  HashEntry* fields[kFrameFieldCapacity];
};

// An iteration visits the entries present when it started, in table order. It reads the table
// itself (a live walk) until the table is about to change -- only additions can, since a locked
// table refuses deletions -- and then takes the rest of its walk as an array (interpreter.cpp,
// FreezeWalksOver): the entries it had still to visit at that moment.
struct TableIterator {
  HashTable* table;
  HT_Walk walk;             // walk.entry: the entry at the cursor, null past the last
  HashEntry** rest;         // null while the walk is live; then null-terminated, owned
  HashEntry** next;         // in `rest`: the entry after walk.entry
  TableIterator* prevLive;  // the live walks, linked (gMachine.liveWalks)
  TableIterator* nextLive;
  uint8_t noKeys;           // BC_IKEY_R yields UNSET
};

struct Machine {
  // --- Settings --------------------------------------------------------------------------------
  RENV_Host host;          // RENV_SetHost; empty members: no commands
  uint64_t stepLimit;      // RENV_SetStepLimit; 0 = unlimited
  int exitAfterRun;        // RENV_SetExitAfterRun
  // Raised by RENV_RequestStop (possibly from a signal handler); cleared when the run has ended.
  volatile std::sig_atomic_t stopRequested;

  // --- The loaded image ------------------------------------------------------------------------
  int32_t debugOutput;  // image debug flag: statistics and collector messages
  int32_t lineNumberCount;
  LineNumberEntry* lineNumbers;  // null when empty
  int32_t filenameCount;
  FilenameEntry* filenames;  // null when empty
  int32_t stringCount;
  char** strings;          // null when empty; strings (vm/value.h) the image holds a reference to
  uint32_t* stringHashes;  // HT_StringHash of each string, computed at load
  // The program. instructions[instructionCount] is a sentinel BC_END added by the loader, so
  // running past the last instruction ends the run as BC_END does and jump targets may name it.
  int32_t instructionCount;
  Instruction* instructions;
  FieldCacheSlot* fieldCache;  // one slot per instruction, the sentinel included (vm/field_cache.h)
  int32_t win32;                     // errors also go to a message box
  const SystemCommand* commands;     // the host's handlers for this run; null without a host
  char error[kErrorSize];            // "" while no error occurred; valid until the next run

  // --- The run (with gRegisters and gStack below) ----------------------------------------------
  int32_t stackIndex;      // values on the stack; the top is gStack[stackIndex - 1]
  // The highest stack depth at a BC_MSTACK: a cursor can have written a value into a popped slot
  // below it only. Every other value leaves a slot with its pop (moved out, or cleared), so slots
  // at or above the larger of it and stackIndex hold no string.
  int32_t stackHighWater;
  // Where the next call's frame goes: callStack + the number of active calls (CallStackIndex).
  CallFrame* nextFrame;
  // Frames from it on have not been entered in this run. A cursor left on a returned call's
  // `locals` may write a string there, which the next call at that depth or the end frees.
  CallFrame* frameHighWater;
  int32_t memoryStackIndex;
  // With the depth, tells whether the memoryStack slots below the top are still what they were
  // (reclaim.cpp's index of the saved cursors): every push adds one, and so does every other write
  // into a slot that may lie below the top (never resetting it). Writing the top slot in place
  // (BC_MSWAP, BC_OPT_MALS_*) and popping need not: the top is always compared as it is, and after
  // a pop the depth can only come back by a push.
  uint64_t memoryStackGeneration;
  int32_t iteratorStackIndex;  // the current slot
  TableIterator* liveWalks;    // the iterators that read their table in place
  int32_t iteratorHighWater;   // iteratorStack slots at or above it are null
  int32_t running;
  Variable* memory;              // the memory cursor (null after a failed load)
  Variable memoryParent;         // shallow snapshot: owns no string
  Variable* memoryParentSource;  // where the snapshot was taken (escape detection)
  Variable* programMemory;       // TBL of the global variables
  const Instruction* instruction;  // the instruction being executed

  CallFrame callStack[kCallStackSize];
  Variable* memoryStack[kMemoryStackSize];
  TableIterator* iteratorStack[kIteratorStackSize];
};

extern Machine gMachine;

// The number of active calls (0 also before the first run, when nothing has set nextFrame yet).
inline int32_t CallStackIndex() {
  return gMachine.nextFrame ? static_cast<int32_t>(gMachine.nextFrame - gMachine.callStack) : 0;
}
// The innermost call's frame; only while a call is open (gMachine.nextFrame != gMachine.callStack).
inline CallFrame* TopFrame() { return gMachine.nextFrame - 1; }

// The registers and the value stack belong to the machine as much as the record's members, but
// they are objects of their own, defined beside the dispatch loop (interpreter.cpp): the hottest
// handlers copy between a register and a stack slot, and only for two separate objects defined in
// its own unit does the compiler know the two never overlap. Inside one record, or defined in
// another unit, it tests for a copy onto itself at every push and pop (3% more instructions in a
// call-heavy program).
extern Variable gRegisters[kRegisterCount];
// kMinimumArgumentSlots spare slots above the last: a system command always sees that many
// argument slots, even when its arguments end at the last slot of the stack.
extern Variable gStack[kStackSize + kMinimumArgumentSlots];

// Puts the run state back to "no run": every register UNSET, every index 0, every cursor null, no
// parent, not running. The arrays are not swept: the run that used them has emptied the slots
// that can hold a string (below the stack's high-water mark and its depth at the end).
void ResetRunState();

// The host's start (its handlers become gMachine.commands) and release; nothing without one.
void StartHost();
void ReleaseHost();

// Milliseconds of the monotonic clock, in 32-bit arithmetic that wraps.
int32_t CurrentMilliseconds();

// The source position of an instruction index: the file (null when none) and the line (0).
const char* SourceFileOf(int32_t instruction);
int32_t SourceLineOf(int32_t instruction);

}  // namespace renv::vm
