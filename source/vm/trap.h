// The internal trap opcode: how the loader marks an instruction whose operands the machine cannot
// execute safely (a register above 9, a string or jump target outside the program, a command that
// does not exist, a negative count). The instruction keeps its original opcode and the reason in
// its unused bytes and raises a runtime error naming that opcode if, and only if, it is executed.
#pragma once

// Internal to source/vm: the build defines RENV_VM_INTERNAL for the module and its tests only.
// Other layers use vm/renv.h, vm/host.h, vm/value.h, vm/collector.h and vm/errors.h.
#ifndef RENV_VM_INTERNAL
#error "vm/trap.h is internal to source/vm"
#endif

#include <cstdint>

#include "contract/opcodes.h"

namespace renv::vm {

// Above the 124 opcodes of the instruction set: never in an image (the loader turns image opcodes
// above 124 into 0, which does nothing, before it adds this one).
// The fused opcodes (vm/fusion.h) follow it.
constexpr uint16_t kTrapOpcode = renv::kOpcodeCount;

enum TrapReason : uint8_t {
  kTrapRegister = 1,  // register operand outside 0-9
  kTrapString,        // string index outside the string table
  kTrapJump,          // jump target outside the program
  kTrapCommand,       // command index naming no installed command
  kTrapCount,         // negative argument count
};

}  // namespace renv::vm
