// The window on a real X server (a private Xvfb): sizes and placement of every mode, presentation
// compared pixel for pixel with the back buffer, and keyboard, mouse, focus and close events
// injected from outside with xdotool and Xlib, arriving at recording event sinks. Built twice:
// on SDL, and with RENV_TEST_WITHOUT_SDL on the Xlib backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/dynamic_library.h"
#include "image/tovrik_image.h"
#include "window/platform.h"
#include "window/windowing.h"
#include "xvfb_session.h"

namespace {

// ---- Recording sinks -----------------------------------------------------------------------------

std::vector<std::string> sEvents;

void Record(const std::string& e) { sEvents.push_back(e); }
const WIN_EventSinks kRecorder{
    [](int32_t k) { Record("down " + std::to_string(k)); },
    [](int32_t k) { Record("up " + std::to_string(k)); },
    [](int32_t c) { Record("char " + std::to_string(c)); },
    [](int32_t x, int32_t y) { Record("move " + std::to_string(x) + "," + std::to_string(y)); },
    [](int32_t b) { Record("press " + std::to_string(b)); },
    [](int32_t b) { Record("release " + std::to_string(b)); },
    [](int32_t n) { Record("wheel " + std::to_string(n)); },
    [](int32_t a) { Record("focus " + std::to_string(a)); },
    [] { Record("close"); },
};

// Pumps the window until the predicate holds or two seconds pass.
bool PumpUntil(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    WIN_Update();
    if (done()) return true;
    usleep(2000);
  }
  return false;
}

bool Seen(const std::string& e) {
  for (const std::string& s : sEvents)
    if (s == e) return true;
  return false;
}

// Pumps until the last expected event arrived (and a little longer for stragglers); returns the
// key and character events only.
std::vector<std::string> KeyEvents(const std::string& last) {
  PumpUntil([&] { return Seen(last); });
  usleep(30000);
  WIN_Update();
  std::vector<std::string> keys;
  for (const std::string& s : sEvents)
    if (s.rfind("down", 0) == 0 || s.rfind("up", 0) == 0 || s.rfind("char", 0) == 0)
      keys.push_back(s);
  return keys;
}

using Events = std::vector<std::string>;

class XvfbEnvironment : public testing::Environment {
 public:
  void SetUp() override {
#ifdef RENV_TEST_WITHOUT_SDL
    // The same tests on the Xlib backend: SDL refused, as on a machine that lacks it.
    renv::RefuseLibraryForTesting("libSDL2-2.0.so.0");
#endif
    ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
  }
  void TearDown() override { xvfb::Stop(); }
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new XvfbEnvironment);

class OnScreen : public testing::Test {
 protected:
  void SetUp() override {
    WIN_Init();
    WIN_SetEventSinks(kRecorder);
    WIN_SetAutoRedraw(0);
    sEvents.clear();
  }
  void TearDown() override { WIN_Close(); }

  // Opens the window and waits until the X server shows it with the focus.
  Window Open(const char* title, int32_t w, int32_t h, int32_t fullScreen, int32_t scale,
              int32_t minW = 64, int32_t minH = 48) {
    WIN_Set(title, w, h, fullScreen, scale, minW, minH);
    Window x = 0;
    PumpUntil([&] { return (x = xvfb::FindWindow(title)) != 0 && WIN_Active(); });
    sEvents.clear();
    return x;
  }

  // Fills the back buffer with a pattern in which neighbouring pixels all differ.
  static void DrawPattern(int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        WIN_SetColor((x * 7 + y * 3) & 255, (x * 13 + y * 29) & 255, (x ^ y) * 5 & 255, 255);
        WIN_SetPixel(x, y);
      }
  }
};

// ---- Modes and sizes ---------------------------------------------------------------------------

TEST_F(OnScreen, ScaledWindowIsFixedCentredAndMapsTheMouse) {
  Window w = Open("scaled", 320, 200, 0, 2);
  ASSERT_NE(w, 0u);
  xvfb::Geometry g = xvfb::GetGeometry(w);
  EXPECT_EQ(g.w, 640);
  EXPECT_EQ(g.h, 400);
  EXPECT_EQ(g.x, xvfb::kScreenWidth / 2 - 320);
  EXPECT_EQ(g.y, xvfb::kScreenHeight / 2 - 200);
  int minW, minH;
  xvfb::MinimumSize(w, &minW, &minH);
  EXPECT_EQ(minW, 640);  // a fixed window: minimum = maximum = its size
  EXPECT_EQ(minH, 400);
  EXPECT_EQ(WIN_Width(), 320);
  xvfb::Run("xdotool mousemove " + std::to_string(g.x + 101) + " " + std::to_string(g.y + 51));
  EXPECT_TRUE(PumpUntil([] { return Seen("move 50,25"); }));
}

TEST_F(OnScreen, ResizableWindowHasItsMinimumAndAdoptsNewSizes) {
  Window w = Open("resizable", 320, 240, 0, 0, 100, 80);
  ASSERT_NE(w, 0u);
  xvfb::Geometry g = xvfb::GetGeometry(w);
  EXPECT_EQ(g.w, 320);
  EXPECT_EQ(g.h, 240);
  int minW, minH;
  xvfb::MinimumSize(w, &minW, &minH);
  EXPECT_EQ(minW, 100);
  EXPECT_EQ(minH, 80);
  WIN_SetColor(200, 100, 50, 255);
  WIN_FillRect(0, 0, 10, 10);
  WIN_FillRect(310, 230, 10, 10);
  xvfb::Run("xdotool windowsize " + std::to_string(w) + " 500 300");
  ASSERT_TRUE(PumpUntil([] { return WIN_Width() == 500 && WIN_Height() == 300; }));
  uint8_t r, g8, b, a;
  ASSERT_EQ(WIN_GetPixel(0, 0, &r, &g8, &b, &a), 1);
  EXPECT_EQ(r, 200);
  ASSERT_EQ(WIN_GetPixel(315, 235, &r, &g8, &b, &a), 1);  // the old picture stays top-left
  EXPECT_EQ(r, 200);
  ASSERT_EQ(WIN_GetPixel(499, 299, &r, &g8, &b, &a), 1);  // new area black
  EXPECT_EQ(r, 0);
  // A resizable window maps one to one.
  xvfb::Geometry now = xvfb::GetGeometry(w);
  xvfb::Run("xdotool mousemove " + std::to_string(now.x + 450) + " " + std::to_string(now.y + 7));
  EXPECT_TRUE(PumpUntil([] { return Seen("move 450,7"); }));
}

TEST_F(OnScreen, FullScreenCoversTheDisplay) {
  Window w = Open("full", 640, 480, 1, 3);
  ASSERT_NE(w, 0u);
  xvfb::Geometry g = xvfb::GetGeometry(w);
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.w, xvfb::kScreenWidth);
  EXPECT_EQ(g.h, xvfb::kScreenHeight);
  EXPECT_EQ(WIN_Width(), 640);
  EXPECT_EQ(WIN_ScreenWidth(), xvfb::kScreenWidth);
  EXPECT_EQ(WIN_ScreenHeight(), xvfb::kScreenHeight);
  xvfb::Run("xdotool mousemove 1279 1023");
  EXPECT_TRUE(PumpUntil([] { return Seen("move 639,479"); }));
}

TEST_F(OnScreen, SecondSetWindowReplacesTheWindow) {
  Window first = Open("first", 100, 80, 0, 1);
  ASSERT_NE(first, 0u);
  Window second = Open("second", 200, 100, 0, 2);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(xvfb::FindWindow("first"), 0u);
  EXPECT_EQ(xvfb::GetGeometry(second).w, 400);
}

TEST_F(OnScreen, OversizedWindowsAreRefusedWithoutHarm) {
  // Larger than any X window can be: the back buffer still exists, the window does not.
  WIN_Set("huge", 20000, 100, 0, 1, 64, 48);
  EXPECT_EQ(WIN_HasWindow(), 1);
  EXPECT_EQ(WIN_Width(), 20000);
  EXPECT_EQ(WIN_ImageExists(kWinPrimaryImageId), 1);
  EXPECT_EQ(xvfb::FindWindow("huge"), 0u);
  WIN_Set("huge2", 5000, 100, 0, 4, 64, 48);
  WIN_SetAutoRedraw(1);
  WIN_SetPixel(4999, 99);
  WIN_Update();
  // A later ordinary window works again.
  EXPECT_NE(Open("after", 64, 48, 0, 1), 0u);
}

// ---- Presentation --------------------------------------------------------------------------------

class Presentation : public OnScreen, public testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(Presentation, ScreenShowsTheBackBufferScaledPixelForPixel) {
  const auto [scale, renderer] = GetParam();
  renv::win::PlatformSetPresenter(renderer ? renv::win::Presenter::kRenderer
                                           : renv::win::Presenter::kWindowSurface);
  const int32_t w = 80, h = 60;
  Window x = Open("present", w, h, 0, scale);
  ASSERT_NE(x, 0u);
  DrawPattern(w, h);
  WIN_Redraw();
  char path[] = "/tmp/renv_present_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(WIN_SaveImage(kWinPrimaryImageId, path), 1);
  Image* saved = IMG_Load(path);
  std::remove(path);
  ASSERT_NE(saved, nullptr);
  xvfb::Geometry g = xvfb::GetGeometry(x);
  ASSERT_EQ(g.w, w * scale);
  int mismatches = 0;
  std::vector<uint32_t> shot;
  // The picture may take a moment to reach the server's frame buffer.
  for (int attempt = 0; attempt < 50; ++attempt) {
    shot = xvfb::Screenshot(g.x, g.y, g.w, g.h);
    mismatches = 0;
    for (int sy = 0; sy < g.h; ++sy)
      for (int sx = 0; sx < g.w; ++sx) {
        uint32_t expect = saved->buffer[(sy / scale) * w + sx / scale] & 0xFFFFFFu;
        if (shot[static_cast<size_t>(sy * g.w + sx)] != expect) ++mismatches;
      }
    if (mismatches == 0) break;
    usleep(20000);
    WIN_Update();
  }
  IMG_Free(saved);
  EXPECT_EQ(mismatches, 0);
  renv::win::PlatformSetPresenter(renv::win::Presenter::kWindowSurface);
}

// Automatic presentations that come faster than the display refreshes are coalesced, but the
// last drawing is on screen after the next pump.
TEST_F(OnScreen, AutoRedrawLeavesNoDrawingUnshownAtAPump) {
  Window x = Open("auto", 100, 50, 0, 1);
  ASSERT_NE(x, 0u);
  WIN_SetAutoRedraw(1);
  for (int32_t i = 0; i < 5000; ++i) {
    WIN_SetColor(i & 255, 0, 0, 255);
    WIN_SetPixel(i % 100, (i / 100) % 50);
  }
  WIN_SetColor(0, 255, 0, 255);
  WIN_SetPixel(99, 49);  // the very last drawing
  WIN_Update();
  xvfb::Geometry g = xvfb::GetGeometry(x);
  bool shown = false;
  for (int attempt = 0; attempt < 50 && !shown; ++attempt, usleep(20000))
    shown = xvfb::Screenshot(g.x + 99, g.y + 49, 1, 1)[0] == 0x00FF00u;
  EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Scales, Presentation,
                         testing::Combine(testing::Values(1, 2, 3), testing::Values(false, true)));

// ---- Keyboard --------------------------------------------------------------------------------------

TEST_F(OnScreen, KeysAndCharacters) {
  ASSERT_NE(Open("keys", 64, 48, 0, 1), 0u);
  // xdotool releases a combination's keys in the order it pressed them.
  xvfb::Run("xdotool key a shift+b Delete BackSpace Return Escape Tab ctrl+c KP_Enter F1");
  Events got = KeyEvents("up 112");
  EXPECT_EQ(got, (Events{"down 65",  "char 97",  "up 65",                          // a
                         "down 16",  "down 66",  "char 66", "up 16", "up 66",      // B
                         "down 46",  "char 127", "up 46",                          // Delete
                         "down 8",   "char 8",   "up 8",                           // Backspace
                         "down 13",  "char 13",  "up 13",                          // Return
                         "down 27",  "char 27",  "up 27",                          // Escape
                         "down 9",   "char 9",   "up 9",                           // Tab
                         "down 17",  "down 67",  "char 3",  "up 17", "up 67",      // Ctrl+C
                         "down 13",  "char 13",  "up 13",                          // keypad Enter
                         "down 112", "up 112"}));                                  // F1
}

TEST_F(OnScreen, AltCombinationsAreNotReported) {
  ASSERT_NE(Open("alt", 64, 48, 0, 1), 0u);
  xvfb::Run("xdotool key alt+x F10 z");
  Events got = KeyEvents("up 90");
  EXPECT_EQ(got, (Events{"up 18", "up 88", "up 121", "down 90", "char 122", "up 90"}));
}

TEST_F(OnScreen, TypedTextKeepsItsCase) {
  ASSERT_NE(Open("text", 64, 48, 0, 1), 0u);
  xvfb::Run("xdotool type --delay 5 'Hi!'");
  PumpUntil([] { return Seen("char 33"); });
  Events chars;
  for (const std::string& s : sEvents)
    if (s.rfind("char", 0) == 0) chars.push_back(s);
  EXPECT_EQ(chars, (Events{"char 72", "char 105", "char 33"}));
}

TEST_F(OnScreen, HeldKeyRepeatsKeyDownsWithoutKeyUps) {
  ASSERT_NE(Open("repeat", 64, 48, 0, 1), 0u);
  xvfb::Run("xdotool keydown a sleep 0.9 keyup a");
  Events got = KeyEvents("up 65");
  int downs = 0, ups = 0, chars = 0;
  for (const std::string& s : got) {
    downs += s == "down 65";
    ups += s == "up 65";
    chars += s == "char 97";
  }
  EXPECT_GE(downs, 3);
  EXPECT_EQ(chars, downs);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(got.back(), "up 65");
}

TEST_F(OnScreen, GermanLayoutAltGrAndLetters) {
  ASSERT_EQ(xvfb::Run("setxkbmap de"), 0);
  ASSERT_NE(Open("german", 64, 48, 0, 1), 0u);
  // AltGr+Q types @ and AltGr+E the euro sign (128 in Windows-1252) with no Alt press; the key
  // at the Y position types z and reports VK_Z; o-umlaut is typed as 246.
  xvfb::Run("xdotool key ISO_Level3_Shift+q ISO_Level3_Shift+e z odiaeresis");
  Events got = KeyEvents("char 246");
  xvfb::Run("setxkbmap us");
  EXPECT_EQ(got, (Events{"down 81", "char 64", "up 18", "up 81",     // AltGr+Q
                         "down 69", "char 128", "up 18", "up 69",    // AltGr+E
                         "down 90", "char 122", "up 90",             // z
                         "down 186", "char 246", "up 186"}));        // o-umlaut, US ; position
}

// ---- Mouse, focus, close -----------------------------------------------------------------------------

TEST_F(OnScreen, ButtonsAndWheel) {
  Window w = Open("mouse", 320, 200, 0, 2);
  ASSERT_NE(w, 0u);
  xvfb::Geometry g = xvfb::GetGeometry(w);
  xvfb::Run("xdotool mousemove " + std::to_string(g.x + 10) + " " + std::to_string(g.y + 10) +
            " click 1 click 3 click 2 click 4 click 4 click 5");
  PumpUntil([] { return Seen("wheel -1"); });
  Events buttons;
  for (const std::string& s : sEvents)
    if (s.rfind("move", 0) != 0) buttons.push_back(s);
  EXPECT_EQ(buttons, (Events{"press 0", "release 0", "press 1", "release 1", "wheel 1",
                             "wheel 1", "wheel -1"}));
}

TEST_F(OnScreen, FocusChangesReachTheSink) {
  Window w = Open("focus", 64, 48, 0, 1);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(WIN_Active(), 1);
  Window thief = xvfb::FocusThief();
  EXPECT_TRUE(PumpUntil([] { return Seen("focus 0"); }));
  EXPECT_EQ(WIN_Active(), 0);
  xvfb::FocusWindow(w);
  EXPECT_TRUE(PumpUntil([] { return Seen("focus 1"); }));
  EXPECT_EQ(WIN_Active(), 1);
  XDestroyWindow(xvfb::Connection(), thief);
  XSync(xvfb::Connection(), False);
}

TEST_F(OnScreen, WindowManagerCloseEndsTheProgram) {
  Window w = Open("close", 64, 48, 0, 1);
  ASSERT_NE(w, 0u);
  xvfb::SendDelete(w);
  EXPECT_TRUE(PumpUntil([] { return Seen("close"); }));
  // The window itself stays until the run ends and closes it.
  EXPECT_NE(xvfb::FindWindow("close"), 0u);
  EXPECT_EQ(WIN_HasWindow(), 1);
}

}  // namespace
