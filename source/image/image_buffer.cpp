// Image records: creation, wrapping, freeing, the colour key, the clip rectangle, the cell grid
// and the per-cell alpha hints that let the blitter copy opaque cells instead of blending them.
#include <cstdlib>
#include <cstring>

#include "image/tovrik_image.h"

namespace {

constexpr uint32_t kDefaultColorKey = 0x80FF00FF;

bool IsTranslucent(uint32_t pixel) { return (pixel & 0x80000000u) == 0; }

bool SizeAccepted(int32_t width, int32_t height) {
  return width > 0 && height > 0 && int64_t{width} * height <= kImageMaxPixels;
}

size_t PixelCount(const Image* image) {
  return static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
}

// A record with the defaults every new image starts from; null if memory runs out.
Image* NewRecord(uint32_t* buffer, int32_t width, int32_t height) {
  auto* image = static_cast<Image*>(std::calloc(1, sizeof(Image)));
  auto* cellAlpha = static_cast<uint8_t*>(std::calloc(1, 1));
  if (!image || !cellAlpha) {
    std::free(image);
    std::free(cellAlpha);
    return nullptr;
  }
  image->buffer = buffer;
  image->cellAlpha = cellAlpha;
  image->colorKey = kDefaultColorKey;
  image->width = width;
  image->height = height;
  image->cols = image->rows = image->cells = 1;
  image->clipRight = width;
  image->clipBottom = height;
  return image;
}

void ApplyColorKey(Image* image) {
  const uint32_t key = image->colorKey;
  uint32_t* p = image->buffer;
  const size_t n = PixelCount(image);
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == key) p[i] = 0;
  }
}

bool CellHasTranslucentPixel(const Image* image, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  const uint32_t* row = image->buffer + static_cast<size_t>(y0) * image->width + x0;
  for (int32_t y = 0; y < h; ++y, row += image->width) {
    // OR-ing the inverted alpha bits lets the scan vectorise; it stops at the first such row.
    uint32_t clear = 0;
    for (int32_t x = 0; x < w; ++x) clear |= ~row[x];
    if (clear & 0x80000000u) return true;
  }
  return false;
}

}  // namespace

Image* IMG_Create(int32_t width, int32_t height, uint32_t fill) {
  if (!SizeAccepted(width, height)) return nullptr;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  auto* buffer = static_cast<uint32_t*>(std::malloc(n * sizeof(uint32_t)));
  if (!buffer) return nullptr;
  Image* image = NewRecord(buffer, width, height);
  if (!image) {
    std::free(buffer);
    return nullptr;
  }
  for (size_t i = 0; i < n; ++i) buffer[i] = fill;
  image->hasAlpha = IsTranslucent(fill) ? 1 : 0;
  image->cellAlpha[0] = image->hasAlpha;
  return image;
}

Image* IMG_FromBuffer(uint32_t* buffer, int32_t width, int32_t height) {
  if (!buffer || !SizeAccepted(width, height)) return nullptr;
  return NewRecord(buffer, width, height);
}

void IMG_Free(Image* image) {
  if (!image) return;
  std::free(image->buffer);
  std::free(image->cellAlpha);
  std::free(image);
}

int32_t IMG_Width(const Image* image) { return image->width; }
int32_t IMG_Height(const Image* image) { return image->height; }
uint32_t* IMG_Buffer(Image* image) { return image->buffer; }

void IMG_SetColorKey(Image* image, uint32_t key) {
  image->colorKeyOn = 1;
  image->colorKey = key;
  ApplyColorKey(image);
  IMG_UpdateAlphaInfo(image);
}

void IMG_SetClipRect(Image* image, int32_t x, int32_t y, int32_t w, int32_t h) {
  // The far sides are summed in 64 bits: x + w may not fit in 32, and every clamp below brings
  // the value back into the image.
  int64_t left = x, top = y;
  int64_t right = int64_t{x} + w, bottom = int64_t{y} + h;
  if (left < 0) left = 0;
  if (left >= image->width) left = image->width - 1;
  if (top < 0) top = 0;
  if (top >= image->height) top = image->height - 1;
  if (right < 0) right = 0;
  if (right > image->width) right = image->width;
  if (bottom < 0) bottom = 0;
  if (bottom > image->height) bottom = image->height;
  image->clipX = static_cast<int32_t>(left);
  image->clipY = static_cast<int32_t>(top);
  image->clipRight = static_cast<int32_t>(right);
  image->clipBottom = static_cast<int32_t>(bottom);
}

void IMG_ClearClipRect(Image* image) {
  image->clipX = 0;
  image->clipY = 0;
  image->clipRight = image->width;
  image->clipBottom = image->height;
}

int32_t IMG_ClipX(const Image* image) { return image->clipX; }
int32_t IMG_ClipY(const Image* image) { return image->clipY; }
int32_t IMG_ClipWidth(const Image* image) { return image->clipRight - image->clipX; }
int32_t IMG_ClipHeight(const Image* image) { return image->clipBottom - image->clipY; }

int IMG_SetGrid(Image* image, int32_t cols, int32_t rows) {
  // A zero count cannot divide anything; it is taken as "no split", like the other values <= 0
  // that divide, instead of dividing by zero.
  if (cols != 0 && image->width % cols != 0) return 0;
  if (rows != 0 && image->height % rows != 0) return 0;
  if (cols <= 0) cols = 1;
  if (rows <= 0) rows = 1;
  // cols <= width and rows <= height, so cells fits the pixel limit.
  const int32_t cells = cols * rows;
  auto* cellAlpha = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(cells), 1));
  if (!cellAlpha) return 0;
  std::free(image->cellAlpha);
  image->cellAlpha = cellAlpha;
  image->cols = cols;
  image->rows = rows;
  image->cells = cells;
  IMG_UpdateAlphaInfo(image);
  return 1;
}

void IMG_UpdateAlphaInfo(Image* image) {
  const int32_t cellW = image->width / image->cols;
  const int32_t cellH = image->height / image->rows;
  for (int32_t r = 0; r < image->rows; ++r) {
    for (int32_t c = 0; c < image->cols; ++c) {
      const bool translucent = cellW > 0 && cellH > 0 &&
                               CellHasTranslucentPixel(image, c * cellW, r * cellH, cellW, cellH);
      image->cellAlpha[r * image->cols + c] = translucent ? 1 : 0;
      if (translucent) image->hasAlpha = 1;
    }
  }
}

void IMG_BufferChanged(Image* image) {
  if (image->colorKeyOn) ApplyColorKey(image);
  IMG_UpdateAlphaInfo(image);
}
