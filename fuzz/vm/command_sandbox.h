// The sandbox in which fuzzed programs call system commands: files only in a scratch directory,
// no console input, and waits that take no real time.
#pragma once

namespace renv::fuzz {

// Once, before the first input: connects standard input to /dev/null (line input reads an empty
// line at once), installs a clock that a 1 ms sleep advances by a whole second (so that any wait
// ends within a few thousand steps), and sends the file commands to a scratch directory made for
// the input: a short plain name (letters, digits, '_', '-', '.', not starting with '.') is opened
// there, every other name is refused. A run that pumps messages 20000 times (window line input,
// which no key ever ends here) is ended as if its window had been closed. The working directory
// is left alone (libFuzzer's corpus and artifact paths are relative to it).
void PrepareCommandSandbox();

// After each input: deletes the files the program created and their scratch directory, and starts
// the next run's pump count from zero.
void CleanCommandSandbox();

}  // namespace renv::fuzz
