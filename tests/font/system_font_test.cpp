#include "font/system_font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "font/tovrik_font.h"
#include "image/tovrik_image.h"

namespace {

using renv::font::BuildSystemFont;
using renv::font::RasterFace;
using renv::font::RasterGlyph;

struct FontDeleter {
  void operator()(BitmapFont* f) const { BF_Free(f); }
};
using FontPtr = std::unique_ptr<BitmapFont, FontDeleter>;

int CellWidth(const BitmapFont* f) { return f->image->width / 16; }
int CellHeight(const BitmapFont* f) { return f->image->height / 14; }

uint32_t CellAlpha(const BitmapFont* f, unsigned code, int x, int y) {
  const int i = static_cast<int>(code) - 32;
  const int px = (i % 16) * CellWidth(f) + x;
  const int py = (i / 16) * CellHeight(f) + y;
  return f->image->buffer[py * f->image->width + px] >> 24;
}

struct InkSpan {
  int left = -1, right = -1, top = -1, bottom = -1;  // inclusive, -1 when the cell is blank
};

InkSpan FindInk(const BitmapFont* f, unsigned code) {
  InkSpan s;
  for (int y = 0; y < CellHeight(f); ++y) {
    for (int x = 0; x < CellWidth(f); ++x) {
      if (CellAlpha(f, code, x, y) == 0) continue;
      if (s.left < 0 || x < s.left) s.left = x;
      if (x > s.right) s.right = x;
      if (s.top < 0) s.top = y;
      s.bottom = y;
    }
  }
  return s;
}

RasterGlyph Glyph(int advance, int left, int top, int width, int rows, std::vector<uint8_t> mask) {
  RasterGlyph g;
  g.advance = advance;
  g.left = left;
  g.top = top;
  g.width = width;
  g.rows = rows;
  g.mask = std::move(mask);
  return g;
}

// A 12-pixel face (ascent 10, descent 2) where every glyph is a 2 x 3 block advancing 5 pixels,
// except 'W', 9 pixels wide and advancing 9.
std::unique_ptr<RasterFace> TwelvePixelFace() {
  auto face = std::make_unique<RasterFace>();
  face->ascent = 10;
  face->descent = 2;
  face->underlineTop = 11;
  face->underlineThickness = 1;
  for (RasterGlyph& g : face->glyphs) g = Glyph(5, 1, 2, 2, 3, std::vector<uint8_t>(6, 1));
  face->glyphs['W' - 32] = Glyph(9, 0, 2, 9, 1, std::vector<uint8_t>(9, 1));
  face->glyphs[0] = Glyph(4, 0, 0, 0, 0, {});  // the space: no ink
  return face;
}

// ---- Sheet layout, independent of any installed font ----

TEST(SystemFontLayout, CellsAreWidestCharacterAndFontHeightPlusEight) {
  auto face = TwelvePixelFace();
  FontPtr font(BuildSystemFont(*face, false));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->image->width, 272);   // 16 x (9 + 8)
  EXPECT_EQ(font->image->height, 280);  // 14 x (12 + 8)
  EXPECT_EQ(font->height, 12);
  face->glyphs['W' - 32].advance = 7;   // the ink, 9 wide, still sets the cell width
  FontPtr narrower(BuildSystemFont(*face, false));
  EXPECT_EQ(CellWidth(narrower.get()), 17);
  EXPECT_EQ(narrower->abc['W' - 32].b, 9);
  EXPECT_EQ(narrower->abc['W' - 32].c, -2);
  face->glyphs['W' - 32].advance = 11;  // and a wider advance widens it
  FontPtr wider(BuildSystemFont(*face, false));
  EXPECT_EQ(CellWidth(wider.get()), 19);
}

TEST(SystemFontLayout, InkStartsFourPixelsIntoItsCellWhateverA) {
  auto face = TwelvePixelFace();
  face->glyphs['j' - 32] = Glyph(4, -2, 3, 3, 2, {1, 0, 0, 0, 1, 1});  // A = -2
  // Blank columns and rows around the ink are trimmed: ink at mask column 2, row 1 only.
  face->glyphs['.' - 32] = Glyph(6, 1, 5, 4, 3, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
  FontPtr font(BuildSystemFont(*face, false));
  const AbcWidth j = font->abc['j' - 32];
  EXPECT_EQ(j.a, -2);
  EXPECT_EQ(j.b, 3);
  EXPECT_EQ(j.c, 3);
  const InkSpan ji = FindInk(font.get(), 'j');
  EXPECT_EQ(ji.left, 4);
  EXPECT_EQ(ji.right, 6);
  EXPECT_EQ(ji.top, 4 + 3);
  const AbcWidth dot = font->abc['.' - 32];
  EXPECT_EQ(dot.a, 3);
  EXPECT_EQ(dot.b, 1);
  EXPECT_EQ(dot.c, 2);
  const InkSpan di = FindInk(font.get(), '.');
  EXPECT_EQ(di.left, 4);
  EXPECT_EQ(di.right, 4);
  EXPECT_EQ(di.top, 4 + 5 + 1);
  EXPECT_EQ(font->abc[0].a, 0);
  EXPECT_EQ(font->abc[0].b, 0);
  EXPECT_EQ(font->abc[0].c, 4);
  EXPECT_EQ(FindInk(font.get(), ' ').left, -1);
}

TEST(SystemFontLayout, InkOutsideItsCellIsCutAtTheCell) {
  auto face = TwelvePixelFace();
  // An accent reaching 6 rows above the ascent, and a tail 20 rows long.
  face->glyphs['A' - 32] = Glyph(5, 0, -6, 1, 40, std::vector<uint8_t>(40, 1));
  FontPtr font(BuildSystemFont(*face, false));
  const InkSpan a = FindInk(font.get(), 'A');
  EXPECT_EQ(a.top, 0);
  EXPECT_EQ(a.bottom, CellHeight(font.get()) - 1);
  EXPECT_EQ(FindInk(font.get(), 'Q').top, 4 + 2);  // the cell below is untouched
}

TEST(SystemFontLayout, UnderlineRunsUnderTheAdvanceFromThePen) {
  auto face = TwelvePixelFace();
  face->glyphs['j' - 32] = Glyph(4, -2, 3, 3, 2, std::vector<uint8_t>(6, 1));
  FontPtr font(BuildSystemFont(*face, true));
  // 'a': A = 1, so the pen is at cell x 3 and the line covers x 3..7 on row 4 + 11.
  for (int x = 0; x < CellWidth(font.get()); ++x) {
    EXPECT_EQ(CellAlpha(font.get(), 'a', x, 15), (x >= 3 && x < 8) ? 128u : 0u) << x;
  }
  // 'j': A = -2, pen at cell x 6, line x 6..9.
  for (int x = 0; x < CellWidth(font.get()); ++x) {
    EXPECT_EQ(CellAlpha(font.get(), 'j', x, 15), (x >= 6 && x < 10) ? 128u : 0u) << x;
  }
  EXPECT_EQ(CellAlpha(font.get(), ' ', 4, 15), 128u);  // blank characters are underlined too
}

TEST(SystemFontLayout, RefusesEmptyAndOversizedSheets) {
  auto face = TwelvePixelFace();
  face->ascent = 0;
  face->descent = 0;
  EXPECT_EQ(BuildSystemFont(*face, false), nullptr);
  face->ascent = 100000;
  EXPECT_EQ(BuildSystemFont(*face, false), nullptr);
}

// ---- Installed fonts ----

TEST(SystemFont, PositiveSizeIsTheCellHeight) {
  for (const char* name : {"Arial", "Courier New", "Times New Roman", "DejaVu Sans"}) {
    for (int size : {8, 12, 16, 24, 33}) {
      FontPtr font(BF_Create(name, size, false, false, false, false));
      ASSERT_NE(font, nullptr) << name << " " << size;
      EXPECT_EQ(font->height, size) << name;
      EXPECT_EQ(CellHeight(font.get()), size + 8) << name;
    }
  }
}

TEST(SystemFont, NegativeSizeIsTheCharacterHeight) {
  FontPtr small(BF_Create("Arial", -12, false, false, false, false));
  FontPtr large(BF_Create("Arial", -24, false, false, false, false));
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  // The cell is taller than the em (accents and descenders), about twice as tall for twice the em.
  EXPECT_GT(small->height, 12);
  EXPECT_LT(small->height, 18);
  EXPECT_NEAR(large->height, 2 * small->height, 2);
  FontPtr byDefault(BF_Create("Arial", 0, false, false, false, false));
  EXPECT_EQ(byDefault->height, small->height);  // size 0 is a 12-pixel em
}

TEST(SystemFont, EveryGlyphsInkStartsAtCellXFourAndSpansB) {
  for (const char* name : {"Arial", "Times New Roman"}) {
    for (bool italic : {false, true}) {
      FontPtr font(BF_Create(name, 20, false, italic, false, false));
      ASSERT_NE(font, nullptr);
      int inked = 0;
      for (unsigned code = 33; code < 256; ++code) {
        const InkSpan ink = FindInk(font.get(), code);
        const AbcWidth m = font->abc[code - 32];
        if (ink.left < 0) continue;
        ++inked;
        EXPECT_EQ(ink.left, 4) << name << " code " << code;
        EXPECT_EQ(ink.right - ink.left + 1, m.b) << name << " code " << code;
        EXPECT_LE(ink.right, CellWidth(font.get()) - 5) << name << " code " << code;
      }
      EXPECT_GT(inked, 180) << name;
    }
  }
}

TEST(SystemFont, PenMovesByTheWidthOfTheText) {
  FontPtr font(BF_Create("Arial", 24, false, false, false, false));
  Image* target = IMG_Create(600, 40, 0x80000000u);
  const char* text = "The quick brown fox, \x80 caf\xE9 \x93jumps\x94";
  int32_t x = 7, y = 5;
  BF_Write(font.get(), target, text, &x, &y, 0x80FFFFFFu);
  EXPECT_EQ(x - 7, BF_Width(font.get(), text));
  EXPECT_GT(BF_Width(font.get(), text), 200);
  IMG_Free(target);
}

TEST(SystemFont, BoldIsWiderThanRegular) {
  for (const char* name : {"Arial", "Times New Roman", "DejaVu Sans"}) {
    FontPtr regular(BF_Create(name, 20, false, false, false, false));
    FontPtr bold(BF_Create(name, 20, true, false, false, false));
    EXPECT_GT(BF_Width(bold.get(), "Hello bold world"), BF_Width(regular.get(), "Hello bold world"))
        << name;
  }
}

TEST(SystemFont, MissingStylesAreSynthesised) {
  // DejaVu Math TeX Gyre comes in one style only: bold emboldens its outlines (wider advances),
  // italic shears them (an upright stem leans, so its ink gets wider).
  const char* face = "DejaVu Math TeX Gyre";
  FontPtr regular(BF_Create(face, -24, false, false, false, false));
  FontPtr bold(BF_Create(face, -24, true, false, false, false));
  FontPtr italic(BF_Create(face, -24, false, true, false, false));
  ASSERT_NE(regular, nullptr);
  ASSERT_NE(bold, nullptr);
  ASSERT_NE(italic, nullptr);
  EXPECT_GT(BF_Width(bold.get(), "Hello bold world"), BF_Width(regular.get(), "Hello bold world"));
  EXPECT_GT(italic->abc['l' - 32].b, regular->abc['l' - 32].b);
  EXPECT_EQ(BF_Width(italic.get(), "Hello"), BF_Width(regular.get(), "Hello"));
}

TEST(SystemFont, UnknownOrMissingNamesStillGiveAFont) {
  for (const char* name : {"No Such Face Anywhere", "", "\xFF\xFE\x01"}) {
    FontPtr font(BF_Create(name, 16, false, false, false, false));
    ASSERT_NE(font, nullptr) << name;
    EXPECT_EQ(font->height, 16);
    EXPECT_GT(BF_Width(font.get(), "abc"), 0);
  }
  FontPtr nullName(BF_Create(nullptr, 16, false, false, false, false));
  EXPECT_NE(nullName, nullptr);
}

TEST(SystemFont, FaceNamesAreCutToThirtyOneBytes) {
  // fontconfig ignores blanks in family names, so the cut name still names DejaVu Sans Mono; the
  // whole name would be an unknown, proportional face.
  const std::string name = std::string("DejaVu Sans Mono") + std::string(15, ' ') + "Tail";
  FontPtr font(BF_Create(name.c_str(), 16, false, false, false, false));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(BF_Width(font.get(), "iiii"), BF_Width(font.get(), "WWWW"));
}

TEST(SystemFont, SmoothingAddsIntermediateAlphasOnlyWhenAsked) {
  for (bool smooth : {false, true}) {
    FontPtr font(BF_Create("Arial", 20, false, false, false, smooth));
    const Image* sheet = font->image;
    int partial = 0;
    for (int i = 0; i < sheet->width * sheet->height; ++i) {
      const uint32_t a = sheet->buffer[i] >> 24;
      ASSERT_LE(a, 128u);
      if (a != 0 && a != 128) ++partial;
    }
    if (smooth) {
      EXPECT_GT(partial, 100);
    } else {
      EXPECT_EQ(partial, 0);
    }
  }
}

TEST(SystemFont, UnderlineDrawsAContinuousLine) {
  FontPtr font(BF_Create("Arial", 20, false, false, true, false));
  Image* target = IMG_Create(300, 40, 0x80000000u);
  int32_t x = 10, y = 5;
  BF_Write(font.get(), target, "Under line", &x, &y, 0x80FFFFFFu);
  // Some row below the baseline is white from the start of the text to its end.
  bool found = false;
  for (int row = 5; row < 5 + font->height && !found; ++row) {
    bool full = true;
    for (int col = 10; col < x && full; ++col) full = target->buffer[row * 300 + col] == 0x80FFFFFFu;
    found = full;
  }
  EXPECT_TRUE(found);
  IMG_Free(target);
}

TEST(SystemFont, AbsurdSizesFailCleanly) {
  for (int size : {100000, -100000, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(BF_Create("Arial", size, false, false, false, false), nullptr) << size;
  }
  for (int size : {1, -1, 2}) {
    FontPtr font(BF_Create("Arial", size, true, true, true, true));
    EXPECT_NE(font, nullptr) << size;
  }
}

}  // namespace
