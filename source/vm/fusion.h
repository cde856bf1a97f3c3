// Fused instructions: one dispatch for a run of image instructions the compiler always emits
// together.
//
// The compiler's code is stack code: reading a local `n` to compare it with 2 is five instructions
// (MLOCAL, OPT_LOADSINGLEVAR_R_S r0 "n", PUSH_R r0, LOAD_R_N r0 2, LT), each dispatched, each
// reloading the machine's state. After verification the loader looks for such runs and rewrites
// the opcode of the first instruction into a fused opcode that does the work of the whole run at
// once; the original opcode goes to the instruction's `originalOpcode`, and the rest of the run is
// left as it was.
//
// That makes fusion invisible to the program:
//   - A jump into the middle of a run lands on the untouched instructions and runs them one by one.
//   - A fused handler takes its fast path only when nothing can go wrong in any instruction of the
//     run (the places are tables, the value is a number, the stack has room, ...). Otherwise it
//     runs the first instruction's own handler, and the rest follow one by one: errors, their
//     texts and the instruction they name are those of the unfused run.
//   - Every effect of the run is reproduced: the registers, the stack and the slot a pop leaves
//     behind, the memory cursor and the parent snapshot of the last access.
//   - Under a step limit a fused instruction spends one step per instruction of its run, and runs
//     unfused when fewer steps are left than it has instructions, so the limit stops a program at
//     the same instruction with or without fusion.
#pragma once

// Internal to source/vm: the build defines RENV_VM_INTERNAL for the module and its tests only.
#ifndef RENV_VM_INTERNAL
#error "vm/fusion.h is internal to source/vm"
#endif

#include <cstdint>

#include "contract/instruction.h"
#include "vm/trap.h"

namespace renv::vm {

// The stack-form operators a constant can be fused with: the left operand is a variable, the right
// one the number of the LOAD_R_N before the operator.
#define RENV_FUSED_OPERATOR_LIST(X) RENV_FUSED_ARITHMETIC_LIST(X) RENV_FUSED_COMPARISON_LIST(X)
// Its arithmetic, first in it: a run of one of them can also take the OPT_MSSP_R r0 that stores its
// result;
#define RENV_FUSED_ARITHMETIC_LIST(X) X(ADD, OpAdd) X(SUB, OpSub) X(MUL, OpMul) X(DIV, OpDiv) X(MOD, OpMod)
// and its comparisons, last in it, the JMPF_R that tests theirs.
#define RENV_FUSED_COMPARISON_LIST(X) \
  X(EQ, OpEq) X(NE, OpNe) X(LT, OpLt) X(GT, OpGt) X(LE, OpLe) X(GE, OpGe)

// X(NAME, instructions in the run), the operators in the order of the list above. The runs:
//   LOCAL_K_<op>   MLOCAL; OPT_LOADSINGLEVAR_R_S r0 s; PUSH_R r0; LOAD_R_N r0 k; <op>
//   FIELD_K_<op>   OPT_LOADSINGLEVAR_R_S r0 s; PUSH_R r0; LOAD_R_N r0 k; <op>
//   GLOBAL_K_<op>  OPT_LOADSINGLEVARG_R_S r0 s; PUSH_R r0; LOAD_R_N r0 k; <op>
//   LOCAL_IF_<cmp> LOCAL_K_<cmp>; JMPF_R r0 l                 (and FIELD_IF_, GLOBAL_IF_ likewise:
//                  the condition of an `if` or a loop, branching on the comparison itself)
//   LOCAL_SET_<ar> LOCAL_K_<ar>; OPT_MSSP_R r0                (and FIELD_SET_, GLOBAL_SET_: x = y op k)
//   LOCAL_CALL_<ar> LOCAL_K_<ar>; PUSH_CALL with rA = r0       (f(n - 1), l an index of the program)
//   PUSH_LOCAL_CALL_<ar> PUSH_R rA; LOCAL_CALL_<ar>           (f(a) + f(n - 2): the first result kept
//                  on the stack; the LOCAL_CALL run after the push is fused too, for a run that
//                  cannot take the fast path)
//   LOCAL_VAR      MLOCAL; OPT_LOADSINGLEVAR_R_S rA s
//   LOCAL_RET      LOCAL_VAR; RET                            (return n)
//   ADD_RET        ADD; RET                                  (return a + b)
//   LOCAL_PARAM    MLOCAL; OPT_LOADPARAM_S s
//   GLOBAL_FIELD   MGLOBAL; MLOAD_S s
//   GLOBAL_TARGET  MGLOBAL; MLOAD_S s; MPUSH                 (an assignment's target)
//   GLOBAL_PUSH    OPT_LOADSINGLEVARG_R_S rA s; PUSH_R rA
//   PUSH_CALL      PUSH_R rA; LOAD_R_L rB l; CALL_R rB n     (l an index of the program)
//   REG_K_<op>     PUSH_R r0; LOAD_R_N r0 k; <op>            (register 0 Op k)
//   LOAD_K_<op>    LOAD_R_N rB k; <op>_R_R rA rB              (register A Op k)
#define RENV_FUSED_LIST(X)                                                                  \
  X(LOCAL_K_ADD, 5) X(LOCAL_K_SUB, 5) X(LOCAL_K_MUL, 5) X(LOCAL_K_DIV, 5) X(LOCAL_K_MOD, 5)      \
  X(LOCAL_K_EQ, 5) X(LOCAL_K_NE, 5) X(LOCAL_K_LT, 5) X(LOCAL_K_GT, 5) X(LOCAL_K_LE, 5)          \
  X(LOCAL_K_GE, 5)                                                                          \
  X(FIELD_K_ADD, 4) X(FIELD_K_SUB, 4) X(FIELD_K_MUL, 4) X(FIELD_K_DIV, 4) X(FIELD_K_MOD, 4)      \
  X(FIELD_K_EQ, 4) X(FIELD_K_NE, 4) X(FIELD_K_LT, 4) X(FIELD_K_GT, 4) X(FIELD_K_LE, 4)          \
  X(FIELD_K_GE, 4)                                                                          \
  X(GLOBAL_K_ADD, 4) X(GLOBAL_K_SUB, 4) X(GLOBAL_K_MUL, 4) X(GLOBAL_K_DIV, 4) X(GLOBAL_K_MOD, 4) \
  X(GLOBAL_K_EQ, 4) X(GLOBAL_K_NE, 4) X(GLOBAL_K_LT, 4) X(GLOBAL_K_GT, 4) X(GLOBAL_K_LE, 4)     \
  X(GLOBAL_K_GE, 4)                                                                         \
  X(LOCAL_IF_EQ, 6) X(LOCAL_IF_NE, 6) X(LOCAL_IF_LT, 6) X(LOCAL_IF_GT, 6) X(LOCAL_IF_LE, 6)      \
  X(LOCAL_IF_GE, 6)                                                                         \
  X(FIELD_IF_EQ, 5) X(FIELD_IF_NE, 5) X(FIELD_IF_LT, 5) X(FIELD_IF_GT, 5) X(FIELD_IF_LE, 5)      \
  X(FIELD_IF_GE, 5)                                                                         \
  X(GLOBAL_IF_EQ, 5) X(GLOBAL_IF_NE, 5) X(GLOBAL_IF_LT, 5) X(GLOBAL_IF_GT, 5) X(GLOBAL_IF_LE, 5) \
  X(GLOBAL_IF_GE, 5)                                                                        \
  X(LOCAL_SET_ADD, 6) X(LOCAL_SET_SUB, 6) X(LOCAL_SET_MUL, 6) X(LOCAL_SET_DIV, 6) X(LOCAL_SET_MOD, 6) \
  X(FIELD_SET_ADD, 5) X(FIELD_SET_SUB, 5) X(FIELD_SET_MUL, 5) X(FIELD_SET_DIV, 5) X(FIELD_SET_MOD, 5) \
  X(GLOBAL_SET_ADD, 5) X(GLOBAL_SET_SUB, 5) X(GLOBAL_SET_MUL, 5) X(GLOBAL_SET_DIV, 5)                \
  X(GLOBAL_SET_MOD, 5)                                                                      \
  X(LOCAL_CALL_ADD, 8) X(LOCAL_CALL_SUB, 8) X(LOCAL_CALL_MUL, 8) X(LOCAL_CALL_DIV, 8) X(LOCAL_CALL_MOD, 8) \
  X(PUSH_LOCAL_CALL_ADD, 9) X(PUSH_LOCAL_CALL_SUB, 9) X(PUSH_LOCAL_CALL_MUL, 9) X(PUSH_LOCAL_CALL_DIV, 9)    \
  X(PUSH_LOCAL_CALL_MOD, 9)                                                                 \
  X(LOCAL_VAR, 2) X(LOCAL_RET, 3) X(ADD_RET, 2) X(LOCAL_PARAM, 2) X(GLOBAL_FIELD, 2) X(GLOBAL_TARGET, 3) X(GLOBAL_PUSH, 2) X(PUSH_CALL, 3)           \
  X(REG_K_ADD, 3) X(REG_K_SUB, 3) X(REG_K_MUL, 3) X(REG_K_DIV, 3) X(REG_K_MOD, 3)                \
  X(REG_K_EQ, 3) X(REG_K_NE, 3) X(REG_K_LT, 3) X(REG_K_GT, 3) X(REG_K_LE, 3)                    \
  X(REG_K_GE, 3)                                                                            \
  X(LOAD_K_ADD, 2) X(LOAD_K_SUB, 2) X(LOAD_K_MUL, 2) X(LOAD_K_DIV, 2) X(LOAD_K_MOD, 2)           \
  X(LOAD_K_EQ, 2) X(LOAD_K_NE, 2) X(LOAD_K_LT, 2) X(LOAD_K_GT, 2) X(LOAD_K_LE, 2)               \
  X(LOAD_K_GE, 2)

enum FusedOpcode : uint16_t {
  kFusedBefore = kTrapOpcode,  // the fused opcodes follow the trap
#define RENV_FUSED_ENUM(name, length) kFused_##name,
  RENV_FUSED_LIST(RENV_FUSED_ENUM)
#undef RENV_FUSED_ENUM
  kFusedEnd,
};

// 0 .. 124, the trap, then the fused opcodes.
constexpr int kDispatchCount = kFusedEnd;

// The image opcode an instruction stands for: the original of a trapped or fused one.
inline uint16_t ImageOpcode(const Instruction& ins) { return ins.opcode >= kTrapOpcode ? ins.originalOpcode : ins.opcode; }

// Whether the loader fuses (tests compare runs with and without).
inline bool gFuseInstructions = true;

// Rewrites the first instruction of every run above into its fused form, left to right, runs not
// overlapping but for the PUSH_LOCAL_CALL runs, whose LOCAL_CALL run is fused as well. `code`
// holds `count` verified instructions (trapped ones never match).
void FuseInstructions(Instruction* code, int32_t count);

}  // namespace renv::vm
