// How the console runner meets the signals that would otherwise end it in the middle of a write.
//
// SIGTERM, SIGINT and SIGHUP ask the run to stop after the current instruction, as closing the
// window does: files are flushed and closed and the status is that of a run without error. A
// second one of them ends the process at once by the signal's default action. SIGPIPE is caught
// and does nothing, so a write to a reader that went away fails with EPIPE instead of killing the
// process; the console output then ends the run (see console.cpp).
//
// Handlers, not "ignore": a handled signal returns to its default in the programs that System,
// Capture and the desktop helpers start, so they see the usual SIGPIPE and Ctrl+C. Interrupted
// system calls are restarted, so a signal never turns a file or console write into a failure.
#pragma once

// Installs the handlers; call once before the run. Signals ignored at process start (nohup, the
// SIGINT of a shell's background job) stay ignored.
void InstallStopSignals();
