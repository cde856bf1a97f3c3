// Calling a command the way the system-call opcode does: arguments in a slot array whose unused
// slots are UNSET, strings dropped afterwards, the result owned by the caller.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "commands/syscmd.h"
#include "vm/value.h"

namespace cmdtest {

// One argument as a test writes it: a number, a text, a table or nothing. A text stays a C string
// here (`v` is UNSET) until Call makes a string value of it.
struct Arg {
  Variable v;
  const char* text = nullptr;
  Arg() { v.type = UNSET; v.number = 0; }
  Arg(double n) { v.type = NUM; v.number = n; }
  Arg(int n) { v.type = NUM; v.number = n; }
  Arg(const char* s) : text(s) { v.type = UNSET; v.number = 0; }
  Arg(HashTable* t) { v.type = TBL; v.table = t; }
};

// The owned result of one call.
struct Result {
  Variable v;
  explicit Result(Variable r) : v(r) {}
  Result(const Result&) = delete;
  ~Result() { ClearVariable(&v); }
  bool IsUnset() const { return v.type == UNSET; }
  bool IsNumber(double n) const { return v.type == NUM && v.number == n; }
  // A string whose stored length is not what a C-string reader sees reads as a mismatch.
  std::string Text() const {
    if (v.type != STR) return "<not a string>";
    if (StringLength(&v) != std::strlen(v.string)) return "<stored length differs: " + std::string(v.string) + ">";
    return v.string;
  }
  double Number() const { return v.type == NUM ? v.number : -12345.678; }
};

// Calls `command` with the given arguments (argc = their count) and returns its result. Strings
// are copied into the slots, so the command may convert or take them as it does in a run.
// `beforeCommand` runs once the arguments are in place, just before the command.
inline Variable Call(SystemCommand command, const std::vector<Arg>& args,
                     void (*beforeCommand)() = nullptr) {
  Variable slots[kMinimumArgumentSlots];
  for (Variable& s : slots) {
    s.type = UNSET;
    s.number = 0;
  }
  int argc = 0;
  for (const Arg& a : args) {
    slots[argc] = a.v;
    if (a.text) SetStringCopy(&slots[argc], a.text);
    ++argc;
  }
  if (beforeCommand) beforeCommand();
  Variable result = command(argc, slots);
  for (Variable& s : slots) ClearVariable(&s);
  return result;
}

inline Variable Call(SystemCommand command, std::initializer_list<Arg> args) {
  return Call(command, std::vector<Arg>(args));
}

// The text result of a call ("<not a string>" for any other result).
inline std::string TextOf(SystemCommand command, const std::vector<Arg>& args) {
  Result r(Call(command, args));
  return r.Text();
}

}  // namespace cmdtest
