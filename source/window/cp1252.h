// Text conversion between Windows-1252 (the programs' byte text) and UTF-8 (the desktop's).
//
// Every byte has a code point (common/cp1252.h: the five unassigned bytes stand for the C1
// controls of the same value, as the desktop maps them), so text survives a round trip. The other
// way, characters without a byte and malformed UTF-8 are dropped, as is U+0000 (it would end a C
// string).
#pragma once

#include <string>
#include <string_view>

namespace renv::win {

std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);

}  // namespace renv::win
