// Keyboard and mouse state of the command module, as the window's event sinks leave it.
//
// The window calls the SYS_ event sinks (declared in syscmd.h, defined in input_state.cpp) while it dispatches messages; the input
// commands read the state, and the waits bracket their loop with the click latch. Everything runs
// on the main thread, so nothing here is locked.
//
// The character ring holds at most 63 codes: it is empty when head == tail, so one slot always
// stays free, and a full ring drops its OLDEST code to make room for the newest.
#pragma once

#include <cstdint>

constexpr int kKeyCount = 256;        // virtual-key codes 0-255
constexpr int kInkeyRingSize = 64;    // slots of the character ring (63 usable)
constexpr int kMouseButtonCount = 2;  // left (0) and right (1)
constexpr int kWheelSlot = 2;         // mouse button slot 2 holds the last wheel movement in notches

// --- Whole-state resets -----------------------------------------------------------------------

// Everything back to the start state: key flags, ring, buttons, latch slots, mouse position.
void SYS_InitInput();
// Full input reset (focus change, file dialogs): key flags, ring, buttons, wheel and latch slots
// cleared. The mouse position is kept.
void SYS_ResetInput();

// --- Character ring ---------------------------------------------------------------------------

// Appends a code; when the ring is full the oldest code is discarded.
void SYS_RingPush(int32_t code);
// Takes the oldest code into *code and returns true, or returns false when the ring is empty.
bool SYS_RingTake(int32_t* code);
// Empties the ring (head and tail back to 0).
void SYS_RingClear();
// Number of codes waiting (0-63).
int32_t SYS_RingCount();

// --- Readers for the input commands -----------------------------------------------------------

// The key flag of key (1 or 0); keys outside 0-255 read as 0.
int32_t SYS_KeyFlag(int32_t key);
// Clears the key flag; keys outside 0-255 are ignored.
void SYS_ClearKeyFlag(int32_t key);
// Mouse button slot 0 (left), 1 (right) or 2 (wheel notches); other slots read as 0.
int32_t SYS_MouseButtonSlot(int32_t slot);
// Clears a mouse button slot; other slots are ignored.
void SYS_ClearMouseButtonSlot(int32_t slot);
int32_t SYS_MouseXPosition();
int32_t SYS_MouseYPosition();

// --- Click latch around the waits -------------------------------------------------------------

// Before a wait: wheel to 0; each button whose latch slot is set reads as up; latch slots cleared;
// ring emptied.
void SYS_PreWaitReset();
// After a wait: a button that went down during the wait and is up again reads as down (latched)
// until the next pre-wait reset; otherwise its latch slot is cleared.
void SYS_PostWaitLatch();

