// The sandbox in which fuzzed programs call system commands: files only in a scratch directory,
// no console input, and waits that take no real time.
#pragma once

namespace renv::fuzz {

// Once, before the first input: creates a scratch directory, connects standard input to /dev/null
// (line input reads an empty line at once), installs a clock that a 1 ms sleep advances by a whole
// second (so that any wait ends within a few thousand steps), and sends the file commands to the
// scratch directory: a short plain name (letters, digits, '_', '-', '.', not starting with '.') is
// opened there, every other name is refused. The working directory is left alone (libFuzzer's
// corpus and artifact paths are relative to it).
void PrepareCommandSandbox();

// After each input: deletes the files the program created, so the directory does not grow.
void CleanCommandSandbox();

}  // namespace renv::fuzz
