// Disassembler: the printed form, and dis -> asm giving back the same bytes for written programs,
// hand-made odd images and random images.
#include "disassembler.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "assembler.h"

namespace renv::tools {
namespace {

// Assembles the disassembly as renv-asm does a file: with automatic source positions, which the
// printed text must switch off where the image has no positions of its own.
std::vector<uint8_t> Reassemble(const ProgramImage& image, std::string* text = nullptr) {
  std::string dis = Disassemble(image);
  if (text) *text = dis;
  AsmOptions options;
  options.fileName = "dis.asm";
  options.sourcePositions = true;
  AsmResult r = Assemble(dis, options);
  for (const AsmError& e : r.errors) ADD_FAILURE() << FormatAsmError("dis", e) << "\n" << dis;
  return EncodeImage(r.image);
}

ProgramImage AssembleOk(std::string_view source) {
  AsmResult r = Assemble(source);
  for (const AsmError& e : r.errors) ADD_FAILURE() << FormatAsmError("t.asm", e);
  return r.image;
}

TEST(Disassembler, PrintsLabelsDirectivesAndOperands) {
  ProgramImage image = AssembleOk(
      ".debug\n"
      ".file \"a.src\"\n"
      ".line 1\n"
      "top: PUSH_S \"Hi\\n\\x01\\\"\"\n"
      "  SYS_N_N PLN, 1\n"
      ".line 2\n"
      "  LOAD_R_N r3, -0.25\n"
      "  JMPF_R r3, done\n"
      "  JMP top\n"
      "done: SYS_N_N #23, 0\n"
      "  .op 7, 0, 5\n"
      "  END\n");
  EXPECT_EQ(Disassemble(image),
            "; 8 instructions, 1 strings\n"
            ".debug\n"
            ".file \"a.src\"\n"
            ".line 1\n"
            "L0:\n"
            "    SYS PLN \"Hi\\n\\x01\\\"\"\n"
            ".line 2\n"
            "    LOAD_R_N r3, -0.25\n"
            "    JMPF_R r3, L5\n"
            "    JMP L0\n"
            "L5:\n"
            "    SYS_N_N #23, 0\n"
            "    .op 7, 0, 5\n"
            "    END\n");
}

TEST(Disassembler, WrittenProgramsComeBackByteForByte) {
  const char* programs[] = {
      "PUSH_S \"Hello, world\"\nSYS_N_N PLN, 1\nEND\n",
      // Labels at the end, tables behind the last instruction, every operand kind.
      ".file \"m\"\n.line 5\nloop: MGLOBAL\nMADD_S \"count\"\nMLOAD_S \"count\"\nMSET_N 1e-300\n"
      "OPT_LOADSINGLEVARG_R_S r0, \"count\"\nLOAD_R_N r1, 100000\nLT_R_R r0, r1\nJMPT_R r0, loop\n"
      "LOAD_R_L r4, sub\nPUSH_N -5\nCALL_R r4, 1\nJMP out\nsub: MLOCAL\nOPT_LOADPARAM_S \"n\"\nRET\n"
      "out: SYS_N_N FILE_READ, 2\nMSET_L out\nPUSH_L out2\nout2:\n.line 9\n.file \"z\"\n",
      // Raw and invalid instructions: bad registers, string indices, labels, opcodes, padding.
      "MLOAD_S #99\nLOAD_R_N #12, 1\nJMP #-1\nPUSH_R #0x100000000\nLOAD_R_N r0, #0x7ff0000000000001\n"
      ".op 200, 0, 0\n.op 0, 1, 2, 3\n.op 1, 0, 5\n.op 33, 0x8000000000000000, -2147483648\n"
      "SYS_N_N #500, -1\nSYS_N_N #23, 0\nCALL_R r0, -4\n",
      // Strings that interning alone cannot produce: duplicates and unused entries.
      ".string \"a\"\n.string \"a\"\n.string \"unused\\x00\\xff\"\nPUSH_S #1\nPUSH_S \"a\"\nPUSH_S \"new\"\n",
      // Tables out of order.
      ".line 3 @2\n.line 1 @0\nEND\n.file \"q\" @7\n",
  };
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    std::vector<uint8_t> original = EncodeImage(AssembleOk(program));
    std::string text;
    EXPECT_EQ(Reassemble(*DecodeImage(original).image, &text), original) << text;
  }
}

TEST(Disassembler, ImageWithoutPositionsSaysSo) {
  ProgramImage image = AssembleOk("SYS PLN \"x\"\nEND\n");
  ASSERT_TRUE(image.lines.empty());
  std::string text;
  EXPECT_EQ(Reassemble(image, &text), EncodeImage(image));
  EXPECT_EQ(text, "; 3 instructions, 1 strings\n.nopositions\n    SYS PLN \"x\"\n    END\n");
}

TEST(Disassembler, SysLinesOnlyWhereTheyAssembleTheSame) {
  struct Case {
    const char* source;
    const char* printed;  // the disassembly after its first two lines (count and .nopositions)
  };
  const Case cases[] = {
      {"a: PUSH_R r1\nPUSH_N -0\nPUSH_S \"s\"\nPUSH_L a\nPUSH_N inf\nSYS_N_N DRAW_LINE, 5\nSYS_N_N INKEY, 0",
       "L0:\n    SYS DRAW_LINE r1, -0, \"s\", L0, inf\n    SYS INKEY\n"},
      // Only the pushes the count takes belong to the call.
      {"PUSH_N 1\nPUSH_N 2\nSYS_N_N PLN, 1", "    PUSH_N 1\n    SYS PLN 2\n"},
      // A label inside the run, a NaN, a register above 9, a label outside, no such command.
      {"PUSH_N 1\nx: PUSH_N 2\nSYS_N_N PLN, 2\nJMP x",
       "    PUSH_N 1\nL1:\n    PUSH_N 2\n    SYS_N_N PLN, 2\n    JMP L1\n"},
      {"PUSH_N nan\nSYS_N_N PLN, 1", "    PUSH_N #0x7ff8000000000000\n    SYS_N_N PLN, 1\n"},
      {"PUSH_R #10\nSYS_N_N PLN, 1", "    PUSH_R #10\n    SYS_N_N PLN, 1\n"},
      {"PUSH_L #99\nSYS_N_N PLN, 1", "    PUSH_L #99\n    SYS_N_N PLN, 1\n"},
      {"PUSH_N 1\nSYS_N_N #23, 1", "    PUSH_N 1\n    SYS_N_N #23, 1\n"},
      {"PUSH_N 1\n.op 45, 1, 0, 1\nSYS_N_N PLN, 1", "    PUSH_N 1\n    .op 45, 1, 0, 1\n    SYS_N_N PLN, 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ProgramImage image = AssembleOk(c.source);
    std::string text;
    EXPECT_EQ(Reassemble(image, &text), EncodeImage(image));
    size_t body = text.find('\n', text.find('\n') + 1) + 1;
    EXPECT_EQ(text.substr(body), c.printed);
  }
  // A line entry inside the run keeps the instructions apart.
  std::string text;
  ProgramImage image = AssembleOk(".line 1\nPUSH_N 1\n.line 2\nSYS_N_N PLN, 1\n");
  EXPECT_EQ(Reassemble(image, &text), EncodeImage(image));
  EXPECT_NE(text.find("    PUSH_N 1\n.line 2\n    SYS_N_N PLN, 1\n"), std::string::npos) << text;
}

TEST(Disassembler, RandomImagesComeBackByteForByte) {
  std::mt19937_64 rng(20261216);
  auto pick = [&](uint64_t n) { return static_cast<uint64_t>(rng() % n); };
  // Operand values that hit every printing rule: small indices, registers, labels, negatives,
  // high halves, NaNs and ordinary doubles.
  auto operand = [&]() -> uint64_t {
    switch (pick(6)) {
      case 0: return pick(12);
      case 1: return static_cast<uint32_t>(-static_cast<int32_t>(pick(5)));
      case 2: return rng();
      case 3: return 0x7ff0000000000000ull | pick(3);
      case 4: return std::bit_cast<uint64_t>(static_cast<double>(static_cast<int64_t>(rng())) / 1e9);
      default: return 0;
    }
  };
  for (int round = 0; round < 300; ++round) {
    ProgramImage image;
    image.debug = static_cast<uint8_t>(pick(3) == 0 ? pick(256) : 0);
    for (uint64_t i = pick(4); i > 0; --i) {
      std::string s;
      for (uint64_t n = pick(6); n > 0; --n) s += static_cast<char>(pick(256));
      image.strings.push_back(pick(3) == 0 && !image.strings.empty() ? image.strings[0] : s);
    }
    size_t count = pick(10);
    for (size_t i = 0; i < count; ++i) {
      ImageInstruction ins;
      ins.opcode = static_cast<uint16_t>(pick(8) == 0 ? pick(65536) : pick(126));
      ins.padding = pick(10) == 0 ? rng() & 0xffffffffffffull : 0;
      ins.a = operand();
      ins.b = operand();
      image.instructions.push_back(ins);
    }
    for (uint64_t i = pick(4); i > 0; --i) {
      image.lines.push_back({static_cast<int32_t>(pick(count + 3)) - 1, static_cast<int32_t>(rng())});
    }
    for (uint64_t i = pick(3); i > 0; --i) {
      image.files.push_back({static_cast<int32_t>(pick(count + 2)), std::string(1, static_cast<char>(pick(256)))});
    }
    std::vector<uint8_t> original = EncodeImage(image);
    std::string text;
    ASSERT_EQ(Reassemble(image, &text), original) << "round " << round << ":\n" << text;
  }
}

}  // namespace
}  // namespace renv::tools
