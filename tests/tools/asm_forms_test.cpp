// The assembler's shorthand forms: SYS calls, constants, included files and automatic source
// positions, each checked against the long form it stands for.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "asm_constants.h"
#include "asm_syntax.h"
#include "assembler.h"

namespace renv::tools {
namespace {

// Files for .include, kept in memory; the identity is the path, so two spellings are two files.
struct Files {
  std::map<std::string, std::string> texts;

  AsmOptions Options(const std::string& main, bool positions = false) const {
    AsmOptions o;
    o.fileName = main;
    o.identity = main;
    o.sourcePositions = positions;
    o.readSource = [this](const std::string& path, SourceFile& out, std::string& error) {
      auto it = texts.find(path);
      if (it == texts.end()) {
        error = "no such file";
        return false;
      }
      out = {it->second, path};
      return true;
    };
    return o;
  }

  AsmResult Assemble(const std::string& main, bool positions = false) const {
    return tools::Assemble(texts.at(main), Options(main, positions));
  }
};

std::vector<uint8_t> ImageOf(std::string_view source) {
  AsmResult r = Assemble(source);
  for (const AsmError& e : r.errors) ADD_FAILURE() << FormatAsmError("t.asm", e) << "\n" << source;
  return EncodeImage(r.image);
}

TEST(AsmForms, ShortFormsAssembleLikeTheirLongForms) {
  struct Case {
    const char* shortForm;
    const char* longForm;
  };
  const Case cases[] = {
      {"SYS PLN \"Hello\"", "PUSH_S \"Hello\"\nSYS_N_N PLN, 1"},
      {"SYS DRAW_LINE 10, 10, r1, 50", "PUSH_N 10\nPUSH_N 10\nPUSH_R r1\nPUSH_N 50\nSYS_N_N DRAW_LINE, 4"},
      {"SYS SET_COLOR 0xFF, 0x80, 0", "PUSH_N 255\nPUSH_N 128\nPUSH_N 0\nSYS_N_N SET_COLOR, 3"},
      {"sys inkey", "SYS_N_N INKEY, 0"},
      {"  SYS   SLEEP_MS   16   ; pace", "PUSH_N 16\nSYS_N_N SLEEP_MS, 1"},
      {"SYS 62 R9, -0x10, -2.5e1, inf", "PUSH_R r9\nPUSH_N -16\nPUSH_N -25\nPUSH_N inf\nSYS_N_N 62, 4"},
      // A label argument, forward and backward; the label counts the expanded instructions.
      {"top: SYS PLN top, end\nend:", "top: PUSH_L top\nPUSH_L end\nSYS_N_N PLN, 2\nend:"},
      // Constants: numbers, strings, constants of constants, built-ins, in every operand slot.
      {".const TITLE \"Game\"\n.const W 0x140\n.const WIDE W\n.const KEY VK_ESCAPE\n"
       "SYS SET_WINDOW TITLE, WIDE, 200\nSYS KEY_DOWN KEY\nSYS DRAW_IMAGE BACKBUFFER\n"
       "PUSH_S TITLE\nLOAD_R_N r0, W\nMADD_N KEY\nCALL_R r1, W\n.const CMD 0\nSYS_N_N CMD, 0",
       "PUSH_S \"Game\"\nPUSH_N 320\nPUSH_N 200\nSYS_N_N SET_WINDOW, 3\nPUSH_N 27\nSYS_N_N KEY_DOWN, 1\n"
       "PUSH_N 65537\nSYS_N_N DRAW_IMAGE, 1\nPUSH_S \"Game\"\nLOAD_R_N r0, 320\nMADD_N 27\nCALL_R r1, 320\n"
       "SYS_N_N PLN, 0"},
      // A constant's string is interned where it is used, not where it is defined.
      {".const B \"b\"\nPUSH_S \"a\"\nSYS PLN B, \"a\"", "PUSH_S \"a\"\nPUSH_S \"b\"\nPUSH_S \"a\"\nSYS_N_N PLN, 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortForm);
    EXPECT_EQ(ImageOf(c.shortForm), ImageOf(c.longForm));
  }
}

TEST(AsmForms, IncludedFilesAssembleInPlaceBesideTheirIncluder) {
  Files f;
  f.texts["game/main.asm"] = "SYS PLN GREETING\n.include \"lib/util.asm\"\nJMP helper\n";
  f.texts["game/lib/util.asm"] = ".include \"consts.asm\"\nhelper: SYS PLN NAME\n";
  f.texts["game/lib/consts.asm"] = ".const NAME \"util\"\n";
  // Without its definition, a name in a SYS call may have meant a label or a constant.
  AsmResult early = f.Assemble("game/main.asm");
  ASSERT_EQ(early.errors.size(), 1u);
  EXPECT_EQ(FormatAsmError("game/main.asm", early.errors[0]), "game/main.asm:1:9: undefined label or constant 'GREETING'");

  f.texts["game/main.asm"] = ".const GREETING \"hi\"\n.include \"lib/util.asm\"\nSYS PLN GREETING\nJMP helper\n";
  AsmResult r = f.Assemble("game/main.asm");
  ASSERT_TRUE(r.errors.empty()) << FormatAsmError("game/main.asm", r.errors[0]);
  EXPECT_EQ(EncodeImage(r.image),
            ImageOf("helper: PUSH_S \"util\"\nSYS_N_N PLN, 1\nPUSH_S \"hi\"\nSYS_N_N PLN, 1\nJMP helper\n"));
}

TEST(AsmForms, IncludeErrorsNameTheFileTheyAreIn) {
  Files f;
  f.texts["main.asm"] = "END\n.include \"sub/a.asm\"\n.include \"nope.asm\"\n";
  f.texts["sub/a.asm"] = "\n  FOO\n.include \"b.asm\"\n";
  f.texts["sub/b.asm"] = "JMP missing\n.include \"../main.asm\"\n";
  AsmResult r = f.Assemble("main.asm");
  std::vector<std::string> got;
  for (const AsmError& e : r.errors) got.push_back(FormatAsmError("main.asm", e));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "sub/a.asm:2:3: unknown mnemonic 'FOO'",
                     // The cycle is found by identity; this reader's identity is the spelling.
                     "sub/b.asm:2:10: cannot include 'sub/../main.asm': no such file",
                     "main.asm:3:10: cannot include 'nope.asm': no such file",
                     "sub/b.asm:1:5: undefined label 'missing'",
                 }));

  f.texts["sub/../main.asm"] = f.texts["main.asm"];
  f.texts["sub/b.asm"] = ".include \"a.asm\"\n";
  r = f.Assemble("main.asm");
  ASSERT_GE(r.errors.size(), 2u);
  EXPECT_EQ(FormatAsmError("main.asm", r.errors[1]),
            "sub/b.asm:1:10: include cycle: 'sub/a.asm' is already being assembled");
}

TEST(AsmForms, SelfIncludeIsACycle) {
  Files f;
  f.texts["x.asm"] = "END\n.include \"x.asm\"\n";
  AsmResult r = f.Assemble("x.asm");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(FormatAsmError("x.asm", r.errors[0]), "x.asm:2:10: include cycle: 'x.asm' is already being assembled");
}

TEST(AsmForms, AutomaticPositionsNameEachFileAndLine) {
  Files f;
  f.texts["p.asm"] =
      "; header\n"
      "start: SYS PLN \"a\", 1\n"      // 0-2
      "\n"
      "  PUSH_N 1\n"                   // 3
      ".include \"inc/lib.asm\"\n"     // 4-5 from inc/lib.asm
      "  .op 7, 0, 0\n"                // 6
      ".include \"inc/explicit.asm\"\n" // 7-8
      "  END\n";                       // 9
  f.texts["inc/lib.asm"] = "POP_R r1\n\nPOP_R r2\n";
  f.texts["inc/explicit.asm"] = ".line 100\nPUSH_N 1\nPOP_R r3\n";
  AsmResult r = f.Assemble("p.asm", true);
  ASSERT_TRUE(r.errors.empty());
  std::vector<std::pair<int32_t, int32_t>> lines;
  for (const LineEntry& e : r.image.lines) lines.emplace_back(e.instruction, e.line);
  EXPECT_EQ(lines, (std::vector<std::pair<int32_t, int32_t>>{
                       {0, 2}, {3, 4}, {4, 1}, {5, 3}, {6, 6}, {7, 100}, {9, 8}}));
  std::vector<std::pair<int32_t, std::string>> files;
  for (const FileEntry& e : r.image.files) files.emplace_back(e.instruction, e.name);
  EXPECT_EQ(files, (std::vector<std::pair<int32_t, std::string>>{{0, "p.asm"}, {4, "inc/lib.asm"}, {6, "p.asm"}}));

  // Without the option (text from memory), and in a file with its own directives, nothing is added.
  EXPECT_TRUE(f.Assemble("inc/lib.asm").image.lines.empty());
  f.texts["own.asm"] = "PUSH_N 1\n.file \"x\"\nEND\n";
  AsmResult own = f.Assemble("own.asm", true);
  EXPECT_TRUE(own.image.lines.empty());
  ASSERT_EQ(own.image.files.size(), 1u);
  f.texts["none.asm"] = ".nopositions\nEND\n";
  AsmResult none = f.Assemble("none.asm", true);
  EXPECT_TRUE(none.image.lines.empty() && none.image.files.empty());
}

TEST(AsmForms, BuiltinConstantsAreDocumented) {
  std::ifstream in(RENV_ASSEMBLY_DOC);
  ASSERT_TRUE(in) << RENV_ASSEMBLY_DOC;
  std::stringstream doc;
  doc << in.rdbuf();
  // Runs of numbered keys (VK_0..VK_9, VK_A..VK_Z, VK_F1..VK_F24, VK_NUMPAD0..9) are documented
  // as ranges; every other name must appear as itself.
  auto inRange = [](const std::string& n) {
    return n.size() == 4 || n.rfind("VK_NUMPAD", 0) == 0 || (n.rfind("VK_F", 0) == 0 && n.size() <= 6 && std::isdigit(n[4]));
  };
  for (const BuiltinConstant& c : BuiltinConstants()) {
    if (!inRange(c.name)) {
      EXPECT_NE(doc.str().find("`" + c.name + "`"), std::string::npos) << c.name;
    }
    EXPECT_EQ(FindBuiltinConstant(c.name), c.value);
  }
}

}  // namespace
}  // namespace renv::tools
