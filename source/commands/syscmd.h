// The system commands: the numbered built-in functions a program calls with BC_SYS_N_N.
//
// The calling convention is the machine's (vm/host.h); on top of it, every command relies on:
//   - Arguments are converted in place (ToNumber, ToString at precision 8); an integer is taken
//     from a number with renv::ToInt32 (saturating, NaN -> 0).
//   - A STR result holds a reference to a string of vm/value.h (a new one, or an argument's,
//     after setting that argument to UNSET); a TBL result's values live in its entries
//     (AddTableValue). UNSET is no result.
//   - Failures go through RuntimeError ("... (SYS_FILE_READ)"); the command then returns normally
//     (UNSET unless documented otherwise) and the run stops after the call.
#pragma once

#include <cstdint>

#include "vm/host.h"
#include "vm/value.h"

// --- Life of the module -----------------------------------------------------------------------

// The commands as the machine's host: start is SYS_Init, release is SYS_Release. Whoever links the
// machine and the commands hands it over with RENV_SetHost(SYS_Host()).
RENV_Host SYS_Host();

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
