// The window: opening it in its three modes, presentation, the message pump, the window procedure
// and closing. The display system is reached only through platform.h.
//
// The window's state is sWindow, its part of the run state (run_state.h). A resize of the
// resizable window changes the back buffer's size and the client size together; nothing else
// changes them but WIN_Set.
#include <cerrno>
#include <ctime>

#include "common/monotonic_clock.h"
#include "image/tovrik_image.h"
#include "window/cp1252.h"
#include "window/input_router.h"
#include "window/platform.h"
#include "window/resources.h"
#include "window/run_state.h"
#include "window/window_logic.h"
#include "window/windowing.h"

using namespace renv::win;

namespace {

// The event sinks are wiring, installed once per process by the command layer before WIN_Init; the
// rest of the window's state is the run's (run_state.h).
WIN_EventSinks sSinks{};
WindowState& sWindow = gState.window;

// ---- Internal helpers ----------------------------------------------------------------------------

void Present() {
  Image* back = PrimaryImage();
  if (back) PlatformPresent(back->buffer, back->width, back->height);
  PacerPresented(sWindow.pacer, MonotonicNanoseconds());
}

// Adopts the resizable window's new client area as the back-buffer size.
void WindowResized() {
  int32_t w, h;
  if (!PlatformClientSize(&w, &h)) return;
  if (!AdoptsClientSize(w, h, sWindow.virtualWidth, sWindow.virtualHeight)) return;
  sWindow.width = sWindow.virtualWidth = w;
  sWindow.height = sWindow.virtualHeight = h;
  ReplaceBackBuffer(sWindow.virtualWidth, sWindow.virtualHeight);
}

// The window procedure: one platform event at a time, inside a pump.
void HandleEvent(const PlatformEvent& e) {
  switch (e.kind) {
    case EventKind::kClose:
      if (sSinks.terminate) sSinks.terminate();
      break;
    case EventKind::kFocusGained:
    case EventKind::kFocusLost:
      sWindow.active = e.kind == EventKind::kFocusGained ? 1 : 0;
      if (sSinks.focusChanged) sSinks.focusChanged(sWindow.active);
      break;
    case EventKind::kResized:
      if (sWindow.resizable) WindowResized();
      break;
    case EventKind::kExposed:
      if (!sWindow.presentedThisPump) {
        Present();
        sWindow.presentedThisPump = true;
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
        MouseMapping m{sWindow.fullScreen != 0, sWindow.virtualWidth, sWindow.virtualHeight,
                       sWindow.width,           sWindow.height,       sWindow.scaleX,
                       sWindow.scaleY};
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
  sWindow.presentedThisPump = presented;
  PlatformPump(HandleEvent);
  sWindow.presentedThisPump = false;
  PacerPumped(sWindow.pacer, MonotonicNanoseconds());
}

}  // namespace

// ---- Internal interface ----------------------------------------------------------------------------

void renv::win::AfterDrawing() {
  if (sWindow.autoRedraw && DrawTarget() && DrawTarget() == PrimaryImage()) AutoRedraw();
}

// ---- Public functions ------------------------------------------------------------------------------

void WIN_SetEventSinks(const WIN_EventSinks& sinks) { sSinks = sinks; }

int32_t WIN_Set(const char* title, int32_t width, int32_t height, int32_t fullScreen,
                int32_t scale, int32_t minWidth, int32_t minHeight) {
  if (sWindow.initialized) PlatformCloseWindow();
  bool display = PlatformStartVideo();
  int32_t displayW = 0, displayH = 0;
  PlatformDisplaySize(&displayW, &displayH);

  WindowLayout layout =
      ComputeLayout(width, height, fullScreen, scale, minWidth, minHeight, displayW, displayH);
  const Rect area = display ? PlatformWorkArea() : Rect{0, 0, displayW, displayH};
  ClampMinimumToArea(layout, area.w > 0 ? area.w : displayW, area.h > 0 ? area.h : displayH);
  sWindow.fullScreen = fullScreen;
  sWindow.virtualWidth = layout.virtualWidth;
  sWindow.virtualHeight = layout.virtualHeight;
  sWindow.width = layout.clientWidth;
  sWindow.height = layout.clientHeight;
  sWindow.scaleX = layout.scaleX;
  sWindow.scaleY = layout.scaleY;
  sWindow.resizable = layout.mode == WindowMode::kResizable ? 1 : 0;

  if (display) {
    int32_t x = 0, y = 0;
    if (layout.mode != WindowMode::kFullScreen)
      CentreIn(area, layout.clientWidth, layout.clientHeight, &x, &y);
    PlatformOpenWindow(Cp1252ToUtf8(title ? title : "").c_str(), layout, x, y);
    sWindow.pacer = MakePacer(PlatformRefreshHz());
  }
  ResetKeyRouting();
  ReplaceBackBuffer(sWindow.virtualWidth, sWindow.virtualHeight);
  sWindow.initialized = 1;
  WIN_Redraw();
  WIN_Update();
  return 0;
}

void WIN_Close() {
  // The registries go even without a window: a windowless run that made images must not hand
  // them to the next run in the same process.
  if (sWindow.initialized) PlatformCloseWindow();
  FreeRegistries();
  // Everything else the run chose (colour, caret, auto-redraw, pacer, sizes) goes with it.
  ResetRunState();
}

void WIN_Redraw() {
  if (sWindow.initialized) Present();
}

void WIN_Update() {
  bool owed = sWindow.initialized && PacerTakeOwed(sWindow.pacer);
  if (owed) Present();
  Pump(owed);
}

void AutoRedraw() {
  if (!sWindow.initialized) return;
  int64_t now = MonotonicNanoseconds();
  bool present = PacerWantsPresent(sWindow.pacer, now);
  if (present) Present();
  if (present || PacerWantsPump(sWindow.pacer, now)) Pump(present);
}

void WIN_SetAutoRedraw(int32_t flag) { sWindow.autoRedraw = flag; }
int32_t WIN_AutoRedraw() { return sWindow.autoRedraw; }
int32_t WIN_HasWindow() { return sWindow.initialized; }
int32_t WIN_Active() { return sWindow.active; }
int32_t WIN_Width() { return sWindow.virtualWidth; }
int32_t WIN_Height() { return sWindow.virtualHeight; }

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
