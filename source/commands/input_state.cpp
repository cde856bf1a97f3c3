// Input state: key flags, the character ring, mouse position, buttons, wheel and click latch.
//
// Invariant: 0 <= sInkeyHead, sInkeyTail < 64, and head == tail means empty. The sinks accept any
// integer the window hands them; codes outside the arrays are ignored, never indexed.
#include "commands/input_state.h"

#include <cstring>

#include "commands/syscmd.h"


namespace {

constexpr int kButtonCount = 2;  // left (0) and right (1); slot 2 of sMouseButton is the wheel

uint8_t sKeyDown[kKeyCount];
int32_t sInkeyBuffer[kInkeyRingSize];
int32_t sInkeyHead;
int32_t sInkeyTail;
int32_t sMouseX;
int32_t sMouseY;
int32_t sMouseButton[kButtonCount + 1];
int32_t sMouseButtonCache[kButtonCount];

bool IsButton(int32_t button) { return button >= 0 && button < kButtonCount; }
bool IsKey(int32_t key) { return key >= 0 && key < kKeyCount; }

}  // namespace

// --- Resets -----------------------------------------------------------------------------------

void SYS_ResetInput() {
  std::memset(sKeyDown, 0, sizeof sKeyDown);
  SYS_RingClear();
  std::memset(sMouseButton, 0, sizeof sMouseButton);
  std::memset(sMouseButtonCache, 0, sizeof sMouseButtonCache);
}

void SYS_InitInput() {
  SYS_ResetInput();
  sMouseX = 0;
  sMouseY = 0;
}

// --- Ring -------------------------------------------------------------------------------------

void SYS_RingPush(int32_t code) {
  sInkeyBuffer[sInkeyHead] = code;
  sInkeyHead = (sInkeyHead + 1) % kInkeyRingSize;
  if (sInkeyHead == sInkeyTail) sInkeyTail = (sInkeyTail + 1) % kInkeyRingSize;
}

bool SYS_RingTake(int32_t* code) {
  if (sInkeyHead == sInkeyTail) return false;
  *code = sInkeyBuffer[sInkeyTail];
  sInkeyTail = (sInkeyTail + 1) % kInkeyRingSize;
  return true;
}

void SYS_RingClear() {
  sInkeyHead = 0;
  sInkeyTail = 0;
}

int32_t SYS_RingCount() { return (sInkeyHead - sInkeyTail + kInkeyRingSize) % kInkeyRingSize; }

// --- Readers ----------------------------------------------------------------------------------

int32_t SYS_KeyFlag(int32_t key) { return IsKey(key) ? sKeyDown[key] : 0; }

void SYS_ClearKeyFlag(int32_t key) {
  if (IsKey(key)) sKeyDown[key] = 0;
}

int32_t SYS_MouseButtonSlot(int32_t slot) {
  return slot >= 0 && slot <= kWheelSlot ? sMouseButton[slot] : 0;
}

void SYS_ClearMouseButtonSlot(int32_t slot) {
  if (slot >= 0 && slot <= kWheelSlot) sMouseButton[slot] = 0;
}

int32_t SYS_MouseXPosition() { return sMouseX; }
int32_t SYS_MouseYPosition() { return sMouseY; }

// --- Click latch ------------------------------------------------------------------------------

void SYS_PreWaitReset() {
  sMouseButton[kWheelSlot] = 0;
  for (int b = 0; b < kButtonCount; ++b) {
    if (sMouseButtonCache[b]) sMouseButton[b] = 0;
    sMouseButtonCache[b] = 0;
  }
  SYS_RingClear();
}

void SYS_PostWaitLatch() {
  for (int b = 0; b < kButtonCount; ++b) {
    if (sMouseButton[b] == 0 && sMouseButtonCache[b] != 0)
      sMouseButton[b] = 1;  // pressed and released within the wait: show the click once
    else
      sMouseButtonCache[b] = 0;
  }
}

// --- Event sinks (called by the window while it dispatches messages) -------------------------

void SYS_WindowFocusChanged(int32_t /*active*/) { SYS_ResetInput(); }

void SYS_MouseMove(int32_t x, int32_t y) {
  sMouseX = x;
  sMouseY = y;
}

// Only buttons 0 and 1 exist; the window never sends others, and any other number is ignored
// rather than written past the two latch slots.
void SYS_MouseDown(int32_t button) {
  if (!IsButton(button)) return;
  sMouseButton[button] = 1;
  sMouseButtonCache[button] = 1;
}

void SYS_MouseUp(int32_t button) {
  if (IsButton(button)) sMouseButton[button] = 0;
}

void SYS_MouseWheel(int32_t notches) { sMouseButton[kWheelSlot] = notches; }

void SYS_KeyChar(int32_t code) { SYS_RingPush(code); }

void SYS_KeyDown(int32_t key) {
  if (IsKey(key)) sKeyDown[key] = 1;
}

void SYS_KeyUp(int32_t key) {
  if (IsKey(key)) sKeyDown[key] = 0;
}
