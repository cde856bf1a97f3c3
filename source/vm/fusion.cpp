// The load-time search for the runs vm/fusion.h lists.
#include "vm/fusion.h"

#include <cstdint>

#include "contract/opcodes.h"

namespace renv::vm {
namespace {

// The position of `op` in the operator list, or UINT16_MAX when it is not one of them.
uint16_t OperatorIndex(uint16_t op) {
  uint16_t index = 0;
// Each list entry expands to one test and one increment, so the value returned is the operator's
// place in the list: ADD gives 0, LT gives 7.
#define RENV_FUSED_OPERATOR_INDEX(name, fn) \
  if (op == renv::BC_##name) return index; \
  ++index;
  RENV_FUSED_OPERATOR_LIST(RENV_FUSED_OPERATOR_INDEX)
#undef RENV_FUSED_OPERATOR_INDEX
  return UINT16_MAX;
}

// The same for the register forms (<op>_R_R).
uint16_t RegisterOperatorIndex(uint16_t op) {
  uint16_t index = 0;
#define RENV_FUSED_REGISTER_OPERATOR_INDEX(name, fn) \
  if (op == renv::BC_##name##_R_R) return index;     \
  ++index;
  RENV_FUSED_OPERATOR_LIST(RENV_FUSED_REGISTER_OPERATOR_INDEX)
#undef RENV_FUSED_REGISTER_OPERATOR_INDEX
  return UINT16_MAX;
}

// The position of the first comparison in the operator list.
constexpr uint16_t kFirstComparison = kFused_LOCAL_K_EQ - kFused_LOCAL_K_ADD;

// The operator series of the fused list follow the operator list's order, and the branching series
// the comparisons' order, which the offsets below rely on.
constexpr bool SeriesFollowOperatorList() {
  int index = 0;
  bool inOrder = true;
#define RENV_FUSED_SERIES_CHECK(name, fn)                                  \
  inOrder = inOrder && kFused_LOCAL_K_##name == kFused_LOCAL_K_ADD + index && \
            kFused_FIELD_K_##name == kFused_FIELD_K_ADD + index &&            \
            kFused_GLOBAL_K_##name == kFused_GLOBAL_K_ADD + index &&          \
            kFused_REG_K_##name == kFused_REG_K_ADD + index &&                \
            kFused_LOAD_K_##name == kFused_LOAD_K_ADD + index;                \
  ++index;
  RENV_FUSED_OPERATOR_LIST(RENV_FUSED_SERIES_CHECK)
#undef RENV_FUSED_SERIES_CHECK
  index = 0;
#define RENV_FUSED_BRANCH_CHECK(name, fn)                                    \
  inOrder = inOrder && kFused_LOCAL_IF_##name == kFused_LOCAL_IF_EQ + index && \
            kFused_FIELD_IF_##name == kFused_FIELD_IF_EQ + index &&            \
            kFused_GLOBAL_IF_##name == kFused_GLOBAL_IF_EQ + index &&          \
            kFused_LOCAL_K_##name == kFused_LOCAL_K_ADD + kFirstComparison + index; \
  ++index;
  RENV_FUSED_COMPARISON_LIST(RENV_FUSED_BRANCH_CHECK)
#undef RENV_FUSED_BRANCH_CHECK
  index = 0;
#define RENV_FUSED_STORE_CHECK(name, fn)                                        \
  inOrder = inOrder && kFused_LOCAL_SET_##name == kFused_LOCAL_SET_ADD + index && \
            kFused_LOCAL_CALL_##name == kFused_LOCAL_CALL_ADD + index &&          \
            kFused_PUSH_LOCAL_CALL_##name == kFused_PUSH_LOCAL_CALL_ADD + index &&  \
            kFused_FIELD_SET_##name == kFused_FIELD_SET_ADD + index &&            \
            kFused_GLOBAL_SET_##name == kFused_GLOBAL_SET_ADD + index &&          \
            kFused_LOCAL_K_##name == kFused_LOCAL_K_ADD + index;                  \
  ++index;
  RENV_FUSED_ARITHMETIC_LIST(RENV_FUSED_STORE_CHECK)
#undef RENV_FUSED_STORE_CHECK
  return inOrder;
}
static_assert(SeriesFollowOperatorList());

bool Is(const Instruction& ins, uint16_t op) { return ins.opcode == op; }

// LOAD_R_L rB l; CALL_R rB n at code[0..1], l an index of the program (of `count` instructions),
// which the fused call then need not check.
bool IsCallOfLabel(const Instruction* code, int32_t count) {
  return Is(code[0], renv::BC_LOAD_R_L) && Is(code[1], renv::BC_CALL_R) && code[1].a.i == code[0].a.i &&
         code[0].b.i >= 0 && code[0].b.i <= count;
}

// The fused opcode for the run starting at code[i], or 0. `left` instructions are at and after i,
// of `count` in the program.
uint16_t FusedOpcodeAt(const Instruction* code, int32_t left, int32_t count) {
  const Instruction& first = code[0];
  auto constantOperator = [&](int32_t at) -> uint16_t {
    // PUSH_R r0; LOAD_R_N r0 k; <op> at code[at..at+2]
    if (left < at + 3 || !Is(code[at], renv::BC_PUSH_R) || code[at].a.i != 0 || !Is(code[at + 1], renv::BC_LOAD_R_N) ||
        code[at + 1].a.i != 0)
      return UINT16_MAX;
    return OperatorIndex(code[at + 2].opcode);
  };
  // The run of series `k` (a K run starting at code[0], its PUSH_R at code[at]) for operator op, or
  // with the instruction after it: the IF series' for a comparison followed by JMPF_R r0, the SET
  // series' for arithmetic followed by OPT_MSSP_R r0.
  auto withFollower = [&](uint16_t op, int32_t at, uint16_t k, uint16_t branch, uint16_t store) -> uint16_t {
    const Instruction* next = left >= at + 4 ? &code[at + 3] : nullptr;
    if (!next || next->a.i != 0) return static_cast<uint16_t>(k + op);
    if (op >= kFirstComparison && Is(*next, renv::BC_JMPF_R)) return static_cast<uint16_t>(branch + op - kFirstComparison);
    if (op < kFirstComparison && Is(*next, renv::BC_OPT_MSSP_R)) return static_cast<uint16_t>(store + op);
    return static_cast<uint16_t>(k + op);
  };
  switch (first.opcode) {
    case renv::BC_MLOCAL:
      if (left < 2) return 0;
      if (Is(code[1], renv::BC_OPT_LOADSINGLEVAR_R_S)) {
        uint16_t op = code[1].a.i == 0 ? constantOperator(2) : UINT16_MAX;
        if (op != UINT16_MAX && op < kFirstComparison && left >= 8 && Is(code[5], renv::BC_PUSH_R) &&
            code[5].a.i == 0 && IsCallOfLabel(&code[6], count))
          return static_cast<uint16_t>(kFused_LOCAL_CALL_ADD + op);
        if (op != UINT16_MAX) return withFollower(op, 2, kFused_LOCAL_K_ADD, kFused_LOCAL_IF_EQ, kFused_LOCAL_SET_ADD);
        return left >= 3 && Is(code[2], renv::BC_RET) ? kFused_LOCAL_RET : kFused_LOCAL_VAR;
      }
      if (Is(code[1], renv::BC_OPT_LOADPARAM_S)) return kFused_LOCAL_PARAM;
      return 0;
    case renv::BC_OPT_LOADSINGLEVAR_R_S: {
      uint16_t op = first.a.i == 0 ? constantOperator(1) : UINT16_MAX;
      return op != UINT16_MAX ? withFollower(op, 1, kFused_FIELD_K_ADD, kFused_FIELD_IF_EQ, kFused_FIELD_SET_ADD) : 0;
    }
    case renv::BC_OPT_LOADSINGLEVARG_R_S: {
      uint16_t op = first.a.i == 0 ? constantOperator(1) : UINT16_MAX;
      if (op != UINT16_MAX) return withFollower(op, 1, kFused_GLOBAL_K_ADD, kFused_GLOBAL_IF_EQ, kFused_GLOBAL_SET_ADD);
      if (left >= 2 && Is(code[1], renv::BC_PUSH_R) && code[1].a.i == first.a.i) return kFused_GLOBAL_PUSH;
      return 0;
    }
    case renv::BC_MGLOBAL:
      if (left < 2 || !Is(code[1], renv::BC_MLOAD_S)) return 0;
      return left >= 3 && Is(code[2], renv::BC_MPUSH) ? kFused_GLOBAL_TARGET : kFused_GLOBAL_FIELD;
    case renv::BC_PUSH_R: {
      if (left >= 3 && IsCallOfLabel(&code[1], count)) return kFused_PUSH_CALL;
      if (left >= 9 && Is(code[1], renv::BC_MLOCAL)) {
        uint16_t call = FusedOpcodeAt(code + 1, left - 1, count);
        if (call >= kFused_LOCAL_CALL_ADD && call <= kFused_LOCAL_CALL_MOD)
          return static_cast<uint16_t>(kFused_PUSH_LOCAL_CALL_ADD + (call - kFused_LOCAL_CALL_ADD));
      }
      uint16_t op = constantOperator(0);
      return op != UINT16_MAX ? static_cast<uint16_t>(kFused_REG_K_ADD + op) : 0;
    }
    case renv::BC_ADD:
      return left >= 2 && Is(code[1], renv::BC_RET) ? kFused_ADD_RET : 0;
    case renv::BC_LOAD_R_N: {
      uint16_t op = left >= 2 ? RegisterOperatorIndex(code[1].opcode) : UINT16_MAX;
      return op != UINT16_MAX && code[1].b.i == first.a.i ? static_cast<uint16_t>(kFused_LOAD_K_ADD + op) : 0;
    }
    default:
      return 0;
  }
}

// Entries are in enum order, starting with the opcode just after kTrapOpcode, hence the
// subtraction where the table is indexed.
constexpr int32_t kRunLength[] = {
#define RENV_FUSED_LENGTH(name, length) length,
    RENV_FUSED_LIST(RENV_FUSED_LENGTH)
#undef RENV_FUSED_LENGTH
};

}  // namespace

void FuseInstructions(Instruction* code, int32_t count) {
  for (int32_t i = 0; i < count;) {
    uint16_t fused = FusedOpcodeAt(code + i, count - i, count);
    if (!fused) {
      ++i;
      continue;
    }
    code[i].originalOpcode = code[i].opcode;
    code[i].opcode = fused;
    bool nests = fused >= kFused_PUSH_LOCAL_CALL_ADD && fused <= kFused_PUSH_LOCAL_CALL_MOD;
    i += nests ? 1 : kRunLength[fused - kTrapOpcode - 1];
  }
}

}  // namespace renv::vm
