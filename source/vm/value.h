// Variable: the one datum of a running program, and the routines every layer uses on it.
//
// Ownership, the invariant everything here relies on: a STR variable owns its string (a malloc'd,
// zero-terminated block) and no other variable points at it. Copying duplicates the string, moving
// hands the pointer over and leaves the source UNSET, and overwriting or clearing a place frees the
// string it owned. A TBL variable never owns its table (the collector or a call frame does); a
// place whose type is not STR owns nothing through its payload.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/allocation.h"
#include "hash_table/hash_table.h"

enum VariableType : uint8_t {
  UNSET = 0,  // no value
  NUM = 1,    // number
  STR = 2,    // string, owned
  LBL = 3,    // instruction index
  TBL = 4,    // table reference, not owned
};

struct Variable {
  VariableType type;
  union {
    double number;
    char* string;
    int32_t label;
    HashTable* table;
  };
};
static_assert(sizeof(Variable) == 16, "Variable is a 16-byte record");

// The precision every caller of the text form uses.
constexpr int32_t kTextPrecision = 8;

// --- Heap variables ---------------------------------------------------------------------------

// A new heap Variable set to UNSET, for a place of its own (table values live in their entries:
// vm/collector.h). Both are recycled through a small per-thread pool of malloc blocks.
Variable* NewVariable();
// Frees the string of a STR, then the record. Null is ignored.
void DeleteVariable(void* variable);

// --- Places: copy, move, clear (the interpreter's hot path) -----------------------------------

// What DuplicateString gives when not even the spent reserve made room for the copy: an empty
// string (see AllocateOrExit). The out-of-memory flag is up and the run stops.
char* DuplicateStringWithoutMemory();

// malloc'd copy of a zero-terminated string; never null (see DuplicateStringWithoutMemory).
inline char* DuplicateString(const char* s) {
  size_t n = std::strlen(s) + 1;
  void* copy = AllocateOrReport(n);
  if (__builtin_expect(!copy, 0)) return DuplicateStringWithoutMemory();
  return static_cast<char*>(std::memcpy(copy, s, n));
}

// Frees the string the place owns, if any; leaves the tag as it is (the caller sets it next).
inline void ReleaseString(Variable* place) {
  if (place->type == STR) std::free(place->string);
}

// Clears a place: frees its string, sets UNSET.
inline void ClearVariable(Variable* place) {
  ReleaseString(place);
  place->type = UNSET;
}

// Copies src into place: place's old string is freed, a STR gets its own copy. Copying a place
// onto itself leaves it unchanged.
inline void CopyVariable(Variable* place, const Variable* src) {
  if (place == src) return;
  ReleaseString(place);
  *place = *src;
  if (src->type == STR) place->string = DuplicateString(src->string);
}

// Moves src into place: place's old string is freed, the string pointer is handed over, and src
// becomes UNSET so that nothing is freed twice. Moving a place onto itself leaves it unchanged.
inline void MoveVariable(Variable* place, Variable* src) {
  if (place == src) return;
  ReleaseString(place);
  *place = *src;
  src->type = UNSET;
}

inline void SetNumber(Variable* place, double n) {
  ReleaseString(place);
  place->type = NUM;
  place->number = n;
}
inline void SetLabel(Variable* place, int32_t label) {
  ReleaseString(place);
  place->type = LBL;
  place->label = label;
}
inline void SetTable(Variable* place, HashTable* table) {
  ReleaseString(place);
  place->type = TBL;
  place->table = table;
}
// Takes over a malloc'd string. `s` must not be the place's own string.
inline void SetOwnedString(Variable* place, char* s) {
  ReleaseString(place);
  place->type = STR;
  place->string = s;
}
// Stores a copy of s. `s` may be the place's own string.
inline void SetStringCopy(Variable* place, const char* s) {
  char* copy = DuplicateString(s);
  SetOwnedString(place, copy);
}

// --- Truth and equality -----------------------------------------------------------------------

// UNSET false; NUM true when != 0 (NaN is true); STR when not empty; LBL when >= 0; TBL when the
// table has at least one entry.
inline bool IsTrue(const Variable* v) {
  switch (v->type) {
    case NUM: return !(v->number == 0.0);
    case STR: return v->string[0] != '\0';
    case LBL: return v->label >= 0;
    case TBL: return HT_EntryCount(v->table) > 0;
    default: return false;
  }
}

// 1 when equal: same tag and NUM ==, STR strcmp 0, LBL same index, TBL same table, or both UNSET.
// Never converts between tags (1 and '1' differ).
int EqualVariables(const Variable* a, const Variable* b);

// --- Text form --------------------------------------------------------------------------------

// Converts v in place into a STR with its text form (a STR is returned unchanged) and returns the
// string, still owned by v. UNSET "Unset"; LBL "Address: %d"; TBL "Table: %p, %d/%d, %d, %d"; NUM
// "%.*f" with precision clamped to 0..127, trailing fraction zeros and a bare point trimmed
// ("NaN" if formatting fails).
char* ToString(Variable* v, int32_t precision);
// Writes a new STR with src's text form into out and returns out ("Error" if formatting fails).
// src is unchanged; out's previous contents are overwritten, not freed: pass an empty place. out
// and src may be the same place only when it holds no string.
Variable* ToNewString(Variable* out, const Variable* src, int32_t precision);
// A new malloc'd string with v's text form ("Error" if formatting fails); v is unchanged.
char* NewTextOf(const Variable* v, int32_t precision);
// v's text form without allocating: a STR's own string, a number in the FormatNumber buffer, any
// other tag formatted into `scratch`. Valid until the next FormatNumber call or until v changes.
constexpr size_t kTextScratchBytes = 96;
const char* BorrowText(const Variable* v, int32_t precision, char (&scratch)[kTextScratchBytes]);
// The trimmed "%.*f" text of a number, in a module buffer valid until the next call; null if
// formatting fails.
const char* FormatNumber(double n, int32_t precision);

// --- Number form ------------------------------------------------------------------------------

// The number of a value: NUM itself, atof of a STR, 0 for UNSET, LBL and TBL.
inline double NumberOf(const Variable* v) {
  if (v->type == NUM) return v->number;
  if (v->type == STR) return std::atof(v->string);
  return 0.0;
}
// Converts v in place into a NUM with its number (a STR's string is freed) and returns it.
inline double ToNumber(Variable* v) {
  double n = NumberOf(v);
  SetNumber(v, n);
  return n;
}
// Writes a NUM with src's number into out and returns out. src is unchanged; out's previous
// contents are overwritten, not freed.
inline Variable* ToNewNumber(Variable* out, const Variable* src) {
  double n = NumberOf(src);
  out->type = NUM;
  out->number = n;
  return out;
}
