// The system commands: the numbered built-in functions a program calls with BC_SYS_N_N.
//
// Calling convention, as every command relies on it:
//   - A command gets argc and a pointer to its arguments, the top argc value-stack slots:
//     args[0] is the first argument in source order, args[argc - 1] the last.
//   - Arguments missing from a call read as UNSET: the system-call opcode guarantees that the
//     slots from args[argc] up to args[kMinimumArgumentSlots - 1] hold UNSET, so a command may read
//     its required arguments without checking argc (it consults argc only for optional ones).
//   - Arguments are converted in place (ToNumber, ToString at precision 8); an integer is taken
//     from a number with renv::ToInt32 (saturating, NaN -> 0).
//   - The result is a complete Variable: UNSET for none; a STR owns a new malloc'd string (or an
//     argument's string, after setting that argument to UNSET); a TBL comes from NewHashTable with
//     NewVariable values. It lands in register 0.
//   - After the call the opcode pops the arguments and frees every string they still hold.
//   - Failures go through RuntimeError ("... (SYS_FILE_READ)"); the command then returns normally
//     (UNSET unless documented otherwise) and the run stops after the call.
#pragma once

#include <cstdint>

#include "vm/value.h"

using SystemCommand = Variable (*)(int argc, Variable* args);

// Every call sees at least this many argument slots: the ones above argc are UNSET. No command
// requires more arguments than this.
constexpr int kMinimumArgumentSlots = 16;

// --- Life of the module -----------------------------------------------------------------------

// Starts the commands (clock origin, input state, file registry, window and audio layers) and
// returns the table of 110 command functions, indexed by command number. The slot without a
// command (23) is null; the loader refuses to run calls to it.
const SystemCommand* SYS_Init();
// Closes what the commands opened (files, window, audio). Called once at the end of every run.
void SYS_Release();
// The user closed the window: the commands stop waiting and the run stops after the current
// instruction, without an error.
void SYS_TerminateProgram();
// 1 from SYS_Init until SYS_TerminateProgram or a stop request (RENV_RequestStop): waiting
// commands give up when it becomes 0.
int SYS_IsRunning();

// --- Event sinks, called by the window while it dispatches messages (main thread) -------------

void SYS_WindowFocusChanged(int32_t active);
void SYS_MouseMove(int32_t x, int32_t y);
void SYS_MouseDown(int32_t button);
void SYS_MouseUp(int32_t button);
void SYS_MouseWheel(int32_t notches);
void SYS_KeyChar(int32_t code);
void SYS_KeyDown(int32_t key);
void SYS_KeyUp(int32_t key);
