// The window's line editor (ReadLine with a window open), driven by a fake clock whose message
// pumps deliver typed codes: editing rules, numeric input, the maximum length, the blinking
// cursor, closing the window, and the screen and state it puts back.
#include "commands/window_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "command_call.h"
#include "commands/drawing_commands.h"
#include "commands/font_commands.h"
#include "commands/image_commands.h"
#include "commands/input_state.h"
#include "commands/line_input.h"
#include "fake_clock.h"
#include "window_fixture.h"

namespace {

using cmdtest::Arg;
using cmdtest::Call;
using cmdtest::FakeClock;
using cmdtest::Result;

constexpr uint32_t kBlack = 0xFF000000u;

class WindowLineInputTest : public cmdtest::WindowCommandsFixture {
 protected:
  void SetUp() override {
    FakeClock::Install(0);
    WindowCommandsFixture::SetUp();
    OpenWindow(200, 100);
    WIN_SetCaret(10, 20);
  }
  void TearDown() override {
    WindowCommandsFixture::TearDown();
    FakeClock::Uninstall();
  }

  // A test whose input never ends the line closes the window instead of hanging.
  static void StopRunaway(int32_t pump) {
    if (pump > 5000) SYS_TerminateProgram();
  }

  // Types the codes of each entry at that pump of the next line input (pumps count from 1).
  static void TypeAt(std::map<int32_t, std::vector<int32_t>> script) {
    FakeClock::pumps = 0;
    FakeClock::onPump = [script](int32_t pump) {
      StopRunaway(pump);
      auto it = script.find(pump);
      if (it == script.end()) return;
      for (int32_t code : it->second) SYS_KeyChar(code);
    };
  }
  static std::vector<int32_t> Codes(const std::string& text) {
    return std::vector<int32_t>(text.begin(), text.end());
  }

  // Pixels in the text band of the caret row (y 20 to 35) between x0 and x1 that are not black.
  static int32_t InkBetween(int32_t x0, int32_t x1) {
    int32_t ink = 0;
    for (int32_t y = 20; y < 36; ++y)
      for (int32_t x = x0; x < x1; ++x) ink += Pixel(x, y) != kBlack;
    return ink;
  }
};

TEST_F(WindowLineInputTest, EditingRules) {
  struct Case {
    std::vector<Arg> args;
    std::vector<int32_t> codes;
    std::string text;
  };
  const Case cases[] = {
      {{}, Codes("hi\r"), "hi"},
      {{}, Codes("hi\n"), "hi"},
      {{}, {'a', 'b', 'c', 8, 8, 'd', 13}, "ad"},
      {{}, {8, 8, 'x', 13}, "x"},                      // backspace on an empty text
      {{}, {'a', 1, 9, 27, 31, 'b', 13}, "ab"},        // other control codes are ignored
      {{}, {'a', 13, 'b'}, "ab"},                      // codes behind the return still count
      {{}, {127, 255, 321, 13}, "\x7f\xff" "A"},       // 127 and up are kept; low byte only
      {{3}, Codes("abcd\r"), "abc"},                   // a fourth character is refused
      {{3, 0}, {'a', 'b', 'c', 8, 'd', 'e', 13}, "abd"},
      {{0}, Codes("abcdef\r"), "abcdef"},              // a maximum below 1 is none
      {{-4}, Codes("abcdef\r"), "abcdef"},
      {{0, 2}, Codes("-1.5\r"), "-1.5"},               // type 2 is text
  };
  for (const Case& c : cases) {
    TypeAt({{1, c.codes}});
    Result r(Call(ReadLine, c.args));
    EXPECT_EQ(r.Text(), c.text);
    EXPECT_EQ(FakeClock::pumps, 2);  // typed during the first pass, done at the second
  }
}

TEST_F(WindowLineInputTest, NumericInputAcceptsDigitsOneLeadingMinusAndOnePoint) {
  struct Case {
    std::vector<Arg> args;
    std::vector<int32_t> codes;
    double number;
  };
  const Case cases[] = {
      {{0, 1}, Codes("-1-2.3.4x5\r"), -12.345},
      {{0, 257}, Codes("7a\r"), 7},             // the type's low byte selects numeric input
      {{0, 1}, Codes("\r"), 0},                 // an empty numeric input is 0
      {{0, 1}, {'1', '.', 8, '.', '5', 13}, 1.5},  // backspace gives the point back
      {{0, 1}, {'-', 8, '3', '-', 13}, 3},      // "-" only while the text is empty
      {{2, 1}, Codes("123\r"), 12},
  };
  for (const Case& c : cases) {
    TypeAt({{1, c.codes}});
    Result r(Call(ReadLine, c.args));
    EXPECT_TRUE(r.IsNumber(c.number)) << r.v.type << " " << r.Number();
  }
}

TEST_F(WindowLineInputTest, CursorBlinksEveryQuarterSecondAndKeysShowItAgain) {
  // "ab" ends at x 26; the cursor "_" is drawn right after it. The keys typed during pass 1
  // are taken at pass 2, which restarts the blink: pass k shows the cursor for k - 2 below 250.
  std::map<int32_t, int32_t> cursorInk;
  FakeClock::onPump = [&](int32_t pump) {
    StopRunaway(pump);
    if (pump == 1) {
      SYS_KeyChar('a');
      SYS_KeyChar('b');
    }
    if (pump == 2 || pump == 251 || pump == 252 || pump == 501 || pump == 502 || pump == 800)
      cursorInk[pump] = InkBetween(26, 34);
    if (pump == 800) SYS_KeyChar('c');  // refused over the maximum, but shows the cursor
    if (pump == 801) cursorInk[pump] = InkBetween(26, 34);
    if (pump == 802) SYS_KeyChar(13);
  };
  Result r(Call(ReadLine, {2}));
  EXPECT_EQ(r.Text(), "ab");
  EXPECT_GT(cursorInk[2], 0);
  EXPECT_GT(cursorInk[251], 0);
  EXPECT_EQ(cursorInk[252], 0);
  EXPECT_EQ(cursorInk[501], 0);
  EXPECT_GT(cursorInk[502], 0);
  EXPECT_EQ(cursorInk[800], 0);
  EXPECT_GT(cursorInk[801], 0);
  // The final text stays on the screen, without the cursor.
  EXPECT_GT(InkBetween(10, 26), 0);
  EXPECT_EQ(InkBetween(26, 200), 0);
}

TEST_F(WindowLineInputTest, ClosingTheWindowEndsTheInputWithTheTextSoFar) {
  FakeClock::onPump = [](int32_t pump) {
    if (pump == 1) for (int32_t c : Codes("par")) SYS_KeyChar(c);
    if (pump == 5) SYS_TerminateProgram();
  };
  Result r(Call(ReadLine, {}));
  EXPECT_EQ(r.Text(), "par");
  EXPECT_EQ(FakeClock::pumps, 5);
  EXPECT_EQ(WIN_ImageExists(kWinLineInputImageId), 0);
}

TEST_F(WindowLineInputTest, PutsBackTheScreenTargetColourAutoRedrawAndLineStart) {
  Result blue(Call(SetColor, {0, 0, 200}));
  Result cls(Call(Cls, {}));
  Result image(Call(CreateImage, {8, 8}));
  Result select(Call(SetImage, {image.Number()}));
  Result colour(Call(SetColor, {1, 2, 3}));
  WIN_SetCaret(10, 20);
  Result left(Call(SetJustification, {-1}));
  WIN_Write("x", -1, 0);  // the caret now stands at x 18, its line start at 10
  WIN_SetAutoRedraw(1);
  // Nothing typed: every pass drew the cursor, and the empty final text draws nothing.
  TypeAt({{300, {13}}});
  Result r(Call(ReadLine, {}));
  EXPECT_EQ(r.Text(), "");
  EXPECT_EQ(WIN_CurrentImage(), image.Number());
  EXPECT_EQ(WIN_AutoRedraw(), 1);
  uint8_t red, green, b, a;
  WIN_GetColor(&red, &green, &b, &a);
  EXPECT_EQ((std::vector<int>{red, green, b, a}), (std::vector<int>{1, 2, 3, 255}));
  EXPECT_EQ(WIN_CaretX(), 10);
  EXPECT_EQ(WIN_CaretY(), 36);
  EXPECT_EQ(WIN_ImageExists(kWinLineInputImageId), 0);
  Result back(Call(SetImage, {kWinPrimaryImageId}));
  int32_t changed = 0;
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 200; ++x) changed += Pixel(x, y) != 0xFF0000C8u;
  EXPECT_EQ(changed, 0);
}

TEST_F(WindowLineInputTest, RightJustifiedInputKeepsTheCursorAtTheCaret) {
  Result j(Call(SetJustification, {1}));
  WIN_SetCaret(100, 20);
  int32_t leftInk = -1, cursorInk = -1;
  FakeClock::onPump = [&](int32_t pump) {
    StopRunaway(pump);
    if (pump == 1) SYS_KeyChar('w');
    if (pump == 2) {
      leftInk = InkBetween(92, 100);  // "w" ends at the caret
      cursorInk = InkBetween(100, 108);
      SYS_KeyChar(13);
    }
  };
  Result r(Call(ReadLine, {}));
  EXPECT_EQ(r.Text(), "w");
  EXPECT_GT(leftInk, 0);
  EXPECT_GT(cursorInk, 0);
  EXPECT_EQ(WIN_CaretX(), 100);
  EXPECT_EQ(WIN_CaretY(), 36);
}

// A window whose back buffer could not be made (too many pixels): there is nothing to copy or
// draw into, and the input still takes its text and ends.
TEST_F(WindowLineInputTest, WithoutBackBufferTheInputStillEnds) {
  OpenWindow(100000, 100000);
  ASSERT_EQ(WIN_ImageExists(kWinPrimaryImageId), 0);
  TypeAt({{1, Codes("ok\r")}});
  Result r(Call(ReadLine, {}));
  EXPECT_EQ(r.Text(), "ok");
  EXPECT_EQ(WIN_ImageExists(kWinLineInputImageId), 0);
}

}  // namespace
