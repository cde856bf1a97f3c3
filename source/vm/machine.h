// The machine state of the runner, shared by the loader, the interpreter, the collector and the
// error reporter (internal to source/vm; system commands see only renv.h, errors.h, collector.h).
//
// All arrays are fixed in size and static: pushes and pops never allocate. The loaded image
// tables live from loading until the run returns; the machine state is reset at every run start.
#pragma once

#include <csignal>
#include <cstdint>

#include "contract/instruction.h"
#include "vm/host.h"
#include "vm/trap.h"
#include "vm/value.h"

constexpr int32_t kRegisterCount = 10;
constexpr int32_t kStackSize = 65536;
constexpr int32_t kCallStackSize = 16384;
constexpr int32_t kMemoryStackSize = 65536;
constexpr int32_t kIteratorStackSize = 16384;
constexpr int32_t kErrorSize = 1024;

// --- The loaded image -------------------------------------------------------------------------

struct LineNumberEntry {
  int32_t instruction;  // first instruction of the source line
  int32_t line;
};

struct FilenameEntry {
  int32_t instruction;  // first instruction that belongs to the file
  char* name;           // owned
};

extern int32_t sDebugOutput;  // image debug flag: statistics and collector messages
extern int32_t sLineNumberCount;
extern LineNumberEntry* sLineNumbers;  // null when empty
extern int32_t sFilenameCount;
extern FilenameEntry* sFilenames;  // null when empty
extern int32_t sStringCount;
extern char** sStrings;          // null when empty
extern uint32_t* sStringHashes;  // HT_StringHash of each string, computed at load
// The program. sInstructions[sInstructionCount] is a sentinel BC_END added by the loader, so
// running past the last instruction ends the run as BC_END does and jump targets may name it.
extern int32_t sInstructionCount;
extern Instruction* sInstructions;
extern int32_t sWin32;                                 // errors also go to a message box
extern const SystemCommand* sSystemCommandFunctions;  // from the host; null without one
extern char sError[kErrorSize];                        // "" while no error occurred

// --- The machine ------------------------------------------------------------------------------

struct CallFrame {
  int32_t returnIndex;  // the calling BC_CALL_R
  bool escaped;         // the local table may be referenced from elsewhere (reclaim.h)
  Variable locals;      // TBL of `table` unless the program overwrote it through the cursor
  HashTable* table;     // the local table this frame owns, whatever `locals` holds now
};

struct TableIterator {
  HashTable* table;
  HashEntry** entryList;  // snapshot of the entries in table order, null-terminated; owned
  HashEntry** cursor;     // current position in entryList
  uint8_t noKeys;         // BC_IKEY_R yields UNSET
};

extern Variable sRegisters[kRegisterCount];
// kMinimumArgumentSlots spare slots above the last: a system command always sees that many
// argument slots, even when its arguments end at the last slot of the stack.
extern Variable sStack[kStackSize + kMinimumArgumentSlots];
extern int32_t sStackIndex;      // values on the stack; the top is sStack[sStackIndex - 1]
extern int32_t sStackHighWater;  // slots at or above it have never been written in this run
extern CallFrame sCallStack[kCallStackSize];
extern int32_t sCallStackIndex;
extern Variable* sMemory;        // the memory cursor (null after a failed load)
extern Variable sMemoryParent;   // shallow snapshot: owns no string
extern Variable* sMemoryStack[kMemoryStackSize];
extern int32_t sMemoryStackIndex;
extern Variable* sProgramMemory;  // TBL of the global variables
extern TableIterator* sIteratorStack[kIteratorStackSize];
extern int32_t sIteratorStackIndex;  // the current slot
extern int32_t sIteratorHighWater;   // slots at or above it are null
extern const Instruction* sInstruction;  // the instruction being executed
extern int32_t sRunning;
// Raised by RENV_RequestStop (possibly from a signal handler); cleared when the run has ended.
extern volatile std::sig_atomic_t gStopRequested;

// The host's start (its handlers become sSystemCommandFunctions) and release; nothing without one.
void StartHost();
void ReleaseHost();

// Milliseconds of the monotonic clock, in 32-bit arithmetic that wraps.
int32_t CurrentMilliseconds();

// The source position of an instruction index: the file (null when none) and the line (0).
const char* SourceFileOf(int32_t instruction);
int32_t SourceLineOf(int32_t instruction);
