// The instruction set: every opcode with its number, mnemonic and operand kinds.
//
// One list, RENV_OPCODE_LIST, makes the opcode enum, the table below and the interpreter's table
// of handlers, so a number, a name and a handler cannot drift apart. The interpreter's dispatch,
// the load-time verifier, the assembler, the disassembler and the documentation all read it.
// Opcode numbers are baked into compiled program images and never change.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace renv {

// What an operand of an instruction holds. Num operands are IEEE doubles in all 8 bytes; every other
// kind is a 32-bit signed integer in the low 4 bytes of its 8-byte slot.
enum class OperandKind : uint8_t {
  None,
  Reg,    // register index 0-9
  Str,    // index into the string table
  Int,    // 32-bit integer key of a table element
  Lbl,    // instruction index (jump target or label value)
  Num,    // double
  Cmd,    // system command index
  Count,  // number of arguments
};

// X(NAME, number, operand A, operand B), in the order of the numbers (checked below). NAME
// without its "BC_" prefix is the assembler's mnemonic; the interpreter's handler is op_NAME.
#define RENV_OPCODE_LIST(X) \
  X(END, 1, None, None) /* stop the run; shutdown follows */ \
  X(ASSERT_R_R, 2, Reg, Reg) /* runtime error with the text of register B unless register A is true */ \
  X(RTE_R, 3, Reg, None) /* runtime error with the string in register A */ \
  X(MDUMP, 4, None, None) /* print the table under the memory cursor */ \
  X(RDUMP, 5, None, None) /* print the ten registers */ \
  X(SDUMP, 6, None, None) /* print the value stack */ \
  X(MADD_S, 7, Str, None) /* create field A in the cursor's table if absent */ \
  X(MADD_N, 8, Int, None) /* create element A in the cursor's table if absent */ \
  X(MADD_R, 9, Reg, None) /* create the field keyed by register A if absent */ \
  X(OPT_MALS_S, 10, Str, None) /* create/enter field A, then swap cursor and memory-stack top */ \
  X(OPT_MALS_N, 11, Int, None) /* same with element A */ \
  X(OPT_MALS_R, 12, Reg, None) /* same with the key in register A */ \
  X(MLOAD_S, 13, Str, None) /* move the cursor into field A */ \
  X(MLOAD_N, 14, Int, None) /* move the cursor into element A */ \
  X(MLOAD_R, 15, Reg, None) /* move the cursor into the field keyed by register A */ \
  X(MGLOBAL, 16, None, None) /* cursor := program memory */ \
  X(MSTACK, 17, None, None) /* cursor := top value-stack slot */ \
  X(MSET_S, 18, Str, None) /* cursor's variable := string A */ \
  X(MSET_N, 19, Num, None) /* cursor's variable := number A */ \
  X(MSET_L, 20, Lbl, None) /* cursor's variable := label A */ \
  X(MSET_R, 21, Reg, None) /* cursor's variable := copy of register A */ \
  X(MCLR, 22, None, None) /* cursor's variable := UNSET */ \
  X(OPT_MSSP_R, 23, Reg, None) /* memory-stack top's variable := register A; pop the memory stack */ \
  X(MGET_R, 24, Reg, None) /* register A := copy of the cursor's variable */ \
  X(MPUSH, 25, None, None) /* push the cursor on the memory stack */ \
  X(MPOP, 26, None, None) /* pop the memory stack into the cursor */ \
  X(MSWAP, 27, None, None) /* swap the cursor and the memory-stack top */ \
  X(CLR_R, 28, Reg, None) /* register A := UNSET */ \
  X(LOAD_R_S, 29, Reg, Str) /* register A := string B */ \
  X(LOAD_R_N, 30, Reg, Num) /* register A := number B */ \
  X(LOAD_R_L, 31, Reg, Lbl) /* register A := label B */ \
  X(MOVE_R_R, 32, Reg, Reg) /* register A := copy of register B */ \
  X(JMP, 33, Lbl, None) /* jump to A */ \
  X(TEST_R, 34, Reg, None) /* condition flag := truth of register A */ \
  X(TESTEQ_R_R, 35, Reg, Reg) /* condition flag := registers A and B equal */ \
  X(JMPT, 36, Lbl, None) /* jump to A if the condition flag is set */ \
  X(JMPF, 37, Lbl, None) /* jump to A if the condition flag is clear */ \
  X(JMPT_R, 38, Reg, Lbl) /* if register A is true: flag set, jump to B; else flag clear */ \
  X(JMPF_R, 39, Reg, Lbl) /* if register A is false: flag clear, jump to B; else flag set */ \
  X(PUSH_R, 40, Reg, None) /* push a copy of register A */ \
  X(PUSH_N, 41, Num, None) /* push number A */ \
  X(PUSH_S, 42, Str, None) /* push string A */ \
  X(PUSH_L, 43, Lbl, None) /* push label A */ \
  X(POP_R, 44, Reg, None) /* pop into register A */ \
  X(SWAP_R, 45, Reg, None) /* swap register A and the stack top */ \
  X(OPT_MOVEPOP_R_R, 46, Reg, Reg) /* register B := register A, then pop into register A */ \
  X(OR_R_R, 47, Reg, Reg) /* register A := A or B */ \
  X(AND_R_R, 48, Reg, Reg) /* register A := A and B */ \
  X(OR, 49, None, None) /* register 0 := popped value or register 0 */ \
  X(AND, 50, None, None) /* register 0 := popped value and register 0 */ \
  X(EQ_R_R, 51, Reg, Reg) /* register A := A = B */ \
  X(LT_R_R, 52, Reg, Reg) /* register A := A < B */ \
  X(GT_R_R, 53, Reg, Reg) /* register A := A > B */ \
  X(LE_R_R, 54, Reg, Reg) /* register A := A ≤ B */ \
  X(GE_R_R, 55, Reg, Reg) /* register A := A ≥ B */ \
  X(NE_R_R, 56, Reg, Reg) /* register A := A ≠ B */ \
  X(EQ, 57, None, None) /* comparison of the popped value with register 0, into register 0 */ \
  X(LT, 58, None, None) /* comparison of the popped value with register 0, into register 0 */ \
  X(GT, 59, None, None) /* comparison of the popped value with register 0, into register 0 */ \
  X(LE, 60, None, None) /* comparison of the popped value with register 0, into register 0 */ \
  X(GE, 61, None, None) /* comparison of the popped value with register 0, into register 0 */ \
  X(NE, 62, None, None) /* comparison of the popped value with register 0, into register 0 */ \
  X(ADD_R_R, 63, Reg, Reg) /* register A := A + B (concatenation for strings) */ \
  X(SUB_R_R, 64, Reg, Reg) /* register A := A − B */ \
  X(MUL_R_R, 65, Reg, Reg) /* register A := A × B */ \
  X(DIV_R_R, 66, Reg, Reg) /* register A := A / B */ \
  X(MOD_R_R, 67, Reg, Reg) /* register A := A modulo B (floored) */ \
  X(ADD, 68, None, None) /* register 0 := popped value + register 0 (concatenation for strings) */ \
  X(SUB, 69, None, None) /* arithmetic of the popped value with register 0, into register 0 */ \
  X(MUL, 70, None, None) /* arithmetic of the popped value with register 0, into register 0 */ \
  X(DIV, 71, None, None) /* arithmetic of the popped value with register 0, into register 0 */ \
  X(MOD, 72, None, None) /* arithmetic of the popped value with register 0, into register 0 */ \
  X(NEG_R, 73, Reg, None) /* register A := −A */ \
  X(NEWTBL_R, 74, Reg, None) /* register A := new empty table */ \
  X(LOADPARENT_R, 75, Reg, None) /* register A := the parent table of the last variable access */ \
  X(STR_R_R, 76, Reg, Reg) /* register A := text form of register B */ \
  X(STR_R, 77, Reg, None) /* convert register A to its text form */ \
  X(NUM_R_R, 78, Reg, Reg) /* register A := number form of register B */ \
  X(NUM_R, 79, Reg, None) /* convert register A to a number */ \
  X(INT_R_R, 80, Reg, Reg) /* register A := integer part of register B */ \
  X(INT_R, 81, Reg, None) /* truncate register A to its integer part */ \
  X(SIZEOF_R_R, 82, Reg, Reg) /* register A := size of register B */ \
  X(LEN_R_R, 83, Reg, Reg) /* register A := length of the text of register B */ \
  X(NOT_R, 84, Reg, None) /* register A := logical not of A */ \
  X(MDEL_S, 85, Str, None) /* delete field A of the cursor's table */ \
  X(MDEL_N, 86, Int, None) /* delete element A of the cursor's table */ \
  X(MDEL_R, 87, Reg, None) /* delete the field keyed by register A */ \
  X(LOCKGC, 88, None, None) /* increment the collector lock */ \
  X(UNLOCKGC, 89, None, None) /* decrement the collector lock; collect when it reaches 0 after growth */ \
  X(GC, 90, None, None) /* collect now */ \
  X(COPY_R_R, 91, Reg, Reg) /* register A := deep copy of register B */ \
  X(CALL_R, 92, Reg, Int) /* call the subroutine at the label in register A */ \
  X(RET, 93, None, None) /* return from the current subroutine */ \
  X(MLOCAL, 94, None, None) /* cursor := the current subroutine's local table */ \
  X(ILOAD, 95, None, None) /* start iterating the cursor's table in the current iterator slot */ \
  X(IHASNEXT, 96, None, None) /* condition flag := the iterator has a current entry */ \
  X(IVALUE_R, 97, Reg, None) /* register A := copy of the current entry's value */ \
  X(IKEY_R, 98, Reg, None) /* register A := the current entry's key */ \
  X(IPUSH, 99, None, None) /* open a new iterator slot */ \
  X(IPOP, 100, None, None) /* close the current iterator slot */ \
  X(INEXT, 101, None, None) /* advance the iterator */ \
  X(IFREE, 102, None, None) /* release the iterator of the current slot */ \
  X(ABS_R, 103, Reg, None) /* register A := absolute value */ \
  X(COS_R, 104, Reg, None) /* register A := cosine */ \
  X(SIN_R, 105, Reg, None) /* register A := sine */ \
  X(TAN_R, 106, Reg, None) /* register A := tangent */ \
  X(ACOS_R, 107, Reg, None) /* register A := arc cosine */ \
  X(ASIN_R, 108, Reg, None) /* register A := arc sine */ \
  X(ATAN_R, 109, Reg, None) /* register A := arc tangent */ \
  X(ATAN2_R_R, 110, Reg, Reg) /* register A := two-argument arc tangent */ \
  X(SQRT_R, 111, Reg, None) /* register A := square root */ \
  X(POW_R_R, 112, Reg, Reg) /* register A := power */ \
  X(FLOOR_R, 113, Reg, None) /* register A := floor */ \
  X(CEIL_R, 114, Reg, None) /* register A := ceiling */ \
  X(ROUND_R, 115, Reg, None) /* register A := rounded */ \
  X(RAD_R, 116, Reg, None) /* register A := degrees to radians */ \
  X(DEG_R, 117, Reg, None) /* register A := radians to degrees */ \
  X(MIN_R_R, 118, Reg, Reg) /* register A := smaller of A and B */ \
  X(MAX_R_R, 119, Reg, Reg) /* register A := larger of A and B */ \
  X(TYPEOF_R_R, 120, Reg, Reg) /* register A := type tag of register B */ \
  X(SYS_N_N, 121, Cmd, Count) /* call system command A with B arguments */ \
  X(OPT_LOADSINGLEVAR_R_S, 122, Reg, Str) /* register A := copy of field B of the cursor's table */ \
  X(OPT_LOADSINGLEVARG_R_S, 123, Reg, Str) /* register A := copy of global variable B */ \
  X(OPT_LOADPARAM_S, 124, Str, None) /* pop the stack into field A of the cursor's table */

enum Opcode : uint16_t {
#define RENV_OPCODE_ENUM(name, number, a, b) BC_##name = number,
  RENV_OPCODE_LIST(RENV_OPCODE_ENUM)
#undef RENV_OPCODE_ENUM
};

constexpr int kOpcodeCount = 125;  // valid opcodes are 1..124; 0 and anything above are skipped

struct OpcodeInfo {
  std::string_view name;  // "BC_MLOAD_S"
  OperandKind a;
  OperandKind b;
};

// Indexed by opcode; entry 0 is the empty slot.
inline constexpr std::array<OpcodeInfo, kOpcodeCount> kOpcodes = {{
    {"", OperandKind::None, OperandKind::None},
#define RENV_OPCODE_INFO(name, number, a, b) {"BC_" #name, OperandKind::a, OperandKind::b},
    RENV_OPCODE_LIST(RENV_OPCODE_INFO)
#undef RENV_OPCODE_INFO
}};

// The list names every opcode from 1 up once, in order: its position is its number.
constexpr bool OpcodeListIsInOrder() {
  int expected = 1;
#define RENV_OPCODE_CHECK(name, number, a, b) \
  if ((number) != expected++) return false;
  RENV_OPCODE_LIST(RENV_OPCODE_CHECK)
#undef RENV_OPCODE_CHECK
  return expected == kOpcodeCount;
}
static_assert(OpcodeListIsInOrder(), "RENV_OPCODE_LIST must number its opcodes 1, 2, 3, ... without gaps");

constexpr bool IsValidOpcode(uint32_t op) { return op >= 1 && op < kOpcodeCount; }

// Mnemonic without the "BC_" prefix, as the assembler writes it ("MLOAD_S").
constexpr std::string_view Mnemonic(const OpcodeInfo& info) { return info.name.substr(3); }

}  // namespace renv
