/*
 * Checks how ParseMetrics reads 224 width triples, for codes 32 to 255, followed by one height.
 * The cases start from one canonical text and change its layout, its first triple or its end.
 * Accepted texts are checked by value or against the canonical result, refused ones only by the
 * false return.
 */
#include "font/metrics_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using renv::font::FontMetrics;
using renv::font::ParseMetrics;

std::span<const uint8_t> Bytes(const std::string& s) {
  // The span borrows the string's bytes, so a temporary argument lasts only until the end of the
  // full expression, long enough for the ParseMetrics call around it.
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The canonical file: code k gets (k, k + 1, -k), height 16.
std::string Canonical() {
  std::string text;
  for (int k = 32; k < 256; ++k) {
    text += std::to_string(k) + " " + std::to_string(k + 1) + " " + std::to_string(-k) + "\n";
  }
  return text + "16\n";
}

// The canonical file without its first triple (from the first line break on).
std::string AfterFirstTriple() { return Canonical().substr(Canonical().find('\n')); }

TEST(MetricsText, CanonicalFileReadsEveryTripleAndTheHeight) {
  FontMetrics m{};
  ASSERT_TRUE(ParseMetrics(Bytes(Canonical()), m));
  for (int k = 32; k < 256; ++k) {
    const AbcWidth& abc = m.abc[static_cast<size_t>(k - 32)];
    EXPECT_EQ(abc.a, k);
    EXPECT_EQ(abc.b, k + 1);
    EXPECT_EQ(abc.c, -k);
  }
  EXPECT_EQ(m.height, 16);
}

TEST(MetricsText, AnyWhiteSpaceLayoutReadsTheSame) {
  FontMetrics canonical{};
  ASSERT_TRUE(ParseMetrics(Bytes(Canonical()), canonical));
  std::string oneLine = Canonical();
  for (char& ch : oneLine) {
    if (ch == '\n') ch = ' ';
  }
  std::string mixed = Canonical();
  for (size_t i = 0, n = 0; i < mixed.size(); ++i) {
    // n advances only on a replaced separator, so the six white-space characters take strict
    // turns.
    if (mixed[i] == ' ' || mixed[i] == '\n') mixed[i] = "\t\r\v\f\n "[n++ % 6];
  }
  for (const std::string& text : {oneLine, "  \n\n" + mixed, "+32 +33 -32" + AfterFirstTriple()}) {
    FontMetrics m{};
    ASSERT_TRUE(ParseMetrics(Bytes(text), m));
    EXPECT_EQ(0, std::memcmp(&m, &canonical, sizeof m));
  }
}

TEST(MetricsText, TextAfterTheHeightIsIgnored) {
  FontMetrics m{};
  EXPECT_TRUE(ParseMetrics(Bytes(Canonical() + "garbage 1 2 3"), m));
  // The height ends at the first non-digit, as "%d" reads it.
  std::string glued = Canonical();
  glued.replace(glued.size() - 1, 1, "px");
  ASSERT_TRUE(ParseMetrics(Bytes(glued), m));
  EXPECT_EQ(m.height, 16);
}

TEST(MetricsText, ShortOrMalformedFilesFail) {
  const std::string full = Canonical();
  const std::string without_height = full.substr(0, full.size() - 3);
  std::string only223;  // 223 triples, then what would be the height
  for (int k = 0; k < 223; ++k) only223 += "0 8 0\n";
  // With one triple short, 16 is taken as the a of code 255 and the text ends before its b.
  only223 += "16\n";
  std::string letter = full;
  // The first "100" is the b of code 99, so that line becomes "99 x00 -99".
  letter[full.find("100")] = 'x';
  const std::string cases[] = {"", "   \n", without_height, only223, letter,
                               "- 1" + full, "1 2 3"};
  for (const std::string& text : cases) {
    FontMetrics m{};
    EXPECT_FALSE(ParseMetrics(Bytes(text), m)) << text.substr(0, 40);
  }
}

TEST(MetricsText, OutOfRangeNumbersSaturate) {
  std::string text = "99999999999999999999999 -2147483649 2147483647" + AfterFirstTriple();
  FontMetrics m{};
  ASSERT_TRUE(ParseMetrics(Bytes(text), m));
  EXPECT_EQ(m.abc[0].a, INT32_MAX);
  EXPECT_EQ(m.abc[0].b, INT32_MIN);
  EXPECT_EQ(m.abc[0].c, INT32_MAX);
  // Reading 33 here shows that the overlong number was consumed whole and the later triples did
  // not shift.
  EXPECT_EQ(m.abc[1].a, 33);
}

}  // namespace
