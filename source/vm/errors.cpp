// Runtime errors: the one line that locates a failure in the program's sources, and the stop.
//
// "<file>:<line>[, call sites]: runtime error: <message>". The call sites are the 9 innermost
// BC_CALL_R instructions of the call chain; a site in the same file as the position before it is
// written as ",<line>", one in another file as ", <file>:<line>". An absent file name (no file
// table entry covers the instruction) is written as an empty name. The text is cut at the end of
// the 1024-byte error buffer, never written past it.
#include "vm/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "vm/machine.h"
#include "vm/renv.h"

using namespace renv::vm;

namespace {

constexpr int32_t kMaxReportedCalls = 9;

// Appends printf-style text to a fixed buffer, cutting what does not fit.
struct BoundedText {
  char* buffer;
  size_t capacity;
  size_t length = 0;

  void Append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (length + 1 >= capacity) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer + length, capacity - length, format, args);
    va_end(args);
    if (n < 0) return;
    length += static_cast<size_t>(n);
    if (length >= capacity) length = capacity - 1;
  }
};

const char* NameOrEmpty(const char* name) { return name ? name : ""; }

int32_t CurrentInstructionIndex() {
  if (!gMachine.instructions || !gMachine.instruction) return 0;
  return static_cast<int32_t>(gMachine.instruction - gMachine.instructions);
}

}  // namespace

namespace renv::vm {

const char* SourceFileOf(int32_t instruction) {
  for (int32_t i = gMachine.filenameCount - 1; i >= 0 && gMachine.filenames; --i) {
    if (gMachine.filenames[i].instruction <= instruction) return gMachine.filenames[i].name;
  }
  return nullptr;
}

int32_t SourceLineOf(int32_t instruction) {
  for (int32_t i = gMachine.lineNumberCount - 1; i >= 0 && gMachine.lineNumbers; --i) {
    if (gMachine.lineNumbers[i].instruction <= instruction) return gMachine.lineNumbers[i].line;
  }
  return 0;
}

}  // namespace renv::vm

void RuntimeError(const char* format, ...) {
  char message[kErrorSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);

  BoundedText text{gMachine.error, sizeof gMachine.error};
  gMachine.error[0] = '\0';
  int32_t at = CurrentInstructionIndex();
  const char* file = NameOrEmpty(SourceFileOf(at));
  text.Append("%s:%d", file, SourceLineOf(at));
  int32_t depth = CallStackIndex();
  for (int32_t f = depth - 1; f >= 0 && f >= depth - kMaxReportedCalls; --f) {
    int32_t site = static_cast<int32_t>(gMachine.callStack[f].returnSite - gMachine.instructions);
    const char* siteFile = NameOrEmpty(SourceFileOf(site));
    if (std::strcmp(siteFile, file) != 0) {
      text.Append(", %s:%d", siteFile, SourceLineOf(site));
    } else {
      text.Append(",%d", SourceLineOf(site));
    }
    file = siteFile;
  }
  text.Append(": runtime error: %s", message);
  // The console runner has win32 == 0; a windowed runner shows the error text in a message box
  // here (WIN_MessageBox) once the window layer is linked in.
  gMachine.running = 0;
}
