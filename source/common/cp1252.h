// The Windows-1252 code page: the code point of every byte of the programs' text.
//
// Bytes 0x00..0x7F and 0xA0..0xFF are their own code points; 0x80..0x9F are the code page's
// typographic characters (0x80 is the euro sign). The code page leaves five of them unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D): the desktop maps those to the C1 controls of the same value, so
// that any byte survives a round trip through Unicode, while a font has no glyph for them.
//
// Header only, with no dependency, so that the window's text conversion, the system fonts and the
// built-in font's generator read the same table.
#pragma once

#include <cstdint>

namespace renv {

namespace cp1252_detail {
// Code points of bytes 0x80..0x9F; the unassigned five hold the C1 control of their value.
inline constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};
}  // namespace cp1252_detail

// False only for the five bytes the code page leaves unassigned.
constexpr bool Cp1252IsAssigned(uint8_t byte) {
  return byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D;
}

// The code point of a byte as the desktop maps it (an unassigned byte gives its C1 control).
constexpr uint32_t Cp1252ToCodePoint(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return cp1252_detail::kHigh[byte - 0x80];
  return byte;
}

// The byte of a code point, or -1 when the code page has none.
constexpr int32_t CodePointToCp1252(uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
    return static_cast<int32_t>(codePoint);
  for (int32_t k = 0; k < 32; ++k)
    if (cp1252_detail::kHigh[k] == codePoint) return 0x80 + k;
  return -1;
}

}  // namespace renv
