// X keyboard events as the numbers key_translation.h reads: keysyms and X key codes to USB HID
// usages, and keysyms to Unicode. Plain tables of numbers, so that they are tested without any
// X library; platform_x11.cpp applies them.
//
// A key's usage names its physical place. Keys whose meaning does not depend on the layout
// (function, navigation, modifier and keypad keys) are known by their unshifted keysym. The keys
// that type characters are known by their position when the server numbers keys like the Linux
// kernel (evdev: X key code = kernel code + 8, as every current X server does), since a layout may
// put any character there (the AZERTY number row types & at the 1 key); on other servers the
// character's place on the US layout stands in.
#pragma once

#include <cstdint>

namespace renv::win {

// The usage of a key whose unshifted keysym is `keysym`, or 0 when no key has it on the US
// layout. ISO_Level3_Shift and Mode_switch give kScanMode (AltGr).
int32_t UsageForKeysym(uint32_t keysym);

// The usage of the character key with this X key code on an evdev-numbered server, or 0 for
// keys that type no character.
int32_t UsageForEvdevKeycode(uint32_t keycode);

// Whether a keysym stands for a character a key types (Latin-1 printables and Unicode keysyms).
bool KeysymIsCharacter(uint32_t keysym);

// The usage of the key with X key code `keycode` whose unshifted keysym is `keysym`: by position
// for character keys on an evdev-numbered server, by keysym otherwise (see above); 0 when unknown.
int32_t UsageForKey(uint32_t keycode, uint32_t keysym, bool evdevKeycodes);

// The Unicode code point a keysym types, or 0 for keysyms that type nothing (function keys,
// modifiers, Return, ...). Covers Latin-1, Unicode keysyms, the keypad's characters, and the
// other keysyms whose characters Windows-1252 has (the euro sign, typographic quotes, dashes,
// S/Z with caron, OE, Y with diaeresis).
uint32_t KeysymToUnicode(uint32_t keysym);

}  // namespace renv::win
