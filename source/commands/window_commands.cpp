// Window and input commands: arguments in, WIN_ calls and input-state reads out.
#include "commands/window_commands.h"

#include <algorithm>

#include "commands/command_args.h"
#include "commands/input_state.h"
#include "commands/window_text.h"
#include "window/windowing.h"

namespace {

// Commands here read their arguments, pass them to the window layer or the input state, and wrap
// the outcome in a Variable; nothing is kept between calls. SetWindow also sets the has-window
// flag, which decides where later text goes. The input readers can change what they read: Inkey
// removes a character, and MouseDown and KeyDown clear on request.
constexpr int32_t kMinWindowWidth = 64;
constexpr int32_t kMinWindowHeight = 48;

// A clear argument, when given, that truncates to non-zero.
bool ClearRequested(int32_t argc, Variable* args) { return argc >= 2 && IntArg(&args[1]) != 0; }

}  // namespace

Variable SetWindow(int32_t argc, Variable* args) {
  int32_t width = IntArg(&args[1]);
  int32_t height = IntArg(&args[2]);
  // argc counts the title too, so the first optional argument exists from argc 4.
  int32_t fullScreen = argc >= 4 ? IntArg(&args[3]) : 0;
  int32_t scale = argc >= 5 ? std::max(IntArg(&args[4]), 0) : 1;
  // Defaults copy the size as requested, before it is raised; width 10 with no minimum still ends
  // as 64 for both.
  int32_t minWidth = argc >= 6 ? IntArg(&args[5]) : width;
  int32_t minHeight = argc >= 7 ? IntArg(&args[6]) : height;
  width = std::max(width, kMinWindowWidth);
  height = std::max(height, kMinWindowHeight);
  minWidth = std::max(minWidth, kMinWindowWidth);
  minHeight = std::max(minHeight, kMinWindowHeight);
  int32_t status = WIN_Set(TextArg(&args[0]), width, height, fullScreen, scale, minWidth, minHeight);
  // Status 0 means success; a failed re-open clears the flag again.
  SYS_SetHasWindow(status == 0 ? 1 : 0);
  return UnsetResult();
}

Variable SetRedraw(int32_t, Variable* args) {
  WIN_SetAutoRedraw(IntArg(&args[0]));
  return UnsetResult();
}

Variable WindowActive(int32_t, Variable*) { return NumberResult(WIN_Active()); }
Variable ScreenW(int32_t, Variable*) { return NumberResult(WIN_ScreenWidth()); }
Variable ScreenH(int32_t, Variable*) { return NumberResult(WIN_ScreenHeight()); }

Variable RedrawWindow(int32_t, Variable*) {
  WIN_Redraw();
  return UnsetResult();
}

Variable MouseX(int32_t, Variable*) { return NumberResult(SYS_MouseXPosition()); }
Variable MouseY(int32_t, Variable*) { return NumberResult(SYS_MouseYPosition()); }

Variable MouseDown(int32_t argc, Variable* args) {
  int32_t slot = IntArg(&args[0]);
  if (slot < 0 || slot > kWheelSlot) return NumberResult(0);
  // Read before clearing, so the caller still gets the old value.
  int32_t value = SYS_MouseButtonSlot(slot);
  if (ClearRequested(argc, args)) SYS_ClearMouseButtonSlot(slot);
  return NumberResult(value);
}

Variable Inkey(int32_t, Variable*) {
  int32_t code = 0;
  // A typed code 0 looks the same as an empty ring.
  return NumberResult(SYS_RingTake(&code) ? code : 0);
}

Variable KeyDown(int32_t argc, Variable* args) {
  int32_t key = IntArg(&args[0]);
  // The range check comes first, so neither the read nor the clear sees a bad key.
  if (key < 0 || key >= kKeyCount) return NumberResult(0);
  int32_t value = SYS_KeyFlag(key);
  if (ClearRequested(argc, args)) SYS_ClearKeyFlag(key);
  return NumberResult(value);
}
