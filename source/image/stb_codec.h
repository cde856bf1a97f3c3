// The image decoder and the PNG encoder (internal to the image module): stb_image and
// stb_image_write, compiled in stb_codec.cpp only.
//
// Every allocation the decoder makes goes through an allocator of this module: it hands out
// zero-filled memory, so that no decode can see what an earlier one left in the heap, and it
// refuses to let the decoder's live memory grow beyond the budget the caller gives, so that a
// file whose data expands far past what its header declares fails instead of flooding memory.
// Files the decoder guards refuse (decoder_guard.h) never reach the decoder, not even its
// header reader: both functions fail on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace img {

// Width and height from the file's header, without decoding; false if no decoder recognises it.
bool DecodedSize(std::span<const uint8_t> bytes, int* width, int* height);

// Decodes to R, G, B, A bytes (width * height * 4, from std::malloc: free with std::free). Null if
// the file does not decode, or if the decoder would need more than budgetBytes at once.
uint8_t* DecodeRgba8(std::span<const uint8_t> bytes, size_t budgetBytes, int* width, int* height);

// PNG of R, G, B, A bytes in memory (free with std::free); null on failure.
uint8_t* EncodePng(const uint8_t* rgba, int width, int height, int* length);

}  // namespace img
