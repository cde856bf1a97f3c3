// The keyboard half of the window procedure: key and text events, already reduced to numbers by
// the platform layer, become calls of the event sinks with virtual keys and Windows-1252 codes.
//
// Rules, in the order a desktop window procedure observes them:
//  - a key-down the desktop would deliver as a system key (Alt held, F10) reaches nobody;
//  - right Alt (extended Alt, AltGr on many layouts) is never a key press; if the key before it
//    was Ctrl, that Ctrl is reported up, cancelling the Ctrl that some systems synthesise ahead of
//    AltGr;
//  - every other key-down is reported, repeats included; Delete also types 127, and Backspace,
//    Tab, Return, Escape and Ctrl+letter type their control characters after the key-down;
//  - every key-up is reported (a key-up for a key that never went down only clears a clear flag,
//    and dropping one would leave a key stuck down);
//  - typed text arrives as UTF-8 and is handed on byte by byte in Windows-1252, characters the
//    code page lacks dropped.
#pragma once

#include <cstdint>

#include "window/windowing.h"

namespace renv::win {

void RouteKeyDown(const WIN_EventSinks& sinks, int32_t scancode, int32_t keycode, uint32_t mods);
void RouteKeyUp(const WIN_EventSinks& sinks, int32_t scancode, int32_t keycode, uint32_t mods);
void RouteText(const WIN_EventSinks& sinks, const char* utf8, uint32_t mods);
// Forgets the last key-down (a new window starts afresh).
void ResetKeyRouting();

}  // namespace renv::win
