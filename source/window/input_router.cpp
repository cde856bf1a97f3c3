// Key and text events to event-sink calls; see input_router.h.
#include "window/input_router.h"

#include <string>

#include "window/cp1252.h"
#include "window/key_translation.h"
#include "window/run_state.h"

namespace renv::win {

void RouteKeyDown(const WIN_EventSinks& sinks, int32_t scancode, int32_t keycode, uint32_t mods) {
  VirtualKey key = TranslateKey(scancode, keycode, mods);
  if (key.code == 0 || IsSystemKey(key.code, mods)) return;
  // TranslateKey gives this result for right Alt and for kScanMode alike. After a Ctrl key-down
  // the sinks get keyUp(17) and no keyDown.
  if (key.code == kVkMenu && key.extended) {
    if (gState.routing.lastKeyDown == kVkControl && sinks.keyUp) sinks.keyUp(kVkControl);
  } else {
    if (sinks.keyDown) sinks.keyDown(key.code);
    if (key.code == kVkDelete && sinks.keyChar) sinks.keyChar(127);
    int32_t control = ControlCharFor(key.code, mods);
    if (control >= 0 && sinks.keyChar) sinks.keyChar(control);
  }
  // Stored for right Alt too, so its repeats do not release Ctrl again; keys dropped at the top
  // leave it unchanged.
  gState.routing.lastKeyDown = key.code;
}

void RouteKeyUp(const WIN_EventSinks& sinks, int32_t scancode, int32_t keycode, uint32_t mods) {
  VirtualKey key = TranslateKey(scancode, keycode, mods);
  if (key.code != 0 && sinks.keyUp) sinks.keyUp(key.code);
}

void RouteText(const WIN_EventSinks& sinks, const char* utf8, uint32_t mods) {
  if (!utf8 || !sinks.keyChar || !TextAllowed(mods)) return;
  for (char c : Utf8ToCp1252(utf8)) {
    // char may be signed: without the cast the euro sign, byte 0x80, could become -128 and fail
    // the test below.
    int32_t code = static_cast<uint8_t>(c);
    // Control characters come from the key-downs; text input never carries them twice.
    if (code >= 32 && code != 127) sinks.keyChar(code);
  }
}

// 0 is never stored by a key-down, so it cannot match Ctrl.
void ResetKeyRouting() { gState.routing.lastKeyDown = 0; }

}  // namespace renv::win
