// A machine without SDL and without Xlib: every program runs as it does without a display, on a
// headless back buffer, and says so once on standard error, naming SDL. Both libraries are refused
// through the loader's test seam, so this runs whatever is installed and whatever DISPLAY says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/dynamic_library.h"
#include "window/windowing.h"

namespace {

TEST(MissingSdl, ProgramsRunHeadlessWithOneLineOnStderr) {
  renv::RefuseLibraryForTesting("libSDL2-2.0.so.0");
  renv::RefuseLibraryForTesting("libX11.so.6");
  testing::internal::CaptureStderr();
  WIN_Init();
  // The offscreen display's size, as a program sees it without a display.
  EXPECT_EQ(WIN_ScreenWidth(), 1024);
  EXPECT_EQ(WIN_ScreenHeight(), 768);
  ASSERT_EQ(WIN_Set("no sdl", 320, 200, 0, 1, 0, 0), 0);
  EXPECT_EQ(WIN_HasWindow(), 1);
  EXPECT_EQ(WIN_Width(), 320);
  EXPECT_EQ(WIN_Active(), 0);
  // Drawing and the built-in font reach the back buffer; presenting and pumping do nothing.
  WIN_SetColor(255, 0, 0, 255);
  WIN_FillRect(10, 10, 5, 5);
  uint8_t r, g, b, a;
  ASSERT_EQ(WIN_GetPixel(12, 12, &r, &g, &b, &a), 1);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  WIN_SetColor(255, 255, 255, 255);
  WIN_SetFont(0);
  WIN_SetCaret(100, 100);
  WIN_Write("H", 0, 0);
  int inked = 0;
  for (int y = 100; y < 124; ++y) {
    for (int x = 100; x < 116; ++x) inked += WIN_GetPixel(x, y, &r, &g, &b, &a) && g == 255;
  }
  EXPECT_GT(inked, 10);
  WIN_Redraw();
  WIN_Update();
  // The clipboard is the process's own, as on the offscreen display.
  WIN_SetClipboardText("kept");
  char* text = WIN_GetClipboardText();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "kept");
  std::free(text);
  EXPECT_EQ(WIN_OpenFileDialog("txt"), nullptr);
  WIN_Close();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "renv: libSDL2-2.0.so.0: refused for testing; no display: windows stay headless\n");
}

// Xlib is there but no display is named: the stand-in serves as above, and the line names SDL (on
// such a machine SDL would still have given its offscreen display). Run in a child process, with
// the display started afresh.
[[noreturn]] void RunWithXlibButNoDisplay() {
  unsetenv("DISPLAY");
  renv::RefuseLibraryForTesting("libSDL2-2.0.so.0");
  WIN_Init();
  bool ok = WIN_ScreenWidth() == 1024 && WIN_ScreenHeight() == 768;
  WIN_Set("no display", 320, 200, 0, 1, 0, 0);
  ok = ok && WIN_HasWindow() == 1 && WIN_Active() == 0;
  WIN_SetClipboardText("kept");
  char* text = WIN_GetClipboardText();
  ok = ok && text && std::string(text) == "kept";
  std::free(text);
  WIN_Close();
  std::exit(ok ? 0 : 1);
}

TEST(MissingSdl, XlibWithoutADisplayRunsHeadlessWithTheSameLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithXlibButNoDisplay(), testing::ExitedWithCode(0),
              "^renv: libSDL2-2.0.so.0: refused for testing; no display: windows stay headless\n$");
}

}  // namespace
