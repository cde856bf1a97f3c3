// Registries, drawing target, colour, caret and text without a display: the window is opened on
// SDL's offscreen display, where it has a back buffer but nothing is shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "font/tovrik_font.h"
#include "image/tovrik_image.h"
#include "window/windowing.h"

namespace {

uint32_t BackPixel(int32_t x, int32_t y) {
  uint8_t r, g, b, a;
  if (!WIN_GetPixel(x, y, &r, &g, &b, &a)) return 0xDEADBEEF;
  return uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

class Resources : public testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
  void SetUp() override { WIN_Init(); }
  void TearDown() override { WIN_Close(); }
};

// A run without a window that made images and moved the target and font must leave nothing for
// the next WIN_Init.
TEST_F(Resources, CloseWithoutAWindowStillEmptiesTheRegistries) {
  ASSERT_EQ(WIN_HasWindow(), 0);
  ASSERT_EQ(WIN_CreateImage(7, 8, 8), 1);
  ASSERT_EQ(WIN_SetImage(7), 1);
  WIN_SetFont(3);
  ASSERT_EQ(WIN_CurrentFont(), 3);
  WIN_Close();
  EXPECT_EQ(WIN_ImageExists(7), 0);
  WIN_Init();
  EXPECT_EQ(WIN_ImageExists(7), 0);
  EXPECT_EQ(WIN_CurrentImage(), 0);
  EXPECT_EQ(WIN_CurrentFont(), 0);
  EXPECT_EQ(WIN_FontExists(0), 1);
}

// Everything a run chose goes with WIN_Close: the next run starts from the documented initial
// values, with or without a window in the first run.
TEST_F(Resources, CloseForgetsEverySettingOfTheRun) {
  for (bool window : {false, true}) {
    SCOPED_TRACE(window ? "with a window" : "without a window");
    if (window) WIN_Set("t", 80, 60, 0, 2, 64, 48);
    WIN_SetColor(255, 0, 0, 128);
    WIN_SetCaret(17, 23);
    WIN_SetAutoRedraw(0);
    ASSERT_EQ(WIN_CreateImage(5, 4, 4), 1);
    ASSERT_EQ(WIN_SetImage(5), 1);
    WIN_SetFont(9);
    WIN_Close();
    WIN_Init();
    uint8_t r, g, b, a;
    WIN_GetColor(&r, &g, &b, &a);
    EXPECT_EQ(uint32_t{r} << 24 | uint32_t{g} << 16 | uint32_t{b} << 8 | a, 0xFFFFFFFFu);
    EXPECT_EQ(WIN_CaretX(), 0);
    EXPECT_EQ(WIN_CaretY(), 0);
    EXPECT_EQ(WIN_LastSetCaretX(), 0);
    EXPECT_EQ(WIN_AutoRedraw(), 1);
    EXPECT_EQ(WIN_HasWindow(), 0);
    EXPECT_EQ(WIN_Width(), 0);
    EXPECT_EQ(WIN_Height(), 0);
    EXPECT_EQ(WIN_CurrentImage(), 0);
    EXPECT_EQ(WIN_CurrentFont(), 0);
  }
}

TEST_F(Resources, ColourBytesAndImageAlpha) {
  WIN_SetColor(255, 0, 0, 128);
  uint8_t r, g, b, a;
  WIN_GetColor(&r, &g, &b, &a);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(a, 127);  // 128 * 128 / 255 = 64, and 64 * 255 >> 7 = 127
  const struct {
    int32_t in;
    uint8_t out;
  } alphas[] = {{255, 255}, {254, 253}, {0, 0}, {1, 0}, {2, 1}, {511, 255}, {-1, 255}};
  for (const auto& c : alphas) {
    WIN_SetColor(1, 2, 3, c.in);
    WIN_GetColor(&r, &g, &b, &a);
    EXPECT_EQ(a, c.out) << c.in;
  }
  // Arguments are taken as bytes.
  WIN_SetColor(0x1FF, 0x100, -2, 255);
  WIN_GetColor(&r, &g, &b, &a);
  EXPECT_EQ(r, 0xFF);
  EXPECT_EQ(g, 0x00);
  EXPECT_EQ(b, 0xFE);
}

TEST_F(Resources, NothingDrawsBeforeATargetExists) {
  EXPECT_EQ(WIN_CurrentImage(), 0);
  WIN_SetPixel(1, 1);
  WIN_Cls();
  WIN_Write("abc", -1, 1);
  EXPECT_EQ(WIN_CaretX(), 0);
  EXPECT_EQ(WIN_CaretY(), 0);
  uint8_t r, g, b, a;
  EXPECT_EQ(WIN_GetPixel(0, 0, &r, &g, &b, &a), 0);
}

TEST_F(Resources, SetWindowMakesAnOpaqueBlackBackBufferAndTarget) {
  EXPECT_EQ(WIN_Set("t", 320, 200, 0, 2, 64, 48), 0);
  EXPECT_EQ(WIN_HasWindow(), 1);
  EXPECT_EQ(WIN_Width(), 320);
  EXPECT_EQ(WIN_Height(), 200);
  EXPECT_EQ(WIN_ImageExists(kWinPrimaryImageId), 1);
  EXPECT_EQ(WIN_CurrentImage(), kWinPrimaryImageId);
  EXPECT_EQ(BackPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(BackPixel(319, 199), 0xFF000000u);
  EXPECT_EQ(BackPixel(320, 0), 0xDEADBEEFu);
}

TEST_F(Resources, SecondSetWindowKeepsThePictureTopLeftAndTheTargetFollows) {
  WIN_Set("t", 100, 80, 0, 1, 64, 48);
  WIN_SetColor(10, 20, 30, 255);
  WIN_SetPixel(5, 6);
  WIN_SetPixel(99, 79);
  WIN_Set("t", 64, 100, 0, 1, 64, 48);
  EXPECT_EQ(WIN_CurrentImage(), kWinPrimaryImageId);
  EXPECT_EQ(WIN_Width(), 64);
  EXPECT_EQ(BackPixel(5, 6), 0xFF0A141Eu);
  EXPECT_EQ(BackPixel(63, 79), 0xFF000000u);  // new area is black
  EXPECT_EQ(BackPixel(5, 99), 0xFF000000u);
  // Growing back: what was cut off stays lost.
  WIN_Set("t", 100, 80, 0, 1, 64, 48);
  EXPECT_EQ(BackPixel(99, 79), 0xFF000000u);
  EXPECT_EQ(BackPixel(5, 6), 0xFF0A141Eu);
}

TEST_F(Resources, ATargetThatIsAnotherImageStaysAcrossSetWindow) {
  ASSERT_EQ(WIN_CreateImage(3, 16, 16), 1);
  ASSERT_EQ(WIN_SetImage(3), 1);
  WIN_Set("t", 64, 48, 0, 1, 64, 48);
  EXPECT_EQ(WIN_CurrentImage(), 3);
  EXPECT_EQ(WIN_SetImage(kWinPrimaryImageId), 1);
}

TEST_F(Resources, TheDrawingTargetCannotBeFreedOrReplaced) {
  ASSERT_EQ(WIN_CreateImage(5, 8, 8), 1);
  ASSERT_EQ(WIN_SetImage(5), 1);
  WIN_FreeImage(5);
  EXPECT_EQ(WIN_ImageExists(5), 1);
  EXPECT_EQ(WIN_CreateImage(5, 4, 4), 0);
  EXPECT_EQ(WIN_ImageWidth(5), 8);
  EXPECT_EQ(WIN_LoadImage(5, "/nonexistent.png"), 0);
  EXPECT_EQ(WIN_ImageExists(5), 1);
  EXPECT_EQ(WIN_SetImage(77), 0);  // unknown: nothing changes
  EXPECT_EQ(WIN_CurrentImage(), 5);
}

TEST_F(Resources, ReplacingAnImageFreesTheOldOneEvenWhenTheNewFails) {
  ASSERT_EQ(WIN_CreateImage(9, 8, 8), 1);
  EXPECT_EQ(WIN_CreateImage(9, 0, 8), 0);
  EXPECT_EQ(WIN_ImageExists(9), 0);
  EXPECT_EQ(WIN_CreateImage(9, 4, 2), 1);
  EXPECT_EQ(WIN_ImageWidth(9), 4);
}

TEST_F(Resources, TheBackBufferIsNeverReplacedBehindTheWindow) {
  WIN_Set("t", 64, 48, 0, 1, 64, 48);
  ASSERT_EQ(WIN_CreateImage(2, 8, 8), 1);
  ASSERT_EQ(WIN_SetImage(2), 1);
  EXPECT_EQ(WIN_CreateImage(kWinPrimaryImageId, 10, 10), 0);
  EXPECT_EQ(WIN_ImageWidth(kWinPrimaryImageId), 64);
  // Freeing it (it is not the target) leaves the window presenting nothing, not freed memory.
  WIN_FreeImage(kWinPrimaryImageId);
  EXPECT_EQ(WIN_ImageExists(kWinPrimaryImageId), 0);
  WIN_Redraw();
  WIN_Update();
}

TEST_F(Resources, ColourKeyIsAppliedWhenTheTargetMovesOn) {
  ASSERT_EQ(WIN_CreateImage(5, 4, 4), 1);
  WIN_SetImageColorKey(5, 255, 0, 255);
  ASSERT_EQ(WIN_SetImage(5), 1);
  WIN_SetColor(255, 0, 255, 255);
  WIN_SetPixel(1, 1);
  EXPECT_EQ(BackPixel(1, 1), 0xFFFF00FFu);  // still there while 5 is the target
  ASSERT_EQ(WIN_CreateImage(6, 4, 4), 1);
  ASSERT_EQ(WIN_SetImage(6), 1);
  ASSERT_EQ(WIN_SetImage(5), 1);
  EXPECT_EQ(BackPixel(1, 1), 0x00000000u);
}

TEST_F(Resources, ImageSizesAreCellSizes) {
  ASSERT_EQ(WIN_CreateImage(4, 128, 32), 1);
  WIN_SetImageGrid(4, 4, 1);
  EXPECT_EQ(WIN_ImageWidth(4), 32);
  EXPECT_EQ(WIN_ImageHeight(4), 32);
  EXPECT_EQ(WIN_ImageCols(4), 4);
  EXPECT_EQ(WIN_ImageRows(4), 1);
  EXPECT_EQ(WIN_ImageCells(4), 4);
  EXPECT_EQ(WIN_ImageWidth(1234), 0);
  EXPECT_EQ(WIN_ImageCells(1234), 0);
}

TEST_F(Resources, ClsHonoursTheClipAndBlends) {
  WIN_Set("t", 64, 48, 0, 1, 64, 48);
  WIN_SetClipRect(kWinPrimaryImageId, 10, 10, 5, 5);
  WIN_SetColor(255, 255, 255, 128);  // alpha 64 of 128
  WIN_Cls();
  WIN_ClearClipRect(kWinPrimaryImageId);
  EXPECT_EQ(BackPixel(9, 9), 0xFF000000u);
  // fill blend: (255 * 64) >> 7 = 127 over black.
  EXPECT_EQ(BackPixel(10, 10), 0xFF7F7F7Fu);
  EXPECT_EQ(BackPixel(15, 15), 0xFF000000u);
}

// The built-in font advances 8 pixels per character, line height 16.
TEST_F(Resources, WriteJustification) {
  WIN_Set("t", 200, 100, 0, 1, 64, 48);
  WIN_SetCaret(100, 10);
  WIN_Write("ab", 1, 0);
  EXPECT_EQ(WIN_CaretX(), 84);
  EXPECT_EQ(WIN_CaretY(), 10);
  WIN_SetCaret(100, 10);
  WIN_Write("ab", 0, 0);
  EXPECT_EQ(WIN_CaretX(), 100);
  WIN_SetCaret(100, 10);
  WIN_Write("ab", -1, 0);
  EXPECT_EQ(WIN_CaretX(), 116);
  EXPECT_EQ(WIN_LastSetCaretX(), 100);
}

TEST_F(Resources, CentredTextIsDrawnFromHalfItsWidthLeft) {
  // Draw 'ab' centred at 100 into a fresh buffer and find the leftmost ink column: the text box
  // starts at 92, the same box as a left-justified write from 92.
  WIN_Set("t", 200, 40, 0, 1, 64, 48);
  WIN_SetCaret(100, 10);
  WIN_Write("ab", 0, 0);
  auto leftmostInk = [] {
    for (int32_t x = 0; x < 200; ++x)
      for (int32_t y = 0; y < 40; ++y)
        if (BackPixel(x, y) != 0xFF000000u) return x;
    return -1;
  };
  int32_t centred = leftmostInk();
  WIN_Set("t", 64, 48, 0, 1, 64, 48);  // shrink and regrow: a black buffer again
  WIN_Set("t", 200, 40, 0, 1, 64, 48);
  EXPECT_EQ(leftmostInk(), -1);
  WIN_SetCaret(92, 10);
  WIN_Write("ab", -1, 0);
  EXPECT_NE(centred, -1);
  EXPECT_EQ(leftmostInk(), centred);
}

TEST_F(Resources, NewLineReturnsToTheLastSetCaretAndCarriageReturnToTheWriteStart) {
  WIN_Set("t", 200, 100, 0, 1, 64, 48);
  WIN_SetCaret(10, 5);
  WIN_Write("abc", -1, 0);
  EXPECT_EQ(WIN_CaretX(), 34);
  WIN_Write("de", -1, 1);
  EXPECT_EQ(WIN_CaretX(), 10);
  EXPECT_EQ(WIN_CaretY(), 21);
  WIN_SetCaret(10, 5);
  WIN_Write("ab", -1, 0);  // caret at 26
  WIN_Write("x\rwyz", -1, 0);
  EXPECT_EQ(WIN_CaretX(), 26 + 24);  // next line started at 26, three characters
  EXPECT_EQ(WIN_CaretY(), 21);
}

TEST_F(Resources, ACurrentFontIdWithoutAFontWritesNothing) {
  WIN_Set("t", 200, 100, 0, 1, 64, 48);
  WIN_SetFont(7);
  EXPECT_EQ(WIN_CurrentFont(), 7);
  WIN_SetCaret(3, 4);
  WIN_Write("abc", -1, 1);
  EXPECT_EQ(WIN_CaretX(), 3);
  EXPECT_EQ(WIN_CaretY(), 4);
  EXPECT_EQ(WIN_FontExists(7), 0);
  EXPECT_EQ(WIN_FontWidth(7, "abc"), 0);
  EXPECT_EQ(WIN_FontHeight(7), 0);
  // A font arriving under the current id is current at once: save the built-in one and load it.
  char dir[] = "/tmp/renv_window_font_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string base = std::string(dir) + "/f";
  ASSERT_EQ(WIN_SaveFont(0, base.c_str()), 1);
  ASSERT_EQ(WIN_LoadFont(7, base.c_str()), 1);
  WIN_Write("abc", -1, 0);
  EXPECT_EQ(WIN_CaretX(), 27);
  EXPECT_EQ(WIN_FontHeight(7), 16);
  WIN_FreeFont(7);
  WIN_Write("abc", -1, 0);
  EXPECT_EQ(WIN_CaretX(), 27);
  std::remove((base + ".txt").c_str());
  std::remove((base + ".png").c_str());
  rmdir(dir);
}

// The built-in font is made on first use; a run that frees or replaces font 0 before that must see
// exactly what it would have seen had the font been made at start.
TEST_F(Resources, BuiltInFontMadeOnFirstUseBehavesAsIfMadeAtStart) {
  WIN_Close();
  WIN_Init();
  WIN_Set("t", 200, 100, 0, 1, 64, 48);
  WIN_SetCaret(3, 4);
  WIN_Write("abc", -1, 0);  // the current font, never named
  EXPECT_EQ(WIN_CaretX(), 3 + 24);

  WIN_Close();
  WIN_Init();
  WIN_FreeFont(0);
  EXPECT_EQ(WIN_FontExists(0), 0);
  WIN_Set("t", 200, 100, 0, 1, 64, 48);
  WIN_SetCaret(3, 4);
  WIN_Write("abc", -1, 0);
  EXPECT_EQ(WIN_CaretX(), 3);  // no font: nothing written

  WIN_Close();
  WIN_Init();
  EXPECT_EQ(WIN_LoadFont(0, "/nonexistent/renv-font"), 0);  // a failed replacement still removes it
  EXPECT_EQ(WIN_FontExists(0), 0);
}

TEST_F(Resources, DefaultFontMetrics) {
  EXPECT_EQ(WIN_FontExists(0), 1);
  EXPECT_EQ(WIN_FontHeight(0), 16);
  EXPECT_EQ(WIN_FontWidth(0, "Hello"), 40);
  EXPECT_EQ(WIN_FontWidth(0, "a\rb"), 16);
}

TEST_F(Resources, SaveImageOfTheBackBuffer) {
  WIN_Set("t", 64, 48, 0, 1, 64, 48);
  WIN_SetColor(1, 2, 3, 255);
  WIN_FillRect(0, 0, 2, 2);
  char path[] = "/tmp/renv_window_shot_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(WIN_SaveImage(kWinPrimaryImageId, path), 1);
  Image* loaded = IMG_Load(path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->width, 64);
  EXPECT_EQ(loaded->buffer[0], 0x80010203u);
  EXPECT_EQ(loaded->buffer[2], 0x80000000u);
  IMG_Free(loaded);
  std::remove(path);
  EXPECT_EQ(WIN_SaveImage(999, path), 0);
}

TEST_F(Resources, HeadlessDesktopServices) {
  // No display: nobody can answer a dialog, and the clipboard is the process's own.
  EXPECT_EQ(WIN_OpenFileDialog("png"), nullptr);
  EXPECT_EQ(WIN_SaveFileDialog(nullptr), nullptr);
  EXPECT_EQ(WIN_MessageBox("caption", "text"), 0);
  WIN_SetClipboardText("caf\xE9");
  char* text = WIN_GetClipboardText();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "caf\xE9");
  std::free(text);
}

TEST_F(Resources, HeadlessScreenIsTheOffscreenDisplay) {
  EXPECT_EQ(WIN_ScreenWidth(), 1024);
  EXPECT_EQ(WIN_ScreenHeight(), 768);
  WIN_Set("t", 64, 48, 1, 0, 64, 48);  // full screen on it
  EXPECT_EQ(WIN_Width(), 64);
  EXPECT_EQ(WIN_Active(), 0);
}

}  // namespace
