// The program runner: loads a program image and runs it in the bytecode machine.
//
// Life of a run: the host starts (its command table; vm/host.h) -> the image is read and verified
// -> RENV_Run (machine start, dispatch loop, shutdown: the host's release, statistics, every table
// and string freed) -> the image tables are freed -> 0 (ran to its end) or 1 (error; the text is
// RENV_Error()).
//
// Every entry point resets the whole machine at its start and frees everything it made before it
// returns, so one process may run any number of images in a row (the fuzzer runs millions).
// A malformed or truncated image never crashes the runner: it ends with an error text and status 1.
// Running out of memory ends a run the same way: "Out of memory (loading the program image)",
// "... runtime error: Out of memory (BC_...)" naming the opcode, or "(SYS_...)" naming the system
// command (common/allocation.h has the policy).
// Everything here runs on the calling thread; nothing is thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Reads the image from `file` (binary, positioned just behind the marker), closes the file, runs
// the program with the process arguments (they become the global table "args") and returns 0 or 1.
// `win32` non-zero means errors are also shown in a message box (0 for the console runner).
// A null file gives the error "Could not read file" and status 1 without a run.
int RENV_RunFile(FILE* file, int argc, char** argv, int win32);

// The same from memory: `data` holds the image (the bytes behind the marker) and is only read.
// Same semantics and result as RENV_RunFile with win32 = 0.
int RENV_RunImage(const unsigned char* data, size_t size, int argc, char** argv);

// Loads and verifies `data` as the two functions above do, without running it (the host is not
// started), and frees it again: 0 when it would run, 1 when the loader refuses it (the reason is
// RENV_Error()). For tools that pass images on.
int RENV_CheckImage(const unsigned char* data, size_t size);

// Runs the image already loaded by the two functions above; they call it. 0 when the run ended
// without error, 1 otherwise. Not useful on its own to callers outside the runner.
int RENV_Run(int argc, char** argv);

// The text of the last error: "file:line[, call chain]: runtime error: message" after a runtime
// error, a loader message for a malformed image, or "" when there was none. Valid until the next run.
const char* RENV_Error();

// For a runner whose process exits as soon as the run returns. With `on` non-zero, a run whose
// image has the debug flag off ends by releasing the system (files flushed and closed, window and
// audio closed) and stdout flushed, but leaves its tables and strings to the operating system
// instead of collecting and freeing them one by one: with a million table entries that teardown
// costs as much as the run. The result and the error text are those of a full teardown. With the
// debug flag on, the final collection and its messages stay. No further run may follow in the
// process. Off by default: in-process runs (tests, fuzzers) free everything, so leaks stay visible.
void RENV_SetExitAfterRun(int on);

// Stops the run after the current instruction without an error (status 0). The command layer
// calls it when the user closes the program's window.
void TerminateProgram();

// Asks the run to stop after the current instruction without an error, as closing the window does.
// Only sets a flag, so a signal handler may call it; the dispatch loop looks at it at every jump,
// call and system command, the waiting commands between their steps. The request lasts until the
// run that saw it has ended (a request made before a run stops that run).
void RENV_RequestStop();
bool RENV_StopRequested();

// Limits every following run to `maxInstructions` executed instructions (0 = unlimited, the
// default). When the limit is reached the run stops as by the runtime error "Step limit reached".
// For fuzzing and tests; the console runner never sets it.
void RENV_SetStepLimit(uint64_t maxInstructions);
