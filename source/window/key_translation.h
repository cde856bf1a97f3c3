// Keyboard translation: from the platform's key events to the virtual-key codes 0..255 and the
// character codes that programs read, as a desktop window procedure receives them.
//
// Input is described by numbers, not by any library's types, so that this file is plain code:
//  - scancode: the USB HID keyboard usage of the physical key (page 7: 4 = A ... 0xE7 = right
//    GUI); SDL's scancodes are exactly these numbers, plus kScanMode (257) for AltGr;
//  - keycode: the key's character on the current layout without modifiers (a Unicode code point,
//    'a' for the A key on QWERTY, 'q' for it on AZERTY), or anything else for non-character keys;
//  - mods: the KeyMod bits held at the time of the event.
#pragma once

#include <cstdint>

namespace renv::win {

// Virtual-key codes used by the rules below (the whole table is in key_translation.cpp).
inline constexpr int32_t kVkBack = 0x08;
inline constexpr int32_t kVkTab = 0x09;
inline constexpr int32_t kVkReturn = 0x0D;
inline constexpr int32_t kVkShift = 0x10;
inline constexpr int32_t kVkControl = 0x11;
inline constexpr int32_t kVkMenu = 0x12;  // Alt
inline constexpr int32_t kVkEscape = 0x1B;
inline constexpr int32_t kVkDelete = 0x2E;
inline constexpr int32_t kVkF10 = 0x79;

inline constexpr int32_t kScanRightAlt = 0xE6;
inline constexpr int32_t kScanMode = 257;  // AltGr on layouts that have one (ISO level 3 shift)

enum KeyMod : uint32_t {
  kModShift = 1u << 0,
  kModCtrl = 1u << 1,
  kModLeftAlt = 1u << 2,
  kModRightAlt = 1u << 3,  // right Alt acting as Alt, where the platform can tell
  kModAltGr = 1u << 4,     // right Alt acting as AltGr (level 3 shift)
  kModNumLock = 1u << 5,
};

struct VirtualKey {
  int32_t code;   // 1..255, or 0 for a key programs never see
  bool extended;  // the desktop's extended-key flag (right Ctrl/Alt, grey navigation keys, ...)
};

// The virtual key of a physical key. Letters and digits follow the layout like the desktop does:
// a key whose unmodified character is a..z is that letter's key wherever it sits, the number row
// is always 0..9, a key producing one of the US punctuation characters gets that character's OEM
// code, and everything else is taken by position from the US layout. Keypad keys follow Num Lock
// (on: numbers, off: navigation keys). Shift, Ctrl and Alt fold their left and right keys into one
// code, with right Ctrl and right Alt marked extended.
VirtualKey TranslateKey(int32_t scancode, int32_t keycode, uint32_t mods);

// A key-down the window procedure never sees, because the desktop delivers it as a system key:
// anything while Alt (not AltGr) is held without Ctrl, and F10 without Ctrl.
bool IsSystemKey(int32_t vk, uint32_t mods);

// The control character that a key-down produces besides its key message, or -1: Backspace 8
// (with Ctrl 127), Tab 9, Return 13 (with Ctrl 10), Escape 27, Ctrl+letter 1..26. None while Alt
// or AltGr is held. Delete's 127 is not here: the window procedure adds it for every Delete.
int32_t ControlCharFor(int32_t vk, uint32_t mods);

// Whether typed text reaches the program under these modifiers: not with Ctrl alone (those keys
// give control characters or nothing) and not with Alt alone (system characters); AltGr, and Ctrl
// with Alt, type normally.
bool TextAllowed(uint32_t mods);

}  // namespace renv::win
