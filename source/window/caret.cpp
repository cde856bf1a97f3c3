// The text caret and text output into the drawing target.
// The caret lives in the drawing part of the run state (run_state.h).
#include <limits>

#include "font/tovrik_font.h"
#include "window/resources.h"
#include "window/run_state.h"
#include "window/windowing.h"

using namespace renv::win;

namespace {

DrawingState& sDrawing = gState.drawing;

// Caret arithmetic saturates: a program can put the caret anywhere, and text far off the target
// is merely clipped.
int32_t SaturatingAdd(int32_t a, int64_t b) {
  int64_t s = int64_t{a} + b;
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(s);
}

}  // namespace

void WIN_SetCaret(int32_t x, int32_t y) {
  sDrawing.caretBaseX = sDrawing.caretX = x;
  sDrawing.caretY = y;
}

int32_t WIN_CaretX() { return sDrawing.caretX; }
int32_t WIN_CaretY() { return sDrawing.caretY; }
int32_t WIN_LastSetCaretX() { return sDrawing.caretBaseX; }

void WIN_Write(const char* text, int32_t justify, int32_t newLine) {
  Image* target = DrawTarget();
  BitmapFont* font = CurrentFont();
  if (!target || !font || !text) return;
  if (justify < 0) {
    BF_Write(font, target, text, &sDrawing.caretX, &sDrawing.caretY, CurrentColour());
  } else {
    int32_t width = BF_Width(font, text);
    // Centred text leaves the caret x where it was; right-aligned text leaves it at its left end.
    if (justify > 0) sDrawing.caretX = SaturatingAdd(sDrawing.caretX, -int64_t{width});
    int32_t x =
        justify == 0 ? SaturatingAdd(sDrawing.caretX, -int64_t{width / 2}) : sDrawing.caretX;
    BF_Write(font, target, text, &x, &sDrawing.caretY, CurrentColour());
  }
  if (newLine != 0) {
    sDrawing.caretX = sDrawing.caretBaseX;
    sDrawing.caretY = SaturatingAdd(sDrawing.caretY, font->height);
  }
  AfterDrawing();
}
