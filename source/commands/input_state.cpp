// Input state: key flags, the character ring, mouse position, buttons, wheel and click latch.
//
// The state is sInput, the input part of the run state (run_state.h). The sinks accept any integer
// the window hands them; codes outside the arrays are ignored, never indexed.
#include "commands/input_state.h"

#include <cstring>

#include "commands/run_state.h"
#include "commands/syscmd.h"


namespace {

constexpr int kButtonCount = kMouseButtonCount;

SysInputState& sInput = gSys.input;

bool IsButton(int32_t button) { return button >= 0 && button < kButtonCount; }
bool IsKey(int32_t key) { return key >= 0 && key < kKeyCount; }

}  // namespace

// --- Resets -----------------------------------------------------------------------------------

void SYS_ResetInput() {
  std::memset(sInput.keyDown, 0, sizeof sInput.keyDown);
  SYS_RingClear();
  std::memset(sInput.mouseButton, 0, sizeof sInput.mouseButton);
  std::memset(sInput.mouseButtonCache, 0, sizeof sInput.mouseButtonCache);
}

void SYS_InitInput() { sInput = SysInputState{}; }

// --- Ring -------------------------------------------------------------------------------------

void SYS_RingPush(int32_t code) {
  sInput.inkeyBuffer[sInput.inkeyHead] = code;
  sInput.inkeyHead = (sInput.inkeyHead + 1) % kInkeyRingSize;
  if (sInput.inkeyHead == sInput.inkeyTail)
    sInput.inkeyTail = (sInput.inkeyTail + 1) % kInkeyRingSize;
}

bool SYS_RingTake(int32_t* code) {
  if (sInput.inkeyHead == sInput.inkeyTail) return false;
  *code = sInput.inkeyBuffer[sInput.inkeyTail];
  sInput.inkeyTail = (sInput.inkeyTail + 1) % kInkeyRingSize;
  return true;
}

void SYS_RingClear() {
  sInput.inkeyHead = 0;
  sInput.inkeyTail = 0;
}

int32_t SYS_RingCount() {
  return (sInput.inkeyHead - sInput.inkeyTail + kInkeyRingSize) % kInkeyRingSize;
}

// --- Readers ----------------------------------------------------------------------------------

int32_t SYS_KeyFlag(int32_t key) { return IsKey(key) ? sInput.keyDown[key] : 0; }

void SYS_ClearKeyFlag(int32_t key) {
  if (IsKey(key)) sInput.keyDown[key] = 0;
}

int32_t SYS_MouseButtonSlot(int32_t slot) {
  return slot >= 0 && slot <= kWheelSlot ? sInput.mouseButton[slot] : 0;
}

void SYS_ClearMouseButtonSlot(int32_t slot) {
  if (slot >= 0 && slot <= kWheelSlot) sInput.mouseButton[slot] = 0;
}

int32_t SYS_MouseXPosition() { return sInput.mouseX; }
int32_t SYS_MouseYPosition() { return sInput.mouseY; }

// --- Click latch ------------------------------------------------------------------------------

void SYS_PreWaitReset() {
  sInput.mouseButton[kWheelSlot] = 0;
  for (int b = 0; b < kButtonCount; ++b) {
    if (sInput.mouseButtonCache[b]) sInput.mouseButton[b] = 0;
    sInput.mouseButtonCache[b] = 0;
  }
  SYS_RingClear();
}

void SYS_PostWaitLatch() {
  for (int b = 0; b < kButtonCount; ++b) {
    if (sInput.mouseButton[b] == 0 && sInput.mouseButtonCache[b] != 0)
      sInput.mouseButton[b] = 1;  // pressed and released within the wait: show the click once
    else
      sInput.mouseButtonCache[b] = 0;
  }
}

// --- Event sinks (called by the window while it dispatches messages) -------------------------

void SYS_WindowFocusChanged(int32_t /*active*/) { SYS_ResetInput(); }

void SYS_MouseMove(int32_t x, int32_t y) {
  sInput.mouseX = x;
  sInput.mouseY = y;
}

// Only buttons 0 and 1 exist; the window never sends others, and any other number is ignored
// rather than written past the two latch slots.
void SYS_MouseDown(int32_t button) {
  if (!IsButton(button)) return;
  sInput.mouseButton[button] = 1;
  sInput.mouseButtonCache[button] = 1;
}

void SYS_MouseUp(int32_t button) {
  if (IsButton(button)) sInput.mouseButton[button] = 0;
}

void SYS_MouseWheel(int32_t notches) { sInput.mouseButton[kWheelSlot] = notches; }

void SYS_KeyChar(int32_t code) { SYS_RingPush(code); }

void SYS_KeyDown(int32_t key) {
  if (IsKey(key)) sInput.keyDown[key] = 1;
}

void SYS_KeyUp(int32_t key) {
  if (IsKey(key)) sInput.keyDown[key] = 0;
}
