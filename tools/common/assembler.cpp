// Assembler: one pass over the lines collects instructions, tables and label uses; label uses are
// patched once every label is known.
#include "assembler.h"

#include <bit>
#include <cctype>
#include <unordered_map>

#include "asm_syntax.h"
#include "vm/opcodes.h"

namespace renv::tools {
namespace {

struct Token {
  enum Kind { Word, String, Raw, At } kind = Word;
  std::string text;  // the word, the decoded string bytes, or the text after '#' / '@'
  int column = 0;    // 1-based
};

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Quoted(std::string_view s) { return Cat("'", s, "'"); }

class Assembler {
 public:
  AsmResult Run(std::string_view source) {
    int lineNo = 0;
    while (!source.empty()) {
      size_t nl = source.find('\n');
      std::string_view line = source.substr(0, nl);
      source = nl == std::string_view::npos ? std::string_view() : source.substr(nl + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      line_ = ++lineNo;
      Line(line);
    }
    ResolveLabels();
    return AsmResult{std::move(image_), std::move(errors_)};
  }

 private:
  struct Label {
    int32_t index;
    int line;
  };
  struct Fixup {
    size_t instruction;
    bool operandB;
    std::string label;
    int line, column;
  };

  void Error(int column, std::string message) { errors_.push_back({line_, column, std::move(message)}); }

  void Line(std::string_view text) {
    size_t pos = 0;
    auto skipSpace = [&] {
      while (pos < text.size() && IsSpace(text[pos])) ++pos;
    };
    // Labels: "name:" (several may share a line).
    for (;;) {
      skipSpace();
      size_t end = pos;
      if (end < text.size() && IsIdentStart(text[end])) {
        while (end < text.size() && IsIdentChar(text[end])) ++end;
      }
      if (end == pos || end >= text.size() || text[end] != ':') break;
      DefineLabel(text.substr(pos, end - pos), static_cast<int>(pos) + 1);
      pos = end + 1;
    }
    skipSpace();
    if (pos >= text.size() || text[pos] == ';') return;

    size_t headStart = pos;
    while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != ';') ++pos;
    std::string_view head = text.substr(headStart, pos - headStart);
    int headColumn = static_cast<int>(headStart) + 1;

    std::vector<Token> operands;
    if (!Tokenize(text, pos, operands)) return;
    if (head[0] == '.') {
      Directive(head, headColumn, operands);
    } else {
      Instruction(head, headColumn, operands);
    }
  }

  // Splits the operand list; false after reporting a lexical error.
  bool Tokenize(std::string_view text, size_t pos, std::vector<Token>& out) {
    auto skipSpace = [&] {
      while (pos < text.size() && IsSpace(text[pos])) ++pos;
    };
    auto atEnd = [&] { return pos >= text.size() || text[pos] == ';'; };
    skipSpace();
    if (atEnd()) return true;
    for (;;) {
      Token t;
      t.column = static_cast<int>(pos) + 1;
      char c = text[pos];
      if (c == '"') {
        t.kind = Token::String;
        if (!StringLiteral(text, pos, t.text)) return false;
      } else {
        size_t start = pos;
        if (c == '#' || c == '@') {
          t.kind = c == '#' ? Token::Raw : Token::At;
          ++pos;
          start = pos;
          while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != ',' && text[pos] != ';' &&
                 text[pos] != '@')
            ++pos;
        } else {
          while (pos < text.size() && text[pos] != ',' && text[pos] != ';' && text[pos] != '@') ++pos;
        }
        size_t end = pos;
        while (end > start && IsSpace(text[end - 1])) --end;
        t.text = std::string(text.substr(start, end - start));
        if (size_t gap = t.text.find_first_of(" \t"); gap != std::string::npos) {
          while (IsSpace(text[start + gap])) ++gap;
          Error(static_cast<int>(start + gap) + 1, "expected ',' between operands");
          return false;
        }
        if (t.text.empty()) {
          Error(t.column, c == ',' ? "missing operand" : "empty operand");
          return false;
        }
      }
      out.push_back(std::move(t));
      skipSpace();
      if (atEnd()) return true;
      if (text[pos] == '@') continue;
      if (text[pos] != ',') {
        Error(static_cast<int>(pos) + 1, "expected ',' between operands");
        return false;
      }
      ++pos;
      skipSpace();
      if (atEnd()) {
        Error(static_cast<int>(pos) + 1, "missing operand after ','");
        return false;
      }
    }
  }

  // Reads a "..." literal starting at text[pos]; leaves pos behind the closing quote.
  bool StringLiteral(std::string_view text, size_t& pos, std::string& out) {
    size_t open = pos++;
    while (pos < text.size() && text[pos] != '"') {
      char c = text[pos];
      if (c != '\\') {
        out += c;
        ++pos;
        continue;
      }
      size_t escape = pos;
      if (++pos >= text.size()) break;
      char e = text[pos++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '\'': out += '\''; break;
        case '?': out += '?'; break;
        case 'x': {
          // One or two hex digits (not C's unlimited run), so "\x00" + "1" stays two bytes.
          int value = 0, digits = 0;
          while (digits < 2 && pos < text.size() && HexDigit(text[pos]) >= 0) {
            value = value * 16 + HexDigit(text[pos++]);
            ++digits;
          }
          if (digits == 0) {
            Error(static_cast<int>(escape) + 1, "'\\x' needs hex digits");
            return false;
          }
          out += static_cast<char>(value);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            int value = e - '0', digits = 1;
            while (digits < 3 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7') {
              value = value * 8 + (text[pos++] - '0');
              ++digits;
            }
            if (value > 255) {
              Error(static_cast<int>(escape) + 1, "octal escape above \\377");
              return false;
            }
            out += static_cast<char>(value);
          } else {
            Error(static_cast<int>(escape) + 1, Cat("unknown escape '\\", std::string(1, e), "'"));
            return false;
          }
      }
    }
    if (pos >= text.size()) {
      Error(static_cast<int>(open) + 1, "unterminated string");
      return false;
    }
    ++pos;  // closing quote
    return true;
  }

  void DefineLabel(std::string_view name, int column) {
    auto [it, inserted] = labels_.try_emplace(std::string(name), Label{InstructionIndex(), line_});
    if (!inserted) {
      Error(column, Cat("duplicate label ", Quoted(name), " (first defined on line ",
                        std::to_string(it->second.line), ")"));
    }
  }

  int32_t InstructionIndex() const { return static_cast<int32_t>(image_.instructions.size()); }

  int32_t Intern(const std::string& s) {
    auto [it, inserted] = interned_.try_emplace(s, static_cast<int32_t>(image_.strings.size()));
    if (inserted) image_.strings.push_back(s);
    return it->second;
  }

  bool CheckCount(std::string_view head, int column, const std::vector<Token>& ops, size_t min, size_t max) {
    if (ops.size() >= min && ops.size() <= max) return true;
    std::string want = min == max ? std::to_string(min) : Cat(std::to_string(min), " to ", std::to_string(max));
    Error(column, Cat(Quoted(head), " takes ", want, max == 1 ? " operand" : " operands", ", got ",
                      std::to_string(ops.size())));
    return false;
  }

  std::optional<uint64_t> Raw(const Token& t) {
    if (t.kind == Token::Raw || t.kind == Token::Word) {
      if (auto v = ParseRaw(t.text)) return v;
    }
    Error(t.column, Cat("bad raw value ", Quoted(t.text)));
    return std::nullopt;
  }

  std::optional<int32_t> Int(const Token& t) {
    if (t.kind == Token::Word) {
      if (auto v = ParseInt32(t.text)) return v;
    }
    Error(t.column, Cat("bad integer ", Quoted(t.text)));
    return std::nullopt;
  }

  // Optional trailing "@index" of .file and .line: the instruction index, else the next instruction.
  bool AtIndex(const std::vector<Token>& ops, size_t at, int32_t& index) {
    index = InstructionIndex();
    if (ops.size() <= at) return true;
    if (ops[at].kind != Token::At) {
      Error(ops[at].column, "expected '@index'");
      return false;
    }
    Token t = ops[at];
    t.kind = Token::Word;
    auto v = Int(t);
    if (v) index = *v;
    return v.has_value();
  }

  void Directive(std::string_view head, int column, const std::vector<Token>& ops) {
    if (head == ".debug") {
      if (!CheckCount(head, column, ops, 0, 1)) return;
      if (ops.empty()) {
        image_.debug = 1;
      } else if (auto v = Int(ops[0])) {
        if (*v < 0 || *v > 255) return Error(ops[0].column, "debug flag is one byte (0-255)");
        image_.debug = static_cast<uint8_t>(*v);
      }
    } else if (head == ".file") {
      if (!CheckCount(head, column, ops, 1, 2)) return;
      if (ops[0].kind != Token::String) return Error(ops[0].column, "expected a file name in quotes");
      int32_t index;
      if (AtIndex(ops, 1, index)) image_.files.push_back({index, ops[0].text});
    } else if (head == ".line") {
      if (!CheckCount(head, column, ops, 1, 2)) return;
      auto line = Int(ops[0]);
      int32_t index;
      if (line && AtIndex(ops, 1, index)) image_.lines.push_back({index, *line});
    } else if (head == ".string") {
      if (!CheckCount(head, column, ops, 1, 1)) return;
      if (ops[0].kind != Token::String) return Error(ops[0].column, "expected a string in quotes");
      // An explicit entry, even if equal to an earlier one; literals use the first equal entry.
      interned_.try_emplace(ops[0].text, static_cast<int32_t>(image_.strings.size()));
      image_.strings.push_back(ops[0].text);
    } else if (head == ".op") {
      if (!CheckCount(head, column, ops, 3, 4)) return;
      ImageInstruction ins;
      bool ok = true;
      if (auto op = Int(ops[0]); op && *op >= 0 && *op <= 0xffff) {
        ins.opcode = static_cast<uint16_t>(*op);
      } else {
        if (op) Error(ops[0].column, "opcode is 16 bits (0-65535)");
        ok = false;
      }
      if (auto a = Raw(ops[1])) ins.a = *a;
      else ok = false;
      if (auto b = Raw(ops[2])) ins.b = *b;
      else ok = false;
      if (ops.size() == 4) {
        if (auto pad = Raw(ops[3]); pad && (*pad >> 48) == 0) {
          ins.padding = *pad;
        } else {
          if (pad) Error(ops[3].column, "padding is 48 bits");
          ok = false;
        }
      }
      if (!ok) ins = {};
      image_.instructions.push_back(ins);  // pushed even on error, so that later labels stay right
    } else {
      Error(column, Cat("unknown directive ", Quoted(head)));
    }
  }

  void Instruction(std::string_view head, int column, const std::vector<Token>& ops) {
    std::optional<uint16_t> op = FindMnemonic(head);
    image_.instructions.push_back({});
    if (!op) return Error(column, Cat("unknown mnemonic ", Quoted(head)));
    const OpcodeInfo& info = kOpcodes[*op];
    size_t want = (info.a != OperandKind::None) + (info.b != OperandKind::None);
    if (!CheckCount(head, column, ops, want, want)) return;
    ImageInstruction& ins = image_.instructions.back();
    ins.opcode = *op;
    if (want >= 1) Operand(info.a, ops[0], ins.a, false);
    if (want >= 2) Operand(info.b, ops[1], ins.b, true);
  }

  void Operand(OperandKind kind, const Token& t, uint64_t& out, bool operandB) {
    if (t.kind == Token::Raw) {
      if (auto v = Raw(t)) out = *v;
      return;
    }
    if (t.kind == Token::At) return Error(t.column, "unexpected '@'");
    auto lowBits = [&](int32_t v) { out = static_cast<uint32_t>(v); };
    if (kind == OperandKind::Str) {
      if (t.kind != Token::String) return Error(t.column, Cat("expected a string in quotes, got ", Quoted(t.text)));
      return lowBits(Intern(t.text));
    }
    if (t.kind == Token::String) return Error(t.column, "unexpected string");
    const std::string& w = t.text;
    switch (kind) {
      case OperandKind::Reg:
        if (w.size() == 2 && (w[0] == 'r' || w[0] == 'R') && w[1] >= '0' && w[1] <= '9') return lowBits(w[1] - '0');
        return Error(t.column, Cat("bad register ", Quoted(w), " (r0-r9, or #N for a raw value)"));
      case OperandKind::Num:
        if (auto v = ParseNumber(w)) {
          out = std::bit_cast<uint64_t>(*v);
          return;
        }
        return Error(t.column, Cat("bad number ", Quoted(w)));
      case OperandKind::Int:
      case OperandKind::Count:
        if (auto v = Int(t)) lowBits(*v);
        return;
      case OperandKind::Cmd:
        if (auto v = FindCommand(w)) return lowBits(*v);
        if (auto v = ParseInt32(w)) return lowBits(*v);
        return Error(t.column, Cat("unknown command ", Quoted(w)));
      case OperandKind::Lbl:
        if (auto v = ParseInt32(w)) return lowBits(*v);
        if (!IsIdentStart(w[0])) return Error(t.column, Cat("bad label ", Quoted(w)));
        fixups_.push_back({image_.instructions.size() - 1, operandB, w, line_, t.column});
        return;
      default:
        return Error(t.column, "unexpected operand");
    }
  }

  void ResolveLabels() {
    for (const Fixup& f : fixups_) {
      auto it = labels_.find(f.label);
      if (it == labels_.end()) {
        errors_.push_back({f.line, f.column, Cat("undefined label ", Quoted(f.label))});
        continue;
      }
      ImageInstruction& ins = image_.instructions[f.instruction];
      (f.operandB ? ins.b : ins.a) = static_cast<uint32_t>(it->second.index);
    }
  }

  ProgramImage image_;
  std::vector<AsmError> errors_;
  std::unordered_map<std::string, Label> labels_;
  std::unordered_map<std::string, int32_t> interned_;
  std::vector<Fixup> fixups_;
  int line_ = 0;
};

}  // namespace

AsmResult Assemble(std::string_view source) { return Assembler().Run(source); }

std::string FormatAsmError(std::string_view fileName, const AsmError& error) {
  return Cat(fileName, ":", std::to_string(error.line), ":", std::to_string(error.column), ": ", error.message);
}

}  // namespace renv::tools
