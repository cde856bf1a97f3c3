// The drawing target, the current colour and the drawing wrappers: every drawing command lands
// here, draws into the target with the current colour, and then lets the window present the back
// buffer when auto-redraw is on and the target is the back buffer.
#include "image/tovrik_image.h"
#include "window/resources.h"
#include "window/run_state.h"
#include "window/windowing.h"

using namespace renv::win;

namespace {

// The colour's home: the drawing part of the run state (run_state.h).
DrawingState& sDrawing = gState.drawing;

// Image scale alpha (0..128) of a byte alpha, and back.
constexpr uint32_t AlphaFromByte(int32_t a) { return static_cast<uint32_t>(a & 0xFF) * 128 / 255; }
// Both directions truncate, so a byte alpha may come back smaller: 255 becomes 128 and returns as
// 255, but 128 becomes 64 and returns as 127.
constexpr uint8_t ByteFromAlpha(uint32_t alpha) { return static_cast<uint8_t>((alpha * 255) >> 7); }

// The target when drawing is possible at all: registries exist and a target is set.
Image* Target() { return RegistriesExist() ? DrawTarget() : nullptr; }

}  // namespace

uint32_t renv::win::CurrentColour() { return sDrawing.colour; }

// ---- Target ------------------------------------------------------------------------------------

int32_t WIN_SetImage(int32_t id) {
  Image* image = FindImage(id);
  // An unknown id returns 0 and leaves the old target in place.
  if (!image) return 0;
  // Read before SetDrawTarget replaces it: the step below needs the image that was being drawn
  // into, not the new one.
  Image* previous = DrawTarget();
  SetDrawTarget(image, id);
  // What was drawn into an ordinary image meets its colour key and alpha hints only now.
  if (previous && previous != PrimaryImage() && previous != image) IMG_BufferChanged(previous);
  return 1;
}

int32_t WIN_CurrentImage() { return DrawTargetId(); }

void WIN_SetClipRect(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Works on the image with this id, whether or not it is the drawing target; an unknown id is
  // ignored.
  if (Image* image = FindImage(id)) IMG_SetClipRect(image, x, y, w, h);
}

void WIN_ClearClipRect(int32_t id) {
  if (Image* image = FindImage(id)) IMG_ClearClipRect(image);
}

// ---- Colour ------------------------------------------------------------------------------------

void WIN_SetColor(int32_t r, int32_t g, int32_t b, int32_t a) {
  // Each component keeps its low 8 bits and is not clamped: 256 becomes 0 and -1 becomes 255. The
  // operands are unsigned before they are shifted, so the alpha can fill the top byte without
  // signed overflow. For example, (255, 128, 0, 255) gives 0x80FF8000, where 0x80 is the full
  // alpha of 128.
  sDrawing.colour = AlphaFromByte(a) << 24 | static_cast<uint32_t>(r & 0xFF) << 16 |
           static_cast<uint32_t>(g & 0xFF) << 8 | static_cast<uint32_t>(b & 0xFF);
}

// Red, green and blue come back as stored, but alpha has been through the 0..128 scale: a program
// that set 128 reads 127.
void WIN_GetColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) {
  *r = static_cast<uint8_t>(sDrawing.colour >> 16);
  *g = static_cast<uint8_t>(sDrawing.colour >> 8);
  *b = static_cast<uint8_t>(sDrawing.colour);
  *a = ByteFromAlpha(sDrawing.colour >> 24);
}

// ---- Wrappers ----------------------------------------------------------------------------------

void WIN_SetPixel(int32_t x, int32_t y) {
  Image* t = Target();
  // Without registries or a target the command quietly does nothing; the other drawing wrappers
  // make the same test.
  if (!t) return;
  IMG_SetPixel(t, x, y, sDrawing.colour);
  AfterDrawing();
}

void WIN_DrawPixel(int32_t x, int32_t y) {
  Image* t = Target();
  if (!t) return;
  IMG_DrawPixel(t, x, y, sDrawing.colour);
  AfterDrawing();
}

int32_t WIN_GetPixel(int32_t x, int32_t y, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) {
  Image* t = Target();
  uint32_t p;
  // p has no value until IMG_GetPixel succeeds, so a failure returns before the outputs are
  // written and leaves them untouched. Nothing is drawn here, hence no AfterDrawing.
  if (!t || !IMG_GetPixel(t, x, y, &p)) return 0;
  *r = static_cast<uint8_t>(p >> 16);
  *g = static_cast<uint8_t>(p >> 8);
  *b = static_cast<uint8_t>(p);
  *a = ByteFromAlpha(p >> 24);
  return 1;
}

void WIN_DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Image* t = Target();
  if (!t) return;
  IMG_DrawLine(t, x0, y0, x1, y1, sDrawing.colour);
  AfterDrawing();
}

void WIN_DrawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  Image* t = Target();
  if (!t) return;
  IMG_DrawRect(t, x, y, w, h, sDrawing.colour);
  AfterDrawing();
}

void WIN_FillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  Image* t = Target();
  if (!t) return;
  IMG_FillRect(t, x, y, w, h, sDrawing.colour);
  AfterDrawing();
}

void WIN_Cls() {
  Image* t = Target();
  if (!t) return;
  // Clears with the current colour, not a fixed one, using the size of whichever image is the
  // target now.
  IMG_FillRect(t, 0, 0, t->width, t->height, sDrawing.colour);
  AfterDrawing();
}

void WIN_DrawPolygon(int32_t count, const int32_t* points) {
  Image* t = Target();
  if (!t || !points) return;
  IMG_DrawPolygon(t, count, points, sDrawing.colour);
  AfterDrawing();
}

void WIN_FillPolygon(int32_t count, const int32_t* points) {
  Image* t = Target();
  if (!t || !points) return;
  IMG_FillPolygon(t, count, points, sDrawing.colour);
  AfterDrawing();
}

void WIN_DrawImage(int32_t id, int32_t x, int32_t y) {
  Image* t = Target();
  Image* src = FindImage(id);
  if (!t || !src) return;
  // The source rectangle is the whole image; WIN_DrawImageRect makes the same call with the
  // caller's rectangle.
  IMG_DrawImage(t, x, y, src, 0, 0, src->width, src->height, sDrawing.colour, 1);
  AfterDrawing();
}

void WIN_DrawImageCel(int32_t id, int32_t x, int32_t y, int32_t cel) {
  Image* t = Target();
  Image* src = FindImage(id);
  if (!t || !src) return;
  IMG_DrawImageCel(t, x, y, src, cel, sDrawing.colour);
  AfterDrawing();
}

void WIN_DrawImageRect(int32_t id, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
                       int32_t h) {
  Image* t = Target();
  Image* src = FindImage(id);
  if (!t || !src) return;
  IMG_DrawImage(t, x, y, src, srcX, srcY, w, h, sDrawing.colour, 1);
  AfterDrawing();
}

void WIN_DrawVRaster(int32_t id, int32_t x, int32_t y0, int32_t y1, float startU, float startV,
                     float endU, float endV) {
  Image* t = Target();
  Image* tex = FindImage(id);
  if (!t || !tex) return;
  // The column x comes before the y pair here; WIN_DrawHRaster takes the row y first, then the x
  // pair.
  IMG_DrawVRaster(t, tex, x, y0, y1, startU, startV, endU, endV, sDrawing.colour);
  AfterDrawing();
}

void WIN_DrawHRaster(int32_t id, int32_t y, int32_t x0, int32_t x1, float startU, float startV,
                     float endU, float endV) {
  Image* t = Target();
  Image* tex = FindImage(id);
  if (!t || !tex) return;
  IMG_DrawHRaster(t, tex, y, x0, x1, startU, startV, endU, endV, sDrawing.colour);
  AfterDrawing();
}
