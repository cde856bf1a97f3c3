// Text in the window: the has-window flag, the justification and the window's line editor.
//
// The line editor never draws over what was on the screen for good: every pass first puts the
// snapshot (image 65538) back on the back buffer, then writes the text and the cursor again, so
// backspace and the cursor's blinking need no erasing of their own.
#include "commands/window_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/input_state.h"
#include "commands/pump.h"
#include "commands/run_state.h"
#include "commands/syscmd.h"
#include "window/windowing.h"

namespace {

SysTextState& sText = gSys.text;

// One blink period is 500 passes of about a millisecond: the cursor shows for the first half.
constexpr int32_t kBlinkPeriod = 500;
constexpr int32_t kCursorVisiblePasses = 250;

// What the line editor changes and puts back when it ends.
struct SavedScreenState {
  int32_t caretX, caretY, lineStartX;
  int32_t autoRedraw;
  int32_t imageId;
  uint8_t r, g, b, a;
};

SavedScreenState SaveScreenState() {
  SavedScreenState s{};
  s.caretX = WIN_CaretX();
  s.caretY = WIN_CaretY();
  s.lineStartX = WIN_LastSetCaretX();
  s.autoRedraw = WIN_AutoRedraw();
  s.imageId = WIN_CurrentImage();
  WIN_GetColor(&s.r, &s.g, &s.b, &s.a);
  return s;
}

void SetOpaqueWhite() { WIN_SetColor(255, 255, 255, 255); }

// Copies the back buffer into image 65538 and makes the back buffer the target, without
// automatic presentation. When the copy cannot be made (no back buffer, no memory) there is no
// snapshot: restoring the screen then does nothing, and the back buffer is never drawn onto
// itself.
void TakeSnapshot() {
  if (WIN_CreateImage(kWinLineInputImageId, WIN_Width(), WIN_Height()) &&
      WIN_SetImage(kWinLineInputImageId)) {
    SetOpaqueWhite();
    WIN_DrawImage(kWinPrimaryImageId, 0, 0);
  }
  WIN_SetImage(kWinPrimaryImageId);
  WIN_SetAutoRedraw(0);
}

void RestoreScreen(const SavedScreenState& s) {
  SetOpaqueWhite();
  WIN_DrawImage(kWinLineInputImageId, 0, 0);
  WIN_SetColor(s.r, s.g, s.b, s.a);
  WIN_SetCaret(s.caretX, s.caretY);
}

bool Accepts(const std::string& text, int32_t code, bool numeric, int32_t dots) {
  if (!numeric) return true;
  if (code >= '0' && code <= '9') return true;
  if (code == '-') return text.empty();
  if (code == '.') return dots == 0;
  return false;
}

void Present() {
  WIN_Redraw();
  SYS_PumpMessages();
  SYS_SleepMilliseconds(1);
}

}  // namespace

void SYS_InitWindowText() { sText = SysTextState{}; }

int32_t SYS_HasWindow() { return sText.hasWindow; }
void SYS_SetHasWindow(int32_t hasWindow) { sText.hasWindow = hasWindow; }
int32_t SYS_Justification() { return sText.justification; }
void SYS_SetJustification(int32_t justification) { sText.justification = justification; }

char* SYS_WindowReadLine(int32_t maxLength, bool numeric) {
  const SavedScreenState saved = SaveScreenState();
  const bool limited = maxLength >= 1;
  std::string text;
  TakeSnapshot();
  SYS_RingClear();

  int32_t blink = 0;
  int32_t dots = 0;  // "." characters in the text
  bool finished = false;
  for (;;) {
    blink = (blink + 1) % kBlinkPeriod;
    // Codes behind a return are still applied: the ring is drained whole on every pass.
    for (int32_t code; SYS_RingTake(&code);) {
      if (code == 13 || code == 10) {
        finished = true;
      } else if (code == 8) {
        if (!text.empty()) {
          if (text.back() == '.') --dots;
          text.pop_back();
        }
        blink = 0;
      } else if (code < 32 || !Accepts(text, code, numeric, dots)) {
        // control codes, and what numeric input refuses
      } else if (limited && text.size() >= static_cast<size_t>(maxLength)) {
        blink = 0;  // a refused key still shows the cursor
      } else {
        text.push_back(static_cast<char>(code & 0xFF));
        if (text.back() == '.') ++dots;
        blink = 0;
      }
    }

    RestoreScreen(saved);
    if (blink >= kCursorVisiblePasses || finished) {
      WIN_Write(text.c_str(), sText.justification, 1);
      Present();
      if (finished || !SYS_IsRunning()) break;
    } else {
      WIN_Write(text.c_str(), sText.justification, 0);
      // The cursor goes where the next character will appear.
      if (sText.justification == 0) {
        int32_t halfWidth = WIN_FontWidth(WIN_CurrentFont(), text.c_str()) / 2;
        int64_t x = std::clamp<int64_t>(int64_t{saved.caretX} + halfWidth, INT32_MIN, INT32_MAX);
        WIN_SetCaret(static_cast<int32_t>(x), saved.caretY);
      } else if (sText.justification > 0) {
        WIN_SetCaret(saved.caretX, saved.caretY);
      }
      WIN_Write("_", -1, 1);
      Present();
      if (!SYS_IsRunning()) break;
    }
  }

  SYS_RingClear();
  WIN_SetAutoRedraw(saved.autoRedraw);
  WIN_SetCaret(saved.lineStartX, WIN_CaretY());
  WIN_FreeImage(kWinLineInputImageId);
  WIN_SetImage(saved.imageId);
  // The text may hold a 0 byte (a character code whose low byte is 0); the result ends there.
  return DuplicateString(text.c_str());
}
