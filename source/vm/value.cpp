// Values: heap variables, equality, and the text form of every tag.
//
// Numbers are formatted with "%.*f" into one 512-byte module buffer (the longest double at the
// largest precision, 127, needs 438 bytes) and only the final string is allocated.
#include "vm/value.h"

#include <cassert>
#include <cmath>
#include <cstdio>

#include "common/allocation.h"
#include "common/number.h"
#include "hash_table/block_pool.h"

namespace {

constexpr size_t kToStrBufBytes = 512;
constexpr int32_t kMaxPrecision = 127;

char sToStrBuf[kToStrBufBytes];

// The text of a value as a reference to a string (a STR's own, shared); `fallback` replaces a
// number the formatter cannot write.
const char* TextReference(const Variable* v, int32_t precision, const char* fallback) {
  if (v->type == STR) return ShareString(v->string);
  if (v->type == NUM) {
    const char* text = FormatNumber(v->number, precision);
    return DuplicateString(text ? text : fallback);
  }
  char scratch[kTextScratchBytes];
  return DuplicateString(BorrowText(v, precision, scratch));
}

// Checked builds: the stored length is the length a C-string reader sees.
void CheckLength([[maybe_unused]] const char* s) { assert(std::strlen(s) == StringLength(s)); }

// The header of a new block of `length` bytes, set to one reference, and the terminator.
char* StartString(void* block, size_t length) {
  auto* header = static_cast<StringHeader*>(block);
  header->length = length;
  header->references = 1;
  char* bytes = static_cast<char*>(block) + sizeof(StringHeader);
  bytes[length] = '\0';
  return bytes;
}

}  // namespace

char* NewString(size_t length) {
  void* block = AllocateOrReport(CheckedAdd(length, sizeof(StringHeader) + 1));
  return block ? StartString(block, length) : nullptr;
}

char* DuplicateStringWithoutMemory() { return StartString(AllocateOrExit(sizeof(StringHeader) + 1), 0); }

void FreeString(const char* s) {
  CheckLength(s);
  std::free(HeaderOf(s));
}

char* ResizeStringBuffer(char* buffer, size_t capacity) {
  void* block = ReallocateOrReport(buffer ? HeaderOf(buffer) : nullptr, CheckedAdd(capacity, sizeof(StringHeader)));
  return block ? static_cast<char*>(block) + sizeof(StringHeader) : nullptr;
}

char* FinishString(char* buffer, size_t length) { return StartString(HeaderOf(buffer), strnlen(buffer, length)); }

void FreeStringBuffer(char* buffer) {
  if (buffer) std::free(HeaderOf(buffer));
}

bool AppendToString(Variable* place, const char* s, size_t length) {
  assert(HeaderOf(place->string)->references == 1);
  size_t oldLength = StringLength(place);
  size_t newLength = CheckedAdd(oldLength, length);
  char* grown = ResizeStringBuffer(const_cast<char*>(place->string), CheckedAdd(newLength, 1));
  if (!grown) return false;
  std::memcpy(grown + oldLength, s, length);
  grown[newLength] = '\0';
  HeaderOf(grown)->length = newLength;
  place->string = grown;
  return true;
}

char* UniqueString(Variable* v) {
  CheckLength(v->string);
  if (HeaderOf(v->string)->references == 1) return const_cast<char*>(v->string);
  char* copy = DuplicateBytes(v->string, StringLength(v));
  SetOwnedString(v, copy);
  return copy;
}

Variable* NewVariable() {
  static_assert(sizeof(Variable) == BlockBytes(BlockSize::k16));
  Variable* v = static_cast<Variable*>(PoolTake(BlockSize::k16));
  v->type = UNSET;
  v->number = 0.0;
  return v;
}

void DeleteVariable(void* variable) {
  if (!variable) return;
  Variable* v = static_cast<Variable*>(variable);
  ReleaseString(v);
  PoolGive(BlockSize::k16, v);
}

int EqualVariables(const Variable* a, const Variable* b) {
  if (a->type != b->type) return 0;
  switch (a->type) {
    case NUM: return a->number == b->number;
    case STR:
      return a->string == b->string ||
             (StringLength(a) == StringLength(b) && std::memcmp(a->string, b->string, StringLength(a)) == 0);
    case LBL: return a->label == b->label;
    case TBL: return a->table == b->table;
    default: return 1;  // UNSET and UNSET
  }
}

// Whole numbers -- counters, indices, most of what programs print -- skip the formatter: "%.*f"
// prints their digits exactly and the trimming removes the whole fraction at any precision, so
// the digits alone are the same text ("-0" included).
const char* FormatWholeNumber(double n) {
  uint64_t magnitude = static_cast<uint64_t>(renv::ToInt64(std::fabs(n)));
  char* p = sToStrBuf + kToStrBufBytes - 1;
  *p = '\0';
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (std::signbit(n)) *--p = '-';
  return p;
}

const char* FormatNumber(double n, int32_t precision) {
  if (std::fabs(n) < 1e18 && n == std::trunc(n)) return FormatWholeNumber(n);  // NaN fails both
  if (precision < 0) precision = 0;
  if (precision > kMaxPrecision) precision = kMaxPrecision;
  int length = std::snprintf(sToStrBuf, kToStrBufBytes, "%.*f", static_cast<int>(precision), n);
  if (length < 0 || length > static_cast<int>(kToStrBufBytes) - 1) return nullptr;
  // Trim only a fraction: "100" at precision 0 has no point and keeps its zeros, and so do the
  // library's texts of infinities and NaN.
  if (!std::strchr(sToStrBuf, '.')) return sToStrBuf;
  int end = length;
  while (end > 0 && sToStrBuf[end - 1] == '0') --end;
  if (end > 0 && sToStrBuf[end - 1] == '.') --end;
  sToStrBuf[end] = '\0';
  return sToStrBuf;
}

const char* BorrowText(const Variable* v, int32_t precision, char (&scratch)[kTextScratchBytes]) {
  switch (v->type) {
    case STR: return v->string;
    case NUM: {
      const char* text = FormatNumber(v->number, precision);
      return text ? text : "NaN";
    }
    case LBL:
      std::snprintf(scratch, sizeof scratch, "Address: %d", v->label);
      return scratch;
    case TBL: {
      int32_t largest = 0;
      int32_t collisions = HT_CollisionCount(v->table, &largest);
      std::snprintf(scratch, sizeof scratch, "Table: %p, %d/%d, %d, %d", static_cast<void*>(v->table),
                    v->table->entries, static_cast<int>(v->table->size), collisions, largest);
      return scratch;
    }
    default: return "Unset";
  }
}

const char* ToString(Variable* v, int32_t precision) {
  if (v->type == STR) return v->string;
  const char* text = TextReference(v, precision, "NaN");
  v->type = STR;
  v->string = text;
  return text;
}

Variable* ToNewString(Variable* out, const Variable* src, int32_t precision) {
  const char* text = TextReference(src, precision, "Error");
  out->type = STR;
  out->string = text;
  return out;
}

const char* NewTextOf(const Variable* v, int32_t precision) { return TextReference(v, precision, "Error"); }
