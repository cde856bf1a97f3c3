// The display backends behind platform.h, internal to window/. platform.cpp starts them in order
// and hands every call to the one that started: SDL first (X11 or Wayland, or its offscreen
// display), Xlib where SDL's library is missing but an X display can be opened, and otherwise a
// headless stand-in of its own. Each backend's functions keep platform.h's contract; they are
// called only after their Start succeeded.
#pragma once

#include <cstdint>
#include <string>

#include "window/platform.h"

namespace renv::win {

enum class VideoStart {
  kDisplay,    // a real display: windows are shown
  kHeadless,   // the backend runs without a display (SDL's offscreen display)
  kNone,       // the library is there but nothing could be started
  kNoLibrary,  // the library is missing; nothing was said about it
};

// platform_sdl.cpp
namespace sdl {
VideoStart Start(std::string* missingReason);
void DisplaySize(int32_t* width, int32_t* height);
Rect WorkArea();
int32_t RefreshHz();
void SetPresenter(Presenter presenter);
bool OpenWindow(const char* title, const WindowLayout& layout, int32_t x, int32_t y);
void CloseWindow();
bool HasWindow();
bool ClientSize(int32_t* width, int32_t* height);
void Present(const uint32_t* pixels, int32_t width, int32_t height);
void Pump(void (*handler)(const PlatformEvent& event));
bool SetClipboard(const std::string& utf8);
bool GetClipboard(std::string* utf8);
void MessageBox(const std::string& captionUtf8, const std::string& textUtf8);
}  // namespace sdl

// platform_x11.cpp: kDisplay, or kNoLibrary / kNone (no display to connect to) without a word.
namespace xlib {
VideoStart Start();
void DisplaySize(int32_t* width, int32_t* height);
Rect WorkArea();
int32_t RefreshHz();
bool OpenWindow(const char* title, const WindowLayout& layout, int32_t x, int32_t y);
void CloseWindow();
bool HasWindow();
bool ClientSize(int32_t* width, int32_t* height);
void Present(const uint32_t* pixels, int32_t width, int32_t height);
void Pump(void (*handler)(const PlatformEvent& event));
bool SetClipboard(const std::string& utf8);
bool GetClipboard(std::string* utf8);
void MessageBox(const std::string& captionUtf8, const std::string& textUtf8);
}  // namespace xlib

}  // namespace renv::win
