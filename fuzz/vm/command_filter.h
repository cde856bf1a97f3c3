// Which system commands a fuzzed image may reach, and the pass that keeps it from the others.
//
// Commands that touch the machine outside the process (shell, clipboard, dialogs) or need a desktop
// are kept out of fuzzing; line input, the waits and the files run inside the command sandbox
// (command_sandbox.h), which keeps them from blocking or leaving their scratch directory. The filter works without parsing
// the image: every byte position that could start a system-call record whose command is not
// allowed gets its opcode cleared, so the runner skips that record whichever way it reads the
// image. To let the fuzzer reach another command, allow it in kFuzzableCommands.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "contract/command_list.h"

namespace renv::fuzz {

// Indexed by command number.
constexpr std::array<bool, kCommandCount> MakeFuzzableCommands() {
  std::array<bool, kCommandCount> allowed{};
  for (int i : {0, 2, 3, 4, 7, 8}) allowed[i] = true;  // Pln, DateTime, Time, Clock, Rnd, Randomize
  // Line input, the waits and the files run inside the command sandbox (command_sandbox.h).
  for (int i : {1, 5, 6, 93, 94}) allowed[i] = true;   // ReadLine, SleepMS, FrameSleepMS, Write, WriteLine
  for (int i = 30; i <= 40; ++i) allowed[i] = true;    // CreateFile .. FileReadLine
  for (int i = 11; i <= 22; ++i) allowed[i] = true;    // string commands, TblHasKey, TblHasValue
  for (int i = 24; i <= 27; ++i) allowed[i] = true;    // TblFreeKey .. TblInsert
  return allowed;
}
inline constexpr std::array<bool, kCommandCount> kFuzzableCommands = MakeFuzzableCommands();

// Clears the opcode of every possible system-call record in `image` whose command is not allowed.
// A record cut short by the end of the data counts as not allowed.
void FilterSystemCalls(std::span<uint8_t> image);

}  // namespace renv::fuzz
