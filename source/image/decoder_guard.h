// Input checks in front of the image decoder (internal to the image module).
//
// The system's stb_image (2.27) trusts some counts in a file that later releases check: a file
// exploiting them makes the decoder write past its own tables, loop for ever, decode the whole
// picture once per (empty) scan, or decode with tables the file never defined. The checks here
// walk a file the way the decoder reads it and refuse exactly those files before decoding, so
// that a hostile file is a failed load, never corrupted memory, a stall or stale pixels.
#pragma once

#include <cstdint>
#include <span>

namespace img {

// Most scans a component of a progressive JPEG may be in. Encoders put each component in a
// handful (6 to 10 scans in all); every scan costs a pass over all the blocks of its components
// whatever its size, so a file of empty scans would otherwise cost a full pass per 10 bytes.
inline constexpr int kJpegMaxProgressiveScansPerComponent = 32;

// False for a JPEG the decoder must not see:
//  - a Huffman table definition (DHT) declaring more than 256 symbols;
//  - a scan using a Huffman table, or a baseline scan using a quantisation table, that no
//    segment before it defined; a progressive file whose components' quantisation tables are
//    not all defined by its end (the decoder would use whatever its memory held);
//  - a baseline (sequential) file with a component in more than one scan (each belongs to
//    exactly one); a progressive file with a component in more than
//    kJpegMaxProgressiveScansPerComponent scans.
// True for everything else, including files that are not JPEGs and broken files the decoder
// refuses by itself.
bool JpegSafeToDecode(std::span<const uint8_t> bytes);

// False for a Radiance HDR file whose run-length data holds a literal run of length 0, which
// the decoder (at the end of a truncated file) would read for ever. True for everything else.
bool HdrSafeToDecode(std::span<const uint8_t> bytes);

}  // namespace img
