// The window's platform-independent rules: window modes and sizes, mouse mapping from client to
// back-buffer pixels, when a resize replaces the back buffer, wheel notches, and the pacing of
// automatic presentations. Pure functions and plain records; no display system involved.
#pragma once

#include <cstdint>

namespace renv::win {

enum class WindowMode { kFullScreen, kScaled, kResizable };

// Everything WIN_Set decides from its arguments and the display size.
struct WindowLayout {
  WindowMode mode;
  int32_t virtualWidth, virtualHeight;      // the back buffer
  int32_t clientWidth, clientHeight;        // what the back buffer is stretched to
  double scaleX, scaleY;                    // virtual / client, as given to the mouse mapping
  int32_t minClientWidth, minClientHeight;  // resizable mode only; 0 x 0 otherwise
};

// fullScreen != 0 wins over scale; scale > 0 is a fixed window of width*scale x height*scale;
// scale <= 0 is resizable. Client sizes that would pass the 32-bit range saturate (such a window
// cannot be created, but nothing overflows). A display size <= 0 gives the full-screen client
// 1 x 1, so that the scale factors stay finite.
WindowLayout ComputeLayout(int32_t width, int32_t height, int32_t fullScreen, int32_t scale,
                           int32_t minWidth, int32_t minHeight, int32_t displayWidth,
                           int32_t displayHeight);

struct Rect {
  int32_t x, y, w, h;
};

// A resizable window's minimum client size is at most the area the display gives windows (the work
// area): a larger minimum makes the window system enlarge the window past any screen -- past 32767
// pixels X refuses the size and ends the process, below that it costs a window surface of
// gigabytes. An unknown area (size <= 0) allows a minimum of 1. Other modes have no minimum.
void ClampMinimumToArea(WindowLayout& layout, int32_t areaWidth, int32_t areaHeight);

// Top-left corner that centres an outer size in an area: left + (right - left) / 2 - w / 2, each
// division truncating toward zero (the same for the vertical).
void CentreIn(const Rect& area, int32_t outerWidth, int32_t outerHeight, int32_t* x, int32_t* y);

// The state the mouse mapping reads.
struct MouseMapping {
  bool fullScreen;
  int32_t virtualWidth, virtualHeight;
  int32_t clientWidth, clientHeight;
  double scaleX, scaleY;
};

struct Point {
  int32_t x, y;
};

// Client pixel to back-buffer pixel. Coordinates first travel as the 16-bit words of a mouse
// message. Full screen: truncation of (unsigned word) * scale. Otherwise: (signed word) *
// virtual size / client size in integers, truncating toward zero; the product is formed in 64
// bits so that huge virtual sizes cannot overflow, and a client size <= 0 maps to 0.
Point MapMouse(const MouseMapping& m, int32_t clientX, int32_t clientY);

// A resizable window adopts a new client size as its back-buffer size only when it differs from
// the current one; a client size <= 0 (a window on its way to being minimised) is never adopted,
// since the back buffer would be lost.
bool AdoptsClientSize(int32_t clientWidth, int32_t clientHeight, int32_t virtualWidth,
                      int32_t virtualHeight);

// Wheel movement in notches as a desktop wheel message carries it: the delta is notches * 120 in
// a signed 16-bit word, and the sink receives delta / 120 truncated. So the count saturates at
// +-273.
int32_t WheelNotches(int32_t notches);

// Automatic presentation after each drawing call would present thousands of times per frame. The
// pacer lets one through per display refresh and owes the rest: an owed picture is presented at
// the next pump of the program (a wait, a line input), at an explicit redraw, or by a later
// automatic presentation once the interval has passed. The last drawing is therefore never left
// unshown at a wait or a pump.
//
// Pumping after every drawing call costs more than the drawing itself (a round of the display
// connection each time), so automatic presentation also pumps at most once per kPumpIntervalNs;
// input then waits at most that long, and the program's own waits pump as always.
struct PresentPacer {
  int64_t intervalNs;       // one display refresh
  int64_t lastPresentNs;    // time of the last presentation
  int64_t lastPumpNs;       // time of the last pump
  bool owed;                // a drawing is waiting to be shown
  bool presentedOnce;       // lastPresentNs is meaningful
};

inline constexpr int64_t kPumpIntervalNs = 1'000'000;

PresentPacer MakePacer(int32_t refreshHz);
// After a drawing call into the back buffer: true = present now (the caller then calls
// PacerPresented); false = the picture is owed.
bool PacerWantsPresent(PresentPacer& p, int64_t nowNs);
void PacerPresented(PresentPacer& p, int64_t nowNs);
// At a pump or redraw: true when an owed picture must be presented first (clears the debt).
bool PacerTakeOwed(PresentPacer& p);
// After a drawing call that did not present: true when a pump is due anyway.
bool PacerWantsPump(const PresentPacer& p, int64_t nowNs);
void PacerPumped(PresentPacer& p, int64_t nowNs);

}  // namespace renv::win
