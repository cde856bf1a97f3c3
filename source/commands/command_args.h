// How a command takes its arguments and builds its result (the calling convention's helpers).
//
// Arguments are converted in place: the system-call opcode drops whatever strings the slots hold
// afterwards. A slot's string may be shared with other places: a command that writes into it
// makes it the slot's own first (UniqueString). Integers come from numbers only through renv::ToInt32/ToInt64 (truncation toward
// zero, saturating, NaN -> 0). Missing arguments below a command's minimum read as UNSET slots:
// the system-call opcode guarantees that, so commands index their required arguments freely.
#pragma once

// Internal to source/commands: the build defines RENV_COMMANDS_INTERNAL for the module only.
// Other layers use commands/syscmd.h and the command groups' headers.
#ifndef RENV_COMMANDS_INTERNAL
#error "commands/command_args.h is internal to source/commands"
#endif

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/number.h"
#include "vm/collector.h"
#include "vm/value.h"

// The argument's number (the slot becomes a NUM).
inline double NumberArg(Variable* arg) { return ToNumber(arg); }
// The argument truncated toward zero to 32 bits.
inline int32_t IntArg(Variable* arg) { return renv::ToInt32(ToNumber(arg)); }
// The argument truncated toward zero to 64 bits.
inline int64_t Int64Arg(Variable* arg) { return renv::ToInt64(ToNumber(arg)); }
// The argument floored to 64 bits (Rnd, Randomize).
inline int64_t FloorArg(Variable* arg) { return renv::ToInt64(std::floor(ToNumber(arg))); }
// The argument as a single-precision float. Numbers beyond the float range become infinities,
// as IEEE rounding would make them, without the undefined narrowing of an out-of-range double.
inline float FloatArg(Variable* arg) {
  const double d = NumberArg(arg);
  if (d > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (d < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}
// The argument's text at the system's precision (the slot becomes a STR that still holds it).
inline const char* TextArg(Variable* arg) { return ToString(arg, kTextPrecision); }

// The lowest id from 1 to last for which exists answers 0, or `none` when every one is taken: how
// the image, font, sound and music commands pick the id of a new resource.
template <typename Exists>
int32_t LowestFreeId(int32_t last, Exists exists, int32_t none) {
  for (int32_t id = 1;; ++id) {
    if (!exists(id)) return id;
    if (id == last) return none;
  }
}

inline Variable UnsetResult() {
  Variable v;
  v.type = UNSET;
  v.number = 0;
  return v;
}
inline Variable NumberResult(double n) {
  Variable v;
  v.type = NUM;
  v.number = n;
  return v;
}
// Takes over the caller's reference to a string (value.h: NewString, DuplicateString, ...).
inline Variable StringResult(const char* owned) {
  Variable v;
  v.type = STR;
  v.string = owned;
  return v;
}
// Hands an argument's own string over as the result; the slot becomes UNSET so that the pop
// after the call does not drop it. The slot must hold a STR.
inline Variable TakeStringArg(Variable* arg) {
  Variable v = *arg;
  arg->type = UNSET;
  return v;
}
// Adds a NUM entry to a result table under strKey (or intKey when strKey is null).
inline void AddNumberEntry(HashTable* table, const char* strKey, int32_t intKey, double n) {
  if (Variable* v = AddTableValue(table, strKey, intKey)) SetNumber(v, n);
}
inline Variable TableResult(HashTable* table) {
  Variable v;
  v.type = TBL;
  v.table = table;
  return v;
}
