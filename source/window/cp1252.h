// Text conversion between Windows-1252 (the programs' byte text) and UTF-8 (the desktop's).
//
// Every byte has a code point: 0x00..0x7F and 0xA0..0xFF are themselves, 0x80..0x9F are the
// code page's typographic characters (0x80 is the euro sign), and its five unassigned bytes 0x81,
// 0x8D, 0x8F, 0x90, 0x9D stand for the C1 controls of the same value, as the desktop maps them.
// So text survives a round trip. The other way, characters without a byte and malformed UTF-8
// are dropped, as is U+0000 (it would end a C string).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace renv::win {

// The code point of a Windows-1252 byte.
uint32_t Cp1252ToCodePoint(uint8_t byte);
// The byte of a code point, or -1 when the code page has none.
int32_t CodePointToCp1252(uint32_t codePoint);

std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);

}  // namespace renv::win
