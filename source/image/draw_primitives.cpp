// Pixels, lines, rectangles and polygons in one colour, clipped to the image's clip rectangle.
//
// Two blend rules meet here and differ in the last bit (pixel_kernels.h has both): rectangles,
// rows and columns take the fill blend, where only alpha 128 is opaque; single pixels, diagonal
// lines, spans and polygon fills take the pixel blend, where any alpha with bit 7 set is opaque.
// Coordinates are summed in 64 bits: a program may pass any 32-bit value.
#include <algorithm>
#include <cstdlib>

#include "image/pixel_kernels.h"
#include "image/tovrik_image.h"

namespace {

bool InsideClip(const Image* image, int64_t x, int64_t y) {
  return x >= image->clipX && x < image->clipRight && y >= image->clipY && y < image->clipBottom;
}

uint32_t* PixelAt(Image* image, int64_t x, int64_t y) {
  return image->buffer + y * image->width + x;
}

// The clipped area of the rectangle (x, y, w, h); false when nothing of it is drawable.
bool ClipRect(const Image* image, int64_t x, int64_t y, int64_t w, int64_t h, img::PixelRect* out) {
  if (w <= 0 || h <= 0 || x >= image->clipRight || y >= image->clipBottom || x + w < image->clipX ||
      y + h < image->clipY) {
    return false;
  }
  const int64_t x0 = std::max<int64_t>(x, image->clipX), y0 = std::max<int64_t>(y, image->clipY);
  const int64_t x1 = std::min<int64_t>(x + w, image->clipRight);
  const int64_t y1 = std::min<int64_t>(y + h, image->clipBottom);
  if (x1 <= x0 || y1 <= y0) return false;
  out->dst = image->buffer + y0 * image->width + x0;
  out->dstStride = image->width;
  out->src = nullptr;
  out->srcStride = 0;
  out->w = static_cast<int32_t>(x1 - x0);
  out->h = static_cast<int32_t>(y1 - y0);
  // Whole rows are one contiguous run: fill them as one long row.
  if (out->w == image->width) {
    out->w *= out->h;
    out->h = 1;
  }
  return true;
}

// The body of IMG_FillRect, also used by outlines and straight lines.
void FillArea(Image* image, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour) {
  img::PixelRect rect;
  if (!ClipRect(image, x, y, w, h, &rect)) return;
  if ((colour >> 24) == 128) {
    img::ActiveKernels().fillSolid(rect, colour);
  } else {
    img::ActiveKernels().fillBlend(rect, colour);
  }
}

// Pixel blend of one pixel known to be inside the clip rectangle.
void BlendPixel(uint32_t* p, uint32_t colour) {
  *p = (colour & 0x80000000u) ? colour : img::MixChannels(*p, colour, colour >> 24);
}

// Span x0..x1 inclusive of row y, as IMG_DrawHLine (64-bit ends, so polygon crossings fit too).
void Span(Image* image, int64_t x0, int64_t x1, int64_t y, uint32_t colour) {
  if (y < image->clipY || y >= image->clipBottom) return;
  if (x1 - x0 <= 0 || x0 >= image->clipRight || x1 < image->clipX) return;
  x1 = std::min<int64_t>(x1, image->clipRight - 1);
  x0 = std::max<int64_t>(x0, image->clipX);
  if (x1 < x0) return;  // a clip rectangle with nothing drawable
  const img::PixelRect rect{PixelAt(image, x0, y), image->width, nullptr, 0,
                            static_cast<int32_t>(x1 - x0 + 1), 1};
  if (colour & 0x80000000u) {
    img::ActiveKernels().fillSolid(rect, colour);
  } else {
    img::ActiveKernels().pixelBlend(rect, colour);
  }
}

// Bresenham from (x0, y0) to (x1, y1), both included, pixel blend, with the error term
// err = dx + dy + nx * dy + ny * dx after nx steps in x and ny in y (dy <= 0). The major axis
// steps on every iteration, and after k iterations the minor axis has stepped
// floor((2 * minor * k + major) / (2 * major)) times; so the walk can start directly at the
// first point whose major coordinate is inside the clip rectangle, in exactly the state the
// full walk would have there. Both coordinates move monotonically, so once either has left the
// clip rectangle in its direction of travel no later point can be inside and the walk stops.
void DiagonalLine(Image* image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
  const int64_t dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int64_t dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  const bool xMajor = dx >= -dy;
  const int64_t major = xMajor ? dx : -dy, minor = xMajor ? -dy : dx;
  const int64_t majorStart = xMajor ? x0 : y0, majorStep = xMajor ? sx : sy;
  const int64_t clipLo = xMajor ? image->clipX : image->clipY;
  const int64_t clipHi = xMajor ? image->clipRight : image->clipBottom;
  int64_t skip = 0;  // iterations before the major coordinate can be inside the clip
  if (majorStep > 0 && majorStart < clipLo) skip = clipLo - majorStart;
  if (majorStep < 0 && majorStart >= clipHi) skip = majorStart - (clipHi - 1);
  if (skip > major) return;
  const auto minorSteps = static_cast<int64_t>(
      (static_cast<__int128>(2 * minor) * skip + major) / (2 * static_cast<__int128>(major)));
  const int64_t nx = xMajor ? skip : minorSteps, ny = xMajor ? minorSteps : skip;
  int64_t x = x0 + sx * nx, y = y0 + sy * ny;
  int64_t err = static_cast<int64_t>(static_cast<__int128>(dx) + dy + static_cast<__int128>(nx) * dy +
                                     static_cast<__int128>(ny) * dx);
  for (;;) {
    if (InsideClip(image, x, y)) {
      BlendPixel(PixelAt(image, x, y), colour);
    } else if ((sx > 0 ? x >= image->clipRight : x < image->clipX) ||
               (sy > 0 ? y >= image->clipBottom : y < image->clipY)) {
      return;
    }
    if (x == x1 && y == y1) return;
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Crossing storage for one polygon: 16 on the stack, or one heap block sized for every edge when
// the polygon has more; if that block cannot be had, crossings beyond 16 are dropped rather than
// written past the storage.
class CrossingList {
 public:
  explicit CrossingList(int32_t edges) {
    if (edges > kInline) {
      heap_ = static_cast<int64_t*>(std::malloc(static_cast<size_t>(edges) * sizeof(int64_t)));
      if (heap_) capacity_ = edges;
    }
  }
  ~CrossingList() { std::free(heap_); }
  CrossingList(const CrossingList&) = delete;
  CrossingList& operator=(const CrossingList&) = delete;

  void Clear() { size_ = 0; }
  void Add(int64_t x) {
    if (size_ < capacity_) data()[size_++] = x;
  }
  int64_t* data() { return heap_ ? heap_ : inline_; }
  int32_t size() const { return size_; }

 private:
  static constexpr int32_t kInline = 16;
  int64_t inline_[kInline];
  int64_t* heap_ = nullptr;
  int32_t capacity_ = kInline;
  int32_t size_ = 0;
};

}  // namespace

void IMG_SetPixel(Image* image, int32_t x, int32_t y, uint32_t pixel) {
  if (InsideClip(image, x, y)) *PixelAt(image, x, y) = pixel;
}

int IMG_GetPixel(const Image* image, int32_t x, int32_t y, uint32_t* out) {
  if (!InsideClip(image, x, y)) return 0;
  *out = image->buffer[int64_t{y} * image->width + x];
  return 1;
}

void IMG_DrawPixel(Image* image, int32_t x, int32_t y, uint32_t colour) {
  if (InsideClip(image, x, y)) BlendPixel(PixelAt(image, x, y), colour);
}

void IMG_DrawLine(Image* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  if (y0 == y1) {
    FillArea(image, std::min(x0, x1), y0, std::abs(int64_t{x1} - x0) + 1, 1, colour);
  } else if (x0 == x1) {
    FillArea(image, x0, std::min(y0, y1), 1, std::abs(int64_t{y1} - y0) + 1, colour);
  } else {
    DiagonalLine(image, x0, y0, x1, y1, colour);
  }
}

void IMG_DrawRect(Image* image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  if (w > 0) {
    FillArea(image, x, y, w, 1, colour);
    FillArea(image, x, int64_t{y} + h - 1, w, 1, colour);
  }
  if (int64_t{h} - 1 > 0) {
    FillArea(image, x, int64_t{y} + 1, 1, int64_t{h} - 1, colour);
    FillArea(image, int64_t{x} + w - 1, int64_t{y} + 1, 1, int64_t{h} - 1, colour);
  }
}

void IMG_FillRect(Image* image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  FillArea(image, x, y, w, h, colour);
}

void IMG_ClearRect(Image* image, int32_t x, int32_t y, int32_t w, int32_t h) {
  img::PixelRect rect;
  if (ClipRect(image, x, y, w, h, &rect)) img::ActiveKernels().fillSolid(rect, 0);
  image->hasAlpha = 1;
}

void IMG_DrawHLine(Image* image, int32_t x0, int32_t x1, int32_t y, uint32_t colour) {
  Span(image, x0, x1, y, colour);
}

void IMG_DrawPolygon(Image* image, int32_t count, const int32_t* points, uint32_t colour) {
  if (count <= 0 || !points) return;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t j = i + 1 == count ? 0 : i + 1;
    IMG_DrawLine(image, points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1], colour);
  }
}

void IMG_FillPolygon(Image* image, int32_t count, const int32_t* points, uint32_t colour) {
  if (count <= 0 || !points) return;
  int32_t minX = points[0], maxX = points[0], minY = points[1], maxY = points[1];
  for (int32_t i = 1; i < count; ++i) {
    minX = std::min(minX, points[2 * i]);
    maxX = std::max(maxX, points[2 * i]);
    minY = std::min(minY, points[2 * i + 1]);
    maxY = std::max(maxY, points[2 * i + 1]);
  }
  if (maxX < image->clipX || minX >= image->clipRight || maxY < image->clipY ||
      minY >= image->clipBottom) {
    return;
  }
  // Rows outside the clip rectangle draw nothing and each row's crossings depend on that row
  // alone, so only the visible rows are walked.
  const int64_t firstRow = std::max<int64_t>(minY, image->clipY);
  const int64_t lastRow = std::min<int64_t>(maxY, int64_t{image->clipBottom} - 1);
  CrossingList crossings(count);
  for (int64_t y = firstRow; y <= lastRow; ++y) {
    crossings.Clear();
    for (int32_t i = 0; i < count; ++i) {
      const int32_t j = i + 1 == count ? 0 : i + 1;
      const int64_t xa = points[2 * i], ya = points[2 * i + 1];
      const int64_t xb = points[2 * j], yb = points[2 * j + 1];
      // The upper end is included, the lower end excluded; horizontal edges never cross. The
      // anchor is the edge's first point, and the division truncates toward zero. The product
      // of two 33-bit differences needs more than 64 bits; the quotient lies between xa and xb.
      if ((ya <= y && y < yb) || (yb <= y && y < ya)) {
        const __int128 run = static_cast<__int128>(xb - xa) * (y - ya);
        crossings.Add(xa + static_cast<int64_t>(run / (yb - ya)));
      }
    }
    int64_t* xs = crossings.data();
    std::sort(xs, xs + crossings.size());
    for (int32_t k = 0; k + 1 < crossings.size(); k += 2) Span(image, xs[k], xs[k + 1], y, colour);
  }
}
