// The display system through SDL2 (Linux: X11 or Wayland; without either, SDL's offscreen
// display), the first backend platform.cpp tries. The only file of renv that includes SDL.
//
// Serves: one window in the three modes, presentation of the back buffer, the events of that
// window, the display size, the clipboard and the message box. Limitations: one display (the
// first); X11's clipboard lives in its owner, so text set here is served to other programs only
// while renv runs and pumps; there is no timer-resolution request (Linux sleeps are fine-grained).
//
// SDL is opened on first use (sdl::Start), not linked: a console program never loads it or the
// many libraries below it, and a machine without it falls back to Xlib or runs headless.
//
// SDL's own log goes nowhere, so nothing of it reaches the program's standard output, and SDL
// installs no signal handlers (Ctrl+C still ends renv the usual way).
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/dynamic_library.h"
#include "window/key_translation.h"
#include "window/platform_backends.h"

// Key events are handed on as USB HID usages, which SDL's scancodes are by definition.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_Z == 0x1D);
static_assert(SDL_SCANCODE_1 == 0x1E && SDL_SCANCODE_0 == 0x27);
static_assert(SDL_SCANCODE_KP_1 == 0x59 && SDL_SCANCODE_KP_PERIOD == 0x63);
static_assert(SDL_SCANCODE_NONUSBACKSLASH == 0x64 && SDL_SCANCODE_F24 == 0x73);
static_assert(SDL_SCANCODE_LCTRL == 0xE0 && SDL_SCANCODE_RGUI == 0xE7);
static_assert(SDL_SCANCODE_RALT == renv::win::kScanRightAlt);
static_assert(SDL_SCANCODE_MODE == renv::win::kScanMode);

namespace renv::win::sdl {

namespace {

// The SDL functions renv calls (their names without "SDL_"; the blits are SDL_BlitSurface's and
// SDL_BlitScaled's real names), resolved once from the versioned library.
#define RENV_SDL_FUNCTIONS(X) \
  X(CreateRGBSurfaceWithFormatFrom) \
  X(CreateRenderer) \
  X(CreateTexture) \
  X(CreateWindow) \
  X(DestroyRenderer) \
  X(DestroyTexture) \
  X(DestroyWindow) \
  X(FreeSurface) \
  X(GetClipboardText) \
  X(GetCurrentVideoDriver) \
  X(GetDesktopDisplayMode) \
  X(GetDisplayBounds) \
  X(GetDisplayUsableBounds) \
  X(GetWindowID) \
  X(GetWindowSize) \
  X(GetWindowSurface) \
  X(HasClipboardText) \
  X(InitSubSystem) \
  X(LogSetOutputFunction) \
  X(PollEvent) \
  X(RaiseWindow) \
  X(RenderCopy) \
  X(RenderPresent) \
  X(SetClipboardText) \
  X(SetHint) \
  X(SetSurfaceBlendMode) \
  X(SetTextureBlendMode) \
  X(SetTextureScaleMode) \
  X(SetWindowInputFocus) \
  X(SetWindowMinimumSize) \
  X(ShowSimpleMessageBox) \
  X(ShowWindow) \
  X(StartTextInput) \
  X(UpdateTexture) \
  X(UpdateWindowSurface) \
  X(UpperBlit) \
  X(UpperBlitScaled) \
  X(free)

struct SdlFunctions {
#define RENV_SDL_POINTER(name) decltype(&::SDL_##name) name;
  RENV_SDL_FUNCTIONS(RENV_SDL_POINTER)
#undef RENV_SDL_POINTER
};

SdlFunctions sSdl{};

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

bool OpenSdl(std::string* missingReason) {
  static const LibrarySymbol kSymbols[] = {
#define RENV_SDL_SYMBOL(name) {"SDL_" #name, reinterpret_cast<void**>(&sSdl.name)},
      RENV_SDL_FUNCTIONS(RENV_SDL_SYMBOL)
#undef RENV_SDL_SYMBOL
  };
  return TryOpenLibrary(kSdlLibrary, kSymbols, missingReason) != nullptr;
}

enum class Video { kNotStarted, kDisplay, kHeadless, kNoLibrary, kNone };

Video sVideo = Video::kNotStarted;
Presenter sPresenter = Presenter::kWindowSurface;
SDL_Window* sWindow = nullptr;
Uint32 sWindowId = 0;
SDL_Renderer* sRenderer = nullptr;
SDL_Texture* sTexture = nullptr;
int32_t sTextureWidth = 0, sTextureHeight = 0;

void SilentLog(void*, int, SDL_LogPriority, const char*) {}

bool TryVideoDrivers(const char* drivers) {
  sSdl.SetHint(SDL_HINT_VIDEODRIVER, drivers);
  return sSdl.InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Wayland's client library finds its socket through XDG_RUNTIME_DIR (or an absolute
// WAYLAND_DISPLAY) and complains on stderr when neither is set, as on a headless machine: then
// there is no compositor to reach, so it is not tried.
bool WaylandMayBeThere() {
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return (runtimeDir && *runtimeDir) || (display && display[0] == '/');
}

// Modifiers of the last key event: text events carry none, and the state SDL reports while they
// are read already includes the key-ups that followed them.
uint32_t sKeyMods = 0;

uint32_t ModsOf(Uint16 sdl) {
  uint32_t m = 0;
  if (sdl & KMOD_SHIFT) m |= kModShift;
  if (sdl & KMOD_CTRL) m |= kModCtrl;
  if (sdl & KMOD_LALT) m |= kModLeftAlt;
  // SDL reports the level-3 shift of AltGr layouts as right Alt (X11 gives it the right Alt
  // scancode and keycode), so right Alt cannot be told apart from AltGr here and is taken as AltGr:
  // typing with it must work on the layouts that need it.
  if (sdl & (KMOD_RALT | KMOD_MODE)) m |= kModAltGr;
  if (sdl & KMOD_NUM) m |= kModNumLock;
  return m;
}

void DestroyRenderer() {
  if (sTexture) sSdl.DestroyTexture(sTexture);
  if (sRenderer) sSdl.DestroyRenderer(sRenderer);
  sTexture = nullptr;
  sRenderer = nullptr;
  sTextureWidth = sTextureHeight = 0;
}

void PresentWithRenderer(const uint32_t* pixels, int32_t width, int32_t height) {
  if (!sRenderer) {
    sRenderer = sSdl.CreateRenderer(sWindow, -1, 0);
    if (!sRenderer) return;
  }
  if (!sTexture || sTextureWidth != width || sTextureHeight != height) {
    if (sTexture) sSdl.DestroyTexture(sTexture);
    sTexture = sSdl.CreateTexture(sRenderer, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!sTexture) return;
    // The pixels' alpha is the image scale (0..128), not coverage: it must not blend.
    sSdl.SetTextureBlendMode(sTexture, SDL_BLENDMODE_NONE);
    sSdl.SetTextureScaleMode(sTexture, SDL_ScaleModeNearest);
    sTextureWidth = width;
    sTextureHeight = height;
  }
  sSdl.UpdateTexture(sTexture, nullptr, pixels, width * 4);
  sSdl.RenderCopy(sRenderer, sTexture, nullptr, nullptr);
  sSdl.RenderPresent(sRenderer);
}

void PresentWithSurface(const uint32_t* pixels, int32_t width, int32_t height) {
  SDL_Surface* target = sSdl.GetWindowSurface(sWindow);
  if (!target) return;
  // Same layout as the back buffer with the alpha byte ignored, so that a 32-bit window surface
  // takes SDL's plain stretch without any pixel conversion.
  SDL_Surface* source = sSdl.CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_RGB888);
  if (!source) return;
  sSdl.SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  if (width == target->w && height == target->h)
    sSdl.UpperBlit(source, nullptr, target, nullptr);
  else
    sSdl.UpperBlitScaled(source, nullptr, target, nullptr);
  sSdl.FreeSurface(source);
  sSdl.UpdateWindowSurface(sWindow);
}

// Fills `out` from an SDL event of our window; false for events renv does not hand on.
bool Translate(const SDL_Event& e, PlatformEvent* out) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.windowID != sWindowId) return false;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out->kind = EventKind::kClose; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out->kind = EventKind::kFocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out->kind = EventKind::kFocusLost; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED: out->kind = EventKind::kResized; return true;
        case SDL_WINDOWEVENT_EXPOSED: out->kind = EventKind::kExposed; return true;
        default: return false;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.windowID != sWindowId) return false;
      out->kind = e.type == SDL_KEYDOWN ? EventKind::kKeyDown : EventKind::kKeyUp;
      out->scancode = e.key.keysym.scancode;
      out->keycode = e.key.keysym.sym;
      out->mods = sKeyMods = ModsOf(e.key.keysym.mod);
      return true;
    case SDL_TEXTINPUT:
      if (e.text.windowID != sWindowId) return false;
      out->kind = EventKind::kText;
      static_assert(sizeof out->text == sizeof e.text.text);
      std::memcpy(out->text, e.text.text, sizeof out->text);
      out->text[sizeof out->text - 1] = 0;
      out->mods = sKeyMods;
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.windowID != sWindowId) return false;
      out->kind = EventKind::kMouseMove;
      out->x = e.motion.x;
      out->y = e.motion.y;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.windowID != sWindowId) return false;
      if (e.button.button == SDL_BUTTON_LEFT) out->button = 0;
      else if (e.button.button == SDL_BUTTON_RIGHT) out->button = 1;
      else return false;
      out->kind = e.type == SDL_MOUSEBUTTONDOWN ? EventKind::kButtonDown : EventKind::kButtonUp;
      return true;
    case SDL_MOUSEWHEEL:
      if (e.wheel.windowID != sWindowId || e.wheel.y == 0) return false;
      out->kind = EventKind::kWheel;
      out->notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- Display ------------------------------------------------------------------------------------

VideoStart Start(std::string* missingReason) {
  if (!OpenSdl(missingReason)) {
    sVideo = Video::kNoLibrary;
    return VideoStart::kNoLibrary;
  }
  sSdl.LogSetOutputFunction(SilentLog, nullptr);
  sSdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sSdl.SetHint(SDL_HINT_RENDER_VSYNC, "0");
  sSdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  sSdl.SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  sSdl.SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  sSdl.SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  sSdl.SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  sSdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // An explicit choice in the environment is honoured; otherwise only real displays are tried,
  // never the console's kernel mode setting, and then the offscreen display.
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen && sSdl.InitSubSystem(SDL_INIT_VIDEO) == 0) {
    const char* name = sSdl.GetCurrentVideoDriver();
    bool real = name && std::strcmp(name, "offscreen") != 0 && std::strcmp(name, "dummy") != 0;
    sVideo = real ? Video::kDisplay : Video::kHeadless;
  } else if (TryVideoDrivers(WaylandMayBeThere() ? "x11,wayland" : "x11")) {
    sVideo = Video::kDisplay;
  } else if (TryVideoDrivers("offscreen") || TryVideoDrivers("dummy")) {
    sVideo = Video::kHeadless;
  } else {
    sVideo = Video::kNone;
  }
  return sVideo == Video::kDisplay ? VideoStart::kDisplay
         : sVideo == Video::kHeadless ? VideoStart::kHeadless
                                      : VideoStart::kNone;
}

void DisplaySize(int32_t* width, int32_t* height) {
  *width = *height = 0;
  if (sVideo != Video::kDisplay && sVideo != Video::kHeadless) return;
  SDL_DisplayMode mode;
  if (sSdl.GetDesktopDisplayMode(0, &mode) != 0) return;
  *width = mode.w;
  *height = mode.h;
}

Rect WorkArea() {
  SDL_Rect r{0, 0, 0, 0};
  if (sVideo == Video::kDisplay && sSdl.GetDisplayUsableBounds(0, &r) == 0) return {r.x, r.y, r.w, r.h};
  int32_t w, h;
  DisplaySize(&w, &h);
  return {0, 0, w, h};
}

int32_t RefreshHz() {
  SDL_DisplayMode mode;
  if (sVideo != Video::kDisplay || sSdl.GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return mode.refresh_rate;
}

// ---- The window ---------------------------------------------------------------------------------

void SetPresenter(Presenter presenter) {
  if (presenter == sPresenter) return;
  DestroyRenderer();
  sPresenter = presenter;
}

bool OpenWindow(const char* title, const WindowLayout& layout, int32_t x, int32_t y) {
  CloseWindow();
  if (sVideo != Video::kDisplay) return false;
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (layout.mode == WindowMode::kFullScreen) {
    // A borderless window over the whole display; no video-mode switch.
    SDL_Rect bounds{0, 0, layout.clientWidth, layout.clientHeight};
    sSdl.GetDisplayBounds(0, &bounds);
    x = bounds.x;
    y = bounds.y;
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
  } else if (layout.mode == WindowMode::kResizable) {
    flags |= SDL_WINDOW_RESIZABLE;
  }
  sWindow = sSdl.CreateWindow(title, x, y, layout.clientWidth, layout.clientHeight, flags);
  if (!sWindow) return false;
  sWindowId = sSdl.GetWindowID(sWindow);
  if (layout.mode == WindowMode::kResizable)
    sSdl.SetWindowMinimumSize(sWindow, layout.minClientWidth, layout.minClientHeight);
  sSdl.ShowWindow(sWindow);
  sSdl.RaiseWindow(sWindow);
  sSdl.SetWindowInputFocus(sWindow);
  sSdl.StartTextInput();
  return true;
}

void CloseWindow() {
  DestroyRenderer();
  if (sWindow) sSdl.DestroyWindow(sWindow);
  sWindow = nullptr;
  sWindowId = 0;
}

bool HasWindow() { return sWindow != nullptr; }

bool ClientSize(int32_t* width, int32_t* height) {
  if (!sWindow) return false;
  int w = 0, h = 0;
  sSdl.GetWindowSize(sWindow, &w, &h);
  *width = w;
  *height = h;
  return true;
}

void Present(const uint32_t* pixels, int32_t width, int32_t height) {
  if (!sWindow || !pixels || width <= 0 || height <= 0) return;
  if (sPresenter == Presenter::kRenderer)
    PresentWithRenderer(pixels, width, height);
  else
    PresentWithSurface(pixels, width, height);
}

// ---- Events ---------------------------------------------------------------------------------------

void Pump(void (*handler)(const PlatformEvent& event)) {
  if (sVideo != Video::kDisplay) return;
  SDL_Event e;
  while (sSdl.PollEvent(&e)) {
    PlatformEvent out{};
    if (sWindow && Translate(e, &out)) handler(out);
  }
}

// ---- Desktop services -------------------------------------------------------------------------------

bool SetClipboard(const std::string& utf8) {
  if (sVideo == Video::kNone) return false;
  return sSdl.SetClipboardText(utf8.c_str()) == 0;
}

bool GetClipboard(std::string* utf8) {
  if (sVideo == Video::kNone || !sSdl.HasClipboardText()) return false;
  char* text = sSdl.GetClipboardText();
  if (!text) return false;
  bool any = *text != 0;
  utf8->assign(text);
  sSdl.free(text);
  return any;
}

void MessageBox(const std::string& captionUtf8, const std::string& textUtf8) {
  if (sVideo != Video::kDisplay) return;
  sSdl.ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, captionUtf8.c_str(), textUtf8.c_str(),
                           sWindow);
}

}  // namespace renv::win::sdl
