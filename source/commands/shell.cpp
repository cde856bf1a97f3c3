// System and Capture over system() and popen().
#include "commands/shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/command_args.h"
#include "common/allocation.h"

Variable System(int32_t, Variable* args) {
  const char* line = TextArg(&args[0]);
  std::fflush(stdout);
  [[maybe_unused]] int status = std::system(line);
  return UnsetResult();
}

Variable Capture(int32_t, Variable* args) {
  const char* line = TextArg(&args[0]);
  std::fflush(stdout);
  FILE* pipe = popen(line, "r");
  if (!pipe) return UnsetResult();

  char* text = nullptr;
  size_t length = 0;    // bytes kept: those before the first NUL
  size_t capacity = 0;
  bool sawOutput = false;
  bool sawNul = false;
  bool outOfMemory = false;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    sawOutput = true;
    if (sawNul || outOfMemory) continue;  // drain: the command must be able to finish writing
    size_t keep = got;
    if (const void* nul = std::memchr(chunk, '\0', got)) {
      keep = static_cast<size_t>(static_cast<const char*>(nul) - chunk);
      sawNul = true;
    }
    if (length + keep + 1 > capacity) {
      size_t grown = capacity ? capacity * 2 : 256;
      while (grown < length + keep + 1) grown = CheckedMultiply(grown, 2);
      char* bigger = ResizeStringBuffer(text, grown);
      if (!bigger) {
        outOfMemory = true;  // the run ends after the command; the command still finishes
        continue;
      }
      text = bigger;
      capacity = grown;
    }
    std::memcpy(text + length, chunk, keep);
    length += keep;
  }
  pclose(pipe);
  if (!sawOutput || outOfMemory) {
    FreeStringBuffer(text);
    return UnsetResult();
  }
  if (!text) text = ResizeStringBuffer(nullptr, 1);
  if (!text) return UnsetResult();
  return StringResult(FinishString(text, length));
}
