// Disassembler: decides per table whether the plain syntax reproduces it, then prints.
#include "disassembler.h"

#include <bit>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "asm_syntax.h"
#include "contract/opcodes.h"

namespace renv::tools {
namespace {

bool HighBitsClear(uint64_t v) { return (v >> 32) == 0; }
int32_t Low(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// True when the mnemonic form can carry the record: a known opcode, clear padding and nothing in
// the operand slots that the opcode does not use.
bool HasMnemonicForm(const ImageInstruction& ins) {
  if (!IsValidOpcode(ins.opcode) || ins.padding != 0) return false;
  const OpcodeInfo& info = kOpcodes[ins.opcode];
  return (info.a != OperandKind::None || ins.a == 0) && (info.b != OperandKind::None || ins.b == 0);
}

template <typename Fn>
void ForEachStringOperand(const ProgramImage& image, Fn fn) {
  for (const ImageInstruction& ins : image.instructions) {
    if (!HasMnemonicForm(ins)) continue;
    const OpcodeInfo& info = kOpcodes[ins.opcode];
    if (info.a == OperandKind::Str) fn(ins.a);
    if (info.b == OperandKind::Str) fn(ins.b);
  }
}

bool InRange(uint64_t v, size_t size) { return HighBitsClear(v) && Low(v) >= 0 && static_cast<size_t>(Low(v)) < size; }

// Whether interning the string operands in order of first use rebuilds the string table exactly.
bool StringTableIsInterned(const ProgramImage& image) {
  std::vector<std::string> rebuilt;
  std::unordered_set<std::string> seen;
  ForEachStringOperand(image, [&](uint64_t v) {
    if (InRange(v, image.strings.size()) && seen.insert(image.strings[Low(v)]).second) {
      rebuilt.push_back(image.strings[Low(v)]);
    }
  });
  return rebuilt == image.strings;
}

// Whether a table's entries can stand inline: ascending instruction indices inside the program
// (the end of the program counts, for entries behind the last instruction).
template <typename Entry>
bool IsInlineable(const std::vector<Entry>& entries, size_t instructionCount) {
  int32_t last = 0;
  for (const Entry& e : entries) {
    if (e.instruction < last || static_cast<size_t>(e.instruction) > instructionCount) return false;
    last = e.instruction;
  }
  return true;
}

class Printer {
 public:
  explicit Printer(const ProgramImage& image) : image_(image) {}

  std::string Run() {
    const size_t count = image_.instructions.size();
    out_ += Cat("; ", std::to_string(count), " instructions, ", std::to_string(image_.strings.size()), " strings\n");
    // Without it the assembler would give each instruction its source position in this text.
    if (image_.lines.empty() && image_.files.empty()) out_ += ".nopositions\n";
    if (image_.debug == 1) out_ += ".debug\n";
    else if (image_.debug != 0) out_ += Cat(".debug ", std::to_string(image_.debug), "\n");

    if (!StringTableIsInterned(image_)) {
      for (size_t i = 0; i < image_.strings.size(); ++i) {
        firstIndex_.try_emplace(image_.strings[i], static_cast<int32_t>(i));
        out_ += Cat(".string ", QuoteString(image_.strings[i]), "\n");
      }
    } else {
      for (size_t i = 0; i < image_.strings.size(); ++i) firstIndex_.emplace(image_.strings[i], static_cast<int32_t>(i));
    }
    bool filesInline = IsInlineable(image_.files, count);
    bool linesInline = IsInlineable(image_.lines, count);
    if (!filesInline) {
      for (const FileEntry& f : image_.files) out_ += Cat(".file ", QuoteString(f.name), " @", std::to_string(f.instruction), "\n");
    }
    if (!linesInline) {
      for (const LineEntry& l : image_.lines) out_ += Cat(".line ", std::to_string(l.line), " @", std::to_string(l.instruction), "\n");
    }
    CollectLabels();
    if (filesInline) {
      for (const FileEntry& f : image_.files) marked_.insert(f.instruction);
    }
    if (linesInline) {
      for (const LineEntry& l : image_.lines) marked_.insert(l.instruction);
    }
    for (int32_t label : labels_) marked_.insert(label);
    // pushRunEnd_[i]: the first instruction at or after i that is not a push a SYS line can write.
    pushRunEnd_.assign(count + 1, count);
    for (size_t i = count; i-- > 0;) pushRunEnd_[i] = IsSysArgument(image_.instructions[i]) ? pushRunEnd_[i + 1] : i;

    size_t nextFile = 0, nextLine = 0;
    for (size_t i = 0; i <= count; ++i) {
      while (filesInline && nextFile < image_.files.size() && static_cast<size_t>(image_.files[nextFile].instruction) == i) {
        out_ += Cat(".file ", QuoteString(image_.files[nextFile++].name), "\n");
      }
      while (linesInline && nextLine < image_.lines.size() && static_cast<size_t>(image_.lines[nextLine].instruction) == i) {
        out_ += Cat(".line ", std::to_string(image_.lines[nextLine++].line), "\n");
      }
      if (labels_.count(static_cast<int32_t>(i))) out_ += Cat("L", std::to_string(i), ":\n");
      if (i < count) {
        if (size_t pushes = SysCallAt(i); pushes != kNoSysCall) {
          PrintSysCall(i, pushes);
          i += pushes;  // SysCallAt made sure nothing is printed before the skipped ones
        } else {
          Instruction(image_.instructions[i]);
        }
      }
    }
    return std::move(out_);
  }

 private:
  void CollectLabels() {
    for (const ImageInstruction& ins : image_.instructions) {
      if (!HasMnemonicForm(ins)) continue;
      const OpcodeInfo& info = kOpcodes[ins.opcode];
      if (info.a == OperandKind::Lbl && IsLabelTarget(ins.a)) labels_.insert(Low(ins.a));
      if (info.b == OperandKind::Lbl && IsLabelTarget(ins.b)) labels_.insert(Low(ins.b));
    }
  }

  bool IsLabelTarget(uint64_t v) const { return InRange(v, image_.instructions.size() + 1); }

  static constexpr size_t kNoSysCall = ~size_t{0};

  // A push whose operand SYS can write: a register, a number other than NaN, an interned string or
  // a label in the program.
  bool IsSysArgument(const ImageInstruction& ins) const {
    if (!HasMnemonicForm(ins)) return false;
    switch (ins.opcode) {
      case BC_PUSH_R: return Operand(OperandKind::Reg, ins.a)[0] != '#';
      case BC_PUSH_N: return Operand(OperandKind::Num, ins.a)[0] != '#';
      case BC_PUSH_S: return Operand(OperandKind::Str, ins.a)[0] != '#';
      case BC_PUSH_L: return Operand(OperandKind::Lbl, ins.a)[0] != '#';
      default: return false;
    }
  }

  // The number of pushes when instructions i.. are pushes followed by SYS_N_N of a command with
  // exactly that count, and no label or position entry falls after instruction i inside them (the
  // SYS line could not carry it); else kNoSysCall.
  size_t SysCallAt(size_t i) const {
    size_t call = pushRunEnd_[i];
    if (call >= image_.instructions.size()) return kNoSysCall;
    const ImageInstruction& ins = image_.instructions[call];
    if (!HasMnemonicForm(ins) || ins.opcode != BC_SYS_N_N || !HighBitsClear(ins.a) || !HighBitsClear(ins.b) ||
        CommandMnemonic(Low(ins.a)).empty() || Low(ins.b) < 0 || static_cast<size_t>(Low(ins.b)) != call - i) {
      return kNoSysCall;
    }
    for (size_t k = i + 1; k <= call; ++k) {
      if (marked_.count(static_cast<int32_t>(k))) return kNoSysCall;
    }
    return call - i;
  }

  void PrintSysCall(size_t i, size_t pushes) {
    const ImageInstruction& call = image_.instructions[i + pushes];
    out_ += Cat("    SYS ", CommandMnemonic(Low(call.a)));
    for (size_t k = 0; k < pushes; ++k) {
      const ImageInstruction& push = image_.instructions[i + k];
      OperandKind kind = push.opcode == BC_PUSH_R   ? OperandKind::Reg
                         : push.opcode == BC_PUSH_N ? OperandKind::Num
                         : push.opcode == BC_PUSH_S ? OperandKind::Str
                                                    : OperandKind::Lbl;
      out_ += Cat(k == 0 ? " " : ", ", Operand(kind, push.a));
    }
    out_ += "\n";
  }

  void Instruction(const ImageInstruction& ins) {
    out_ += "    ";
    if (!HasMnemonicForm(ins)) {
      out_ += Cat(".op ", std::to_string(ins.opcode), ", ", FormatRaw(ins.a), ", ", FormatRaw(ins.b));
      if (ins.padding != 0) out_ += Cat(", ", FormatRaw(ins.padding));
      out_ += "\n";
      return;
    }
    const OpcodeInfo& info = kOpcodes[ins.opcode];
    out_ += Mnemonic(info);
    if (info.a != OperandKind::None) out_ += Cat(" ", Operand(info.a, ins.a));
    if (info.b != OperandKind::None) out_ += Cat(", ", Operand(info.b, ins.b));
    out_ += "\n";
  }

  std::string Operand(OperandKind kind, uint64_t v) const {
    if (kind == OperandKind::Num) {
      double d = std::bit_cast<double>(v);
      // A NaN's payload has no literal; "nan" would be the default one.
      return std::isnan(d) ? Cat("#", FormatRaw(v)) : FormatNumber(d);
    }
    if (!HighBitsClear(v)) return Cat("#", FormatRaw(v));
    int32_t x = Low(v);
    switch (kind) {
      case OperandKind::Reg:
        return Cat(x >= 0 && x <= 9 ? "r" : "#", std::to_string(x));
      case OperandKind::Str:
        if (InRange(v, image_.strings.size()) && firstIndex_.at(image_.strings[x]) == x) {
          return QuoteString(image_.strings[x]);
        }
        return Cat("#", std::to_string(x));
      case OperandKind::Lbl:
        return Cat(IsLabelTarget(v) ? "L" : "#", std::to_string(x));
      case OperandKind::Cmd: {
        // The assembler refuses numbers without a command; the raw form still carries them.
        std::string_view name = CommandMnemonic(x);
        return name.empty() ? Cat("#", std::to_string(x)) : std::string(name);
      }
      default:
        return std::to_string(x);
    }
  }

  const ProgramImage& image_;
  std::string out_;
  std::unordered_map<std::string, int32_t> firstIndex_;
  std::unordered_set<int32_t> labels_;
  std::unordered_set<int32_t> marked_;  // instructions with a label or an inline .file/.line before them
  std::vector<size_t> pushRunEnd_;
};

}  // namespace

std::string Disassemble(const ProgramImage& image) { return Printer(image).Run(); }

}  // namespace renv::tools
