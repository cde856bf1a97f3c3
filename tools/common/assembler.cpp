// Assembler: one pass over the lines (included files in place) collects instructions, tables,
// constants and label uses; label uses are patched once every label is known.
#include "assembler.h"

#include <bit>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "asm_constants.h"
#include "asm_lexer.h"
#include "asm_syntax.h"
#include "contract/command_list.h"
#include "contract/opcodes.h"

namespace renv::tools {
namespace {

// Builds a ProgramImage from assembly text. Run sends the text through AssembleText, which feeds
// it to Line; Line defines the labels, then passes the rest to SysCall, ConstDirective, Directive
// or Instruction. These append to the image's tables, and an operand that names a label leaves a
// Fixup for ResolveLabels to fill in after the last line. Errors are collected and assembly goes
// on, so one run can report several. Included files pass through the same AssembleText and share
// labels, constants and strings with their includer.
std::string Quoted(std::string_view s) { return Cat("'", s, "'"); }

// "r0".."r9" in either case: what a SYS argument reads as a register.
std::optional<int> RegisterNumber(std::string_view w) {
  // Exactly two characters: r10 is no register here, so as a SYS argument it goes on to be tried
  // as a constant or label.
  if (w.size() == 2 && (w[0] == 'r' || w[0] == 'R') && w[1] >= '0' && w[1] <= '9') return w[1] - '0';
  return std::nullopt;
}

bool IsSysHead(std::string_view w) {
  return w.size() == 3 && std::toupper(static_cast<unsigned char>(w[0])) == 'S' &&
         std::toupper(static_cast<unsigned char>(w[1])) == 'Y' && std::toupper(static_cast<unsigned char>(w[2])) == 'S';
}

// A number constant that an integer operand can hold.
bool IsInt32(double v) { return v >= INT32_MIN && v <= INT32_MAX && v == std::trunc(v); }

// What an operand of a kind must be, for messages: "expected a register, got a string".
const char* KindName(OperandKind kind) {
  switch (kind) {
    case OperandKind::Reg: return "a register";
    case OperandKind::Str: return "a string";
    case OperandKind::Num: return "a number";
    case OperandKind::Int: return "an integer";
    case OperandKind::Count: return "a count";
    case OperandKind::Cmd: return "a command";
    case OperandKind::Lbl: return "a label";
    default: return "no operand";
  }
}

// A file that places its own positions (or asks for none) gets no automatic ones.
bool HasPositionDirectives(std::string_view source) {
  // Needs its own scan before assembly, since the first instruction must already know whether to
  // record a position. Included files are not followed; AssembleText asks this again for each of
  // them.
  bool found = false;
  ForEachLine(source, [&](std::string_view line) {
    std::string_view head = HeadWord(line, SplitLabels(line).head);
    if (head == ".line" || head == ".file" || head == ".nopositions") found = true;
  });
  return found;
}

// Includes nest at most this deep. Cycles are found by identity first; this bounds the recursion
// for a reader whose identities would not reveal one.
constexpr size_t kMaxIncludeDepth = 64;

// Keeps the slash so that a file name can be appended directly: "lib/a.asm" gives "lib/", and
// "a.asm" gives an empty string.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Good for one Run, which moves the image and the errors out. The options are held by reference
// and must outlive the object.
class Assembler {
 public:
  explicit Assembler(const AsmOptions& options) : options_(options) {
    // Built-in constants enter the same table before any source line, so a label or .const of the
    // same name is refused. Their null source tells them apart in messages.
    for (const BuiltinConstant& c : BuiltinConstants()) {
      constants_.emplace(c.name, Constant{false, c.value, {}, nullptr, 0});
    }
  }

  AsmResult Run(std::string_view source) {
    auto main = std::make_shared<SourceState>();
    main->path = options_.fileName;
    main->identity = options_.identity;
    AssembleText(source, main);
    // Has to follow the whole text, because a label may be used before the line that defines it.
    ResolveLabels();
    return AsmResult{std::move(image_), std::move(errors_)};
  }

 private:
  // One file being assembled. Labels, constants and fixups keep a reference so that a message can
  // say where they came from.
  struct SourceState {
    std::string path;       // as given (main) or resolved beside its includer; also the position name
    std::string errorName;  // empty for the main source
    // What the include cycle check compares. ReadSourceFile fills it with the resolved path where
    // it can, so that two spellings of one file match.
    std::string identity;
    bool autoPositions = false;
    // The line being assembled. It moves on while the object is shared, so labels, constants and
    // fixups store their own line number beside the source.
    int line = 0;
  };
  using SourcePtr = std::shared_ptr<const SourceState>;

  struct Label {
    // The instruction that follows the label; equal to the instruction count when the label ends
    // the program.
    int32_t index;
    SourcePtr source;
    int line;
  };
  struct Constant {
    bool isString;
    double number;
    std::string text;
    SourcePtr source;  // null for a built-in constant
    int line;
  };
  struct Fixup {
    // An index, because the instruction table goes on growing until the fixups are applied.
    size_t instruction;
    bool operandB;
    std::string label;
    SourcePtr source;
    int line, column;
    bool sysArgument = false;  // a SYS argument may also have meant a constant
  };

  void AssembleText(std::string_view text, const std::shared_ptr<SourceState>& source) {
    // Include calls this function in the middle of an outer file's line, so the outer source is
    // saved here and put back at the end for later messages and positions.
    std::shared_ptr<SourceState> outer = source_;
    source_ = source;
    source->autoPositions = options_.sourcePositions && !HasPositionDirectives(text);
    // Pushed before the first line is read, so that a file which includes itself is found.
    includeStack_.push_back(source->identity);
    int lineNo = 0;
    ForEachLine(text, [&](std::string_view line) {
      source->line = ++lineNo;
      Line(line);
    });
    includeStack_.pop_back();
    source_ = outer;
  }

  void Error(int column, std::string message) {
    // Takes file and line from source_, so it works only while a file is being assembled.
    errors_.push_back({source_->errorName, source_->line, column, std::move(message)});
  }

  // Where something was defined, as seen from `from`: "line 3" in the same file, "lib.asm:3" in another.
  static std::string Where(const SourceState& from, const SourceState& at, int line) {
    // The main source has an empty errorName. Seen from an included file it is therefore named by
    // its path.
    if (at.errorName == from.errorName) return Cat("line ", std::to_string(line));
    return Cat(at.errorName.empty() ? at.path : at.errorName, ":", std::to_string(line));
  }
  std::string Where(const SourcePtr& at, int line) const { return Where(*source_, *at, line); }

  void Line(std::string_view text) {
    LineStart start = SplitLabels(text);
    // Labels come before the instruction, so they get the index of the first record this line
    // appends; for SYS with arguments that is the first push.
    for (auto [name, column] : start.labels) DefineLabel(name, column);
    size_t pos = start.head;
    // A label alone on its line thus belongs to whatever instruction comes next.
    if (pos >= text.size() || text[pos] == ';') return;

    std::string_view head = HeadWord(text, pos);
    int headColumn = static_cast<int>(pos) + 1;
    pos += head.size();

    // SYS and .const have a name followed by a space, not a comma. The tokenizer would refuse "SYS
    // PLN 1" as two operands without a comma, so the name is taken off first.
    if (IsSysHead(head)) return SysCall(text, pos, headColumn);
    if (head == ".const") return ConstDirective(text, pos, headColumn);
    std::vector<Token> operands;
    if (!Tokenize(text, pos, operands)) return;
    if (head[0] == '.') {
      Directive(head, headColumn, operands);
    } else {
      Instruction(head, headColumn, operands);
    }
  }

  // The word after SYS or .const, up to a space, ',' or ';'. Empty when there is none.
  std::string_view NextWord(std::string_view text, size_t& pos, int& column) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    column = static_cast<int>(pos) + 1;
    size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != ',' && text[pos] != ';') ++pos;
    return text.substr(start, pos - start);
  }

  // Splits the operand list; false after reporting a lexical error.
  bool Tokenize(std::string_view text, size_t pos, std::vector<Token>& out) {
    LexError error;
    if (TokenizeOperands(text, pos, out, error)) return true;
    Error(error.column, std::move(error.message));
    return false;
  }

  void DefineLabel(std::string_view name, int column) {
    std::string key(name);
    // Labels and constants share one set of names. This check and its counterpart in
    // ConstDirective keep a name from being both, whichever comes first.
    if (auto c = constants_.find(key); c != constants_.end()) {
      return Error(column, c->second.source ? Cat(Quoted(name), " is already a constant (", Where(c->second.source, c->second.line), ")")
                                            : Cat(Quoted(name), " is a built-in constant"));
    }
    // try_emplace leaves an existing entry alone, so after a duplicate the uses still resolve to
    // the first definition.
    auto [it, inserted] = labels_.try_emplace(key, Label{InstructionIndex(), source_, source_->line});
    if (!inserted) {
      Error(column, Cat("duplicate label ", Quoted(name), " (first defined on ", Where(it->second.source, it->second.line), ")"));
    }
  }

  int32_t InstructionIndex() const { return static_cast<int32_t>(image_.instructions.size()); }

  // Appends an instruction record, with the source position first when this file gets automatic
  // positions: a file entry when the file changes, a line entry when the line does.
  ImageInstruction& NewInstruction() {
    if (source_->autoPositions) {
      int32_t index = InstructionIndex();
      // Compared with the last entry, so returning from an include to the outer file adds a new
      // file entry.
      bool newFile = image_.files.empty() || image_.files.back().name != source_->path;
      if (newFile) image_.files.push_back({index, source_->path});
      // A new file forces a line entry even when the number is the same. Several records from one
      // line, such as the pushes of a SYS, share one entry.
      if (newFile || image_.lines.empty() || image_.lines.back().line != source_->line) {
        image_.lines.push_back({index, source_->line});
      }
    }
    image_.instructions.push_back({});
    // Callers fill the record in before appending another, as growth of the table may move it.
    return image_.instructions.back();
  }

  int32_t Intern(const std::string& s) {
    // Equal strings share the first index: "a", "b", "a" give 0, 1, 0.
    auto [it, inserted] = interned_.try_emplace(s, static_cast<int32_t>(image_.strings.size()));
    if (inserted) image_.strings.push_back(s);
    return it->second;
  }

  const Constant* FindConstant(const std::string& name) const {
    // Names match exactly, letter case included, unlike mnemonics and commands.
    auto it = constants_.find(name);
    return it == constants_.end() ? nullptr : &it->second;
  }

  bool CheckCount(std::string_view head, int column, const std::vector<Token>& ops, size_t min, size_t max) {
    if (ops.size() >= min && ops.size() <= max) return true;
    std::string want = min == max ? std::to_string(min) : Cat(std::to_string(min), " to ", std::to_string(max));
    Error(column, Cat(Quoted(head), " takes ", want, max == 1 ? " operand" : " operands", ", got ",
                      std::to_string(ops.size())));
    return false;
  }

  std::optional<uint64_t> Raw(const Token& t) {
    // Words are accepted too because .op writes its values without '#'. Constants are not looked
    // up here.
    if (t.kind == Token::Raw || t.kind == Token::Word) {
      if (auto v = ParseRaw(t.text)) return v;
    }
    Error(t.column, Cat("bad raw value ", Quoted(t.text)));
    return std::nullopt;
  }

  // A number: a literal or a number constant. `what` names the operand for messages.
  std::optional<double> Number(const Token& t, const char* what) {
    if (t.kind == Token::String) {
      Error(t.column, Cat("expected ", what, ", got a string"));
      return std::nullopt;
    }
    // Literals come before constants, so inf and nan read as numbers even if a constant bears that
    // name.
    if (auto v = ParseNumber(t.text)) return v;
    if (const Constant* c = FindConstant(t.text)) {
      if (!c->isString) return c->number;
      Error(t.column, Cat("expected ", what, ", got the string constant ", Quoted(t.text)));
      return std::nullopt;
    }
    Error(t.column, Cat(IsIdentifier(t.text) ? "unknown constant " : "bad number ", Quoted(t.text)));
    return std::nullopt;
  }

  // A 32-bit integer: a literal or a number constant with an integer value.
  std::optional<int32_t> Int(const Token& t, const char* what = "an integer") {
    if (t.kind == Token::String) {
      Error(t.column, Cat("expected ", what, ", got a string"));
      return std::nullopt;
    }
    if (t.kind == Token::Word) {
      // The literal must be written as an integer: 3.0 is refused here, while a constant whose
      // value is 3.0 passes the IsInt32 check below.
      if (auto v = ParseInt32(t.text)) return v;
      if (const Constant* c = FindConstant(t.text)) {
        if (c->isString) {
          Error(t.column, Cat("expected ", what, ", got the string constant ", Quoted(t.text)));
        } else if (IsInt32(c->number)) {
          return static_cast<int32_t>(c->number);
        } else {
          Error(t.column, Cat("constant ", Quoted(t.text), " is ", FormatNumber(c->number), ", not a 32-bit integer"));
        }
        return std::nullopt;
      }
      // inf and nan look like identifiers but are numbers, so they get the "bad integer" message
      // instead of "unknown constant".
      if (IsIdentifier(t.text) && !ParseNumber(t.text)) {
        Error(t.column, Cat("unknown constant ", Quoted(t.text)));
        return std::nullopt;
      }
    }
    Error(t.column, Cat("bad integer ", Quoted(t.text)));
    return std::nullopt;
  }

  // A command by name or number; numbers must name an installed command.
  std::optional<int32_t> Command(const Token& t) {
    if (t.kind == Token::Word) {
      // Command names are tried first and win over a constant with the same name.
      if (auto v = FindCommand(t.text)) return *v;
    }
    std::optional<int32_t> n;
    // Int is asked only when it can read the word or report on a known constant. Other words would
    // give "unknown constant" there, where "unknown command" says more.
    if (t.kind == Token::Word && (ParseInt32(t.text) || FindConstant(t.text))) {
      n = Int(t, "a command");
      if (!n) return std::nullopt;
    } else if (t.kind == Token::String) {
      Error(t.column, "expected a command, got a string");
      return std::nullopt;
    } else {
      Error(t.column, Cat("unknown command ", Quoted(t.text)));
      return std::nullopt;
    }
    if (IsInstalledCommand(*n)) return n;
    if (*n == kUnusedCommandSlot) {
      Error(t.column, Cat("command ", std::to_string(*n), " is the command table's empty slot (#", std::to_string(*n),
                          " writes it anyway)"));
    } else {
      Error(t.column, Cat("command ", std::to_string(*n), " is outside the command table (0-",
                          std::to_string(kCommandCount - 1), "; #", std::to_string(*n), " writes it anyway)"));
    }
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
    // A copy marked as a word lets Int read it, so an index may be a number constant as well as a
    // literal.
    Token t = ops[at];
    t.kind = Token::Word;
    auto v = Int(t);
    if (v) index = *v;
    return v.has_value();
  }

  // SYS NAME [arg {, arg}]: one push per argument, then SYS_N_N NAME, count.
  void SysCall(std::string_view text, size_t pos, int headColumn) {
    int nameColumn = 0;
    std::string_view name = NextWord(text, pos, nameColumn);
    if (name.empty()) {
      // In the early error cases a single untouched record takes the place of the call and its
      // pushes.
      NewInstruction();
      return Error(headColumn, "'SYS' needs a command name");
    }
    // An unknown command does not end the work: the arguments are still checked, so their errors
    // show up in the same run.
    std::optional<int32_t> command = Command(Token{Token::Word, std::string(name), nameColumn});
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    // The tokenizer would call this a missing operand; the test here gives a message that fits
    // SYS.
    if (pos < text.size() && text[pos] == ',') {
      NewInstruction();
      return Error(static_cast<int>(pos) + 1, "no ',' between the command and its first argument");
    }
    std::vector<Token> args;
    if (!Tokenize(text, pos, args)) {
      NewInstruction();
      return;
    }
    // Pushes follow the written order. "SYS NAME 1, r2" gives PUSH_N, PUSH_R and then the call
    // with b = 2, three records in all.
    for (const Token& arg : args) PushArgument(arg);
    ImageInstruction& call = NewInstruction();
    call.opcode = BC_SYS_N_N;
    if (command) call.a = static_cast<uint32_t>(*command);
    call.b = static_cast<uint32_t>(args.size());
  }

  void PushArgument(const Token& t) {
    // Appended before the argument is checked, so a bad one keeps its place, and the fixup below
    // can name this push as the last instruction.
    ImageInstruction& push = NewInstruction();
    auto number = [&](double v) {
      push.opcode = BC_PUSH_N;
      // Operands are 64-bit integers; a number is stored as the bit pattern of its double.
      push.a = std::bit_cast<uint64_t>(v);
    };
    if (t.kind == Token::String) {
      push.opcode = BC_PUSH_S;
      push.a = static_cast<uint32_t>(Intern(t.text));
      return;
    }
    if (t.kind != Token::Word) {
      return Error(t.column, "a SYS argument is a register, number, string, label or constant");
    }
    // Readings are tried in a fixed order: register, number, constant, label. In this place r1
    // means the register even if a label is called r1.
    if (auto r = RegisterNumber(t.text)) {
      push.opcode = BC_PUSH_R;
      push.a = static_cast<uint32_t>(*r);
      return;
    }
    if (auto v = ParseNumber(t.text)) return number(*v);
    if (const Constant* c = FindConstant(t.text)) {
      if (!c->isString) return number(c->number);
      push.opcode = BC_PUSH_S;
      push.a = static_cast<uint32_t>(Intern(c->text));
      return;
    }
    if (!IsIdentifier(t.text)) return Error(t.column, Cat("bad SYS argument ", Quoted(t.text)));
    // A name unknown at this point can still be a label defined further down. The flag on the
    // fixup lets ResolveLabels mention constants if it is not.
    push.opcode = BC_PUSH_L;
    fixups_.push_back({image_.instructions.size() - 1, false, t.text, source_, source_->line, t.column, true});
  }

  // .const NAME value
  void ConstDirective(std::string_view text, size_t pos, int headColumn) {
    int nameColumn = 0;
    std::string_view name = NextWord(text, pos, nameColumn);
    if (name.empty()) return Error(headColumn, "'.const' needs a name and a value");
    if (!IsIdentifier(name)) return Error(nameColumn, Cat("bad constant name ", Quoted(name)));
    // As a SYS argument such a name would be read as the register, and the constant could not be
    // reached.
    if (RegisterNumber(name)) return Error(nameColumn, Cat(Quoted(name), " is a register name"));
    std::vector<Token> ops;
    if (!Tokenize(text, pos, ops)) return;
    if (ops.size() != 1) {
      // With too many values the column points at the second one; with none, at the directive
      // itself.
      return Error(ops.empty() ? headColumn : ops[1].column, "'.const' takes a name and one value");
    }
    const Token& value = ops[0];
    Constant c{false, 0, {}, source_, source_->line};
    if (value.kind == Token::String) {
      c.isString = true;
      c.text = value.text;
    } else if (value.kind != Token::Word) {
      return Error(value.column, "a constant is a number, a string or another constant");
    } else if (auto v = ParseNumber(value.text)) {
      c.number = *v;
    } else if (const Constant* other = FindConstant(value.text)) {
      // The value is copied, so the other constant must have been defined on an earlier line.
      c.isString = other->isString;
      c.number = other->number;
      c.text = other->text;
    } else {
      return Error(value.column, IsIdentifier(value.text) ? Cat("unknown constant ", Quoted(value.text))
                                                          : Cat("bad number ", Quoted(value.text)));
    }
    std::string key(name);
    if (const Constant* old = FindConstant(key)) {
      return Error(nameColumn, old->source ? Cat("constant ", Quoted(name), " is already defined (", Where(old->source, old->line), ")")
                                           : Cat(Quoted(name), " is a built-in constant"));
    }
    if (auto l = labels_.find(key); l != labels_.end()) {
      return Error(nameColumn, Cat(Quoted(name), " is already a label (", Where(l->second.source, l->second.line), ")"));
    }
    constants_.emplace(std::move(key), std::move(c));
  }

  void Include(const std::vector<Token>& ops, int column) {
    if (!CheckCount(".include", column, ops, 1, 1)) return;
    const Token& t = ops[0];
    if (t.kind != Token::String) return Error(t.column, "expected a file name in quotes");
    // Text can be assembled without a reader; .include is then refused.
    if (!options_.readSource) return Error(t.column, "'.include' needs files, and this text was given without any");
    // Relative names start from the including file's directory, not the working directory: "b.asm"
    // included by "lib/a.asm" is "lib/b.asm".
    std::string path = !t.text.empty() && t.text[0] == '/' ? t.text : DirectoryOf(source_->path) + t.text;
    // The stack counts the main source, so 63 nested includes below it are accepted and the next
    // one is refused before it is read.
    if (includeStack_.size() >= kMaxIncludeDepth) {
      return Error(t.column, Cat("includes nested deeper than ", std::to_string(kMaxIncludeDepth), " files"));
    }
    SourceFile file;
    std::string error;
    if (!options_.readSource(path, file, error)) return Error(t.column, Cat("cannot include ", Quoted(path), ": ", error));
    // Only files still open count as a cycle. A finished file may be included again, though labels
    // it defines are then reported as duplicates.
    for (const std::string& open : includeStack_) {
      if (open == file.identity) return Error(t.column, Cat("include cycle: ", Quoted(path), " is already being assembled"));
    }
    // Shared ownership, because labels, constants and fixups go on pointing to this state after
    // the include has ended.
    auto included = std::make_shared<SourceState>();
    included->path = path;
    included->errorName = path;
    included->identity = file.identity;
    AssembleText(file.text, included);
  }

  void Directive(std::string_view head, int column, const std::vector<Token>& ops) {
    if (head == ".debug") {
      if (!CheckCount(head, column, ops, 0, 1)) return;
      if (ops.empty()) {
        // .debug without a value means 1.
        image_.debug = 1;
      } else if (auto v = Int(ops[0])) {
        if (*v < 0 || *v > 255) return Error(ops[0].column, "debug flag is one byte (0-255)");
        image_.debug = static_cast<uint8_t>(*v);
      }
    } else if (head == ".file") {
      if (!CheckCount(head, column, ops, 1, 2)) return;
      if (ops[0].kind != Token::String) return Error(ops[0].column, "expected a file name in quotes");
      int32_t index;
      // Entries are appended in the order written; an explicit index does not move them.
      if (AtIndex(ops, 1, index)) image_.files.push_back({index, ops[0].text});
    } else if (head == ".line") {
      if (!CheckCount(head, column, ops, 1, 2)) return;
      auto line = Int(ops[0]);
      int32_t index;
      if (line && AtIndex(ops, 1, index)) image_.lines.push_back({index, *line});
    } else if (head == ".nopositions") {
      CheckCount(head, column, ops, 0, 0);  // its effect is its presence (HasPositionDirectives)
    } else if (head == ".include") {
      Include(ops, column);
    } else if (head == ".string") {
      if (!CheckCount(head, column, ops, 1, 1)) return;
      if (ops[0].kind != Token::String) return Error(ops[0].column, "expected a string in quotes");
      // An explicit entry, even if equal to an earlier one; literals use the first equal entry.
      interned_.try_emplace(ops[0].text, static_cast<int32_t>(image_.strings.size()));
      image_.strings.push_back(ops[0].text);
    } else if (head == ".op") {
      if (!CheckCount(head, column, ops, 3, 4)) return;
      ImageInstruction ins;
      // The checks go on after a failure so that all bad operands of the line are reported at
      // once.
      bool ok = true;
      if (auto op = Int(ops[0]); op && *op >= 0 && *op <= 0xffff) {
        ins.opcode = static_cast<uint16_t>(*op);
      } else {
        // When Int returned nothing it has already reported the error, so the range message is for
        // values that were read.
        if (op) Error(ops[0].column, "opcode is 16 bits (0-65535)");
        ok = false;
      }
      if (auto a = Raw(ops[1])) ins.a = *a;
      else ok = false;
      if (auto b = Raw(ops[2])) ins.b = *b;
      else ok = false;
      if (ops.size() == 4) {
        // A negative value passes as well: ParseRaw turns -1 into 0xffffffff, which leaves the
        // upper 16 bits clear.
        if (auto pad = Raw(ops[3]); pad && (*pad >> 48) == 0) {
          ins.padding = *pad;
        } else {
          if (pad) Error(ops[3].column, "padding is 48 bits");
          ok = false;
        }
      }
      // A partly read record is dropped whole.
      if (!ok) ins = {};
      NewInstruction() = ins;  // pushed even on error, so that later labels stay right
    } else {
      Error(column, Cat("unknown directive ", Quoted(head)));
    }
  }

  void Instruction(std::string_view head, int column, const std::vector<Token>& ops) {
    std::optional<uint16_t> op = FindMnemonic(head);
    // The record is taken before the mnemonic is checked, so an unknown one still counts and later
    // label indices do not shift.
    ImageInstruction& ins = NewInstruction();
    if (!op) return Error(column, Cat("unknown mnemonic ", Quoted(head)));
    const OpcodeInfo& info = kOpcodes[*op];
    // Each comparison adds 0 or 1. This relies on an opcode with a single operand keeping it in a,
    // since the first token goes there.
    size_t want = (info.a != OperandKind::None) + (info.b != OperandKind::None);
    if (!CheckCount(head, column, ops, want, want)) return;
    ins.opcode = *op;
    if (want >= 1) Operand(info.a, ops[0], ins.a, false);
    if (want >= 2) Operand(info.b, ops[1], ins.b, true);
  }

  void Operand(OperandKind kind, const Token& t, uint64_t& out, bool operandB) {
    // '#' bypasses the operand kind: the bits are stored as given, even where a name or number
    // would be refused.
    if (t.kind == Token::Raw) {
      if (auto v = Raw(t)) out = *v;
      return;
    }
    if (t.kind == Token::At) return Error(t.column, "unexpected '@'");
    // Going through uint32_t keeps the high half 0: -1 is stored as 0xffffffff, the same bits that
    // ParseRaw gives for it.
    auto lowBits = [&](int32_t v) { out = static_cast<uint32_t>(v); };
    const std::string& w = t.text;
    // Handled before the others because it is the one kind that accepts a string token. Past the
    // check below, the token is known to be a word.
    if (kind == OperandKind::Str) {
      if (t.kind == Token::String) return lowBits(Intern(w));
      if (const Constant* c = FindConstant(w)) {
        if (c->isString) return lowBits(Intern(c->text));
        return Error(t.column, Cat("expected a string, got the number constant ", Quoted(w)));
      }
      return Error(t.column, Cat("expected a string in quotes, got ", Quoted(w)));
    }
    if (t.kind == Token::String) return Error(t.column, Cat("expected ", KindName(kind), ", got a string"));
    switch (kind) {
      case OperandKind::Reg:
        if (auto r = RegisterNumber(w)) return lowBits(*r);
        return Error(t.column, Cat("bad register ", Quoted(w), " (r0-r9, or #N for a raw value)"));
      case OperandKind::Num:
        if (auto v = Number(t, "a number")) out = std::bit_cast<uint64_t>(*v);
        return;
      case OperandKind::Int:
      case OperandKind::Count:
        if (auto v = Int(t, KindName(kind))) lowBits(*v);
        return;
      case OperandKind::Cmd:
        if (auto v = Command(t)) lowBits(*v);
        return;
      case OperandKind::Lbl:
        // A plain integer is taken as the instruction index itself and needs no fixup.
        if (auto v = ParseInt32(w)) return lowBits(*v);
        // w[0] exists because TokenizeOperands refuses empty words.
        if (!IsIdentStart(w[0])) return Error(t.column, Cat("bad label ", Quoted(w)));
        // Operands append no instructions, so the last record is still the one this line started.
        fixups_.push_back({image_.instructions.size() - 1, operandB, w, source_, source_->line, t.column});
        return;
      default:
        return Error(t.column, "unexpected operand");
    }
  }

  void ResolveLabels() {
    for (const Fixup& f : fixups_) {
      auto it = labels_.find(f.label);
      if (it == labels_.end()) {
        std::string message;
        const Constant* c = FindConstant(f.label);
        // The constant was not found when the argument was read, so it cannot be a built-in one
        // and its source is not null.
        if (f.sysArgument && c) {
          // Constants are known from their definition on; labels from anywhere.
          message = Cat("constant ", Quoted(f.label), " is defined after its use (", Where(*f.source, *c->source, c->line), ")");
        } else if (c) {
          // Constants are not accepted where an opcode expects a label, wherever they are defined.
          message = Cat(Quoted(f.label), " is a constant, not a label");
        } else {
          message = Cat(f.sysArgument ? "undefined label or constant " : "undefined label ", Quoted(f.label));
        }
        // No file is open any more and source_ is null, so the position comes from the fixup
        // rather than through Error. These errors follow those of the pass itself and are not
        // sorted by line.
        errors_.push_back({f.source->errorName, f.line, f.column, std::move(message)});
        continue;
      }
      ImageInstruction& ins = image_.instructions[f.instruction];
      (f.operandB ? ins.b : ins.a) = static_cast<uint32_t>(it->second.index);
    }
  }

  const AsmOptions& options_;
  // The file being assembled; null before and after the pass.
  std::shared_ptr<SourceState> source_;
  std::vector<std::string> includeStack_;  // identities of the files being assembled, outermost first
  ProgramImage image_;
  std::vector<AsmError> errors_;
  std::unordered_map<std::string, Label> labels_;
  std::unordered_map<std::string, Constant> constants_;
  // Text to its first index in image_.strings. That table can be longer, since .string appends
  // repeated entries too.
  std::unordered_map<std::string, int32_t> interned_;
  std::vector<Fixup> fixups_;
};

}  // namespace

AsmResult Assemble(std::string_view source, const AsmOptions& options) { return Assembler(options).Run(source); }

bool ReadSourceFile(const std::string& path, SourceFile& out, std::string& error) {
  std::vector<uint8_t> bytes;
  // On failure, out is left as it was.
  if (!ReadFile(path, bytes, error)) return false;
  out.text.assign(bytes.begin(), bytes.end());
  // With a null buffer realpath allocates the result, which has to be freed. If it fails, the path
  // as given serves as identity, and freeing null does nothing.
  char* real = ::realpath(path.c_str(), nullptr);
  out.identity = real ? real : path;
  std::free(real);
  return true;
}

std::string FormatAsmError(std::string_view fileName, const AsmError& error) {
  // An empty file means the main source, whose name the caller supplies: "prog.asm:3:7: message".
  return Cat(error.file.empty() ? fileName : std::string_view(error.file), ":", std::to_string(error.line), ":",
             std::to_string(error.column), ": ", error.message);
}

}  // namespace renv::tools
