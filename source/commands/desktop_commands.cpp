// Clipboard and dialog commands: texts in, WIN_ desktop services out; a missing answer is "".
#include "commands/desktop_commands.h"

#include <cstdlib>

#include "commands/command_args.h"
#include "commands/input_state.h"
#include "window/windowing.h"

namespace {

// The services' texts are malloc'd C strings: the result gets a string of its own and the text
// is freed.
Variable TextOrEmpty(char* text) {
  Variable result = StringResult(DuplicateString(text ? text : ""));
  std::free(text);
  return result;
}

Variable RunDialog(char* (*dialog)(const char*), int32_t argc, Variable* args) {
  const char* extension = argc >= 1 ? TextArg(&args[0]) : nullptr;
  Variable result = TextOrEmpty(dialog(extension));
  SYS_ResetInput();
  return result;
}

}  // namespace

Variable SetClipboard(int32_t, Variable* args) {
  WIN_SetClipboardText(TextArg(&args[0]));
  return UnsetResult();
}

Variable GetClipboard(int32_t, Variable*) { return TextOrEmpty(WIN_GetClipboardText()); }

Variable OpenFileDialog(int32_t argc, Variable* args) { return RunDialog(WIN_OpenFileDialog, argc, args); }
Variable SaveFileDialog(int32_t argc, Variable* args) { return RunDialog(WIN_SaveFileDialog, argc, args); }
