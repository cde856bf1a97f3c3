// The instruction record and the program image layout, as a compiled program carries them.
//
// An image follows the 7-byte marker "Q2XBW8j" in the executable; all integers are 32-bit
// little-endian:
//   debug flag (1 byte) | L | L x (instruction, line) | F | F x (instruction, n, n name bytes)
//   | S | S x (n, n string bytes) | I | I x 24-byte Instruction
// Counts of 0 or less mean an empty table. Nothing follows the instructions that matters.
#pragma once

#include <cstdint>

// 24 bytes, exactly as in the image: opcode, 6 unused bytes, operand A, operand B. Operands are a
// 32-bit integer in their low 4 bytes, or a double in all 8 (BC_MSET_N A, BC_LOAD_R_N B, BC_PUSH_N A).
//
// The loader uses the unused bytes: when it finds an operand the machine cannot execute safely (a
// register above 9, a string or jump target outside the program, a command that does not exist, a
// negative count) it rewrites the opcode into the internal trap kTrapOpcode and keeps the original
// opcode and the reason here, so the instruction raises a runtime error naming its opcode if, and
// only if, it is ever executed.
struct Instruction {
  uint16_t opcode;
  uint16_t trapOpcode;  // original opcode of a trapped instruction; 0 otherwise
  uint8_t trapReason;   // TrapReason of a trapped instruction
  uint8_t unused[3];
  union Operand {
    int32_t i;
    double d;
  } a, b;
};
static_assert(sizeof(Instruction) == 24, "Instruction is the 24-byte image record");

// Internal opcodes, above the 124 of the instruction set: never in an image (the loader turns
// image opcodes above 124 into 0, which does nothing, before it adds these).
constexpr uint16_t kTrapOpcode = 125;
constexpr int kDispatchCount = 126;  // 0 .. 124 and the trap

enum TrapReason : uint8_t {
  kTrapRegister = 1,  // register operand outside 0-9
  kTrapString,        // string index outside the string table
  kTrapJump,          // jump target outside the program
  kTrapCommand,       // command index naming no installed command
  kTrapCount,         // negative argument count
};

// The marker "Q2XBW8j" packed into one integer, first byte highest. It must never appear as one
// contiguous byte string in this executable, or the scan for the appended image would find it
// first: stored little-endian, as data or as an immediate, its bytes lie in reverse order. (Seven
// separate byte constants are not enough: an unoptimised build lays them out side by side.)
constexpr uint64_t kPackedMarker = 0x5132584257386Aull;
constexpr int kMarkerLength = 7;

// Byte i of the marker, 0 being the first.
constexpr unsigned char MarkerByte(int i) {
  return static_cast<unsigned char>(kPackedMarker >> (8 * (kMarkerLength - 1 - i)));
}
