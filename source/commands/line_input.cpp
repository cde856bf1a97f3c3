// ReadLine from the console.
#include "commands/line_input.h"

#include <cstdio>
#include <cstdlib>

#include "commands/command_args.h"
#include "commands/window_text.h"
#include "common/allocation.h"

namespace {

// One line of standard input without its line feed (as a string), at the end of input what was read
// so far.
// Null when the line does not fit in memory (the out-of-memory flag is up, so the run ends after
// the command; the rest of the line stays unread).
char* ReadConsoleLine() {
  std::fflush(stdout);
  size_t capacity = 64;
  size_t length = 0;
  char* line = ResizeStringBuffer(nullptr, capacity);
  if (!line) return nullptr;
  for (int c; (c = std::getchar()) != EOF && c != '\n';) {
    if (length + 1 >= capacity) {
      size_t grown = CheckedMultiply(capacity, 2);
      char* bigger = ResizeStringBuffer(line, grown);
      if (!bigger) {
        FreeStringBuffer(line);
        return nullptr;
      }
      line = bigger;
      capacity = grown;
    }
    line[length++] = static_cast<char>(c);
  }
  return FinishString(line, length);
}

}  // namespace

Variable ReadLine(int32_t argc, Variable* args) {
  // The maximum length (first argument) applies to the window's line editor only.
  // The input type is truncated to 16 bits; only its low byte selects numeric input.
  bool numeric = argc >= 2 && (static_cast<uint64_t>(Int64Arg(&args[1])) & 0xFF) == 1;
  // With a window open, the line is typed into the window's line editor.
  char* line = SYS_HasWindow() ? SYS_WindowReadLine(argc >= 1 ? IntArg(&args[0]) : 0, numeric)
                               : ReadConsoleLine();
  if (!line) return UnsetResult();
  Variable result = StringResult(line);
  if (numeric) ToNumber(&result);
  return result;
}
