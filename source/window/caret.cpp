// The text caret and text output into the drawing target.
//
// The caret is where the next text starts; sCaretBaseX, the x of the last WIN_SetCaret, is where a
// new line returns to, so text written in pieces keeps its left margin.
#include <limits>

#include "font/tovrik_font.h"
#include "window/resources.h"
#include "window/windowing.h"

using namespace renv::win;

namespace {

int32_t sCaretX = 0, sCaretY = 0;
int32_t sCaretBaseX = 0;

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
  sCaretBaseX = sCaretX = x;
  sCaretY = y;
}

int32_t WIN_CaretX() { return sCaretX; }
int32_t WIN_CaretY() { return sCaretY; }
int32_t WIN_LastSetCaretX() { return sCaretBaseX; }

void WIN_Write(const char* text, int32_t justify, int32_t newLine) {
  Image* target = DrawTarget();
  BitmapFont* font = CurrentFont();
  if (!target || !font || !text) return;
  if (justify < 0) {
    BF_Write(font, target, text, &sCaretX, &sCaretY, CurrentColour());
  } else {
    int32_t width = BF_Width(font, text);
    // Centred text leaves the caret x where it was; right-aligned text leaves it at its left end.
    if (justify > 0) sCaretX = SaturatingAdd(sCaretX, -int64_t{width});
    int32_t x = justify == 0 ? SaturatingAdd(sCaretX, -int64_t{width / 2}) : sCaretX;
    BF_Write(font, target, text, &x, &sCaretY, CurrentColour());
  }
  if (newLine != 0) {
    sCaretX = sCaretBaseX;
    sCaretY = SaturatingAdd(sCaretY, font->height);
  }
  AfterDrawing();
}
