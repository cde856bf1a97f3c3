// The window: opening it in its three modes, presentation, the message pump, the window procedure
// and closing. The display system is reached only through platform.h.
//
// Invariant: sVirtualWidth x sVirtualHeight is always the back buffer's size, and sWidth x sHeight
// the client area the back buffer is stretched to. A resize of the resizable window changes both
// together; nothing else changes them but WIN_Set.
#include <cerrno>
#include <ctime>

#include "common/monotonic_clock.h"
#include "image/tovrik_image.h"
#include "window/cp1252.h"
#include "window/input_router.h"
#include "window/platform.h"
#include "window/resources.h"
#include "window/window_logic.h"
#include "window/windowing.h"

using namespace renv::win;

namespace {

// ---- Module state ------------------------------------------------------------------------------

int32_t sInitialized = 0;  // 1 while a window exists (also a headless one)
int32_t sVirtualWidth = 0, sVirtualHeight = 0;
int32_t sWidth = 0, sHeight = 0;
double sScaleX = 1.0, sScaleY = 1.0;
int32_t sFullScreen = 0;
int32_t sResizable = 0;
int32_t sActive = 0;
int32_t sAutoRedraw = 1;
WIN_EventSinks sSinks{};
PresentPacer sPacer = MakePacer(60);
// Inside a pump: the picture has been presented once already and further expose events are dropped.
bool sPresentedThisPump = false;

// ---- Internal helpers ----------------------------------------------------------------------------

void Present() {
  Image* back = PrimaryImage();
  if (back) PlatformPresent(back->buffer, back->width, back->height);
  PacerPresented(sPacer, MonotonicNanoseconds());
}

// Adopts the resizable window's new client area as the back-buffer size.
void WindowResized() {
  int32_t w, h;
  if (!PlatformClientSize(&w, &h)) return;
  if (!AdoptsClientSize(w, h, sVirtualWidth, sVirtualHeight)) return;
  sWidth = sVirtualWidth = w;
  sHeight = sVirtualHeight = h;
  ReplaceBackBuffer(sVirtualWidth, sVirtualHeight);
}

// The window procedure: one platform event at a time, inside a pump.
void HandleEvent(const PlatformEvent& e) {
  switch (e.kind) {
    case EventKind::kClose:
      if (sSinks.terminate) sSinks.terminate();
      break;
    case EventKind::kFocusGained:
    case EventKind::kFocusLost:
      sActive = e.kind == EventKind::kFocusGained ? 1 : 0;
      if (sSinks.focusChanged) sSinks.focusChanged(sActive);
      break;
    case EventKind::kResized:
      if (sResizable) WindowResized();
      break;
    case EventKind::kExposed:
      if (!sPresentedThisPump) {
        Present();
        sPresentedThisPump = true;
      }
      break;
    case EventKind::kKeyDown:
      RouteKeyDown(sSinks, e.scancode, e.keycode, e.mods);
      break;
    case EventKind::kKeyUp:
      RouteKeyUp(sSinks, e.scancode, e.keycode, e.mods);
      break;
    case EventKind::kText:
      RouteText(sSinks, e.text, e.mods);
      break;
    case EventKind::kMouseMove:
      if (sSinks.mouseMove) {
        MouseMapping m{sFullScreen != 0, sVirtualWidth, sVirtualHeight, sWidth, sHeight,
                       sScaleX, sScaleY};
        Point p = MapMouse(m, e.x, e.y);
        sSinks.mouseMove(p.x, p.y);
      }
      break;
    case EventKind::kButtonDown:
      if (sSinks.mouseDown) sSinks.mouseDown(e.button);
      break;
    case EventKind::kButtonUp:
      if (sSinks.mouseUp) sSinks.mouseUp(e.button);
      break;
    case EventKind::kWheel:
      if (sSinks.mouseWheel) sSinks.mouseWheel(WheelNotches(e.notches));
      break;
  }
}

// At most one presentation per pump: a picture already presented by the caller counts.
void Pump(bool presented) {
  sPresentedThisPump = presented;
  PlatformPump(HandleEvent);
  sPresentedThisPump = false;
  PacerPumped(sPacer, MonotonicNanoseconds());
}

}  // namespace

// ---- Internal interface ----------------------------------------------------------------------------

void renv::win::AfterDrawing() {
  if (sAutoRedraw && DrawTarget() && DrawTarget() == PrimaryImage()) AutoRedraw();
}

// ---- Public functions ------------------------------------------------------------------------------

void WIN_SetEventSinks(const WIN_EventSinks& sinks) { sSinks = sinks; }

int32_t WIN_Set(const char* title, int32_t width, int32_t height, int32_t fullScreen,
                int32_t scale, int32_t minWidth, int32_t minHeight) {
  if (sInitialized) PlatformCloseWindow();
  bool display = PlatformStartVideo();
  int32_t displayW = 0, displayH = 0;
  PlatformDisplaySize(&displayW, &displayH);

  WindowLayout layout =
      ComputeLayout(width, height, fullScreen, scale, minWidth, minHeight, displayW, displayH);
  const Rect area = display ? PlatformWorkArea() : Rect{0, 0, displayW, displayH};
  ClampMinimumToArea(layout, area.w > 0 ? area.w : displayW, area.h > 0 ? area.h : displayH);
  sFullScreen = fullScreen;
  sVirtualWidth = layout.virtualWidth;
  sVirtualHeight = layout.virtualHeight;
  sWidth = layout.clientWidth;
  sHeight = layout.clientHeight;
  sScaleX = layout.scaleX;
  sScaleY = layout.scaleY;
  sResizable = layout.mode == WindowMode::kResizable ? 1 : 0;

  if (display) {
    int32_t x = 0, y = 0;
    if (layout.mode != WindowMode::kFullScreen)
      CentreIn(area, layout.clientWidth, layout.clientHeight, &x, &y);
    PlatformOpenWindow(Cp1252ToUtf8(title ? title : "").c_str(), layout, x, y);
    sPacer = MakePacer(PlatformRefreshHz());
  }
  ResetKeyRouting();
  ReplaceBackBuffer(sVirtualWidth, sVirtualHeight);
  sInitialized = 1;
  WIN_Redraw();
  WIN_Update();
  return 0;
}

void WIN_Close() {
  // The registries go even without a window: a windowless run that made images must not hand
  // them to the next run in the same process.
  if (sInitialized) PlatformCloseWindow();
  FreeRegistries();
  sInitialized = 0;
  sActive = 0;
}

void WIN_Redraw() {
  if (sInitialized) Present();
}

void WIN_Update() {
  bool owed = sInitialized && PacerTakeOwed(sPacer);
  if (owed) Present();
  Pump(owed);
}

void AutoRedraw() {
  if (!sInitialized) return;
  int64_t now = MonotonicNanoseconds();
  bool present = PacerWantsPresent(sPacer, now);
  if (present) Present();
  if (present || PacerWantsPump(sPacer, now)) Pump(present);
}

void WIN_SetAutoRedraw(int32_t flag) { sAutoRedraw = flag; }
int32_t WIN_AutoRedraw() { return sAutoRedraw; }
int32_t WIN_HasWindow() { return sInitialized; }
int32_t WIN_Active() { return sActive; }
int32_t WIN_Width() { return sVirtualWidth; }
int32_t WIN_Height() { return sVirtualHeight; }

int32_t WIN_ScreenWidth() {
  PlatformStartVideo();
  int32_t w = 0, h = 0;
  PlatformDisplaySize(&w, &h);
  return w;
}

int32_t WIN_ScreenHeight() {
  PlatformStartVideo();
  int32_t w = 0, h = 0;
  PlatformDisplaySize(&w, &h);
  return h;
}

void WIN_Sleep(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
