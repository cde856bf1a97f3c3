// Windows-1252 <-> UTF-8, bit for bit.
#include "window/cp1252.h"

#include <gtest/gtest.h>

#include <string>

using namespace renv::win;

namespace {

// Checks both converters against each other and against fixed byte strings, including input that
// has no Windows-1252 form.
TEST(Cp1252, EveryByteRoundTrips) {
  std::string all;
  // Zero is left out because Utf8ToCp1252 drops NUL, so it could not round-trip; the int counter
  // can reach 256 and end the loop.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Cp1252, KnownCharacters) {
  // 0x80 becomes U+20AC in three bytes, while 0xE9 keeps its value as U+00E9 in two.
  EXPECT_EQ(Cp1252ToUtf8("a\x80\xE9\x9F\xFF"), "a\xE2\x82\xAC\xC3\xA9\xC5\xB8\xC3\xBF");
  // An unassigned byte travels as the C1 control of its value.
  EXPECT_EQ(Cp1252ToUtf8("\x81\x9D"), "\xC2\x81\xC2\x9D");
}

TEST(Cp1252, CharactersOutsideTheCodePageAreDropped) {
  // a, A-macron, euro, CJK, emoji (4 bytes), z
  EXPECT_EQ(Utf8ToCp1252("a\xC4\x80\xE2\x82\xAC\xE4\xB8\xAD\xF0\x9F\x98\x80z"), "a\x80z");
}

TEST(Cp1252, MalformedUtf8IsDroppedByteByByte) {
  const struct {
    const char* what;
    // std::string rather than const char*, so the embedded NUL case keeps its full length of 3.
    std::string in, out;
  } cases[] = {
      {"lone continuation", "a\x80z", "az"},
      {"truncated 2-byte at the end", "a\xC3", "a"},
      {"truncated 3-byte then ASCII", "a\xE2\x82z", "az"},
      {"overlong slash", "a\xC0\xAFz", "az"},
      {"overlong 3-byte NUL", "a\xE0\x80\x80z", "az"},
      {"surrogate", "a\xED\xA0\x80z", "az"},
      {"beyond U+10FFFF", "a\xF4\x90\x80\x80z", "az"},
      {"invalid lead bytes", "\xFF\xFE" "a", "a"},
      {"embedded NUL is dropped", std::string("a\0z", 3), "az"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.in), c.out) << c.what;
}

}  // namespace
