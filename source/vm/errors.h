// Runtime errors: how a failing opcode or command stops the run.
//
// A runtime error composes "<file>:<line>: runtime error: <message>" (with the call chain) into the
// machine's error text, clears the run flag, and returns normally: the current instruction finishes
// its bookkeeping and the interpreter stops after it. There are no exceptions inside a run.
#pragma once

// Reports a runtime error. The message is printf-formatted and names the failing opcode or command
// in parentheses, e.g. RuntimeError("Stack is empty (BC_POP_R)").
void RuntimeError(const char* format, ...) __attribute__((format(printf, 1, 2)));
