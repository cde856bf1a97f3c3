// Walks a JPEG's marker segments the way the decoder does: segments with a length are skipped by
// it, entropy-coded data between them is scanned byte by byte for the next marker.
#include "image/decoder_guard.h"

namespace img {

bool JpegHuffmanTablesFit(std::span<const uint8_t> b) {
  // The decoder takes any run of 0xFF fill bytes before a marker, the first one (SOI) included.
  size_t pos = 0;
  while (pos < b.size() && b[pos] == 0xFF) ++pos;
  if (pos == 0 || pos >= b.size() || b[pos] != 0xD8) return true;  // not a JPEG
  ++pos;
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
    if (marker == 0xD9) return true;  // end of image
    if (pos + 4 > b.size()) return true;
    const size_t length = static_cast<size_t>(b[pos + 2]) << 8 | b[pos + 3];
    if (marker == 0xC4) {
      // One or more tables: a class/id byte, 16 code-length counts, then that many symbols.
      // Read as the decoder reads them: table after table while the segment's length lasts,
      // even when a table runs past it (bytes beyond the file read as 0).
      int64_t left = static_cast<int64_t>(length) - 2;
      for (size_t p = pos + 4; left > 0;) {
        size_t symbols = 0;
        for (size_t i = 1; i <= 16; ++i) symbols += p + i < b.size() ? b[p + i] : 0;
        if (symbols > 256) return false;
        p += 17 + symbols;
        left -= static_cast<int64_t>(17 + symbols);
      }
    }
    pos = length >= 2 ? pos + 2 + length : pos + 2;
  }
  return true;
}

}  // namespace img
