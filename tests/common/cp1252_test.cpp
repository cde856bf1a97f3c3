// The one Windows-1252 table: the window's text conversion and the fonts read it.
#include "common/cp1252.h"

#include <gtest/gtest.h>

using namespace renv;

namespace {

TEST(Cp1252Table, KnownBytesAndCodePoints) {
  const struct {
    uint8_t byte;
    uint32_t codePoint;
    bool assigned;
  } cases[] = {
      {0x41, 0x0041, true},  {0x80, 0x20AC, true},  // euro sign
      {0x8A, 0x0160, true},                         // S caron
      {0x99, 0x2122, true},                         // trade mark
      {0x9F, 0x0178, true},  {0xA0, 0x00A0, true},  {0xFF, 0x00FF, true},
      // The unassigned five: the C1 control of their value, and no glyph.
      {0x81, 0x0081, false}, {0x8D, 0x008D, false}, {0x8F, 0x008F, false},
      {0x90, 0x0090, false}, {0x9D, 0x009D, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp1252ToCodePoint(c.byte), c.codePoint);
    EXPECT_EQ(Cp1252IsAssigned(c.byte), c.assigned);
    EXPECT_EQ(CodePointToCp1252(c.codePoint), c.byte);
  }
}

TEST(Cp1252Table, EveryByteRoundTripsAndOnlyTheUnassignedAreC1Controls) {
  int unassigned = 0;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const uint32_t cp = Cp1252ToCodePoint(byte);
    EXPECT_EQ(CodePointToCp1252(cp), b);
    const bool c1 = cp >= 0x80 && cp <= 0x9F;
    EXPECT_EQ(Cp1252IsAssigned(byte), !c1) << b;
    unassigned += c1 ? 1 : 0;
  }
  EXPECT_EQ(unassigned, 5);
}

TEST(Cp1252Table, CodePointsWithoutAByte) {
  for (uint32_t cp : {0x0080u, 0x009Fu, 0x0100u, 0x20ADu, 0x1F600u, 0xFFFFFFFFu})
    EXPECT_EQ(CodePointToCp1252(cp), -1) << cp;
}

}  // namespace
