// Image files: decoding with stb_image, encoding PNG with stb_image_write, and the conversions
// between their R, G, B, A bytes with 8-bit alpha and this library's pixels with alpha 0..128.
//
// Load and save are deliberately not inverses: 255 <-> 128 is exact, every other alpha is halved
// on load and doubled on save, so alpha 1 comes back as 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/decoder_guard.h"
#include "image/tovrik_image.h"

// The stb implementations live in this file only. Only the formats this library promises are
// compiled in; in particular TGA, which has no signature, would otherwise accept almost any
// bytes as a picture.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_PSD
#define STBI_ONLY_HDR
#define STBI_ONLY_PIC
#define STBI_MAX_DIMENSIONS (1 << 16)
#include "stb_image.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// Files beyond this size are refused unread; no accepted image needs more.
constexpr long kMaxFileBytes = 1L << 30;

// R, G, B, A bytes with 8-bit alpha -> this library's pixel, in place. Returns whether any
// pixel came out translucent.
bool ConvertFromRgba8(uint32_t* pixels, size_t count) {
  bool translucent = false;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t v = pixels[i];  // bytes R, G, B, A -> value A<<24 | B<<16 | G<<8 | R
    const uint32_t a8 = v >> 24;
    const uint32_t a = a8 == 255 ? 128 : a8 >> 1;
    translucent |= a8 != 255;
    pixels[i] = a << 24 | (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
  }
  return translucent;
}

// This library's pixel -> R, G, B, A bytes with 8-bit alpha.
uint32_t ToRgba8(uint32_t pixel) {
  const uint32_t a = pixel >> 24;
  const uint32_t a8 = a == 128 ? 255 : (a << 1) & 0xFF;
  return a8 << 24 | (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF);
}

}  // namespace

Image* IMG_LoadFromMemory(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(kMaxFileBytes)) return nullptr;
  if (!img::JpegHuffmanTablesFit(bytes)) return nullptr;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // Refuse oversized pictures from their header, before the decoder allocates for them.
  if (stbi_info_from_memory(data, length, &width, &height, &channels) &&
      (width <= 0 || height <= 0 || int64_t{width} * height > kImageMaxDecodedPixels)) {
    return nullptr;
  }
  stbi_uc* decoded = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
  if (!decoded) return nullptr;
  if (int64_t{width} * height > kImageMaxDecodedPixels) {
    stbi_image_free(decoded);
    return nullptr;
  }
  // The decoder allocates with malloc, which is what an Image's buffer is freed with.
  auto* pixels = reinterpret_cast<uint32_t*>(decoded);
  Image* image = IMG_FromBuffer(pixels, width, height);
  if (!image) {
    stbi_image_free(decoded);
    return nullptr;
  }
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  image->hasAlpha = ConvertFromRgba8(pixels, count) ? 1 : 0;
  image->cellAlpha[0] = image->hasAlpha;
  return image;
}

Image* IMG_Load(const char* path) {
  if (!path) return nullptr;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  Image* image = nullptr;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size > 0 && size <= kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0) {
    auto* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (bytes && std::fread(bytes, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size)) {
      image = IMG_LoadFromMemory({bytes, static_cast<size_t>(size)});
    }
    std::free(bytes);
  }
  std::fclose(file);
  return image;
}

int IMG_Save(const Image* image, const char* path) {
  if (!image || !path) return 0;
  const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
  auto* rgba = static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
  if (!rgba) return 0;
  for (size_t i = 0; i < count; ++i) rgba[i] = ToRgba8(image->buffer[i]);
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(reinterpret_cast<const unsigned char*>(rgba),
                                             image->width * 4, image->width, image->height, 4,
                                             &length);
  std::free(rgba);
  if (!png) return 0;
  int ok = 0;
  if (std::FILE* file = std::fopen(path, "wb")) {
    // A short write or a failed flush is a failure too (a full disk must not look like a save).
    const size_t written = std::fwrite(png, 1, static_cast<size_t>(length), file);
    const int closed = std::fclose(file);
    ok = written == static_cast<size_t>(length) && closed == 0 ? 1 : 0;
  }
  STBIW_FREE(png);
  return ok;
}
