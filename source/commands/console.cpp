// Console text commands: output to standard output.
#include <cstdio>
#include <cstring>

#include "commands/syscmd.h"

// Pln([text]): the text and a line feed on standard output (never the window). Flushed per line,
// so that output reaches a terminal or a pipe as it is printed, also when a run crashes later.
Variable Pln(int argc, Variable* args) {
  if (argc > 0) {
    const char* text = ToString(&args[0], kTextPrecision);
    std::fwrite(text, 1, std::strlen(text), stdout);
  }
  std::fputc('\n', stdout);
  std::fflush(stdout);
  return Variable{};
}
