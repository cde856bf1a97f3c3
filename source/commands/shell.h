// Shell commands: System (9) runs a command line, Capture (10) returns its standard output.
//
// Both hand the line to /bin/sh (running the command is their job) and flush standard output
// first, so that the program's own text and the command's appear in order.
#pragma once

#include <cstdint>

#include "vm/value.h"

// System(line): runs it and waits; the exit status is ignored.
Variable System(int32_t argc, Variable* args);
// Capture(line): the command's whole standard output as STR, up to its first NUL byte (the rest is
// still read so that the command never blocks on a full pipe); UNSET when it printed nothing or
// could not be started.
Variable Capture(int32_t argc, Variable* args);
