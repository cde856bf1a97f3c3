// Variable: the one datum of a running program, and the routines every layer uses on it.
//
// Ownership, the invariant everything here relies on: a STR shares an immutable string. The string
// is a reference-counted block (see "Strings" below) and every STR place that points at it holds
// one reference: copying takes a reference, moving hands the pointer over and leaves the source
// UNSET, and overwriting or clearing a place drops the reference it held, which frees the block
// when it was the last. Nothing writes into a string that another place can see: a writer first
// makes its place's string its own (UniqueString). A TBL variable never owns its table (the
// collector or a call frame does); a place whose type is not STR owns nothing through its payload.
//
// One thread: reference counts are plain integers, and program values never leave the
// interpreter's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/allocation.h"
#include "hash_table/hash_table.h"

enum VariableType : uint8_t {
  UNSET = 0,  // no value
  NUM = 1,    // number
  STR = 2,    // string, shared (one reference)
  LBL = 3,    // instruction index
  TBL = 4,    // table reference, not owned
};

struct Variable {
  VariableType type;
  union {
    double number;
    const char* string;  // the bytes of a string block, never written through
    int32_t label;
    HashTable* table;
  };
};
static_assert(sizeof(Variable) == 16, "Variable is a 16-byte record");

// The precision every caller of the text form uses.
constexpr int32_t kTextPrecision = 8;

// --- Strings ----------------------------------------------------------------------------------
//
// A string is one malloc block: a header with the length and the reference count, then the bytes
// and their terminator. Pointers to a string point at the bytes, so every reader treats it as the
// C string it is; the header is found in front of them. A string holds no 0 byte before its end,
// so its stored length is always strlen of its bytes (checked builds assert it when a block is
// made unique and when it is freed).
//
// Strings come from NewString / DuplicateString / DuplicateBytes (or a finished string buffer)
// with one reference, which the creator hands to a place (SetOwnedString, a command's result) or
// drops.

struct StringHeader {
  size_t length;      // bytes before the terminator
  size_t references;  // places (and other holders, such as the loaded image) sharing it
};
static_assert(sizeof(StringHeader) == 16, "the bytes of a string keep malloc's alignment");

inline StringHeader* HeaderOf(const char* s) {
  return reinterpret_cast<StringHeader*>(const_cast<char*>(s) - sizeof(StringHeader));
}

// The length of a string, in constant time.
inline size_t StringLength(const char* s) { return HeaderOf(s)->length; }

// A new string of `length` bytes, terminated, with one reference; the caller writes the bytes
// (none of them 0) before anyone reads it. Null when memory ran out (the flag is up).
char* NewString(size_t length);

// What DuplicateString gives when not even the spent reserve made room for the copy: an empty
// string (see AllocateOrExit). The out-of-memory flag is up and the run stops.
char* DuplicateStringWithoutMemory();

// A new string with a copy of `length` bytes at s (none of them 0); never null (see
// DuplicateStringWithoutMemory).
inline char* DuplicateBytes(const char* s, size_t length) {
  char* copy = NewString(length);
  if (__builtin_expect(!copy, 0)) return DuplicateStringWithoutMemory();
  std::memcpy(copy, s, length);
  return copy;
}
// A new string with a copy of the C string s; never null.
inline char* DuplicateString(const char* s) { return DuplicateBytes(s, std::strlen(s)); }

// Frees a string whose last reference was dropped.
void FreeString(const char* s);

// Takes another reference to a string and returns it.
inline const char* ShareString(const char* s) {
  ++HeaderOf(s)->references;
  return s;
}
// Drops one reference; the last one frees the block.
inline void DropString(const char* s) {
  if (--HeaderOf(s)->references == 0) FreeString(s);
}

// --- String buffers: text of unknown length, grown and then finished into a string -------------

// Makes room for `capacity` bytes (the terminator included) in a buffer, moving it if needed;
// null `buffer` starts one. Null when memory ran out: the old buffer is still valid and still the
// caller's.
char* ResizeStringBuffer(char* buffer, size_t capacity);
// Turns a buffer into a string of its first `length` bytes (capacity > length) with one
// reference; the buffer is gone. A 0 byte among them ends the string there, as it would end the C
// string: read text may hold one.
char* FinishString(char* buffer, size_t length);
// Frees a buffer that is not finished (null is ignored).
void FreeStringBuffer(char* buffer);

// --- Heap variables ---------------------------------------------------------------------------

// A new heap Variable set to UNSET, for a place of its own (table values live in their entries:
// vm/collector.h). Both are recycled through a small per-thread pool of malloc blocks.
Variable* NewVariable();
// Drops the string of a STR, then frees the record. Null is ignored.
void DeleteVariable(void* variable);

// --- Places: copy, move, clear (the interpreter's hot path) -----------------------------------

// Drops the reference the place holds, if any; leaves the tag as it is (the caller sets it next).
inline void ReleaseString(Variable* place) {
  if (place->type == STR) DropString(place->string);
}

// Clears a place: drops its string, sets UNSET.
inline void ClearVariable(Variable* place) {
  ReleaseString(place);
  place->type = UNSET;
}

// Copies a value as its two fields, the type byte and the 8-byte payload. Values are mostly
// written field by field (SetNumber and the operators), and a copy of the whole 16-byte record
// right after such writes cannot take its bytes from the pending stores: it waits until both have
// reached the cache. Two loads of the fields' own sizes are forwarded at once.
inline void CopyFields(Variable* place, const Variable* src) {
  place->type = src->type;
  uint64_t payload;
  std::memcpy(&payload, &src->number, sizeof payload);
  std::memcpy(&place->number, &payload, sizeof payload);
}

// Copies src into place: place's old string is dropped, a STR shares src's string. Copying a place
// onto itself leaves it unchanged.
inline void CopyVariable(Variable* place, const Variable* src) {
  if (place == src) return;
  // src is read first: the compiler need not read it again after the stores and the call, and
  // dropping place's string cannot free src's, which holds a reference of its own.
  Variable value;
  CopyFields(&value, src);
  ReleaseString(place);
  CopyFields(place, &value);
  if (value.type == STR) ShareString(value.string);
}

// Moves src into place: place's old string is dropped, the string pointer is handed over, and src
// becomes UNSET so that nothing is dropped twice. Moving a place onto itself leaves it unchanged.
inline void MoveVariable(Variable* place, Variable* src) {
  if (place == src) return;
  ReleaseString(place);
  CopyFields(place, src);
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
// Hands the caller's reference to a string over to the place.
inline void SetOwnedString(Variable* place, const char* s) {
  ReleaseString(place);
  place->type = STR;
  place->string = s;
}
// Stores a new reference to the string s (which may be the place's own).
inline void SetSharedString(Variable* place, const char* s) {
  ShareString(s);
  SetOwnedString(place, s);
}
// Stores a new string with a copy of the C string s (which may be the place's own).
inline void SetStringCopy(Variable* place, const char* s) {
  char* copy = DuplicateString(s);
  SetOwnedString(place, copy);
}

// The length of a STR's string, in constant time.
inline size_t StringLength(const Variable* v) { return StringLength(v->string); }

// Appends `length` bytes at s (none of them 0, and not inside the place's own string) to the
// string of a STR place that is its only holder, growing the block where it lies when the heap
// allows. False when memory ran out: the place is unchanged.
bool AppendToString(Variable* place, const char* s, size_t length);

// The bytes of a STR's string, made the place's own first (copied when another holder shares it),
// for a writer that changes them in place. The writer must not write a 0 byte. Never null: a copy
// that finds no memory is the empty string (the flag is up and the run stops).
char* UniqueString(Variable* v);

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

// 1 when equal: same tag and NUM ==, STR same bytes (lengths compared first), LBL same index, TBL same table, or both UNSET.
// Never converts between tags (1 and '1' differ).
int EqualVariables(const Variable* a, const Variable* b);

// --- Text form --------------------------------------------------------------------------------

// Converts v in place into a STR with its text form (a STR is returned unchanged) and returns the
// string, still held by v (read only: see UniqueString). UNSET "Unset"; LBL "Address: %d"; TBL "Table: %p, %d/%d, %d, %d"; NUM
// "%.*f" with precision clamped to 0..127, trailing fraction zeros and a bare point trimmed
// ("NaN" if formatting fails).
const char* ToString(Variable* v, int32_t precision);
// Writes a new STR with src's text form into out and returns out ("Error" if formatting fails).
// src is unchanged (a STR is shared, not copied); out's previous contents are overwritten, not
// dropped: pass an empty place. out and src may be the same place only when it holds no string.
Variable* ToNewString(Variable* out, const Variable* src, int32_t precision);
// A reference to a string with v's text form ("Error" if formatting fails): a STR's own string
// shared, else a new one. v is unchanged.
const char* NewTextOf(const Variable* v, int32_t precision);
// v's text form without allocating: a STR's own string, a number in the FormatNumber buffer, any
// other tag formatted into `scratch`. Valid until the next FormatNumber call or until v changes.
constexpr size_t kTextScratchBytes = 96;
const char* BorrowText(const Variable* v, int32_t precision, char (&scratch)[kTextScratchBytes]);
// The length of the text BorrowText gave for v: a STR's stored length, any other text measured.
inline size_t BorrowedTextLength(const Variable* v, const char* text) {
  return v->type == STR ? StringLength(v) : std::strlen(text);
}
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
// Converts v in place into a NUM with its number (a STR's string is dropped) and returns it.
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
