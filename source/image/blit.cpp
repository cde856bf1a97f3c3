// The blitter: one source rectangle onto a destination, clipped, tinted and faded by a colour.
//
// Four paths, chosen once per call: plain copy (memcpy per row, the common opaque sprite), tinted
// copy, blend, tinted blend. The per-pixel rules live in the kernels (pixel_kernels.h); this file
// owns the clipping, which is what keeps every write inside dst's clip rectangle and every read
// inside src. Clipping sums are done in 64 bits so that no coordinate a program passes can
// overflow them.

#include "image/pixel_kernels.h"
#include "image/tovrik_image.h"

namespace {

bool Overlaps(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t w, int64_t h) {
  return ax < bx + w && bx < ax + w && ay < by + h && by < ay + h;
}

}  // namespace

void IMG_DrawImage(Image* dst, int32_t x, int32_t y, const Image* src, int32_t srcX, int32_t srcY,
                   int32_t w, int32_t h, uint32_t colour, int blend) {
  if (!dst || !src || w <= 0 || h <= 0) return;

  // Cut the rectangle to the source. A negative origin shrinks it but does not move the
  // destination: the part inside the source is drawn at (x, y).
  int64_t sx = srcX, sy = srcY, cw = w, ch = h;
  if (sx < 0) {
    cw += sx;
    if (cw <= 0) return;
    sx = 0;
  }
  if (sy < 0) {
    ch += sy;
    if (ch <= 0) return;
    sy = 0;
  }
  if (sx + cw > src->width) cw = src->width - sx;
  if (sy + ch > src->height) ch = src->height - sy;
  const int64_t sourceW = cw, sourceH = ch;

  // Cut it to the destination's clip rectangle.
  int64_t dx = x, dy = y;
  if (dx + sourceW < dst->clipX || dx > dst->clipRight || dy + sourceH < dst->clipY ||
      dy > dst->clipBottom) {
    return;
  }
  if (dx < dst->clipX) {
    const int64_t d = dst->clipX - dx;
    cw -= d;
    sx += d;
    dx = dst->clipX;
  }
  if (dy < dst->clipY) {
    const int64_t d = dst->clipY - dy;
    ch -= d;
    sy += d;
    dy = dst->clipY;
  }
  if (int64_t{x} + sourceW > dst->clipRight) cw -= int64_t{x} + sourceW - dst->clipRight;
  if (int64_t{y} + sourceH > dst->clipBottom) ch -= int64_t{y} + sourceH - dst->clipBottom;
  if (cw <= 0 || ch <= 0) return;

  const uint32_t alpha = colour >> 24;
  if (alpha == 0) return;
  const bool white = (colour & 0x00FFFFFFu) == 0x00FFFFFFu;
  const bool copy = alpha == 128 && !(src->hasAlpha && blend);

  const img::PixelRect rect{dst->buffer + dy * dst->width + dx, dst->width,
                            src->buffer + sy * src->width + sx, src->width,
                            static_cast<int32_t>(cw), static_cast<int32_t>(ch)};
  // A self-blit whose rectangles overlap must see the pixels it has already written, exactly in
  // row-then-column order; only the per-pixel reference loops promise that.
  const bool overlapping = src == dst && Overlaps(dx, dy, sx, sy, cw, ch);
  const img::PixelKernels& kernels = overlapping ? img::ScalarKernels() : img::ActiveKernels();

  if (copy && white) {
    uint32_t* dRow = rect.dst;
    const uint32_t* sRow = rect.src;
    if (overlapping) {
      for (int32_t r = 0; r < rect.h; ++r, dRow += rect.dstStride, sRow += rect.srcStride) {
        for (int32_t c = 0; c < rect.w; ++c) dRow[c] = sRow[c];
      }
      return;
    }
    // The common opaque sprite: no arithmetic at all.
    kernels.copy(rect, colour);
  } else if (copy) {
    kernels.copyTint(rect, colour);
  } else if (white) {
    kernels.blend(rect, alpha);
  } else {
    kernels.blendTint(rect, colour);
  }
}

void IMG_DrawImageCel(Image* dst, int32_t x, int32_t y, const Image* src, int32_t cel,
                      uint32_t colour) {
  if (!dst || !src || cel < 0 || cel >= src->cells) return;
  const int32_t cellW = src->width / src->cols;
  const int32_t cellH = src->height / src->rows;
  // The cell's own alpha hint is the blend flag: an opaque cell of a translucent sheet copies.
  IMG_DrawImage(dst, x, y, src, (cel % src->cols) * cellW, (cel / src->cols) * cellH, cellW,
                cellH, colour, src->cellAlpha[cel]);
}
