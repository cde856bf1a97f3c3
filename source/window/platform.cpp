// Chooses the display backend (platform_backends.h) and hands platform.h's calls to it.
//
// Without any backend the program still runs on a headless stand-in with the offscreen display's
// size and a clipboard only this process sees, and one line on standard error names SDL's missing
// library: installing it is what gives such a machine a display.
#include "common/dynamic_library.h"
#include "window/platform_backends.h"

namespace renv::win {

namespace {

enum class Backend { kNotStarted, kSdl, kXlib, kStandIn };
// Set once by PlatformStartVideo and then kept; the other functions choose their backend by it.
Backend sBackend = Backend::kNotStarted;
// Kept apart from sBackend because SDL can be the backend while no real display is there.
bool sDisplay = false;

constexpr int32_t kStandInWidth = 1024;
constexpr int32_t kStandInHeight = 768;
std::string sStandInClipboard;

}  // namespace

bool PlatformStartVideo() {
  // The first answer stands, a headless one included: a display that appears later is not looked
  // for.
  if (sBackend != Backend::kNotStarted) return sDisplay;
  std::string sdlMissing;
  const VideoStart sdl = sdl::Start(&sdlMissing);
  // Any answer but a missing library settles on SDL, even when it has no display. Xlib is tried
  // only when the SDL library cannot be had.
  if (sdl != VideoStart::kNoLibrary) {
    sBackend = Backend::kSdl;
    sDisplay = sdl == VideoStart::kDisplay;
  } else if (xlib::Start() == VideoStart::kDisplay) {
    sBackend = Backend::kXlib;
    sDisplay = true;
  } else {
    // Reached only when both backends have failed, so a machine that Xlib can serve gets no
    // message from here.
    ReportMissingLibrary(sdlMissing, "no display: windows stay headless");
    sBackend = Backend::kStandIn;
    sDisplay = false;
  }
  return sDisplay;
}

// Does not start the display system itself: before PlatformStartVideo has run, the size is 0 x 0.
void PlatformDisplaySize(int32_t* width, int32_t* height) {
  *width = *height = 0;
  switch (sBackend) {
    case Backend::kSdl: sdl::DisplaySize(width, height); break;
    case Backend::kXlib: xlib::DisplaySize(width, height); break;
    case Backend::kStandIn:
      *width = kStandInWidth;
      *height = kStandInHeight;
      break;
    case Backend::kNotStarted: break;
  }
}

Rect PlatformWorkArea() {
  if (sBackend == Backend::kSdl) return sdl::WorkArea();
  if (sBackend == Backend::kXlib) return xlib::WorkArea();
  int32_t w, h;
  PlatformDisplaySize(&w, &h);
  return {0, 0, w, h};
}

int32_t PlatformRefreshHz() {
  if (sBackend == Backend::kSdl) return sdl::RefreshHz();
  if (sBackend == Backend::kXlib) return xlib::RefreshHz();
  return 0;
}

// Only SDL has two presenters; Xlib's presentation is renv's own stretch either way.
void PlatformSetPresenter(Presenter presenter) { sdl::SetPresenter(presenter); }

bool PlatformOpenWindow(const char* title, const WindowLayout& layout, int32_t x, int32_t y) {
  // The old window goes first, so a failed open leaves no window at all rather than the previous
  // one.
  PlatformCloseWindow();
  if (!PlatformStartVideo()) return false;
  if (sBackend == Backend::kSdl) return sdl::OpenWindow(title, layout, x, y);
  if (sBackend == Backend::kXlib) return xlib::OpenWindow(title, layout, x, y);
  return false;
}

void PlatformCloseWindow() {
  if (sBackend == Backend::kSdl) sdl::CloseWindow();
  if (sBackend == Backend::kXlib) xlib::CloseWindow();
}

bool PlatformHasWindow() {
  if (sBackend == Backend::kSdl) return sdl::HasWindow();
  if (sBackend == Backend::kXlib) return xlib::HasWindow();
  return false;
}

bool PlatformClientSize(int32_t* width, int32_t* height) {
  if (sBackend == Backend::kSdl) return sdl::ClientSize(width, height);
  if (sBackend == Backend::kXlib) return xlib::ClientSize(width, height);
  return false;
}

void PlatformPresent(const uint32_t* pixels, int32_t width, int32_t height) {
  // The backends are handed only a non-null buffer with positive sizes.
  if (!pixels || width <= 0 || height <= 0) return;
  if (sBackend == Backend::kSdl) sdl::Present(pixels, width, height);
  if (sBackend == Backend::kXlib) xlib::Present(pixels, width, height);
}

void PlatformPump(void (*handler)(const PlatformEvent& event)) {
  // Tests the display and not just the backend: SDL running headless is not pumped either, and
  // handler is never called.
  if (!sDisplay) return;
  if (sBackend == Backend::kSdl) sdl::Pump(handler);
  if (sBackend == Backend::kXlib) xlib::Pump(handler);
}

bool PlatformSetClipboard(const std::string& utf8) {
  // The result is ignored on purpose: the clipboard needs a chosen backend, not a display, and a
  // headless SDL still gets the call.
  PlatformStartVideo();
  if (sBackend == Backend::kSdl) return sdl::SetClipboard(utf8);
  if (sBackend == Backend::kXlib) return xlib::SetClipboard(utf8);
  sStandInClipboard = utf8;
  return true;
}

bool PlatformGetClipboard(std::string* utf8) {
  PlatformStartVideo();
  if (sBackend == Backend::kSdl) return sdl::GetClipboard(utf8);
  if (sBackend == Backend::kXlib) return xlib::GetClipboard(utf8);
  utf8->assign(sStandInClipboard);
  // Empty text counts as no text: after setting "" this returns false, with *utf8 already
  // overwritten by the empty string.
  return !sStandInClipboard.empty();
}

void PlatformMessageBox(const std::string& captionUtf8, const std::string& textUtf8) {
  // May be the first call to start the display system; without a display it returns before either
  // backend is asked.
  if (!PlatformStartVideo()) return;
  if (sBackend == Backend::kSdl) sdl::MessageBox(captionUtf8, textUtf8);
  if (sBackend == Backend::kXlib) xlib::MessageBox(captionUtf8, textUtf8);
}

}  // namespace renv::win
