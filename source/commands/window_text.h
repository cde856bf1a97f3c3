// Text in the window: where Write, WriteLine and ReadLine send text once the program has opened
// its window, the justification they use, and the window's line editor.
//
// Until SetWindow succeeds, text goes to the console (console.h, line_input.h); from then on for
// the rest of the run it is drawn with the window layer's WIN_Write into the drawing target at the
// caret, in the current font and colour. Both flags start over with every run (SYS_Init).
#pragma once

#include <cstdint>

#include "vm/value.h"

// Start of a run: no window yet, left-justified text.
void SYS_InitWindowText();

// 1 once SetWindow has opened the window; selects window or console for text.
int32_t SYS_HasWindow();
void SYS_SetHasWindow(int32_t hasWindow);

// Justification of Write, WriteLine and the line editor: negative starts the text at the caret
// (which moves to its end), 0 centres it on the caret x (which stays), positive ends it at the
// caret x (which moves to its start). Initial -1.
int32_t SYS_Justification();
void SYS_SetJustification(int32_t justification);

// The line editor in the window (ReadLine's window path). Reads characters from the character ring
// while pumping messages every millisecond, echoes the text at the caret with a blinking "_"
// cursor over a snapshot of the screen (image 65538, which exists only while it runs), and ends on
// return (13) or line feed (10), or when the window is closed, with the text typed so far.
// maxLength < 1 means no maximum; numeric input accepts only digits, a leading "-" and one ".".
// Returns a new string (vm/value.h). Restores the drawing target, colour, auto-redraw and caret line
// start it found, and leaves the caret at the start of the line below the input.
char* SYS_WindowReadLine(int32_t maxLength, bool numeric);
