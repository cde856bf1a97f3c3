// The instruction record and the program image layout, as a compiled program carries them.
//
// An image follows the 7-byte marker (contract/marker.h) in the executable; all integers are
// 32-bit little-endian:
//   debug flag (1 byte) | L | L x (instruction, line) | F | F x (instruction, n, n name bytes)
//   | S | S x (n, n string bytes) | I | I x 24-byte Instruction
// Counts of 0 or less mean an empty table. Nothing follows the instructions that matters.
#pragma once

#include <cstdint>

// 24 bytes, exactly as in the image: opcode, 6 unused bytes, operand A, operand B. Operands are a
// 32-bit integer in their low 4 bytes, or a double in all 8 (BC_MSET_N A, BC_LOAD_R_N B, BC_PUSH_N A).
//
// The runtime's loader keeps its own notes in the unused bytes: when it finds an operand the
// machine cannot execute safely it rewrites the opcode into an internal trap and keeps the
// original opcode and the reason there (vm/trap.h); when the instruction starts a run it executes
// as one, it rewrites the opcode into a fused one and keeps the original there (vm/fusion.h).
// An image always has them zero.
struct Instruction {
  uint16_t opcode;
  uint16_t originalOpcode;  // the image's opcode of a trapped or fused instruction; 0 otherwise
  uint8_t trapReason;       // why it was trapped; 0 otherwise
  uint8_t unused[3];
  union Operand {
    int32_t i;
    double d;
  } a, b;
};
static_assert(sizeof(Instruction) == 24, "Instruction is the 24-byte image record");
