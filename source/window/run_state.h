// Everything the window module remembers during a run, in one record. Internal to source/window.
//
// A run's choices (the colour, the caret, auto-redraw, the pacer's timing, the drawing target, the
// registries' contents) must not reach the next run in the same process, and neither may a
// window's size. So none of them is a static of its own: they all live here, and WIN_Init (when it
// starts afresh) and WIN_Close put the whole record back to these initial values. What is set up
// once per process rather than per run -- the event sinks, the display system and the library
// handles in the platform layer -- is kept where it is set and outlives runs on purpose.
#pragma once

#include <cstdint>

#include "window/window_logic.h"

struct HashTable;
struct Image;
struct BitmapFont;

namespace renv::win {

// window.cpp. Invariant: virtualWidth x virtualHeight is always the back buffer's size, and
// width x height the client area it is stretched to.
struct WindowState {
  int32_t initialized = 0;  // 1 while a window exists (also a headless one)
  int32_t virtualWidth = 0, virtualHeight = 0;
  int32_t width = 0, height = 0;
  double scaleX = 1.0, scaleY = 1.0;
  int32_t fullScreen = 0;
  int32_t resizable = 0;
  int32_t active = 0;
  int32_t autoRedraw = 1;
  PresentPacer pacer = MakePacer(60);
  // Inside a pump: the picture has been presented once already and further expose events are
  // dropped.
  bool presentedThisPump = false;
};

// registries.cpp. The registries own their records; the pointers below point into them.
struct RegistryState {
  HashTable* images = nullptr;
  Image* primaryImage = nullptr;
  Image* target = nullptr;
  int32_t targetId = 0;
  HashTable* fonts = nullptr;
  BitmapFont* font = nullptr;  // the current id's font, or null
  int32_t currentFontId = 0;
  // Font 0 is made when something first asks for it, not at start: a console program never does,
  // and the sheet is a third of a small program's memory.
  bool defaultFontPending = false;
};

// drawing_target.cpp and caret.cpp.
struct DrawingState {
  uint32_t colour = 0x80FFFFFFu;  // opaque white
  // The caret is where the next text starts; caretBaseX, the x of the last WIN_SetCaret, is where
  // a new line returns to, so text written in pieces keeps its left margin.
  int32_t caretX = 0, caretY = 0;
  int32_t caretBaseX = 0;
};

// input_router.cpp.
struct RoutingState {
  // The last virtual key reported down, kept between events: AltGr's Ctrl cancellation needs it.
  int32_t lastKeyDown = 0;
};

struct RunState {
  WindowState window;
  RegistryState registries;
  DrawingState drawing;
  RoutingState routing;
};

// The module's one instance (run_state.cpp).
extern RunState gState;

// Back to the initial values. The registries must have been freed first (FreeRegistries): the
// record forgets them, it does not free them.
void ResetRunState();

}  // namespace renv::win
