// Input checks in front of the image decoder (internal to the image module).
//
// The system's stb_image (2.27) trusts some counts in a file that later releases check; a file
// exploiting them makes the decoder write past its own tables. The checks here refuse exactly
// those files before decoding, so that a hostile file is a failed load, never corrupted memory.
#pragma once

#include <cstdint>
#include <span>

namespace img {

// False for a JPEG whose Huffman table definition (DHT) declares more than 256 symbols; true for
// everything else, including files that are not JPEGs.
bool JpegHuffmanTablesFit(std::span<const uint8_t> bytes);

}  // namespace img
