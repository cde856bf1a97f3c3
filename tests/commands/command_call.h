// Calling a command the way the system-call opcode does: arguments in a slot array whose unused
// slots are UNSET, strings freed afterwards, the result owned by the caller.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "commands/syscmd.h"
#include "vm/value.h"

namespace cmdtest {

// One argument as a test writes it: a number, a text, a table or nothing.
struct Arg {
  Variable v;
  Arg() { v.type = UNSET; v.number = 0; }
  Arg(double n) { v.type = NUM; v.number = n; }
  Arg(int n) { v.type = NUM; v.number = n; }
  Arg(const char* s) { v.type = STR; v.string = const_cast<char*>(s); }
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
  std::string Text() const { return v.type == STR ? std::string(v.string) : "<not a string>"; }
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
    if (a.v.type == STR) slots[argc].string = DuplicateString(a.v.string);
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
