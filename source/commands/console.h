// Console text output: Pln (0), Write (93), WriteLine (94).
//
// Pln always writes to standard output. Write and WriteLine write there too until the program
// opens its window; the window's text output takes them over then. Output is flushed per call, so
// text reaches a terminal or a pipe in order with shell commands and line input.
#pragma once

#include <cstdint>

#include "vm/value.h"

// Pln([text]): the text (if any) and a line feed.
Variable Pln(int32_t argc, Variable* args);
// Write(text): the text without a line feed.
Variable Write(int32_t argc, Variable* args);
// WriteLine([text]): as Pln while there is no window.
Variable WriteLine(int32_t argc, Variable* args);
