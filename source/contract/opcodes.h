// The instruction set: every opcode with its number, mnemonic and operand kinds.
//
// This one table drives the interpreter's dispatch, the load-time verifier, the assembler, the
// disassembler and the documentation, so the numbering lives in exactly one place. Opcode numbers
// are baked into compiled program images and never change.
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

enum Opcode : uint16_t {
  BC_END = 1,
  BC_ASSERT_R_R = 2,
  BC_RTE_R = 3,
  BC_MDUMP = 4,
  BC_RDUMP = 5,
  BC_SDUMP = 6,
  BC_MADD_S = 7,
  BC_MADD_N = 8,
  BC_MADD_R = 9,
  BC_OPT_MALS_S = 10,
  BC_OPT_MALS_N = 11,
  BC_OPT_MALS_R = 12,
  BC_MLOAD_S = 13,
  BC_MLOAD_N = 14,
  BC_MLOAD_R = 15,
  BC_MGLOBAL = 16,
  BC_MSTACK = 17,
  BC_MSET_S = 18,
  BC_MSET_N = 19,
  BC_MSET_L = 20,
  BC_MSET_R = 21,
  BC_MCLR = 22,
  BC_OPT_MSSP_R = 23,
  BC_MGET_R = 24,
  BC_MPUSH = 25,
  BC_MPOP = 26,
  BC_MSWAP = 27,
  BC_CLR_R = 28,
  BC_LOAD_R_S = 29,
  BC_LOAD_R_N = 30,
  BC_LOAD_R_L = 31,
  BC_MOVE_R_R = 32,
  BC_JMP = 33,
  BC_TEST_R = 34,
  BC_TESTEQ_R_R = 35,
  BC_JMPT = 36,
  BC_JMPF = 37,
  BC_JMPT_R = 38,
  BC_JMPF_R = 39,
  BC_PUSH_R = 40,
  BC_PUSH_N = 41,
  BC_PUSH_S = 42,
  BC_PUSH_L = 43,
  BC_POP_R = 44,
  BC_SWAP_R = 45,
  BC_OPT_MOVEPOP_R_R = 46,
  BC_OR_R_R = 47,
  BC_AND_R_R = 48,
  BC_OR = 49,
  BC_AND = 50,
  BC_EQ_R_R = 51,
  BC_LT_R_R = 52,
  BC_GT_R_R = 53,
  BC_LE_R_R = 54,
  BC_GE_R_R = 55,
  BC_NE_R_R = 56,
  BC_EQ = 57,
  BC_LT = 58,
  BC_GT = 59,
  BC_LE = 60,
  BC_GE = 61,
  BC_NE = 62,
  BC_ADD_R_R = 63,
  BC_SUB_R_R = 64,
  BC_MUL_R_R = 65,
  BC_DIV_R_R = 66,
  BC_MOD_R_R = 67,
  BC_ADD = 68,
  BC_SUB = 69,
  BC_MUL = 70,
  BC_DIV = 71,
  BC_MOD = 72,
  BC_NEG_R = 73,
  BC_NEWTBL_R = 74,
  BC_LOADPARENT_R = 75,
  BC_STR_R_R = 76,
  BC_STR_R = 77,
  BC_NUM_R_R = 78,
  BC_NUM_R = 79,
  BC_INT_R_R = 80,
  BC_INT_R = 81,
  BC_SIZEOF_R_R = 82,
  BC_LEN_R_R = 83,
  BC_NOT_R = 84,
  BC_MDEL_S = 85,
  BC_MDEL_N = 86,
  BC_MDEL_R = 87,
  BC_LOCKGC = 88,
  BC_UNLOCKGC = 89,
  BC_GC = 90,
  BC_COPY_R_R = 91,
  BC_CALL_R = 92,
  BC_RET = 93,
  BC_MLOCAL = 94,
  BC_ILOAD = 95,
  BC_IHASNEXT = 96,
  BC_IVALUE_R = 97,
  BC_IKEY_R = 98,
  BC_IPUSH = 99,
  BC_IPOP = 100,
  BC_INEXT = 101,
  BC_IFREE = 102,
  BC_ABS_R = 103,
  BC_COS_R = 104,
  BC_SIN_R = 105,
  BC_TAN_R = 106,
  BC_ACOS_R = 107,
  BC_ASIN_R = 108,
  BC_ATAN_R = 109,
  BC_ATAN2_R_R = 110,
  BC_SQRT_R = 111,
  BC_POW_R_R = 112,
  BC_FLOOR_R = 113,
  BC_CEIL_R = 114,
  BC_ROUND_R = 115,
  BC_RAD_R = 116,
  BC_DEG_R = 117,
  BC_MIN_R_R = 118,
  BC_MAX_R_R = 119,
  BC_TYPEOF_R_R = 120,
  BC_SYS_N_N = 121,
  BC_OPT_LOADSINGLEVAR_R_S = 122,
  BC_OPT_LOADSINGLEVARG_R_S = 123,
  BC_OPT_LOADPARAM_S = 124,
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
    {"BC_END", OperandKind::None, OperandKind::None},  // 1: stop the run; shutdown follows
    {"BC_ASSERT_R_R", OperandKind::Reg, OperandKind::Reg},  // 2: runtime error with the text of register B unless register A is true
    {"BC_RTE_R", OperandKind::Reg, OperandKind::None},  // 3: runtime error with the string in register A
    {"BC_MDUMP", OperandKind::None, OperandKind::None},  // 4: print the table under the memory cursor
    {"BC_RDUMP", OperandKind::None, OperandKind::None},  // 5: print the ten registers
    {"BC_SDUMP", OperandKind::None, OperandKind::None},  // 6: print the value stack
    {"BC_MADD_S", OperandKind::Str, OperandKind::None},  // 7: create field A in the cursor's table if absent
    {"BC_MADD_N", OperandKind::Int, OperandKind::None},  // 8: create element A in the cursor's table if absent
    {"BC_MADD_R", OperandKind::Reg, OperandKind::None},  // 9: create the field keyed by register A if absent
    {"BC_OPT_MALS_S", OperandKind::Str, OperandKind::None},  // 10: create/enter field A, then swap cursor and memory-stack top
    {"BC_OPT_MALS_N", OperandKind::Int, OperandKind::None},  // 11: same with element A
    {"BC_OPT_MALS_R", OperandKind::Reg, OperandKind::None},  // 12: same with the key in register A
    {"BC_MLOAD_S", OperandKind::Str, OperandKind::None},  // 13: move the cursor into field A
    {"BC_MLOAD_N", OperandKind::Int, OperandKind::None},  // 14: move the cursor into element A
    {"BC_MLOAD_R", OperandKind::Reg, OperandKind::None},  // 15: move the cursor into the field keyed by register A
    {"BC_MGLOBAL", OperandKind::None, OperandKind::None},  // 16: cursor := program memory
    {"BC_MSTACK", OperandKind::None, OperandKind::None},  // 17: cursor := top value-stack slot
    {"BC_MSET_S", OperandKind::Str, OperandKind::None},  // 18: cursor's variable := string A
    {"BC_MSET_N", OperandKind::Num, OperandKind::None},  // 19: cursor's variable := number A
    {"BC_MSET_L", OperandKind::Lbl, OperandKind::None},  // 20: cursor's variable := label A
    {"BC_MSET_R", OperandKind::Reg, OperandKind::None},  // 21: cursor's variable := copy of register A
    {"BC_MCLR", OperandKind::None, OperandKind::None},  // 22: cursor's variable := UNSET
    {"BC_OPT_MSSP_R", OperandKind::Reg, OperandKind::None},  // 23: memory-stack top's variable := register A; pop the memory stack
    {"BC_MGET_R", OperandKind::Reg, OperandKind::None},  // 24: register A := copy of the cursor's variable
    {"BC_MPUSH", OperandKind::None, OperandKind::None},  // 25: push the cursor on the memory stack
    {"BC_MPOP", OperandKind::None, OperandKind::None},  // 26: pop the memory stack into the cursor
    {"BC_MSWAP", OperandKind::None, OperandKind::None},  // 27: swap the cursor and the memory-stack top
    {"BC_CLR_R", OperandKind::Reg, OperandKind::None},  // 28: register A := UNSET
    {"BC_LOAD_R_S", OperandKind::Reg, OperandKind::Str},  // 29: register A := string B
    {"BC_LOAD_R_N", OperandKind::Reg, OperandKind::Num},  // 30: register A := number B
    {"BC_LOAD_R_L", OperandKind::Reg, OperandKind::Lbl},  // 31: register A := label B
    {"BC_MOVE_R_R", OperandKind::Reg, OperandKind::Reg},  // 32: register A := copy of register B
    {"BC_JMP", OperandKind::Lbl, OperandKind::None},  // 33: jump to A
    {"BC_TEST_R", OperandKind::Reg, OperandKind::None},  // 34: condition flag := truth of register A
    {"BC_TESTEQ_R_R", OperandKind::Reg, OperandKind::Reg},  // 35: condition flag := registers A and B equal
    {"BC_JMPT", OperandKind::Lbl, OperandKind::None},  // 36: jump to A if the condition flag is set
    {"BC_JMPF", OperandKind::Lbl, OperandKind::None},  // 37: jump to A if the condition flag is clear
    {"BC_JMPT_R", OperandKind::Reg, OperandKind::Lbl},  // 38: if register A is true: flag set, jump to B; else flag clear
    {"BC_JMPF_R", OperandKind::Reg, OperandKind::Lbl},  // 39: if register A is false: flag clear, jump to B; else flag set
    {"BC_PUSH_R", OperandKind::Reg, OperandKind::None},  // 40: push a copy of register A
    {"BC_PUSH_N", OperandKind::Num, OperandKind::None},  // 41: push number A
    {"BC_PUSH_S", OperandKind::Str, OperandKind::None},  // 42: push string A
    {"BC_PUSH_L", OperandKind::Lbl, OperandKind::None},  // 43: push label A
    {"BC_POP_R", OperandKind::Reg, OperandKind::None},  // 44: pop into register A
    {"BC_SWAP_R", OperandKind::Reg, OperandKind::None},  // 45: swap register A and the stack top
    {"BC_OPT_MOVEPOP_R_R", OperandKind::Reg, OperandKind::Reg},  // 46: register B := register A, then pop into register A
    {"BC_OR_R_R", OperandKind::Reg, OperandKind::Reg},  // 47: register A := A or B
    {"BC_AND_R_R", OperandKind::Reg, OperandKind::Reg},  // 48: register A := A and B
    {"BC_OR", OperandKind::None, OperandKind::None},  // 49: register 0 := popped value or register 0
    {"BC_AND", OperandKind::None, OperandKind::None},  // 50: register 0 := popped value and register 0
    {"BC_EQ_R_R", OperandKind::Reg, OperandKind::Reg},  // 51: register A := A = B
    {"BC_LT_R_R", OperandKind::Reg, OperandKind::Reg},  // 52: register A := A < B
    {"BC_GT_R_R", OperandKind::Reg, OperandKind::Reg},  // 53: register A := A > B
    {"BC_LE_R_R", OperandKind::Reg, OperandKind::Reg},  // 54: register A := A ≤ B
    {"BC_GE_R_R", OperandKind::Reg, OperandKind::Reg},  // 55: register A := A ≥ B
    {"BC_NE_R_R", OperandKind::Reg, OperandKind::Reg},  // 56: register A := A ≠ B
    {"BC_EQ", OperandKind::None, OperandKind::None},  // 57: comparison of the popped value with register 0, into register 0
    {"BC_LT", OperandKind::None, OperandKind::None},  // 58: comparison of the popped value with register 0, into register 0
    {"BC_GT", OperandKind::None, OperandKind::None},  // 59: comparison of the popped value with register 0, into register 0
    {"BC_LE", OperandKind::None, OperandKind::None},  // 60: comparison of the popped value with register 0, into register 0
    {"BC_GE", OperandKind::None, OperandKind::None},  // 61: comparison of the popped value with register 0, into register 0
    {"BC_NE", OperandKind::None, OperandKind::None},  // 62: comparison of the popped value with register 0, into register 0
    {"BC_ADD_R_R", OperandKind::Reg, OperandKind::Reg},  // 63: register A := A + B (concatenation for strings)
    {"BC_SUB_R_R", OperandKind::Reg, OperandKind::Reg},  // 64: register A := A − B
    {"BC_MUL_R_R", OperandKind::Reg, OperandKind::Reg},  // 65: register A := A × B
    {"BC_DIV_R_R", OperandKind::Reg, OperandKind::Reg},  // 66: register A := A / B
    {"BC_MOD_R_R", OperandKind::Reg, OperandKind::Reg},  // 67: register A := A modulo B (floored)
    {"BC_ADD", OperandKind::None, OperandKind::None},  // 68: register 0 := popped value + register 0 (concatenation for strings)
    {"BC_SUB", OperandKind::None, OperandKind::None},  // 69: arithmetic of the popped value with register 0, into register 0
    {"BC_MUL", OperandKind::None, OperandKind::None},  // 70: arithmetic of the popped value with register 0, into register 0
    {"BC_DIV", OperandKind::None, OperandKind::None},  // 71: arithmetic of the popped value with register 0, into register 0
    {"BC_MOD", OperandKind::None, OperandKind::None},  // 72: arithmetic of the popped value with register 0, into register 0
    {"BC_NEG_R", OperandKind::Reg, OperandKind::None},  // 73: register A := −A
    {"BC_NEWTBL_R", OperandKind::Reg, OperandKind::None},  // 74: register A := new empty table
    {"BC_LOADPARENT_R", OperandKind::Reg, OperandKind::None},  // 75: register A := the parent table of the last variable access
    {"BC_STR_R_R", OperandKind::Reg, OperandKind::Reg},  // 76: register A := text form of register B
    {"BC_STR_R", OperandKind::Reg, OperandKind::None},  // 77: convert register A to its text form
    {"BC_NUM_R_R", OperandKind::Reg, OperandKind::Reg},  // 78: register A := number form of register B
    {"BC_NUM_R", OperandKind::Reg, OperandKind::None},  // 79: convert register A to a number
    {"BC_INT_R_R", OperandKind::Reg, OperandKind::Reg},  // 80: register A := integer part of register B
    {"BC_INT_R", OperandKind::Reg, OperandKind::None},  // 81: truncate register A to its integer part
    {"BC_SIZEOF_R_R", OperandKind::Reg, OperandKind::Reg},  // 82: register A := size of register B
    {"BC_LEN_R_R", OperandKind::Reg, OperandKind::Reg},  // 83: register A := length of the text of register B
    {"BC_NOT_R", OperandKind::Reg, OperandKind::None},  // 84: register A := logical not of A
    {"BC_MDEL_S", OperandKind::Str, OperandKind::None},  // 85: delete field A of the cursor's table
    {"BC_MDEL_N", OperandKind::Int, OperandKind::None},  // 86: delete element A of the cursor's table
    {"BC_MDEL_R", OperandKind::Reg, OperandKind::None},  // 87: delete the field keyed by register A
    {"BC_LOCKGC", OperandKind::None, OperandKind::None},  // 88: increment the collector lock
    {"BC_UNLOCKGC", OperandKind::None, OperandKind::None},  // 89: decrement the collector lock; collect when it reaches 0 after growth
    {"BC_GC", OperandKind::None, OperandKind::None},  // 90: collect now
    {"BC_COPY_R_R", OperandKind::Reg, OperandKind::Reg},  // 91: register A := deep copy of register B
    {"BC_CALL_R", OperandKind::Reg, OperandKind::Int},  // 92: call the subroutine at the label in register A
    {"BC_RET", OperandKind::None, OperandKind::None},  // 93: return from the current subroutine
    {"BC_MLOCAL", OperandKind::None, OperandKind::None},  // 94: cursor := the current subroutine's local table
    {"BC_ILOAD", OperandKind::None, OperandKind::None},  // 95: start iterating the cursor's table in the current iterator slot
    {"BC_IHASNEXT", OperandKind::None, OperandKind::None},  // 96: condition flag := the iterator has a current entry
    {"BC_IVALUE_R", OperandKind::Reg, OperandKind::None},  // 97: register A := copy of the current entry's value
    {"BC_IKEY_R", OperandKind::Reg, OperandKind::None},  // 98: register A := the current entry's key
    {"BC_IPUSH", OperandKind::None, OperandKind::None},  // 99: open a new iterator slot
    {"BC_IPOP", OperandKind::None, OperandKind::None},  // 100: close the current iterator slot
    {"BC_INEXT", OperandKind::None, OperandKind::None},  // 101: advance the iterator
    {"BC_IFREE", OperandKind::None, OperandKind::None},  // 102: release the iterator of the current slot
    {"BC_ABS_R", OperandKind::Reg, OperandKind::None},  // 103: register A := absolute value
    {"BC_COS_R", OperandKind::Reg, OperandKind::None},  // 104: register A := cosine
    {"BC_SIN_R", OperandKind::Reg, OperandKind::None},  // 105: register A := sine
    {"BC_TAN_R", OperandKind::Reg, OperandKind::None},  // 106: register A := tangent
    {"BC_ACOS_R", OperandKind::Reg, OperandKind::None},  // 107: register A := arc cosine
    {"BC_ASIN_R", OperandKind::Reg, OperandKind::None},  // 108: register A := arc sine
    {"BC_ATAN_R", OperandKind::Reg, OperandKind::None},  // 109: register A := arc tangent
    {"BC_ATAN2_R_R", OperandKind::Reg, OperandKind::Reg},  // 110: register A := two-argument arc tangent
    {"BC_SQRT_R", OperandKind::Reg, OperandKind::None},  // 111: register A := square root
    {"BC_POW_R_R", OperandKind::Reg, OperandKind::Reg},  // 112: register A := power
    {"BC_FLOOR_R", OperandKind::Reg, OperandKind::None},  // 113: register A := floor
    {"BC_CEIL_R", OperandKind::Reg, OperandKind::None},  // 114: register A := ceiling
    {"BC_ROUND_R", OperandKind::Reg, OperandKind::None},  // 115: register A := rounded
    {"BC_RAD_R", OperandKind::Reg, OperandKind::None},  // 116: register A := degrees to radians
    {"BC_DEG_R", OperandKind::Reg, OperandKind::None},  // 117: register A := radians to degrees
    {"BC_MIN_R_R", OperandKind::Reg, OperandKind::Reg},  // 118: register A := smaller of A and B
    {"BC_MAX_R_R", OperandKind::Reg, OperandKind::Reg},  // 119: register A := larger of A and B
    {"BC_TYPEOF_R_R", OperandKind::Reg, OperandKind::Reg},  // 120: register A := type tag of register B
    {"BC_SYS_N_N", OperandKind::Cmd, OperandKind::Count},  // 121: call system command A with B arguments
    {"BC_OPT_LOADSINGLEVAR_R_S", OperandKind::Reg, OperandKind::Str},  // 122: register A := copy of field B of the cursor's table
    {"BC_OPT_LOADSINGLEVARG_R_S", OperandKind::Reg, OperandKind::Str},  // 123: register A := copy of global variable B
    {"BC_OPT_LOADPARAM_S", OperandKind::Str, OperandKind::None},  // 124: pop the stack into field A of the cursor's table
}};

constexpr bool IsValidOpcode(uint32_t op) { return op >= 1 && op < kOpcodeCount; }

// Mnemonic without the "BC_" prefix, as the assembler writes it ("MLOAD_S").
constexpr std::string_view Mnemonic(const OpcodeInfo& info) { return info.name.substr(3); }

}  // namespace renv
