// A run's command state with the window layer started and, on request, a headless window: the
// back buffer exists, nothing is shown. The display variables are removed first so that no test
// can open a real window or wait for a dialog.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "command_call.h"
#include "commands/syscmd.h"
#include "commands/window_commands.h"
#include "window/windowing.h"

namespace cmdtest {

class WindowCommandsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    SYS_Init();
  }
  void TearDown() override { SYS_Release(); }

  // SetWindow(title, w, h) on the offscreen display.
  static void OpenWindow(int32_t w, int32_t h) {
    Result r(Call(SetWindow, {"test", w, h}));
  }

  // The target's pixel as 0xAARRGGBB with the alpha byte on the 0-255 scale; 0xDEADBEEF outside.
  static uint32_t Pixel(int32_t x, int32_t y) {
    uint8_t r, g, b, a;
    if (!WIN_GetPixel(x, y, &r, &g, &b, &a)) return 0xDEADBEEFu;
    return uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
  }
};

}  // namespace cmdtest
