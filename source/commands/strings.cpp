// String commands: split, left, right, mid, search, replace, case, character codes.
#include "commands/strings.h"

#include <cstdlib>
#include <cstring>

#include "commands/command_args.h"
#include "common/allocation.h"
#include "vm/collector.h"

namespace {

// A new string with a copy of len bytes at s, or null when memory ran out (the flag is up, so the
// run ends after the command).
char* CopyBytes(const char* s, size_t len) {
  char* out = NewString(len);
  if (!out) return nullptr;
  std::memcpy(out, s, len);
  return out;
}

// An integer argument clamped into 0..n.
size_t ClampedPosition(Variable* arg, size_t n) {
  int64_t p = Int64Arg(arg);
  if (p < 0) return 0;
  return static_cast<uint64_t>(p) > n ? n : static_cast<size_t>(p);
}

// False when memory ran out.
bool AddPiece(HashTable* table, int32_t key, const char* s, size_t len) {
  char* piece = CopyBytes(s, len);
  if (!piece) return false;
  Variable* v = AddTableValue(table, nullptr, key);
  if (!v) {
    DropString(piece);
    return true;
  }
  SetOwnedString(v, piece);
  return true;
}

// The result of a command that returns a new string: UNSET when it could not be allocated.
Variable CopyResult(const char* s, size_t len) {
  char* copy = CopyBytes(s, len);
  return copy ? StringResult(copy) : UnsetResult();
}

// Converts the argument's own string in place (copied first when another place shares it).
Variable ConvertCase(Variable* arg, char from, char to) {
  TextArg(arg);
  for (char* p = UniqueString(arg); *p; ++p) {
    if (*p >= from && *p <= from + 25) *p = static_cast<char>(*p - from + to);
  }
  return TakeStringArg(arg);
}

}  // namespace

Variable SplitStr(int32_t, Variable* args) {
  const char* s = TextArg(&args[0]);
  const char* sep = TextArg(&args[1]);
  size_t sepLen = StringLength(&args[1]);
  HashTable* table = NewHashTable(1);
  if (!table) return UnsetResult();  // out of memory: the run stops after the command
  int32_t key = 0;
  const char* rest = s;
  if (sepLen > 0) {
    for (const char* hit; (hit = std::strstr(rest, sep)) != nullptr; rest = hit + sepLen) {
      if (hit > rest && !AddPiece(table, key++, rest, static_cast<size_t>(hit - rest)))
        return TableResult(table);  // out of memory: the run stops after the command
    }
  }
  if (*rest) AddPiece(table, key, rest, StringLength(&args[0]) - static_cast<size_t>(rest - s));
  return TableResult(table);
}

Variable LeftStr(int32_t, Variable* args) {
  const char* s = TextArg(&args[0]);
  size_t n = StringLength(&args[0]);
  return CopyResult(s, ClampedPosition(&args[1], n));
}

Variable RightStr(int32_t, Variable* args) {
  const char* s = TextArg(&args[0]);
  size_t n = StringLength(&args[0]);
  size_t p = ClampedPosition(&args[1], n);
  return CopyResult(s + p, n - p);
}

Variable MidStr(int32_t argc, Variable* args) {
  const char* s = TextArg(&args[0]);
  size_t n = StringLength(&args[0]);
  size_t p = ClampedPosition(&args[1], n);
  size_t c = argc >= 3 ? ClampedPosition(&args[2], n - p) : (p < n ? 1 : 0);
  return CopyResult(s + p, c);
}

Variable InStr(int32_t argc, Variable* args) {
  const char* s = TextArg(&args[0]);
  const char* pattern = TextArg(&args[1]);
  size_t n = StringLength(&args[0]);
  size_t start = argc >= 3 ? ClampedPosition(&args[2], n) : 0;
  if (!*pattern) return NumberResult(-1);
  const char* hit = std::strstr(s + start, pattern);
  return NumberResult(hit ? static_cast<double>(hit - s) : -1.0);
}

// Replacements are not rescanned: the scan continues behind each replaced occurrence. With a
// start position only the first occurrence at or after it is replaced.
Variable ReplaceStr(int32_t argc, Variable* args) {
  const char* s = TextArg(&args[0]);
  const char* pattern = TextArg(&args[1]);
  const char* replacement = TextArg(&args[2]);
  if (!*pattern) return TakeStringArg(&args[0]);

  size_t n = StringLength(&args[0]);
  size_t patternLen = StringLength(&args[1]);
  size_t replacementLen = StringLength(&args[2]);
  bool firstOnly = argc >= 4;
  size_t start = firstOnly ? ClampedPosition(&args[3], n) : 0;

  // First pass counts the occurrences so that the result is allocated once.
  size_t count = 0;
  for (const char* hit = s + start; (hit = std::strstr(hit, pattern)) != nullptr; hit += patternLen) {
    ++count;
    if (firstOnly) break;
  }
  // A result too large for any memory (the size does not even fit in a size_t) is refused
  // without trying, like one that does not fit now.
  size_t outLen = CheckedAdd(n - count * patternLen, CheckedMultiply(count, replacementLen));
  char* out = NewString(outLen);
  if (!out) return UnsetResult();
  char* w = out;
  const char* r = s;
  std::memcpy(w, r, start);
  w += start;
  r += start;
  for (size_t i = 0; i < count; ++i) {
    const char* hit = std::strstr(r, pattern);
    std::memcpy(w, r, static_cast<size_t>(hit - r));
    w += hit - r;
    std::memcpy(w, replacement, replacementLen);
    w += replacementLen;
    r = hit + patternLen;
  }
  std::memcpy(w, r, n - static_cast<size_t>(r - s) + 1);  // the rest and the terminator
  return StringResult(out);
}

Variable LowerStr(int32_t, Variable* args) { return ConvertCase(&args[0], 'A', 'a'); }
Variable UpperStr(int32_t, Variable* args) { return ConvertCase(&args[0], 'a', 'A'); }

Variable Chr(int32_t, Variable* args) {
  char byte = static_cast<char>(static_cast<uint64_t>(Int64Arg(&args[0])) & 0xFF);
  return CopyResult(&byte, byte ? 1 : 0);
}

Variable Asc(int32_t, Variable* args) {
  const char* s = TextArg(&args[0]);
  return NumberResult(static_cast<int8_t>(s[0]));
}
