// stb_image and stb_image_write live in this file only, built with wrapping signed arithmetic
// and the machine's float-to-integer conversions (see CMakeLists.txt): the decoder's maths
// overflows on hostile and even on valid files (large DC values in a JPEG, PSD matte removal),
// which must give the same pixels on every build rather than undefined behaviour.
//
// Only the formats this library promises are compiled in; in particular TGA, which has no
// signature, would otherwise accept almost any bytes as a picture.
#include "image/stb_codec.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "image/decoder_guard.h"

namespace {

// Live bytes of the decode in progress and what it may use. The decoder runs on the caller's
// thread; thread-local accounting keeps decodes on different threads apart.
thread_local size_t sLiveBytes = 0;
thread_local size_t sBudgetBytes = SIZE_MAX;

// Growth past the budget is refused with null, which the decoder reports as "out of memory" and
// turns into a failed load: every allocation it makes is checked. Sizes are the allocator's own
// (malloc_usable_size), so the accounting needs no header and the pixel block the decoder
// returns stays an ordinary malloc block that an Image frees with std::free.
void* DecoderMalloc(size_t size) {
  if (sLiveBytes > sBudgetBytes || size > sBudgetBytes - sLiveBytes) return nullptr;
  void* p = std::calloc(1, size);
  if (p) sLiveBytes += malloc_usable_size(p);
  return p;
}

void* DecoderRealloc(void* p, size_t size) {
  if (!p) return DecoderMalloc(size);
  const size_t old = malloc_usable_size(p);
  const size_t others = sLiveBytes > old ? sLiveBytes - old : 0;
  if (others > sBudgetBytes || size > sBudgetBytes - others) return nullptr;
  void* q = std::realloc(p, size);
  if (q) sLiveBytes = others + malloc_usable_size(q);
  return q;
}

void DecoderFree(void* p) {
  if (!p) return;
  const size_t size = malloc_usable_size(p);
  sLiveBytes = size < sLiveBytes ? sLiveBytes - size : 0;
  std::free(p);
}

}  // namespace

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
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Kept null checks (see CMakeLists.txt) leave paths GCC cannot prove dead in the PNG writer's
// growing buffer.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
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
#define STBI_MALLOC(size) DecoderMalloc(size)
#define STBI_REALLOC(p, size) DecoderRealloc(p, size)
#define STBI_FREE(p) DecoderFree(p)
#include "stb_image.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace img {
namespace {

// Reading a header runs decoder code too (a JPEG's tables are built before its frame is read),
// so no file the guards refuse reaches the decoder at all.
bool Acceptable(std::span<const uint8_t> bytes) {
  return !bytes.empty() && bytes.size() <= INT32_MAX && JpegSafeToDecode(bytes) &&
         HdrSafeToDecode(bytes);
}

}  // namespace

bool DecodedSize(std::span<const uint8_t> bytes, int* width, int* height) {
  if (!Acceptable(bytes)) return false;
  // The reader may fill in the size from a header it then rejects (a PIC whose packet list is
  // not one it decodes): a refused header must leave no size behind, or the caller would budget
  // the decode by it.
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) return false;
  *width = w;
  *height = h;
  return true;
}

uint8_t* DecodeRgba8(std::span<const uint8_t> bytes, size_t budgetBytes, int* width, int* height) {
  if (!Acceptable(bytes)) return nullptr;
  sLiveBytes = 0;
  sBudgetBytes = budgetBytes;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), width,
                                          height, &channels, 4);
  sLiveBytes = 0;
  sBudgetBytes = SIZE_MAX;
  return pixels;
}

uint8_t* EncodePng(const uint8_t* rgba, int width, int height, int* length) {
  return stbi_write_png_to_mem(rgba, width * 4, width, height, 4, length);
}

}  // namespace img
