// Generators of image files that attack the decoder, shared by the image and font tests, and
// the small byte-level helpers they need (zlib data of zeros, PNG chunks, JPEG segments).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hostile {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& out, std::initializer_list<uint8_t> bytes) {
  out.insert(out.end(), bytes);
}
inline void AppendBe16(Bytes& out, uint32_t v) { Append(out, {uint8_t(v >> 8), uint8_t(v)}); }
inline void AppendBe32(Bytes& out, uint32_t v) {
  Append(out, {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// A Radiance HDR file that ends inside its first run-length scanline: 16 x 16, the scanline
// header 02 02 00 10, then nothing. The decoder reads the missing run counts as 0 for ever.
inline Bytes TruncatedRleHdr() {
  const std::string text = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 16 +X 16\n";
  Bytes out(text.begin(), text.end());
  Append(out, {0x02, 0x02, 0x00, 0x10});
  return out;
}

// zlib data (fixed Huffman codes, no compression level) of `count` zero bytes: a literal 0,
// then matches of 258 bytes at distance 1, about 13 bits per 258 bytes.
inline Bytes ZlibZeros(size_t count) {
  Bytes out = {0x78, 0x01};
  uint64_t acc = 0;
  int bits = 0;
  auto put = [&](uint32_t value, int n) {  // LSB first
    acc |= uint64_t{value} << bits;
    bits += n;
    while (bits >= 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  auto putCode = [&](uint32_t code, int n) {  // Huffman codes go most significant bit first
    for (int i = n - 1; i >= 0; --i) put(code >> i & 1, 1);
  };
  put(1, 1);  // final block
  put(1, 2);  // fixed codes
  size_t left = count;
  if (left > 0) {
    putCode(0x30, 8);  // literal 0
    --left;
  }
  while (left >= 258) {
    putCode(0xC5, 8);  // length 258 (code 285)
    putCode(0, 5);     // distance 1
    left -= 258;
  }
  for (; left > 0; --left) putCode(0x30, 8);
  putCode(0, 7);  // end of block
  if (bits > 0) put(0, 8 - bits);
  AppendBe32(out, static_cast<uint32_t>(count % 65521) << 16 | 1);  // Adler-32 of zeros
  return out;
}

inline uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320 & (0u - (crc & 1)));
  }
  return ~crc;
}

inline void AppendPngChunk(Bytes& out, const char* type, const Bytes& data) {
  AppendBe32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  AppendBe32(out, Crc32(out.data() + start, out.size() - start));
}

// An 8-bit PNG of the given size and colour type (0 grey, 6 RGBA) whose image data inflates to
// `inflated` zero bytes, whatever the header says the picture needs.
inline Bytes PngOfZeros(uint32_t width, uint32_t height, uint8_t colourType, size_t inflated) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  AppendBe32(header, width);
  AppendBe32(header, height);
  Append(header, {8, colourType, 0, 0, 0});
  AppendPngChunk(out, "IHDR", header);
  AppendPngChunk(out, "IDAT", ZlibZeros(inflated));
  AppendPngChunk(out, "IEND", {});
  return out;
}

// A grey JPEG (SOF0 baseline or SOF2 progressive) with one quantisation table, one DC and one
// AC Huffman table of a single code each, and `scans` scans without any data; each scan makes
// the decoder walk every block of the picture.
inline Bytes JpegOfEmptyScans(uint16_t width, uint16_t height, int scans, bool progressive) {
  Bytes out = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
  out.insert(out.end(), 64, 1);
  Append(out, {0xFF, uint8_t(progressive ? 0xC2 : 0xC0), 0x00, 0x0B, 8});
  AppendBe16(out, height);
  AppendBe16(out, width);
  Append(out, {1, 1, 0x11, 0});
  for (uint8_t tableClass : {uint8_t{0x00}, uint8_t{0x10}}) {
    Append(out, {0xFF, 0xC4, 0x00, 0x14, tableClass, 1});
    out.insert(out.end(), 15, 0);
    out.push_back(0);  // the one symbol: DC difference 0, or end of block
  }
  for (int i = 0; i < scans; ++i) {
    Append(out, {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, uint8_t(progressive ? 0 : 63), 0});
  }
  Append(out, {0xFF, 0xD9});
  return out;
}

// The JPEG's segments (marker, whole segment with its FF marker and length) up to the first scan,
// and the rest of the file from that scan on.
struct JpegParts {
  std::vector<std::pair<uint8_t, Bytes>> segments;
  Bytes rest;
};
inline JpegParts SplitJpeg(const Bytes& jpeg) {
  JpegParts parts;
  size_t pos = 2;
  while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF && jpeg[pos + 1] != 0xDA) {
    const size_t length = size_t{jpeg[pos + 2]} << 8 | jpeg[pos + 3];
    parts.segments.emplace_back(jpeg[pos + 1], Bytes(jpeg.begin() + pos, jpeg.begin() + pos + 2 + length));
    pos += 2 + length;
  }
  parts.rest.assign(jpeg.begin() + pos, jpeg.end());
  return parts;
}

// The JPEG without the header segments of one kind (0xDB quantisation, 0xC4 Huffman tables).
inline Bytes JpegWithout(const Bytes& jpeg, uint8_t marker) {
  const JpegParts parts = SplitJpeg(jpeg);
  Bytes out = {0xFF, 0xD8};
  for (const auto& [m, segment] : parts.segments) {
    if (m != marker) out.insert(out.end(), segment.begin(), segment.end());
  }
  out.insert(out.end(), parts.rest.begin(), parts.rest.end());
  return out;
}

// The JPEG with its header segments of one kind moved to just before its end-of-image marker.
inline Bytes JpegWithSegmentsLast(const Bytes& jpeg, uint8_t marker) {
  const JpegParts parts = SplitJpeg(jpeg);
  Bytes out = {0xFF, 0xD8}, moved;
  for (const auto& [m, segment] : parts.segments) {
    Bytes& to = m == marker ? moved : out;
    to.insert(to.end(), segment.begin(), segment.end());
  }
  out.insert(out.end(), parts.rest.begin(), parts.rest.end() - 2);  // up to FF D9
  out.insert(out.end(), moved.begin(), moved.end());
  Append(out, {0xFF, 0xD9});
  return out;
}

// A 16 x 8 grey baseline JPEG whose two blocks each add the largest DC difference (32767) with a
// 16-bit quantisation step of 65535: the decoder's DC products exceed 32 bits.
inline Bytes JpegOfHugeDc() {
  Bytes out = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x83, 0x10};
  for (int i = 0; i < 64; ++i) AppendBe16(out, 65535);
  Append(out, {0xFF, 0xC0, 0x00, 0x0B, 8, 0, 8, 0, 16, 1, 1, 0x11, 0});
  for (uint8_t tableClass : {uint8_t{0x00}, uint8_t{0x10}}) {
    Append(out, {0xFF, 0xC4, 0x00, 0x14, tableClass, 1});
    out.insert(out.end(), 15, 0);
    out.push_back(tableClass == 0 ? 15 : 0);  // DC: 15-bit difference; AC: end of block
  }
  Append(out, {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, 63, 0});
  // Per block: DC code 0, fifteen 1 bits (+32767), AC code 0 (end of block); padded with 1s.
  const std::string bits = "0111111111111111" "0" "0111111111111111" "0" "111111";
  for (size_t i = 0; i < bits.size(); i += 8) {
    const uint8_t byte = static_cast<uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2));
    out.push_back(byte);
    if (byte == 0xFF) out.push_back(0x00);
  }
  Append(out, {0xFF, 0xD9});
  return out;
}

}  // namespace hostile
