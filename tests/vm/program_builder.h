// Builds program images in memory and runs them with RENV_RunImage, capturing standard output.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "contract/instruction.h"
#include "contract/opcodes.h"
#include "vm/renv.h"

namespace vmtest {

using namespace renv;

class Program {
 public:
  bool debug = false;
  std::vector<std::pair<int32_t, int32_t>> lines;        // instruction, line
  std::vector<std::pair<int32_t, std::string>> files;    // instruction, name

  // Index of a string in the string table (added once).
  int32_t S(const std::string& s) {
    // Strings are only ever appended, so an index already stored in an operand stays right. On an
    // empty table, S("x") called twice gives 0 both times.
    for (size_t i = 0; i < strings_.size(); ++i)
      if (strings_[i] == s) return static_cast<int32_t>(i);
    strings_.push_back(s);
    return static_cast<int32_t>(strings_.size() - 1);
  }

  // Index of a new entry of the string table, even when an equal string is there already (a
  // compiler need not share them).
  int32_t SNew(const std::string& s) {
    strings_.push_back(s);
    return static_cast<int32_t>(strings_.size() - 1);
  }

  // Appends an instruction with integer operands; returns its index.
  int32_t Op(uint16_t op, int32_t a = 0, int32_t b = 0) {
    Instruction ins{};
    ins.opcode = op;
    ins.a.i = a;
    ins.b.i = b;
    code_.push_back(ins);
    return static_cast<int32_t>(code_.size() - 1);
  }
  // Opcodes whose A operand is a double (BC_MSET_N, BC_PUSH_N).
  int32_t OpA(uint16_t op, double a) {
    Instruction ins{};
    ins.opcode = op;
    ins.a.d = a;
    code_.push_back(ins);
    return static_cast<int32_t>(code_.size() - 1);
  }
  // BC_LOAD_R_N.
  int32_t LoadN(int32_t reg, double value) {
    Instruction ins{};
    ins.opcode = BC_LOAD_R_N;
    ins.a.i = reg;
    ins.b.d = value;
    code_.push_back(ins);
    return static_cast<int32_t>(code_.size() - 1);
  }
  int32_t LoadS(int32_t reg, const std::string& s) { return Op(BC_LOAD_R_S, reg, S(s)); }
  // Pln(register): the register's text form and a line feed.
  void Print(int32_t reg) {
    Op(BC_PUSH_R, reg);
    Op(BC_SYS_N_N, 0, 1);
  }
  // f(local OP k) as the compiler emits it: the cursor to the locals, the read into register 0,
  // push, load k, the operator, push, then the call through register 9. Returns the LOAD_R_L, for
  // a label not known yet.
  int32_t CallWithLocalOp(const std::string& local, uint16_t op, double k, int32_t label) {
    Op(BC_MLOCAL);
    Op(BC_OPT_LOADSINGLEVAR_R_S, 0, S(local));
    Op(BC_PUSH_R, 0);
    LoadN(0, k);
    Op(op);
    Op(BC_PUSH_R, 0);
    int32_t load = Op(BC_LOAD_R_L, 9, label);
    Op(BC_CALL_R, 9, 1);
    return load;
  }
  void PrintText(const std::string& s) {
    Op(BC_PUSH_S, S(s));
    Op(BC_SYS_N_N, 0, 1);
  }
  // An iteration over the cursor's table: IPUSH, the condition flag set for keys (through register
  // 0), ILOAD; body() at each entry, then INEXT; at the end IFREE and IPOP.
  void Iterate(bool keys, const std::function<void(Program&)>& body) {
    Op(BC_IPUSH);
    LoadN(0, keys ? 1 : 0);
    Op(BC_TEST_R, 0);
    Op(BC_ILOAD);
    int32_t loop = Op(BC_IHASNEXT);
    int32_t exit = Op(BC_JMPF, 0);
    body(*this);
    Op(BC_INEXT);
    Op(BC_JMP, loop);
    At(exit).a.i = Here();
    Op(BC_IFREE);
    Op(BC_IPOP);
  }
  int32_t Here() const { return static_cast<int32_t>(code_.size()); }
  Instruction& At(int32_t i) { return code_[i]; }

  std::vector<unsigned char> Bytes() const {
    std::vector<unsigned char> out;
    out.push_back(debug ? 1 : 0);
    Int(out, static_cast<int32_t>(lines.size()));
    for (auto [i, l] : lines) {
      Int(out, i);
      Int(out, l);
    }
    Int(out, static_cast<int32_t>(files.size()));
    for (auto& [i, name] : files) {
      Int(out, i);
      Text(out, name);
    }
    Int(out, static_cast<int32_t>(strings_.size()));
    for (auto& s : strings_) Text(out, s);
    Int(out, static_cast<int32_t>(code_.size()));
    // Instructions go out in their memory layout, so the reader must share this struct layout and
    // byte order.
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(code_.data());
    out.insert(out.end(), raw, raw + code_.size() * sizeof(Instruction));
    return out;
  }

  // Low byte first on any host: 258 becomes 2, 1, 0, 0. The unsigned cast makes -1 four bytes of
  // 255.
  static void Int(std::vector<unsigned char>& out, int32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * k)));
  }
  static void Text(std::vector<unsigned char>& out, const std::string& s) {
    Int(out, static_cast<int32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }

 private:
  std::vector<std::string> strings_;
  std::vector<Instruction> code_;
};

struct RunResult {
  int status;
  std::string out;
  std::string error;
};

// args is a copy because argv needs writable pointers into strings that live until the run
// returns.
inline RunResult RunBytes(const std::vector<unsigned char>& image, std::vector<std::string> args = {"prog"}) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // The closing null is not counted: argc comes from args.size().
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  int status = RENV_RunImage(image.data(), image.size(), static_cast<int>(args.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  return {status, out, RENV_Error()};
}

inline RunResult Execute(const Program& p, std::vector<std::string> args = {"prog"}) { return RunBytes(p.Bytes(), args); }

}  // namespace vmtest
