// The seam between the window's logic and the display system. platform_sdl.cpp implements it
// with SDL2 and is the only file that knows SDL; everything above it is plain code.
//
// The display system starts on the first call that needs it (PlatformStartVideo, or any call
// below that asks the display). Without an X11 or Wayland server it starts on an offscreen display
// instead: windows are then not created, presentation does nothing, and the display size is the
// offscreen display's. All functions run on the interpreter's thread.
#pragma once

#include <cstdint>
#include <string>

#include "window/window_logic.h"

namespace renv::win {

// ---- Display ------------------------------------------------------------------------------------

// Starts the display system once; later calls return the first answer. True when a real display
// is there (windows can be shown), false when running headless.
bool PlatformStartVideo();
// The display's size in pixels (1024 x 768 for the offscreen display; 0 x 0 if nothing starts).
void PlatformDisplaySize(int32_t* width, int32_t* height);
// The part of the display that windows may cover (without panels and docks).
Rect PlatformWorkArea();
// The display's refresh rate in Hz, or 0 when unknown.
int32_t PlatformRefreshHz();

// ---- The window ---------------------------------------------------------------------------------

// How the back buffer reaches the screen. Both stretch the whole buffer over the whole client
// area with nearest-neighbour sampling; the faster one under the common X servers is the default.
enum class Presenter { kRenderer, kWindowSurface };
void PlatformSetPresenter(Presenter presenter);

// Opens the window for a layout at the given client position (ignored in full screen), shows it,
// raises it and gives it the keyboard focus. False (no window) without a display or on failure.
bool PlatformOpenWindow(const char* title, const WindowLayout& layout, int32_t x, int32_t y);
void PlatformCloseWindow();
bool PlatformHasWindow();
// The current client size; false without a window.
bool PlatformClientSize(int32_t* width, int32_t* height);
// Stretches width x height pixels (A<<24|R<<16|G<<8|B, alpha ignored) over the client area and
// shows them. Nothing without a window.
void PlatformPresent(const uint32_t* pixels, int32_t width, int32_t height);

// ---- Events ---------------------------------------------------------------------------------------

enum class EventKind : uint8_t {
  kClose,        // the user asked to close the window
  kFocusGained,  // the window got the keyboard focus
  kFocusLost,
  kResized,      // the client area changed size
  kExposed,      // the window needs its picture again
  kKeyDown,      // key: scancode, keycode, mods (repeats arrive as more key-downs)
  kKeyUp,
  kText,         // text: UTF-8 typed characters; mods
  kMouseMove,    // x, y: client pixels
  kButtonDown,   // button: 0 left, 1 right (others are not reported)
  kButtonUp,
  kWheel,        // notches: signed, positive away from the user
};

struct PlatformEvent {
  EventKind kind;
  int32_t x, y;          // mouse position
  int32_t button;        // mouse button
  int32_t notches;       // wheel
  int32_t scancode;      // key (see key_translation.h)
  int32_t keycode;
  uint32_t mods;         // KeyMod bits
  char text[32];         // NUL-terminated UTF-8
};

// Hands every pending event to handler, then returns; never waits. Nothing without a display.
void PlatformPump(void (*handler)(const PlatformEvent& event));

// ---- Desktop services -------------------------------------------------------------------------------

// UTF-8 in and out. Setting returns false when it could not be done; reading gives false when the
// clipboard holds no text or there is no display.
bool PlatformSetClipboard(const std::string& utf8);
bool PlatformGetClipboard(std::string* utf8);
// A modal message box with one OK button, owned by the window if there is one. Without a display
// nothing is shown.
void PlatformMessageBox(const std::string& captionUtf8, const std::string& textUtf8);

}  // namespace renv::win
