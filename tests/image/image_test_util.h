// Small helpers shared by the image tests: owned images and pixel access.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "image/tovrik_image.h"

struct ImageDeleter {
  void operator()(Image* image) const { IMG_Free(image); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

inline ImagePtr MakeImage(int32_t w, int32_t h, uint32_t fill) {
  return ImagePtr(IMG_Create(w, h, fill));
}

inline uint32_t& Px(Image* image, int32_t x, int32_t y) { return image->buffer[y * image->width + x]; }

// Random pixels with alpha 0..maxAlpha and random channels.
inline void FillRandom(Image* image, std::mt19937& rng, uint32_t maxAlpha) {
  std::uniform_int_distribution<uint32_t> channels(0, 0xFFFFFF), alpha(0, maxAlpha);
  for (int32_t i = 0; i < image->width * image->height; ++i) {
    image->buffer[i] = alpha(rng) << 24 | channels(rng);
  }
}
