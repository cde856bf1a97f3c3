// libFuzzer target: IMG_LoadFromMemory on arbitrary bytes must return an image or null, never
// crash; a decoded image must then be safe to use as a sprite sheet and as a texture.
#include <cstddef>
#include <cstdint>

#include "image/stb_codec.h"
#include "image/tovrik_image.h"
#include "../stall_timeout.h"

namespace {
constexpr int64_t kFuzzMaxPixels = int64_t{1} << 20;
}

// Pictures of up to kFuzzMaxPixels decode within about two seconds under the sanitizers, even
// through 32 progressive scans per component; an input still running after 20 is a stall.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  renv::fuzz::AddDefaultTimeout(argc, argv, "-timeout=20");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pictures of many millions of pixels are legitimate but take many seconds to decode under
  // the sanitizers, through the same code as smaller ones; a timeout would not tell them from a
  // stall. Files declaring more are left out (a file whose header nothing reads decodes within
  // a few MiB, the decoder's fixed allowance).
  int width = 0, height = 0;
  if (img::DecodedSize({data, size}, &width, &height) && int64_t{width} * height > kFuzzMaxPixels) {
    return 0;
  }
  Image* image = IMG_LoadFromMemory({data, size});
  if (!image) return 0;
  // Decoded pixels must be in this library's format: alpha 0..128 only.
  for (int64_t i = 0, n = int64_t{image->width} * image->height; i < n; ++i) {
    if ((image->buffer[i] >> 24) > 128) __builtin_trap();
  }
  Image* target = IMG_Create(48, 40, 0x80204060);
  if (target) {
    const int32_t w = image->width, h = image->height;
    IMG_DrawImage(target, -w / 2, 3, image, 0, 0, w, h, 0x80FFFFFF, 1);
    IMG_DrawImage(target, 5, -h / 3, image, w / 3, h / 4, w, h, 0x60C08040, 1);
    IMG_SetGrid(image, w >= 2 && w % 2 == 0 ? 2 : 1, h >= 3 && h % 3 == 0 ? 3 : 1);
    for (int32_t cel = -1; cel <= image->cells; ++cel) IMG_DrawImageCel(target, cel * 7, cel * 5, image, cel, 0x80FFFFFF);
    IMG_SetColorKey(image, image->buffer[0]);
    IMG_DrawVRaster(target, image, 7, -10, 60, -0.5f, 0.0f, 1.5f, 1.0f, 0x20FFFFFF);
    IMG_DrawHRaster(target, image, 9, 60, -10, 1.0f, 0.3f, 0.0f, 0.7f, 0);
    IMG_Free(target);
  }
  IMG_Free(image);
  return 0;
}
