// The sandbox in which fuzzed programs call system commands: files only in a scratch directory,
// no console input, and waits that take no real time.
#pragma once

namespace renv::fuzz {

// Once, before the first input: makes a scratch directory the working directory, connects standard
// input to /dev/null (line input reads an empty line at once), installs a clock that a 1 ms sleep
// advances by a whole second (so that any wait ends within a few thousand steps), and lets the
// file commands open only short plain names (letters, digits, '_', '-', '.', not starting with a
// '.') -- that is, files in the scratch directory and nowhere else.
void PrepareCommandSandbox();

// After each input: deletes the files the program created, so the directory does not grow.
void CleanCommandSandbox();

}  // namespace renv::fuzz
