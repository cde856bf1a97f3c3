// Image files: decoding and encoding (stb_codec), and the conversions between their R, G, B, A
// bytes with 8-bit alpha and this library's pixels with alpha 0..128.
//
// Load and save are deliberately not inverses: 255 <-> 128 is exact, every other alpha is halved
// on load and doubled on save, so alpha 1 comes back as 0.
//
// A file cannot make a load hang, flood memory or return stale pixels: the decoder guards refuse
// the files the decoder cannot handle (endless HDR runs, JPEGs of empty scans or undefined
// tables), and the decoder works within a memory budget derived from the size its header
// declares. Both stay in this process: loads are frequent (games, fuzzers) and cheap, and a
// helper process per picture would cost more than the decode.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/file_io.h"
#include "image/stb_codec.h"
#include "image/tovrik_image.h"

namespace {

// Files beyond this size are refused unread; no accepted image needs more.
constexpr long kMaxFileBytes = 1L << 30;

// What the decoder may hold at once while decoding. Its largest need per pixel is a float
// picture (Radiance HDR: 16 bytes) next to the 8-bit result, or a 16-bit picture and its
// conversions, about 24 bytes; JPEG rounds the size up to whole blocks of up to 32 x 32 pixels.
// A PNG also keeps all its compressed data (up to twice the file), and small pictures get a
// fixed allowance for the decoders' tables. A file whose data expands beyond this (a "1 x 1"
// PNG inflating to a gigabyte) fails as soon as it crosses the line.
constexpr size_t kBudgetBytesPerPixel = 32;
constexpr size_t kBudgetFixedBytes = size_t{4} << 20;

size_t DecodeBudget(size_t fileBytes, int width, int height) {
  const size_t pixels = (static_cast<size_t>(width) + 32) * (static_cast<size_t>(height) + 32);
  return kBudgetFixedBytes + 2 * fileBytes + kBudgetBytesPerPixel * pixels;
}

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
  int width = 0, height = 0;
  // Refuse oversized pictures from their header, before the decoder allocates for them. A file
  // whose header no decoder reads gets only the fixed allowance.
  if (img::DecodedSize(bytes, &width, &height) &&
      (width <= 0 || height <= 0 || int64_t{width} * height > kImageMaxPixels)) {
    return nullptr;
  }
  const size_t budget = DecodeBudget(bytes.size(), width > 0 ? width : 0, height > 0 ? height : 0);
  uint8_t* decoded = img::DecodeRgba8(bytes, budget, &width, &height);
  if (!decoded) return nullptr;
  if (width <= 0 || height <= 0 || int64_t{width} * height > kImageMaxPixels) {
    std::free(decoded);
    return nullptr;
  }
  // The decoder allocates with malloc, which is what an Image's buffer is freed with.
  auto* pixels = reinterpret_cast<uint32_t*>(decoded);
  Image* image = IMG_FromBuffer(pixels, width, height);
  if (!image) {
    std::free(decoded);
    return nullptr;
  }
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  image->hasAlpha = ConvertFromRgba8(pixels, count) ? 1 : 0;
  image->cellAlpha[0] = image->hasAlpha;
  return image;
}

Image* IMG_Load(const char* path) {
  std::FILE* file = img::OpenRegularFile(path, "rb");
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
  uint8_t* png = img::EncodePng(reinterpret_cast<const uint8_t*>(rgba), image->width,
                                image->height, &length);
  std::free(rgba);
  if (!png) return 0;
  // A short write or a failed flush is a failure too (a full disk must not look like a save),
  // and it leaves the previous file in place.
  const bool ok = img::WriteFileAtomically(path, {png, static_cast<size_t>(length)});
  std::free(png);
  return ok ? 1 : 0;
}
