// Font commands: id allocation and the legacy id checks over the window layer's font registry,
// and the caret and justification of window text.
#include "commands/font_commands.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/command_args.h"
#include "commands/window_text.h"
#include "vm/errors.h"
#include "window/windowing.h"

namespace {

constexpr int32_t kLastProgramFontId = 16383;
constexpr int32_t kNoFreeId = 0;

int32_t LowestFreeFontId() { return LowestFreeId(kLastProgramFontId, WIN_FontExists, kNoFreeId); }

// An optional integer argument: 0 when missing.
int32_t OptionalInt(int32_t argc, Variable* args, int32_t index) {
  return argc > index ? IntArg(&args[index]) : 0;
}

// Creates a font from the arguments name, size, bold, italic, underline, smooth starting at
// args[first]; 1 on success.
int32_t CreateFontFrom(int32_t id, int32_t argc, Variable* args, int32_t first) {
  const char* name = TextArg(&args[first]);
  int32_t size = IntArg(&args[first + 1]);
  return WIN_CreateFont(id, name, size, OptionalInt(argc, args, first + 2),
                        OptionalInt(argc, args, first + 3), OptionalInt(argc, args, first + 4),
                        OptionalInt(argc, args, first + 5));
}

}  // namespace

Variable CreateFont(int32_t argc, Variable* args) {
  int32_t id = LowestFreeFontId();
  if (id == kNoFreeId || !CreateFontFrom(id, argc, args, 0)) return UnsetResult();
  return NumberResult(id);
}

Variable CreateFontLegacy(int32_t argc, Variable* args) {
  int32_t id = IntArg(&args[0]);
  if (id > kLastProgramFontId) {
    RuntimeError("Invalid font identifier (SYS_CREATE_FONT_LEGACY)");
    return UnsetResult();
  }
  CreateFontFrom(id, argc, args, 1);
  return UnsetResult();
}

Variable LoadFont(int32_t, Variable* args) {
  int32_t id = LowestFreeFontId();
  if (id == kNoFreeId) return UnsetResult();
  // The loader appends ".txt" and ".png" itself, so the program's extension goes. The argument's
  // string may be shared with other places, so the name is cut in a copy.
  std::string name = TextArg(&args[0]);
  if (size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return WIN_LoadFont(id, name.c_str()) ? NumberResult(id) : UnsetResult();
}

Variable LoadFontLegacy(int32_t, Variable* args) {
  int32_t id = IntArg(&args[0]);
  if (id > kLastProgramFontId) {
    RuntimeError("Invalid font identifier (SYS_LOAD_FONT_LEGACY)");
    return UnsetResult();
  }
  WIN_LoadFont(id, TextArg(&args[1]));
  return UnsetResult();
}

Variable SaveFont(int32_t, Variable* args) {
  int32_t id = IntArg(&args[0]);
  WIN_SaveFont(id, TextArg(&args[1]));
  return UnsetResult();
}

Variable FreeFont(int32_t, Variable* args) {
  WIN_FreeFont(IntArg(&args[0]));
  return UnsetResult();
}

Variable SetFont(int32_t, Variable* args) {
  WIN_SetFont(IntArg(&args[0]));
  return UnsetResult();
}

Variable FontExists(int32_t, Variable* args) { return NumberResult(WIN_FontExists(IntArg(&args[0]))); }

Variable FontWidth(int32_t argc, Variable* args) {
  if (argc >= 2) return NumberResult(WIN_FontWidth(IntArg(&args[0]), TextArg(&args[1])));
  return NumberResult(WIN_FontWidth(WIN_CurrentFont(), TextArg(&args[0])));
}

Variable FontHeight(int32_t argc, Variable* args) {
  int32_t id = argc >= 1 ? IntArg(&args[0]) : WIN_CurrentFont();
  return NumberResult(WIN_FontHeight(id));
}

Variable Center(int32_t argc, Variable* args) {
  WIN_Write(argc >= 1 ? TextArg(&args[0]) : "", 0, 1);
  return UnsetResult();
}

Variable SetJustification(int32_t, Variable* args) {
  SYS_SetJustification(IntArg(&args[0]));
  return UnsetResult();
}

Variable SetCaret(int32_t, Variable* args) {
  int32_t x = IntArg(&args[0]);
  WIN_SetCaret(x, IntArg(&args[1]));
  return UnsetResult();
}
