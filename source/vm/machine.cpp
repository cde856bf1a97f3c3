// The one machine record, its resets, and the settings callers make between runs.
#include "vm/machine.h"

#include <type_traits>

#include "vm/renv.h"

using namespace renv::vm;

// gMachine, gRegisters and gStack are defined in interpreter.cpp (see machine.h).
static_assert(std::is_trivially_default_constructible_v<Machine>);

namespace renv::vm {

void ResetRunState() {
  Machine& m = gMachine;
  // Only the type tag is overwritten, so a string still held here would lose its reference without
  // being dropped.
  for (Variable& r : gRegisters) r.type = UNSET;
  m.stackIndex = 0;
  m.stackHighWater = 0;
  m.nextFrame = m.callStack;
  m.frameHighWater = m.callStack;
  m.memory = nullptr;
  m.memoryParent.type = UNSET;
  m.memoryParentSource = nullptr;
  // memoryStackGeneration is not restarted with the depth: a repeated pair of the two would make
  // stale slots look unchanged.
  m.memoryStackIndex = 0;
  m.programMemory = nullptr;
  m.iteratorStackIndex = 0;
  m.liveWalks = nullptr;
  // Index 0 is already the current slot, so the mark starts one above it.
  m.iteratorHighWater = 1;
  m.instruction = nullptr;
  m.running = 0;
}

// A run calls this before Load, because Verify traps command instructions while commands is null.
void StartHost() { gMachine.commands = gMachine.host.start ? gMachine.host.start() : nullptr; }

void ReleaseHost() {
  if (gMachine.host.release) gMachine.host.release();
}

}  // namespace renv::vm

void RENV_SetHost(const RENV_Host& host) { gMachine.host = host; }

void RENV_SetStepLimit(uint64_t maxInstructions) { gMachine.stepLimit = maxInstructions; }
void RENV_SetExitAfterRun(int on) { gMachine.exitAfterRun = on; }

const char* RENV_Error() { return gMachine.error; }

void TerminateProgram() { gMachine.running = 0; }

// A single store to a volatile sig_atomic_t, which a signal handler may perform; ResetRunState
// leaves the flag alone.
void RENV_RequestStop() { gMachine.stopRequested = 1; }
bool RENV_StopRequested() { return gMachine.stopRequested != 0; }
