// Walks JPEG and HDR files the way the decoder reads them. Where the two could disagree, the
// walk sees at least every marker the decoder acts on: it skips segments by their lengths as
// the decoder does and scans entropy-coded data byte by byte for the next marker.
#include "image/decoder_guard.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace img {
namespace {

// Bytes past the end read as 0, as the decoder reads them.
uint8_t At(std::span<const uint8_t> b, size_t i) { return i < b.size() ? b[i] : 0; }

struct JpegTables {
  bool dc[4] = {}, ac[4] = {}, quant[4] = {};
};

struct JpegFrame {
  bool seen = false;
  bool progressive = false;
  int components = 0;
  uint8_t id[4] = {}, quant[4] = {};
  int scans[4] = {};  // how many scans each component has been in
};

// DHT: one or more tables, each a class/id byte, 16 code-length counts, then that many symbols.
// Read as the decoder reads them: table after table while the segment's length lasts, even when
// a table runs past it. False if a table declares more than 256 symbols.
bool ReadHuffmanTables(std::span<const uint8_t> b, size_t p, size_t length, JpegTables& t) {
  int64_t left = static_cast<int64_t>(length) - 2;
  while (left > 0) {
    const uint8_t q = At(b, p);
    size_t symbols = 0;
    for (size_t i = 1; i <= 16; ++i) symbols += At(b, p + i);
    if (symbols > 256) return false;
    const int cls = q >> 4, id = q & 15;
    if (cls > 1 || id > 3) return true;  // the decoder refuses the file
    (cls == 0 ? t.dc : t.ac)[id] = true;
    p += 17 + symbols;
    left -= static_cast<int64_t>(17 + symbols);
  }
  return true;
}

// DQT: tables of 64 entries of 8 or 16 bits after a precision/id byte.
void ReadQuantTables(std::span<const uint8_t> b, size_t p, size_t length, JpegTables& t) {
  int64_t left = static_cast<int64_t>(length) - 2;
  while (left > 0) {
    const uint8_t q = At(b, p);
    const int precision = q >> 4, id = q & 15;
    if (precision > 1 || id > 3) return;  // the decoder refuses the file
    t.quant[id] = true;
    const size_t step = precision ? 129 : 65;
    p += step;
    left -= static_cast<int64_t>(step);
  }
}

void ReadFrame(std::span<const uint8_t> b, size_t p, uint8_t marker, JpegFrame& f) {
  f.seen = true;
  f.progressive = marker == 0xC2;
  f.components = At(b, p + 5);
  if (f.components > 4) f.components = 0;  // the decoder refuses the file
  for (int i = 0; i < f.components; ++i) {
    f.id[i] = At(b, p + 6 + 3 * static_cast<size_t>(i));
    f.quant[i] = At(b, p + 8 + 3 * static_cast<size_t>(i)) & 3;
  }
}

// A scan header: component count, then (component id, DC/AC table ids) pairs, then the
// spectral selection and successive approximation. Counts the scan for its components; false if
// one of them is in too many scans or the scan would decode with a table nothing defined.
bool ScanAcceptable(std::span<const uint8_t> b, size_t p, JpegFrame& f, const JpegTables& t) {
  const size_t count = At(b, p);
  const uint8_t spectralStart = At(b, p + 1 + 2 * count);
  const uint8_t approximationHigh = At(b, p + 3 + 2 * count) >> 4;
  for (size_t i = 0; i < count && i < 4; ++i) {
    const uint8_t id = At(b, p + 1 + 2 * i);
    const uint8_t tables = At(b, p + 2 + 2 * i);
    const int dc = tables >> 4, ac = tables & 15;
    if (dc > 3 || ac > 3) return true;  // the decoder refuses the file
    int which = 0;  // the first frame component with that id, as the decoder matches them
    while (which < f.components && f.id[which] != id) ++which;
    if (which == f.components) return true;  // the decoder refuses the file
    const int limit = f.progressive ? kJpegMaxProgressiveScansPerComponent : 1;
    if (++f.scans[which] > limit) return false;
    if (!f.progressive) {
      if (!t.dc[dc] || !t.ac[ac] || !t.quant[f.quant[which]]) return false;
    } else if (spectralStart == 0) {
      if (approximationHigh == 0 && !t.dc[dc]) return false;  // refinements read no codes
    } else if (!t.ac[ac]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool JpegSafeToDecode(std::span<const uint8_t> b) {
  // The decoder takes any run of 0xFF fill bytes before a marker, the first one (SOI) included.
  size_t pos = 0;
  while (pos < b.size() && b[pos] == 0xFF) ++pos;
  if (pos == 0 || pos >= b.size() || b[pos] != 0xD8) return true;  // not a JPEG
  ++pos;
  JpegTables tables;
  JpegFrame frame;
  while (pos + 1 < b.size()) {
    if (b[pos] != 0xFF) {  // entropy-coded data
      ++pos;
      continue;
    }
    const uint8_t marker = b[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // Stuffed zero, restart markers, TEM and SOI carry no length.
    if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (marker == 0xD9) {  // end of image: a progressive file is dequantised now
      if (frame.progressive) {
        for (int i = 0; i < frame.components; ++i) {
          if (!tables.quant[frame.quant[i]]) return false;
        }
      }
      return true;
    }
    if (pos + 4 > b.size()) return true;
    const size_t length = static_cast<size_t>(b[pos + 2]) << 8 | b[pos + 3];
    const size_t body = pos + 4;
    if (marker == 0xC4) {
      if (!ReadHuffmanTables(b, body, length, tables)) return false;
    } else if (marker == 0xDB) {
      ReadQuantTables(b, body, length, tables);
    } else if ((marker == 0xC0 || marker == 0xC1 || marker == 0xC2) && !frame.seen) {
      ReadFrame(b, body, marker, frame);
    } else if (marker == 0xDA && frame.seen) {
      if (!ScanAcceptable(b, body, frame, tables)) return false;
    }
    pos = length >= 2 ? pos + 2 + length : pos + 2;
  }
  return true;
}

namespace {

// The decoder's byte reader over a file in memory: 0 past the end.
struct HdrReader {
  std::span<const uint8_t> b;
  size_t pos = 0;
  bool AtEnd() const { return pos >= b.size(); }
  uint8_t Get() { return pos < b.size() ? b[pos++] : 0; }

  // One header line as the decoder reads it: up to 1023 characters (the rest of a longer line
  // is skipped), cut at its first NUL; the last byte of a file without a final newline is read
  // but dropped.
  std::string Token() {
    std::string token;
    char c = static_cast<char>(Get());
    while (!AtEnd() && c != '\n') {
      token.push_back(c);
      if (token.size() == 1023) {
        while (!AtEnd() && Get() != '\n') {
        }
        break;
      }
      c = static_cast<char>(Get());
    }
    return token.substr(0, std::strlen(token.c_str()));
  }
};

}  // namespace

bool HdrSafeToDecode(std::span<const uint8_t> bytes) {
  static constexpr char kRadiance[] = "#?RADIANCE\n", kRgbe[] = "#?RGBE\n";
  auto startsWith = [&](const char* s) {
    const size_t n = std::strlen(s);
    return bytes.size() >= n && std::memcmp(bytes.data(), s, n) == 0;
  };
  if (!startsWith(kRadiance) && !startsWith(kRgbe)) return true;  // not an HDR file
  HdrReader r{bytes};
  r.Token();
  bool rle = false;
  for (std::string t = r.Token(); !t.empty(); t = r.Token()) {
    if (t == "FORMAT=32-bit_rle_rgbe") rle = true;
  }
  if (!rle) return true;  // the decoder refuses the file
  const std::string size = r.Token();
  if (size.compare(0, 3, "-Y ") != 0) return true;
  char* end = nullptr;
  const long height = std::strtol(size.c_str() + 3, &end, 10);
  while (*end == ' ') ++end;
  if (std::strncmp(end, "+X ", 3) != 0) return true;
  const long width = std::strtol(end + 3, nullptr, 10);
  // Narrow, wide and oversized pictures are read flat, a fixed 4 bytes per pixel.
  if (width < 8 || width >= 32768 || height <= 0 || height > (1 << 16)) return true;
  for (long y = 0; y < height; ++y) {
    const uint8_t c1 = r.Get(), c2 = r.Get(), high = r.Get();
    if (c1 != 2 || c2 != 2 || (high & 0x80)) return true;  // the rest is read flat
    if ((high << 8 | r.Get()) != width) return true;       // the decoder refuses the file
    for (int channel = 0; channel < 4; ++channel) {
      for (long x = 0; x < width;) {
        const uint8_t count = r.Get();
        if (count > 128) {
          r.Get();
          x += count - 128;
        } else if (count == 0) {
          return false;
        } else {
          r.pos += count;
          x += count;
        }
        if (x > width) return true;  // the decoder refuses the file
      }
    }
  }
  return true;
}

}  // namespace img
