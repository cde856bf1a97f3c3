// Window modes, sizes, mouse mapping and presentation pacing; see window_logic.h.
#include "window/window_logic.h"

#include <algorithm>
#include <limits>

#include "common/number.h"

namespace renv::win {

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

int32_t SaturatingProduct(int32_t a, int32_t b) {
  int64_t p = int64_t{a} * int64_t{b};
  // The bounds are computed in 64 bits, so -kInt32Max - 1 is exactly INT32_MIN.
  return static_cast<int32_t>(std::clamp<int64_t>(p, -kInt32Max - 1, kInt32Max));
}

// A 32-bit signed division as the desktop does it, made total: the quotient of INT32_MIN / -1
// saturates instead of trapping, and dividing by zero or less gives 0.
int32_t MapAxis(int32_t word, int32_t virtualSize, int32_t clientSize) {
  if (clientSize <= 0) return 0;
  int64_t q = int64_t{word} * int64_t{virtualSize} / int64_t{clientSize};
  return static_cast<int32_t>(std::clamp<int64_t>(q, -kInt32Max - 1, kInt32Max));
}

int32_t TruncScaled(uint16_t word, double scale) {
  return renv::ToInt32(static_cast<double>(word) * scale);
}

}  // namespace

WindowLayout ComputeLayout(int32_t width, int32_t height, int32_t fullScreen, int32_t scale,
                           int32_t minWidth, int32_t minHeight, int32_t displayWidth,
                           int32_t displayHeight) {
  WindowLayout l{};
  l.virtualWidth = width;
  l.virtualHeight = height;
  if (fullScreen != 0) {
    l.mode = WindowMode::kFullScreen;
    l.clientWidth = std::max(displayWidth, 1);
    l.clientHeight = std::max(displayHeight, 1);
  } else if (scale > 0) {
    l.mode = WindowMode::kScaled;
    l.clientWidth = SaturatingProduct(width, scale);
    l.clientHeight = SaturatingProduct(height, scale);
  } else {
    l.mode = WindowMode::kResizable;
    l.clientWidth = width;
    l.clientHeight = height;
    l.minClientWidth = minWidth;
    l.minClientHeight = minHeight;
  }
  // Must follow the mode branches, which set the divisor: width 640 at scale 2 gives client 1280
  // and scaleX 0.5.
  l.scaleX = static_cast<double>(width) / static_cast<double>(l.clientWidth);
  l.scaleY = static_cast<double>(height) / static_cast<double>(l.clientHeight);
  return l;
}

void ClampMinimumToArea(WindowLayout& layout, int32_t areaWidth, int32_t areaHeight) {
  if (layout.mode != WindowMode::kResizable) return;
  // The inner max keeps the limit at 1 or more; a minimum of 2000 in a 1920-wide area becomes
  // 1920.
  layout.minClientWidth = std::min(layout.minClientWidth, std::max(areaWidth, 1));
  layout.minClientHeight = std::min(layout.minClientHeight, std::max(areaHeight, 1));
}

void CentreIn(const Rect& area, int32_t outerWidth, int32_t outerHeight, int32_t* x, int32_t* y) {
  // 64-bit so that no area or size can overflow; the results fit 32 bits for any real display.
  int64_t left = area.x, top = area.y;
  // Halving separately matters for odd sizes: 1920 and 641 give 960 - 320 = 640, not 639. A window
  // larger than the area gets a corner before the area's own.
  int64_t cx = left + int64_t{area.w} / 2 - int64_t{outerWidth} / 2;
  int64_t cy = top + int64_t{area.h} / 2 - int64_t{outerHeight} / 2;
  *x = static_cast<int32_t>(std::clamp<int64_t>(cx, -kInt32Max - 1, kInt32Max));
  *y = static_cast<int32_t>(std::clamp<int64_t>(cy, -kInt32Max - 1, kInt32Max));
}

Point MapMouse(const MouseMapping& m, int32_t clientX, int32_t clientY) {
  // The words a mouse message carries: the low 16 bits of each coordinate.
  uint16_t wx = static_cast<uint16_t>(clientX);
  uint16_t wy = static_cast<uint16_t>(clientY);
  // The same word reads differently by mode: client x -1 is 65535 here but stays -1 in the signed
  // mapping below.
  if (m.fullScreen) return {TruncScaled(wx, m.scaleX), TruncScaled(wy, m.scaleY)};
  return {MapAxis(static_cast<int16_t>(wx), m.virtualWidth, m.clientWidth),
          MapAxis(static_cast<int16_t>(wy), m.virtualHeight, m.clientHeight)};
}

bool AdoptsClientSize(int32_t clientWidth, int32_t clientHeight, int32_t virtualWidth,
                      int32_t virtualHeight) {
  if (clientWidth <= 0 || clientHeight <= 0) return false;
  return clientWidth != virtualWidth || clientHeight != virtualHeight;
}

int32_t WheelNotches(int32_t notches) {
  // 274 notches make 32880, clamped to 32767, which divides back to 273.
  int64_t delta = std::clamp<int64_t>(int64_t{notches} * 120, -32768, 32767);
  return static_cast<int32_t>(delta / 120);
}

PresentPacer MakePacer(int32_t refreshHz) {
  // Unknown or absurd refresh rates fall back to 60 Hz.
  if (refreshHz < 24 || refreshHz > 1000) refreshHz = 60;
  // Integer division: 60 Hz gives 16666666 ns. With presentedOnce false, the first drawing call
  // presents at once.
  return PresentPacer{1'000'000'000 / refreshHz, 0, 0, false, false};
}

bool PacerWantsPresent(PresentPacer& p, int64_t nowNs) {
  // A clock reading earlier than the last presentation also presents, so the picture is not held
  // back until the clock catches up.
  if (!p.presentedOnce || nowNs - p.lastPresentNs >= p.intervalNs || nowNs < p.lastPresentNs)
    return true;
  p.owed = true;
  return false;
}

void PacerPresented(PresentPacer& p, int64_t nowNs) {
  p.lastPresentNs = nowNs;
  p.presentedOnce = true;
  p.owed = false;
}

// Reading clears the debt, so the caller must present when this returns true, as WIN_Update does.
bool PacerTakeOwed(PresentPacer& p) {
  bool owed = p.owed;
  p.owed = false;
  return owed;
}

bool PacerWantsPump(const PresentPacer& p, int64_t nowNs) {
  return nowNs - p.lastPumpNs >= kPumpIntervalNs || nowNs < p.lastPumpNs;
}

// Pump takes the time after its events are handled, so slow sinks do not use up the interval.
void PacerPumped(PresentPacer& p, int64_t nowNs) { p.lastPumpNs = nowNs; }

}  // namespace renv::win
