// Window and input commands (43-53): opening the window, presentation control, the desktop size
// and the window's activity, and the keyboard and mouse state the window's event sinks collect
// (input_state.h).
//
// Nothing here pumps window messages: input arrives only while a wait, the line input, a dialog
// or an automatic presentation pumps, so a program polling Inkey or KeyDown must also wait.
// Out-of-range keys and buttons read as 0; none of these commands raises an error.
#pragma once

#include <cstdint>

#include "vm/value.h"

// SetWindow(title, width, height[, fullScreen = 0[, scale = 1[, minWidth = width[, minHeight =
// height]]]]): opens (or re-opens) the window. Widths are raised to at least 64, heights to 48;
// a negative scale becomes 0 (resizable). From then on Write, WriteLine and ReadLine use it.
Variable SetWindow(int32_t argc, Variable* args);
// SetRedraw(flag): automatic presentation after every drawing into the back buffer on (non-zero)
// or off.
Variable SetRedraw(int32_t argc, Variable* args);
// WindowActive(): NUM 1 while the window has the focus.
Variable WindowActive(int32_t argc, Variable* args);
// ScreenW(), ScreenH(): the desktop's size in pixels, with or without a window.
Variable ScreenW(int32_t argc, Variable* args);
Variable ScreenH(int32_t argc, Variable* args);
// RedrawWindow(): presents the back buffer now (nothing before a window exists).
Variable RedrawWindow(int32_t argc, Variable* args);
// MouseX(), MouseY(): the last mouse position in back-buffer pixels.
Variable MouseX(int32_t argc, Variable* args);
Variable MouseY(int32_t argc, Variable* args);
// MouseDown(button[, clear]): button 0 left, 1 right (1 while held or latched), 2 the last wheel
// movement in notches; other buttons 0. A non-zero clear sets the slot read to 0 afterwards.
Variable MouseDown(int32_t argc, Variable* args);
// Inkey(): the oldest typed character code from the ring, or 0 when it is empty.
Variable Inkey(int32_t argc, Variable* args);
// KeyDown(key[, clear]): 1 while virtual key 0-255 is down, 0 otherwise or out of range. A
// non-zero clear makes the key read as up until the window reports it down again.
Variable KeyDown(int32_t argc, Variable* args);
