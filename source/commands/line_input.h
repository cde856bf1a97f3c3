// Line input: ReadLine (1).
//
// Without a window the line comes from standard input: bytes up to a line feed (not stored) or the
// end of input, of any length, with no encoding imposed; the maximum length is ignored there.
// Standard output is flushed before waiting, so a prompt written with Write shows first.
#pragma once

#include <cstdint>

#include "vm/value.h"

// ReadLine([maximum length[, input type]]): STR, or NUM when the input type's low byte is 1
// (numeric input: the text converted as ToNumber does, 0 for text that is not a number).
Variable ReadLine(int32_t argc, Variable* args);
