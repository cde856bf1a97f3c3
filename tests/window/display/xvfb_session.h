// A private X server for the window tests: Xvfb on a free display number, started before the
// tests and stopped after them, plus the few X requests the tests need to look at the window from
// outside (geometry, size hints, screenshots, the window manager's delete message, focus).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace xvfb {

// Starts Xvfb with one 1280 x 1024 x 24 screen and points DISPLAY at it. False if it cannot be
// started within a few seconds.
bool Start();
void Stop();
Display* Connection();  // the tests' own connection

inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 1024;

// The top-level window with this title, or 0.
Window FindWindow(const std::string& title);

struct Geometry {
  int x, y, w, h;  // client area in root coordinates
};
Geometry GetGeometry(Window w);

// The minimum size in the window's size hints, or -1 x -1 if none is set.
void MinimumSize(Window w, int* minW, int* minH);

// Root-window pixels of a rectangle as 0xRRGGBB, row-major.
std::vector<uint32_t> Screenshot(int x, int y, int w, int h);

// Sends the window manager's close request (WM_PROTOCOLS / WM_DELETE_WINDOW).
void SendDelete(Window w);

// A separate window of the tests', mapped and given the focus (takes it away from renv's).
Window FocusThief();
void FocusWindow(Window w);

// Runs a command with DISPLAY set; its exit status.
int Run(const std::string& command);

}  // namespace xvfb
