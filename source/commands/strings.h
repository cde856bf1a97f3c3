// String commands 11-20 over zero-terminated byte strings.
//
// Lengths and positions count bytes, 0-based; no character set is interpreted (case conversion
// touches only A-Z and a-z). Texts are taken with ToString at precision 8, so a number argument is
// used in its printed form. Positions and counts are clamped into the text, never read past it.
#pragma once

#include <cstdint>

#include "vm/value.h"

// SplitStr(text, sep): table of the non-empty pieces between occurrences of sep under keys 0, 1,
// ... An empty separator never advances a scan, so it gives the whole text under key 0 (and an
// empty table for an empty text).
Variable SplitStr(int32_t argc, Variable* args);
Variable LeftStr(int32_t argc, Variable* args);    // first min(max(k, 0), n) bytes
Variable RightStr(int32_t argc, Variable* args);   // the text without its first p bytes
Variable MidStr(int32_t argc, Variable* args);     // (text, p[, c = 1])
Variable InStr(int32_t argc, Variable* args);      // (text, pattern[, start]) -> position or -1
Variable ReplaceStr(int32_t argc, Variable* args); // (text, pattern, replacement[, start])
Variable LowerStr(int32_t argc, Variable* args);
Variable UpperStr(int32_t argc, Variable* args);
// Chr(c): one byte, the low 8 bits of c truncated to an integer (codes beyond 16 bits wrap the
// same way as those within); a low byte of 0 gives "".
Variable Chr(int32_t argc, Variable* args);
// Asc(text): the first byte as a signed 8-bit value (-128..127); "" gives 0.
Variable Asc(int32_t argc, Variable* args);
