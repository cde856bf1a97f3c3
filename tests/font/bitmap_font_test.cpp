/*
 * Checks the bitmap font functions with a sheet in which each character is a solid box of its own
 * colour, so a few target pixels tell which glyph was drawn and where. The drawing tests write
 * text onto a small black image and compare pixels and the final pen position; the width tests
 * compare sums of a + b + c. The file tests work in a scratch directory, where a font is a pair of
 * files with one base name: .txt for the metrics and .png for the sheet. They save a pair, then
 * damage, replace or block one half of it.
 */
#include "font/tovrik_font.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../image/hostile_files.h"
#include "image/tovrik_image.h"

namespace {

// The top byte is alpha, and 0x80 is fully opaque.
constexpr uint32_t kBlack = 0x80000000u;

// Each character's glyph fills its whole 8 x 12 box with its own opaque colour, so a target pixel
// tells which character was drawn there.
uint32_t GlyphColour(unsigned code) { return 0x80000000u | code << 16 | 0xAAu; }

// A 256 x 336 sheet (16 x 24 cells, line height 16, metrics (0, 8, 0)) with solid glyph boxes.
BitmapFont* MakeBoxFont() {
  Image* sheet = IMG_Create(256, 336, 0);
  for (unsigned code = 32; code < 256; ++code) {
    // The sheet has 16 cells to a row, starting at code 32, with a margin of 4 pixels around each
    // box. 'A' is 65, so index 33: column 1, row 2, box corner at (20, 52).
    const int left = static_cast<int>((code - 32) % 16) * 16 + 4;
    const int top = static_cast<int>((code - 32) / 16) * 24 + 4;
    IMG_FillRect(sheet, left, top, 8, 12, GlyphColour(code));
  }
  // The sheet goes over to the font here; the tests free the font and not the sheet.
  return BF_CreateEmpty(sheet);
}

struct FontDeleter {
  void operator()(BitmapFont* f) const { BF_Free(f); }
};
struct ImageDeleter {
  void operator()(Image* i) const { IMG_Free(i); }
};
using FontPtr = std::unique_ptr<BitmapFont, FontDeleter>;
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

// Rows follow each other without padding. There is no range check, so callers must keep (x, y)
// inside the image.
uint32_t Pixel(const Image* image, int x, int y) { return image->buffer[y * image->width + x]; }

// True if the 8 x 12 box of `code` has its top-left corner exactly at (x, y) in the target.
bool BoxAt(const Image* target, unsigned code, int x, int y) {
  const uint32_t c = GlyphColour(code);
  // Two opposite corners must have the colour and one neighbour beyond each side must not, which
  // pins the position to the pixel. The neighbours are read too, so the box must lie at least one
  // pixel inside the target.
  return Pixel(target, x, y) == c && Pixel(target, x + 7, y + 11) == c &&
         Pixel(target, x - 1, y) != c && Pixel(target, x, y - 1) != c &&
         Pixel(target, x + 8, y + 11) != c && Pixel(target, x + 7, y + 12) != c;
}

// GoogleTest builds a new fixture object for each test, so a test may change metrics, height or
// clipping without affecting the next.
class BitmapFontTest : public ::testing::Test {
 protected:
  FontPtr font{MakeBoxFont()};
  ImagePtr target{IMG_Create(200, 120, kBlack)};
};

TEST(BitmapFontEmpty, TakesLineHeightAndWidthFromTheSheet) {
  FontPtr font(BF_CreateEmpty(IMG_Create(256, 336, 0)));
  ASSERT_NE(font, nullptr);
  // The 224 characters fill 16 columns and 14 rows, and the margins take 8 pixels from each cell:
  // 336 / 14 - 8 = 16 high and 256 / 16 - 8 = 8 wide.
  EXPECT_EQ(font->height, 16);
  for (const AbcWidth& m : font->abc) {
    EXPECT_EQ(m.a, 0);
    EXPECT_EQ(m.b, 8);
    EXPECT_EQ(m.c, 0);
  }
  // Sizes that do not divide evenly round down: 277 / 16 = 17 gives width 9, and 293 / 14 = 20
  // gives height 12.
  FontPtr odd(BF_CreateEmpty(IMG_Create(17 * 16 + 5, 20 * 14 + 13, 0)));
  EXPECT_EQ(odd->height, 12);
  EXPECT_EQ(odd->abc[100].b, 9);
  EXPECT_EQ(BF_CreateEmpty(nullptr), nullptr);
}

TEST_F(BitmapFontTest, SetAbcIgnoresIndicesOutsideTheCharacters) {
  BF_SetABC(font.get(), 223, 1, 2, 3);
  BF_SetABC(font.get(), 224, 9, 9, 9);
  BF_SetABC(font.get(), -1, 9, 9, 9);
  EXPECT_EQ(font->abc[223].a, 1);
  EXPECT_EQ(font->abc[223].c, 3);
  EXPECT_EQ(font->abc[0].a, 0);
  // Byte 0xFF is index 223, the last one, so its width is 1 + 2 + 3 and shows nothing of the
  // refused write to 224.
  EXPECT_EQ(BF_Width(font.get(), "\xFF"), 6);
}

TEST_F(BitmapFontTest, CarriageReturnStartsANewLineAtTheEntryX) {
  int32_t x = 10, y = 20;
  BF_Write(font.get(), target.get(), "A\rB", &x, &y, 0x80FFFFFFu);
  EXPECT_TRUE(BoxAt(target.get(), 'A', 10, 20));
  EXPECT_TRUE(BoxAt(target.get(), 'B', 10, 36));
  // The pen ends after B on the second line: back to the entry x of 10, plus 8, and down by the
  // line height of 16.
  EXPECT_EQ(x, 18);
  EXPECT_EQ(y, 36);
}

TEST_F(BitmapFontTest, OtherControlCodesAreSkippedWithoutMovingThePen) {
  int32_t x = 10, y = 20;
  // The line feed is among the skipped codes; it does not start a new line.
  BF_Write(font.get(), target.get(), "A\n\x01\x1f\tB", &x, &y, 0x80FFFFFFu);
  EXPECT_TRUE(BoxAt(target.get(), 'A', 10, 20));
  EXPECT_TRUE(BoxAt(target.get(), 'B', 18, 20));
  EXPECT_EQ(x, 26);
  EXPECT_EQ(y, 20);
}

TEST_F(BitmapFontTest, NegativeAMovesTheGlyphLeftAndCountsInTheAdvance) {
  BF_SetABC(font.get(), 'A' - 32, -1, 8, 0);
  int32_t x = 10, y = 20;
  BF_Write(font.get(), target.get(), "AB", &x, &y, 0x80FFFFFFu);
  // The glyph is drawn at pen + a = 9, and the pen moves by a + b + c = 7 to 17, where B begins.
  EXPECT_TRUE(BoxAt(target.get(), 'A', 9, 20));
  EXPECT_TRUE(BoxAt(target.get(), 'B', 17, 20));
  EXPECT_EQ(x, 25);
  EXPECT_EQ(BF_Width(font.get(), "AB"), 15);
}

TEST_F(BitmapFontTest, HighCodesUseTheirOwnCells) {
  int32_t x = 10, y = 20;
  // Bytes from 0x80 up must be read as unsigned, or they would give negative indices where char is
  // signed. The space advances the pen from 26 to 34.
  BF_Write(font.get(), target.get(), "\x80\xFF ~", &x, &y, 0x80FFFFFFu);
  EXPECT_TRUE(BoxAt(target.get(), 0x80, 10, 20));
  EXPECT_TRUE(BoxAt(target.get(), 0xFF, 18, 20));
  EXPECT_TRUE(BoxAt(target.get(), '~', 34, 20));
}

TEST_F(BitmapFontTest, MissingFontTargetOrTextLeavesThePen) {
  const ImagePtr before(IMG_Create(200, 120, kBlack));
  struct Case {
    const BitmapFont* font;
    Image* target;
    const char* text;
  } cases[] = {{nullptr, target.get(), "A"}, {font.get(), nullptr, "A"}, {font.get(), target.get(), nullptr}};
  for (const Case& c : cases) {
    int32_t x = 10, y = 20;
    BF_Write(c.font, c.target, c.text, &x, &y, 0x80FFFFFFu);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
  }
  // Without a pen position there is nowhere to draw, so this call must leave the target as it was
  // too.
  BF_Write(font.get(), target.get(), "A", nullptr, nullptr, 0x80FFFFFFu);
  EXPECT_EQ(0, std::memcmp(before->buffer, target->buffer, 200 * 120 * 4));
  EXPECT_EQ(BF_Width(nullptr, "abc"), 0);
  EXPECT_EQ(BF_Width(font.get(), nullptr), 0);
}

TEST_F(BitmapFontTest, WidthSumsEveryLineAndSkipsControlCodes) {
  BF_SetABC(font.get(), 'a' - 32, 1, 2, 3);
  BF_SetABC(font.get(), 'b' - 32, -1, 5, 0);
  BF_SetABC(font.get(), 'c' - 32, 0, 7, -2);
  BF_SetABC(font.get(), 'd' - 32, 2, 2, 2);
  // The carriage return neither resets the sum nor selects the widest line: the result is 21, not
  // 11.
  EXPECT_EQ(BF_Width(font.get(), "ab\rcd"), 6 + 4 + 5 + 6);
  EXPECT_EQ(BF_Width(font.get(), "\n\x01"), 0);
  EXPECT_EQ(BF_Width(font.get(), ""), 0);
}

TEST_F(BitmapFontTest, TextIsClippedToTheTarget) {
  IMG_SetClipRect(target.get(), 20, 0, 30, 120);
  // A covers columns 14 to 21 and B starts at 22. The clip edge at 20 leaves the last two columns
  // of A, yet the pen advances by the full widths to 30.
  int32_t x = 14, y = 4;
  BF_Write(font.get(), target.get(), "AB", &x, &y, 0x80FFFFFFu);
  EXPECT_EQ(Pixel(target.get(), 19, 4), kBlack);
  EXPECT_EQ(Pixel(target.get(), 20, 4), GlyphColour('A'));
  EXPECT_EQ(Pixel(target.get(), 22, 4), GlyphColour('B'));
  EXPECT_EQ(x, 30);
  // A glyph hanging off the top-left corner of the image keeps its visible part.
  IMG_ClearClipRect(target.get());
  // The box spans columns -3 to 4 and rows -5 to 6, so (4, 6) is its last visible pixel.
  x = -3;
  y = -5;
  BF_Write(font.get(), target.get(), "C", &x, &y, 0x80FFFFFFu);
  EXPECT_EQ(Pixel(target.get(), 4, 6), GlyphColour('C'));
  EXPECT_EQ(Pixel(target.get(), 5, 6), kBlack);
  EXPECT_EQ(Pixel(target.get(), 4, 7), kBlack);
}

TEST_F(BitmapFontTest, ExtremeMetricsSaturateThePenAndDrawNothingOutOfRange) {
  // One character's a + b + c already exceeds 32 bits, so the sums must saturate and not wrap.
  for (AbcWidth& m : font->abc) m = AbcWidth{INT32_MAX, INT32_MAX, INT32_MAX};
  font->height = INT32_MAX;
  int32_t x = 0, y = 0;
  // The text after the last carriage return matters: x restarts at 0 there and has to reach the
  // limit again.
  BF_Write(font.get(), target.get(), "AAAA\rB\r\r\rCCCC", &x, &y, 0x80FFFFFFu);
  EXPECT_EQ(x, INT32_MAX);
  EXPECT_EQ(y, INT32_MAX);
  EXPECT_EQ(BF_Width(font.get(), "AAAAAAAA"), INT32_MAX);

  for (AbcWidth& m : font->abc) m = AbcWidth{INT32_MIN, INT32_MIN, INT32_MIN};
  font->height = INT32_MIN;
  x = 0;
  y = 0;
  BF_Write(font.get(), target.get(), "AAAA\rB\r\rB", &x, &y, 0x80FFFFFFu);
  EXPECT_EQ(x, INT32_MIN);
  EXPECT_EQ(y, INT32_MIN);
  EXPECT_EQ(BF_Width(font.get(), "AAAA"), INT32_MIN);
  // The target is not cleared between the two writes, so this covers both extremes.
  for (int i = 0; i < 200 * 120; ++i) ASSERT_EQ(target->buffer[i], kBlack);
}

// ---- Files ----

class BitmapFontFiles : public BitmapFontTest {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart. The directory is emptied first
    // because an earlier run that was killed may have left files under the same name.
    dir = std::filesystem::path(::testing::TempDir()) /
          ("font_files_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Base(const char* name) const { return (dir / name).string(); }
  static void WriteText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete when this
    // returns.
    std::ofstream(path, std::ios::binary) << text;
  }
  std::filesystem::path dir;
};

TEST_F(BitmapFontFiles, SaveThenLoadGivesTheSameFont) {
  BF_SetABC(font.get(), 0, -3, 5, 7);
  BF_SetABC(font.get(), 223, 2, -4, 6);
  // The sheet alone would give a height of 16, so 13 after loading can only come from the metrics
  // file.
  font->height = 13;
  const std::string base = Base("pair");
  ASSERT_EQ(BF_Save(font.get(), base.c_str()), 1);

  std::ifstream txt(base + ".txt");
  std::stringstream text;
  text << txt.rdbuf();
  std::string expected = "-3 5 7\n";
  for (int i = 1; i < 223; ++i) expected += "0 8 0\n";
  expected += "2 -4 6\n13\n";
  EXPECT_EQ(text.str(), expected);

  FontPtr loaded(BF_Load(base.c_str()));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->height, 13);
  EXPECT_EQ(0, std::memcmp(loaded->abc.data(), font->abc.data(), sizeof font->abc));
  ASSERT_EQ(loaded->image->width, 256);
  ASSERT_EQ(loaded->image->height, 336);
  EXPECT_EQ(0, std::memcmp(loaded->image->buffer, font->image->buffer, 256 * 336 * 4));
  EXPECT_EQ(loaded->image->hasAlpha, 1);
}

TEST_F(BitmapFontFiles, LoadFailsCleanlyOnBrokenPairs) {
  const std::string good = Base("good");
  ASSERT_EQ(BF_Save(font.get(), good.c_str()), 1);
  std::stringstream metrics;
  metrics << std::ifstream(good + ".txt").rdbuf();
  const std::string txt = metrics.str();
  const std::string png = good + ".png";

  // Each case: a base name and the two files written for it (empty text = file not written).
  const auto writePair = [&](const char* name, const std::string& text, const Image* sheet) {
    const std::string base = Base(name);
    if (!text.empty()) WriteText(base + ".txt", text);
    if (sheet) IMG_Save(sheet, (base + ".png").c_str());
    return base;
  };
  // These two are one pixel short of the full sheet, in width and in height; the tiny one has
  // fewer pixels than there are columns and rows of cells.
  const ImagePtr narrow(IMG_Create(255, 336, 0));
  const ImagePtr short_(IMG_Create(256, 335, 0));
  const ImagePtr tiny(IMG_Create(8, 7, 0));
  // Half of the 1347 bytes is 673: 112 whole lines and one stray digit.
  const std::string truncatedTxt = txt.substr(0, txt.size() / 2);
  std::string only223;
  for (int i = 0; i < 223; ++i) only223 += "0 8 0\n";
  // The reader takes this 16 for the first number of the 224th character and then runs out of
  // input.
  only223 += "16\n";

  const std::string bases[] = {
      writePair("no_txt", "", font->image),
      writePair("no_png", txt, nullptr),
      writePair("narrow", txt, narrow.get()),
      writePair("short", txt, short_.get()),
      writePair("tiny", txt, tiny.get()),
      writePair("truncated", truncatedTxt, font->image),
      writePair("only223", only223, font->image),
      writePair("letters", "a b c\n", font->image),
      writePair("not_png", txt, nullptr),
  };
  // Must be written before the loads below, or this case would merely repeat no_png.
  WriteText(Base("not_png") + ".png", "this is not an image");
  // A directory where the metrics file should be: it opens but reads nothing.
  std::filesystem::create_directories(Base("dir_txt") + ".txt");
  // The sheet is a good one, so the metrics are the sole reason for the load to fail.
  IMG_Save(font->image, (Base("dir_txt") + ".png").c_str());
  for (const std::string& base : bases) EXPECT_EQ(BF_Load(base.c_str()), nullptr) << base;
  EXPECT_EQ(BF_Load(Base("dir_txt").c_str()), nullptr);
  EXPECT_EQ(BF_Load(nullptr), nullptr);
  // The undamaged pair still loads, which ties the failures above to the damage done.
  FontPtr ok(BF_Load(good.c_str()));
  EXPECT_NE(ok, nullptr);
}

TEST_F(BitmapFontFiles, SaveReportsOnlyTheMetricsFile) {
  EXPECT_EQ(BF_Save(nullptr, Base("x").c_str()), 0);
  EXPECT_EQ(BF_Save(font.get(), nullptr), 0);
  EXPECT_EQ(BF_Save(font.get(), (dir / "missing_dir" / "x").string().c_str()), 0);
  // A directory where the sheet should go: the sheet fails, the result is still 1.
  std::filesystem::create_directories(Base("blocked") + ".png");
  EXPECT_EQ(BF_Save(font.get(), Base("blocked").c_str()), 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(Base("blocked") + ".txt"));
}

TEST_F(BitmapFontFiles, LoadRefusesFifosAndHostileSheetsWithoutWaiting) {
  const std::string good = Base("good");
  ASSERT_EQ(BF_Save(font.get(), good.c_str()), 1);
  std::stringstream metrics;
  metrics << std::ifstream(good + ".txt").rdbuf();
  // No writer ever opens these FIFOs: a blocking open would never return.
  const std::string pipeTxt = Base("pipe_txt"), pipePng = Base("pipe_png");
  // Each FIFO is paired with a good file for the other half, so both opens are tested. A blocking
  // open would show as a hang, not as a failed expectation.
  ASSERT_EQ(mkfifo((pipeTxt + ".txt").c_str(), 0600), 0);
  std::filesystem::copy_file(good + ".png", pipeTxt + ".png");
  WriteText(pipePng + ".txt", metrics.str());
  ASSERT_EQ(mkfifo((pipePng + ".png").c_str(), 0600), 0);
  EXPECT_EQ(BF_Load(pipeTxt.c_str()), nullptr);
  EXPECT_EQ(BF_Load(pipePng.c_str()), nullptr);
  // A truncated run-length HDR file as the sheet, which the decoder would read for ever.
  const std::string hdr = Base("hdr_sheet");
  WriteText(hdr + ".txt", metrics.str());
  const hostile::Bytes sheet = hostile::TruncatedRleHdr();
  WriteText(hdr + ".png", std::string(sheet.begin(), sheet.end()));
  EXPECT_EQ(BF_Load(hdr.c_str()), nullptr);
}

TEST_F(BitmapFontFiles, FailedSaveLeavesThePreviousPair) {
  const std::string base = Base("pair");
  ASSERT_EQ(BF_Save(font.get(), base.c_str()), 1);
  const auto size = [](const std::string& path) { return std::filesystem::file_size(path); };
  const auto txtSize = size(base + ".txt"), pngSize = size(base + ".png");
  // The second save has metrics of about 6 KB and a sheet of noise (hundreds of KB); it runs
  // under file size limits, as a full disk would stop it: below the metrics file (nothing may
  // change), then above it (new metrics, the old sheet whole).
  for (int i = 0; i < 224; ++i) BF_SetABC(font.get(), i, -1000000, -2000000, -3000000);
  for (int32_t i = 0; i < font->image->width * font->image->height; ++i) {
    // The product wraps in 32 bits and the shift clears the top byte for the opaque alpha. The
    // scattered colours keep the PNG from compressing to below the larger limit.
    font->image->buffer[i] = 0x80000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  }
  struct Case {
    rlim_t limit;
    int result;
    uintmax_t txtSize;
  };
  // A metrics line such as "-1000000 -2000000 -3000000" takes 27 bytes with its newline, and "16"
  // with its newline 3, so the file has 6051 bytes: over the first limit, under the second. The
  // order matters, because the second case replaces the metrics whose size the first expects to
  // find.
  for (const Case& c : {Case{1000, 0, txtSize}, Case{10000, 1, 224 * 27 + 3}}) {
    SCOPED_TRACE(c.limit);
    // The limit is set in a child process because it would otherwise hold for the rest of the test
    // program, and a lowered hard limit cannot be raised again without privileges.
    const pid_t pid = fork();
    if (pid == 0) {
      // By default this signal ends the process; when it is ignored, the write fails with an error
      // that BF_Save can handle.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{c.limit, c.limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      // The exit status carries the result to the parent. _exit skips the exit handlers and the
      // stdio buffers copied from the parent, which would otherwise be written twice.
      _exit(BF_Save(font.get(), base.c_str()));
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.result);
    EXPECT_EQ(size(base + ".txt"), c.txtSize);
    EXPECT_EQ(size(base + ".png"), pngSize);
  }
  FontPtr loaded(BF_Load(base.c_str()));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->abc[223].c, -3000000);  // the second save's metrics, complete
  EXPECT_EQ(Pixel(loaded->image, 4, 4), GlyphColour(32));  // the first save's sheet
  // Exactly pair.txt and pair.png may remain.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2)
      << "a temporary file was left behind";
}

}  // namespace
