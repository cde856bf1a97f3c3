// Window, input, text-placement, clipboard and dialog commands, and the error texts of the image
// and font commands, on a headless window.
#include "commands/window_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_call.h"
#include "commands/console.h"
#include "commands/desktop_commands.h"
#include "commands/drawing_commands.h"
#include "commands/font_commands.h"
#include "commands/image_commands.h"
#include "commands/input_state.h"
#include "commands/window_text.h"
#include "vm/renv.h"
#include "window_fixture.h"

namespace {

using cmdtest::Arg;
using cmdtest::Call;
using cmdtest::Result;

using WindowCommandsTest = cmdtest::WindowCommandsFixture;

double NumberOf(SystemCommand command, const std::vector<Arg>& args) {
  Result r(Call(command, args));
  EXPECT_EQ(r.v.type, NUM);
  return r.Number();
}

TEST_F(WindowCommandsTest, SetWindowRaisesSizesToTheMinimumAndTakesOverText) {
  EXPECT_EQ(SYS_HasWindow(), 0);
  OpenWindow(10, 10);
  EXPECT_EQ(SYS_HasWindow(), 1);
  EXPECT_EQ(WIN_Width(), 64);
  EXPECT_EQ(WIN_Height(), 48);
  EXPECT_EQ(WIN_CurrentImage(), kWinPrimaryImageId);
  // Negative scale (resizable) and huge minimum sizes are taken without complaint.
  Result r(Call(SetWindow, {"t", 320, 240, 0, -3, 1e12, -1e12}));
  EXPECT_EQ(WIN_Width(), 320);
  EXPECT_EQ(WIN_Height(), 240);
  // The next run starts without a window again.
  SYS_Release();
  SYS_Init();
  EXPECT_EQ(SYS_HasWindow(), 0);
  EXPECT_EQ(SYS_Justification(), -1);
}

TEST_F(WindowCommandsTest, MouseDownReadsButtonsAndWheelAndClearsOnRequest) {
  SYS_MouseDown(0);
  SYS_MouseWheel(-2);
  struct Case {
    std::vector<Arg> args;
    double expected;
  };
  const Case cases[] = {
      {{0}, 1},     {{1}, 0},  {{2}, -2},    {{3}, 0},     {{-1}, 0},
      {{0.9}, 1},   // truncated to button 0
      {{0, 1}, 1},  // read, then cleared
      {{0}, 0},     {{2, 0}, -2}, {{2, 1}, -2}, {{2}, 0},
      {{3, 1}, 0},  // other buttons ignore the clear argument
  };
  for (const Case& c : cases) EXPECT_EQ(NumberOf(MouseDown, c.args), c.expected);
  SYS_MouseMove(12, -7);
  EXPECT_EQ(NumberOf(MouseX, {}), 12);
  EXPECT_EQ(NumberOf(MouseY, {}), -7);
}

TEST_F(WindowCommandsTest, KeyDownReadsFlagsAndClearsOnRequest) {
  SYS_KeyDown(65);
  SYS_KeyDown(255);
  struct Case {
    std::vector<Arg> args;
    double expected;
  };
  const Case cases[] = {
      {{65}, 1}, {{66}, 0}, {{256}, 0}, {{-5}, 0}, {{1e300}, 0}, {{255.7}, 1},
      {{65, 0}, 1}, {{65, 1}, 1}, {{65}, 0},  // cleared until the window reports it again
  };
  for (const Case& c : cases) EXPECT_EQ(NumberOf(KeyDown, c.args), c.expected);
  SYS_KeyDown(65);
  EXPECT_EQ(NumberOf(KeyDown, {65}), 1);
}

TEST_F(WindowCommandsTest, InkeyTakesTypedCodesOldestFirst) {
  EXPECT_EQ(NumberOf(Inkey, {}), 0);
  SYS_KeyChar('a');
  SYS_KeyChar('b');
  SYS_KeyChar(127);
  EXPECT_EQ(NumberOf(Inkey, {}), 97);
  EXPECT_EQ(NumberOf(Inkey, {}), 98);
  EXPECT_EQ(NumberOf(Inkey, {}), 127);
  EXPECT_EQ(NumberOf(Inkey, {}), 0);
}

TEST_F(WindowCommandsTest, AutoRedrawFlagAndDesktopSizeWithoutWindow) {
  Result off(Call(SetRedraw, {0}));
  EXPECT_EQ(WIN_AutoRedraw(), 0);
  Result on(Call(SetRedraw, {2.5}));
  EXPECT_EQ(WIN_AutoRedraw(), 2);
  EXPECT_GE(NumberOf(ScreenW, {}), 0);
  EXPECT_GE(NumberOf(ScreenH, {}), 0);
  EXPECT_EQ(NumberOf(WindowActive, {}), 0);
  Result redraw(Call(RedrawWindow, {}));  // nothing to present before a window exists
  EXPECT_TRUE(redraw.IsUnset());
}

// "ab" in the built-in font is 16 pixels wide.
TEST_F(WindowCommandsTest, WriteFollowsTheJustificationAndWriteLineReturnsToTheCaretX) {
  OpenWindow(200, 100);
  struct Case {
    int32_t justification;
    int32_t caretAfterWrite;
  };
  for (const Case& c : {Case{-1, 116}, Case{0, 100}, Case{1, 84}, Case{-7, 116}, Case{9, 84}}) {
    Result j(Call(SetJustification, {c.justification}));
    Result caret(Call(SetCaret, {100, 10}));
    Result w(Call(Write, {"ab"}));
    EXPECT_EQ(WIN_CaretX(), c.caretAfterWrite) << c.justification;
    EXPECT_EQ(WIN_CaretY(), 10);
    Result line(Call(WriteLine, {"ab"}));
    EXPECT_EQ(WIN_CaretX(), 100);
    EXPECT_EQ(WIN_CaretY(), 26);
  }
  // Without an argument WriteLine and Center only move to the next line.
  Result caret(Call(SetCaret, {30, 40}));
  Result empty(Call(WriteLine, {}));
  Result centred(Call(Center, {}));
  EXPECT_EQ(WIN_CaretX(), 30);
  EXPECT_EQ(WIN_CaretY(), 72);
}

TEST_F(WindowCommandsTest, CenterIgnoresTheJustificationAndDrawsCentred) {
  OpenWindow(200, 100);
  Result j(Call(SetJustification, {1}));
  Result colour(Call(SetColor, {255, 255, 255}));
  Result caret(Call(SetCaret, {100, 10}));
  Result c(Call(Center, {"ab"}));
  EXPECT_EQ(WIN_CaretX(), 100);
  EXPECT_EQ(WIN_CaretY(), 26);
  // The ink of "ab" lies between x 92 and 108 and nowhere else on its row band.
  int32_t inkLeft = 200, inkRight = -1;
  for (int32_t y = 10; y < 26; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      if (Pixel(x, y) != 0xFF000000u) {
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x);
      }
    }
  }
  EXPECT_GE(inkLeft, 92);
  EXPECT_LT(inkRight, 108);
  EXPECT_LE(inkLeft, inkRight);
}

TEST_F(WindowCommandsTest, ClipboardAndDialogsWithoutDisplayGiveEmptyTextsAndResetInput) {
  // Headless, the clipboard is the offscreen display's own, or none at all; either way an empty
  // text leaves it as it was.
  Result set(Call(SetClipboard, {"text"}));
  std::string held = Result(Call(GetClipboard, {})).Text();
  EXPECT_TRUE(held == "text" || held == "") << held;
  Result empty(Call(SetClipboard, {""}));
  EXPECT_EQ(Result(Call(GetClipboard, {})).Text(), held);
  for (SystemCommand dialog : {OpenFileDialog, SaveFileDialog}) {
    SYS_KeyDown(65);
    SYS_MouseDown(1);
    SYS_KeyChar('x');
    EXPECT_EQ(Result(Call(dialog, {"png"})).Text(), "");
    EXPECT_EQ(Result(Call(dialog, {})).Text(), "");
    EXPECT_EQ(SYS_KeyFlag(65), 0);
    EXPECT_EQ(SYS_MouseButtonSlot(1), 0);
    EXPECT_EQ(SYS_RingCount(), 0);
  }
}

TEST_F(WindowCommandsTest, ErrorTextsOfTheIdChecks) {
  struct Case {
    SystemCommand command;
    std::vector<Arg> args;
    const char* message;
  };
  const Case cases[] = {
      {SetImage, {5}, "Image does not exist (SYS_SET_IMAGE)"},
      {CreateImageLegacy, {65537, 10, 10}, "Invalid image identifier (SYS_CREATE_IMAGE_LEGACY)"},
      {LoadImageLegacy, {1e300, "x.png"}, "Invalid image identifier (SYS_LOAD_IMAGE_LEGACY)"},
      {FreeImage, {65538}, "Invalid image identifier (SYS_FREE_IMAGE)"},
      {CreateFontLegacy, {16384, "Sans", 12}, "Invalid font identifier (SYS_CREATE_FONT_LEGACY)"},
      {LoadFontLegacy, {16384, "f"}, "Invalid font identifier (SYS_LOAD_FONT_LEGACY)"},
  };
  for (const Case& c : cases) {
    Result result(Call(c.command, c.args));
    EXPECT_TRUE(result.IsUnset());
    EXPECT_EQ(std::string(RENV_Error()), std::string(":0: runtime error: ") + c.message);
  }
  // The refused calls created nothing.
  EXPECT_EQ(WIN_ImageExists(kWinPrimaryImageId), 0);
  EXPECT_EQ(WIN_FontExists(16384), 0);
}

TEST_F(WindowCommandsTest, SetImageOfAnUnknownIdKeepsTheTarget) {
  OpenWindow(64, 48);
  double id = NumberOf(CreateImage, {4, 4});
  Result select(Call(SetImage, {id}));
  EXPECT_EQ(WIN_CurrentImage(), id);
  Result bad(Call(SetImage, {id + 1}));
  EXPECT_EQ(WIN_CurrentImage(), id);
  // The drawing target is neither freed nor replaced.
  Result freed(Call(FreeImage, {id}));
  Result replaced(Call(CreateImageLegacy, {id, 1, 1}));
  EXPECT_EQ(NumberOf(ImageWidth, {}), 4);
  Result back(Call(SetImage, {kWinPrimaryImageId}));
  Result freedNow(Call(FreeImage, {id}));
  EXPECT_EQ(NumberOf(ImageExists, {id}), 0);
}

}  // namespace
