// Console text commands: output to standard output.
#include "commands/console.h"

#include <cstdio>
#include <cstring>

#include "commands/command_args.h"
#include "commands/syscmd.h"
#include "commands/window_text.h"
#include "window/windowing.h"

namespace {

void PutText(const char* text) { std::fwrite(text, 1, std::strlen(text), stdout); }

// Output that can no longer reach standard output (a reader that went away, a full disk, a closed
// descriptor) ends the run as closing the window does: the program would otherwise run on without
// anyone seeing it, and only a stop lets it close its files in order. The error flag stays set, so
// the runner ends with status 1 and says why on stderr.
void FlushConsole() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) SYS_TerminateProgram();
}

}  // namespace

// Flushed per line, so that output reaches a terminal or a pipe as it is printed, also when a run
// crashes later.
Variable Pln(int32_t argc, Variable* args) {
  if (argc > 0) PutText(TextArg(&args[0]));
  std::fputc('\n', stdout);
  FlushConsole();
  return UnsetResult();
}

Variable Write(int32_t, Variable* args) {
  if (SYS_HasWindow()) {
    WIN_Write(TextArg(&args[0]), SYS_Justification(), 0);
    return UnsetResult();
  }
  PutText(TextArg(&args[0]));
  FlushConsole();
  return UnsetResult();
}

Variable WriteLine(int32_t argc, Variable* args) {
  if (SYS_HasWindow()) {
    WIN_Write(argc > 0 ? TextArg(&args[0]) : "", SYS_Justification(), 1);
    return UnsetResult();
  }
  return Pln(argc, args);
}
