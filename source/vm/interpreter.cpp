// The interpreter: machine start, the dispatch loop with every opcode handler, and shutdown.
//
// Dispatch is one indexed jump per instruction through a table of label addresses (computed goto),
// with the instruction pointer, the condition flag and the step budget in locals. The loader has
// verified every operand the handlers use as an index (loader.cpp), so handlers index registers,
// strings and jump targets directly; what only the run can know (stack depths, label values in
// registers, the cursor's type) is checked here and reported as a runtime error.
//
// A handler that may stop the run (an error, a system command, anything that can reach the
// error reporter) ends with NEXT_CHECKED, one that may allocate with NEXT_ALLOCATED (a failed
// allocation raised gOutOfMemory, see common/allocation.h, and the run ends with "Out of memory"
// naming the opcode, or the command for BC_SYS_N_N), the others with NEXT. Errors set
// gMachine.instruction to the failing instruction first, so the report names its source line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "contract/command_list.h"
#include "common/allocation.h"
#include "common/monotonic_clock.h"
#include "common/number.h"
#include "vm/collector.h"
#include "vm/dump.h"
#include "vm/errors.h"
#include "vm/field_cache.h"
#include "vm/frame_locals.h"
#include "vm/fusion.h"
#include "vm/machine.h"
#include "vm/math_ops.h"
#include "contract/opcodes.h"
#include "vm/operators.h"
#include "vm/reclaim.h"
#include "vm/renv.h"

using namespace renv::vm;

// The machine is defined here, beside the dispatch loop, rather than in machine.cpp: only in the
// unit that defines them can the compiler tell that the registers and the stack are two objects
// that cannot be one another (an external symbol might be an alias of another), and it then
// drops the test for a copy onto itself from every push and pop. Zero-initialised static storage:
// nothing runs at start-up, and the megabytes of stacks cost memory only where a program touches
// them.
namespace renv::vm {

Machine gMachine;
Variable gRegisters[kRegisterCount];
Variable gStack[kStackSize + kMinimumArgumentSlots];

int32_t CurrentMilliseconds() {
  return static_cast<int32_t>(static_cast<uint32_t>(MonotonicMilliseconds()));
}

}  // namespace renv::vm

namespace {

constexpr const char* kArgsName = "args";

inline void SnapshotParent(Variable* v) {
  CopyFields(&gMachine.memoryParent, v);
  gMachine.memoryParentSource = v;
}

void LinkLiveWalk(TableIterator* it) {
  it->prevLive = nullptr;
  it->nextLive = gMachine.liveWalks;
  if (it->nextLive) it->nextLive->prevLive = it;
  gMachine.liveWalks = it;
}

void UnlinkLiveWalk(TableIterator* it) {
  if (it->prevLive)
    it->prevLive->nextLive = it->nextLive;
  else
    gMachine.liveWalks = it->nextLive;
  if (it->nextLive) it->nextLive->prevLive = it->prevLive;
}

// The table's watcher (hash_table.h): before a table that live walks read changes, each of them
// takes the rest of its walk as an array. Without memory for one a walk stays live; the flag is
// up and the run ends after the instruction, before any walk reads on.
void FreezeWalksOver(HashTable* t) {
  for (TableIterator* it = gMachine.liveWalks; it;) {
    TableIterator* following = it->nextLive;
    if (it->table == t) {
      it->rest = HT_WalkRest(t, &it->walk);
      if (it->rest) {
        it->next = it->rest;
        UnlinkLiveWalk(it);
      }
    }
    it = following;
  }
}

void FreeIterator(TableIterator* it) {
  if (!it->rest) UnlinkLiveWalk(it);
  std::free(it->rest);
  std::free(it);
}

void StartRun(int argc, char** argv) {
  gMachine.error[0] = '\0';
  ResetRunState();
  ArmMemoryReserve();
  InitCollector();

  gMachine.programMemory = NewVariable();
  SetTable(gMachine.programMemory, NewHashTable(1));
  gMachine.memory = gMachine.programMemory;

  int32_t count = argc > 0 ? argc : 0;
  HashTable* args = NewHashTable(count > 0 ? static_cast<uint32_t>(count) : 1);
  for (int32_t i = 0; i < count; ++i) SetStringCopy(AddTableValue(args, nullptr, i), argv && argv[i] ? argv[i] : "");
  SetTable(AddTableValue(gMachine.programMemory->table, kArgsName, 0), args);

  gMachine.instruction = gMachine.instructions;
  gMachine.running = 1;
  gHT_BeforeLockedChange = FreezeWalksOver;
}

// Frees a STR's string and makes the place UNSET; other values stay.
void ReleaseStringOnly(Variable* v) {
  if (v->type == STR) ClearVariable(v);
}


int Shutdown(int32_t startTime) {
  ReleaseHost();
  if (gMachine.debugOutput) {
    double seconds = static_cast<double>(CurrentMilliseconds() - startTime) / 1000.0;
    std::printf(gMachine.error[0] ? "\nrenv: Execution finished with error in %fs\n\n" : "\nrenv: Execution finished in %fs\n\n",
                seconds);
    std::printf("renv: Memory stack index:   %d\n", gMachine.memoryStackIndex);
    std::printf("renv: Iterator stack index: %d\n", gMachine.iteratorStackIndex);
    std::printf("renv: Stack index:          %d\n", gMachine.stackIndex);
    std::printf("renv: Call stack index:     %d\n\n", CallStackIndex());
  }
  // What the end frees may be walked: no walk reads on, and no rest of one needs taking.
  gHT_BeforeLockedChange = nullptr;
  // Without the debug flag the final collection is invisible; the process ends next and takes
  // every block with it faster than freeing them one by one would.
  if (gMachine.exitAfterRun && !gMachine.debugOutput) {
    gMachine.stopRequested = 0;
    std::fflush(stdout);
    return gMachine.error[0] ? 1 : 0;
  }
  // Strings go first; table references stay, so the last collection sees the same roots as any
  // other and the rest is disposed of. Dead slots may hold what a cursor or a command wrote there.
  int32_t used = std::max(gMachine.stackHighWater, gMachine.stackIndex) + kMinimumArgumentSlots;
  for (Variable& r : gRegisters) ReleaseStringOnly(&r);
  for (int32_t i = 0; i < used && i < kStackSize + kMinimumArgumentSlots; ++i) ReleaseStringOnly(&gStack[i]);
  GarbageCollect(0);
  int32_t disposed = DisposeAllTables();
  if (gMachine.debugOutput) std::printf("gc: Disposed %d tables\n", disposed);
  for (Variable& r : gRegisters) r.type = UNSET;
  for (int32_t i = 0; i < used && i < kStackSize + kMinimumArgumentSlots; ++i) gStack[i].type = UNSET;
  gMachine.stackIndex = 0;
  gMachine.memory = nullptr;
  gMachine.memoryStackIndex = 0;

  // Open calls, live iterators, the pools and the kept variables: nothing outlives the run.
  // Every frame is left as a returned call leaves it (no table, no fields, not escaped), and
  // without the entries kept for the next call.
  for (CallFrame* frame = gMachine.callStack; frame < gMachine.frameHighWater; ++frame) {
    if (frame->table) HT_FreeReleasing(frame->table, DropTableEntry);
    DropFrameFields(frame);
    frame->table = nullptr;
    frame->escaped = false;
    ClearVariable(&frame->locals);
  }
  gMachine.nextFrame = gMachine.callStack;
  for (int32_t i = 0; i < gMachine.iteratorHighWater && i < kIteratorStackSize; ++i) {
    if (gMachine.iteratorStack[i]) FreeIterator(gMachine.iteratorStack[i]);
    gMachine.iteratorStack[i] = nullptr;
  }
  gMachine.iteratorStackIndex = 0;
  DrainLocalTablePool();
  FlushOrphans(true);
  DeleteVariable(gMachine.programMemory);  // its table went with the others
  ResetRunState();
  DropMemoryReserve();
  gMachine.stopRequested = 0;
  std::fflush(stdout);
  return gMachine.error[0] ? 1 : 0;
}

// The variable a fused run reads (field `read.b` of `table`) when it holds a number, else null:
// the run's fast path needs a table there, the field and a number in it. Found through the read's
// field cache slot (vm/field_cache.h) when kCached.
template <bool kCached>
[[gnu::always_inline]] inline Variable* NumberField(const Variable* table, const Instruction& read,
                                                    [[maybe_unused]] FieldCacheSlot* slot) {
  const char* name = gMachine.strings[read.b.i];
  if (table->type != TBL) {
    if (table->type != kUnmadeTable) return nullptr;
    Variable* v = FindFrameField(FrameOf(table), name);
    return v && v->type == NUM ? v : nullptr;
  }
  uint32_t hash = gMachine.stringHashes[read.b.i];
  HashEntry* e;
  if constexpr (kCached)
    e = FindFieldCached(slot, table->table, hash, name);
  else
    e = HT_FindStringPH(table->table, hash, name, 0);
  if (!e) return nullptr;
  Variable* v = TableValue(e);
  return v->type == NUM ? v : nullptr;
}

// The variable OPT_LOADSINGLEVAR_R_S `read` finds in a call's `locals`, or null when it would
// fail. Local tables are not cached (see cacheOffset).
[[gnu::always_inline]] inline Variable* LocalField(const Variable* locals, const Instruction& read) {
  const char* name = gMachine.strings[read.b.i];
  if (__builtin_expect(locals->type == kUnmadeTable, 1)) return FindFrameField(FrameOf(locals), name);
  if (locals->type != TBL) return nullptr;
  HashEntry* e = HT_FindStringPH(locals->table, gMachine.stringHashes[read.b.i], name, 0);
  return e ? TableValue(e) : nullptr;
}

// Both operands being numbers, the result is the NUM/NUM branch of the operator (vm/operators.h),
// computed here without the operator's type tests and call. The operators are named by their
// opcode, not compared as function addresses, which are not constants in every build.
enum class FusedOperator {
#define RENV_FUSED_OPERATOR_NAME(name, fn) name,
  RENV_FUSED_OPERATOR_LIST(RENV_FUSED_OPERATOR_NAME)
#undef RENV_FUSED_OPERATOR_NAME
};

// Whether a comparison operator holds for a and b (NaN: only NE does).
template <FusedOperator op>
constexpr bool Holds(double a, double b) {
  using enum FusedOperator;
  if constexpr (op == EQ) return a == b;
  if constexpr (op == NE) return !(a == b);
  if constexpr (op == LT) return a < b;
  if constexpr (op == GT) return a > b;
  if constexpr (op == LE) return a <= b;
  if constexpr (op == GE) return a >= b;
}

template <FusedOperator op>
constexpr double NumericResult(double a, double b) {
  using enum FusedOperator;
  if constexpr (op == ADD) return a + b;
  if constexpr (op == SUB) return a - b;
  if constexpr (op == MUL) return a * b;
  if constexpr (op == DIV) return a / b;
  if constexpr (op == MOD) return FlooredMod(a, b);
  if constexpr (op >= EQ) return Holds<op>(a, b) ? 1.0 : 0.0;
}

// What a push of register 0 popped again by a stack-form operator leaves: the slot UNSET, freeing
// whatever a cursor wrote into it while it was dead.
[[gnu::always_inline]] inline void PushedAndPopped() { ClearVariable(&gStack[gMachine.stackIndex]); }

// The effect of PUSH_R r0; LOAD_R_N r0 k; <Op> when register 0 holds a copy of the number v, as
// the fused runs (vm/fusion.h) perform it after reading v: the pushed slot is popped again and
// left UNSET, register 0 := v Op k, and v is the last variable accessed.
template <FusedOperator op>
[[gnu::always_inline]] inline void OperatorWithConstant(Variable* v, double k) {
  PushedAndPopped();
  SetNumber(&gRegisters[0], NumericResult<op>(v->number, k));
  SnapshotParent(v);
}
// The same for a comparison, returning whether it holds: what a JMPF_R r0 after the run would find
// in register 0, taken from the comparison rather than read back from the register just written.
template <FusedOperator op>
[[gnu::always_inline]] inline bool ComparisonWithConstant(Variable* v, double k) {
  bool holds = Holds<op>(v->number, k);
  PushedAndPopped();
  SetNumber(&gRegisters[0], holds ? 1.0 : 0.0);
  SnapshotParent(v);
  return holds;
}
// OPT_MSSP_R r0 after a fused run: the saved cursor's variable := register 0 (a number: nothing is
// allocated), the cursor popped.
[[gnu::always_inline]] inline void StoreRegisterZero() {
  Variable* target = gMachine.memoryStack[--gMachine.memoryStackIndex];
  CopyVariable(target, &gRegisters[0]);
  SnapshotParent(target);
}

// OperatorWithConstant followed by PUSH_R r0, but for the push, which the call makes (see
// pendingArgument in the dispatch loop): the slot the operator popped is the one the push writes,
// so only the push writes it. Returns the number to push; room on the stack is checked.
template <FusedOperator op>
[[gnu::always_inline]] inline double OperatorAsArgument(Variable* v, double k) {
  double result = NumericResult<op>(v->number, k);
  SetNumber(&gRegisters[0], result);
  SnapshotParent(v);
  return result;
}

// A register key of BC_MADD_R / BC_MLOAD_R / BC_MDEL_R: STR -> string key, NUM -> integer key.
struct RegisterKey {
  const char* str;
  int32_t key;
};
inline RegisterKey KeyOf(const Variable* r) {
  if (r->type == STR) return {r->string, 0};
  return {nullptr, renv::ToInt32(r->number)};
}

// A command that runs out of memory inside a standard container ends like any other allocation
// failure: the flag is raised, the result is UNSET and the run stops after the instruction.
Variable CallCommand(SystemCommand command, int32_t count, Variable* args) {
  try {
    return command(count, args);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    Variable unset{};
    return unset;
  }
}

const char* TrapText(uint8_t reason) {
  switch (reason) {
    case kTrapRegister: return "Register operand out of range";
    case kTrapString: return "String operand out of range";
    case kTrapJump: return "Jump target outside the program";
    case kTrapCommand: return "System command doesn't exist";
    default: return "Argument count is negative";
  }
}

// The dispatch loop, instantiated twice. A host that set a step limit (the fuzzers, tests) gets
// the counting loop, which spends the budget before every instruction; the console runner never
// sets one and gets the loop without the count: two instructions fewer per executed instruction,
// about 7% of a loop over globals. Returns when the run has stopped, for whatever reason.
template <bool kCounted>
void Interpret() {
  using namespace renv;
  // One handler per opcode of the list, in its order, between the empty slot 0 and the trap.
  static const void* const kLabels[kDispatchCount] = {
      &&op_NOP,
#define RENV_OPCODE_LABEL(name, number, a, b) &&op_##name,
      RENV_OPCODE_LIST(RENV_OPCODE_LABEL)
#undef RENV_OPCODE_LABEL
      &&op_TRAP,
#define RENV_FUSED_LABEL(name, length) &&fused_##name,
      RENV_FUSED_LIST(RENV_FUSED_LABEL)
#undef RENV_FUSED_LABEL
  };
  static_assert(sizeof(kLabels) / sizeof(kLabels[0]) == kDispatchCount);

  Instruction* const code = gMachine.instructions;
  Instruction* ip = code;
  // Locals are not cached: their table is emptied at every return, so a slot would never hit.
  const uintptr_t cacheOffset = FieldCacheOffset(code, gMachine.fieldCache);
  bool flag = false;
  int32_t callTarget = 0;  // BC_CALL_R's, when its label is known to be an index of the program
  // A fused call of f(n OP k) leaves the push of its argument, this number, to the call, which
  // may take it as the subroutine's parameter without pushing it (call_with_pending_argument).
  double pendingArgument = 0;
  // One more than the limit: the budget is spent before each instruction runs.
  [[maybe_unused]] uint64_t budget = gMachine.stepLimit + 1;

#define R(x) gRegisters[x]
#define SLOT(ins) FieldCacheSlotOf(&(ins), cacheOffset)
#define STR_A gMachine.strings[ip->a.i]
#define HASH_A gMachine.stringHashes[ip->a.i]
#define DISPATCH()                       \
  do {                                   \
    if constexpr (kCounted)              \
      if (--budget == 0) goto step_limit;  \
    goto* kLabels[ip->opcode];           \
  } while (0)
#define NEXT() \
  do {         \
    ++ip;      \
    DISPATCH(); \
  } while (0)
#define NEXT_CHECKED()                             \
  do {                                             \
    ++ip;                                          \
    if (!gMachine.running || gMachine.stopRequested) goto stopped; \
    DISPATCH();                                    \
  } while (0)
#define NEXT_ALLOCATED()                                          \
  do {                                                            \
    if (__builtin_expect(gOutOfMemory, 0)) goto out_of_memory;    \
    NEXT();                                                       \
  } while (0)
// Every loop passes a jump, so a stop request (a signal) ends even a program that calls nothing.
#define JUMP(target)                      \
  do {                                    \
    if (gMachine.stopRequested) goto stopped;     \
    ip = code + (target);                 \
    DISPATCH();                           \
  } while (0)
#define FAIL(...)               \
  do {                          \
    gMachine.instruction = ip;          \
    RuntimeError(__VA_ARGS__);  \
    goto stopped;               \
  } while (0)
// The cursor's variable m must be a table (a frame's unmade table is made now, see
// vm/frame_locals.h); otherwise the opcode fails with the message.
#define NEED_TABLE(m, ...)                                  \
  do {                                                      \
    if (__builtin_expect(!AsTable(m), 0)) {                 \
      if (gOutOfMemory) goto out_of_memory;                 \
      FAIL(__VA_ARGS__);                                    \
    }                                                       \
  } while (0)
// Pops the left operand of a stack-form operator; register 0 holds the right one.
#define STACK_FORM(Op, name)                                          \
  do {                                                                \
    if (gMachine.stackIndex == 0) FAIL("Stack is empty (" name ")");          \
    StackForm<Op>(&gStack[--gMachine.stackIndex], &R(0));                \
    NEXT();                                                           \
  } while (0)

  DISPATCH();

op_NOP:
  NEXT();

op_END:
  gMachine.instruction = ip;
  gMachine.running = 0;
  goto stopped;

op_ASSERT_R_R: {
  if (IsTrue(&R(ip->a.i))) NEXT();
  const char* text = ToString(&R(ip->b.i), kTextPrecision);
  FAIL("%s", text);
}

op_RTE_R:
  if (R(ip->a.i).type == STR) FAIL("%s", R(ip->a.i).string);
  FAIL("Invalid operation (BC_RTE_R)");

op_MDUMP:
  if (gMachine.memory && gMachine.memory->type == kUnmadeTable && !MakeFrameTable(FrameOf(gMachine.memory)))
    goto out_of_memory;
  DumpMemory(gMachine.memory);
  NEXT_ALLOCATED();

op_RDUMP:
  DumpRegisters(std::span<const Variable, kRegisterCount>(gRegisters, kRegisterCount));
  NEXT();

op_SDUMP:
  DumpStack(gStack, gMachine.stackIndex);
  NEXT();

op_MADD_S: {
  Variable* m = gMachine.memory;
  if (m->type == kUnmadeTable && FindOrMakeFrameField(FrameOf(m), HASH_A, STR_A)) NEXT();  // a new field: UNSET
  NEED_TABLE(m, "Can't add identifier '%s', parent is not a table (BC_MADD_S)", STR_A);
  HT_GetOrCreateEntryBorrowedPH(m->table, HASH_A, STR_A, 0);  // a new field: UNSET
  NEXT_ALLOCATED();
}

op_MADD_N:
  NEED_TABLE(gMachine.memory, "Can't add index %d, parent is not a table (BC_MADD_N)", ip->a.i);
  // A new field is UNSET.
  HT_GetOrCreateEntryPH(gMachine.memory->table, HT_Hash(nullptr, ip->a.i), nullptr, ip->a.i);
  NEXT_ALLOCATED();

op_MADD_R: {
  const Variable* r = &R(ip->a.i);
  if (r->type != STR && r->type != NUM) FAIL("Register contains no identifier or index (BC_MADD_R)");
  RegisterKey k = KeyOf(r);
  if (!AsTable(gMachine.memory)) {
    if (gOutOfMemory) goto out_of_memory;
    if (k.str) FAIL("Can't add identifier '%s', parent is not a table (BC_MADD_R)", k.str);
    FAIL("Can't add index %d, parent is not a table (BC_MADD_R)", k.key);
  }
  HT_GetOrCreateEntry(gMachine.memory->table, k.str, k.key);  // a new field: UNSET
  NEXT_ALLOCATED();
}

  // BC_OPT_MALS_*: create and enter a field, keeping the cursor saved before (net effect of MADD,
  // MLOAD and MSWAP).
#define MALS_FINISH(field, name)                                      \
  do {                                                                \
    if (gMachine.memoryStackIndex == 0) FAIL("Memory stack is empty (" name ")"); \
    SnapshotParent(field);                                            \
    Variable** top = &gMachine.memoryStack[gMachine.memoryStackIndex - 1];            \
    gMachine.memory = *top;                                                   \
    *top = field;                                                     \
    NEXT_ALLOCATED();                                                 \
  } while (0)

op_OPT_MALS_S: {
  Variable* m = gMachine.memory;
  Variable* field = m->type == kUnmadeTable ? FindOrMakeFrameField(FrameOf(m), HASH_A, STR_A) : nullptr;
  if (!field) {
    NEED_TABLE(m, "Can't add identifier '%s', parent is not a table (BC_OPT_MALS_S)", STR_A);
    field = TableValue(HT_GetOrCreateEntryBorrowedPH(m->table, HASH_A, STR_A, 0));
  }
  MALS_FINISH(field, "BC_OPT_MALS_S");
}

op_OPT_MALS_N: {
  NEED_TABLE(gMachine.memory, "Can't add index %d, parent is not a table (BC_OPT_MALS_N)", ip->a.i);
  Variable* field = TableValue(HT_GetOrCreateEntryPH(gMachine.memory->table, HT_Hash(nullptr, ip->a.i), nullptr, ip->a.i));
  MALS_FINISH(field, "BC_OPT_MALS_N");
}

op_OPT_MALS_R: {
  const Variable* r = &R(ip->a.i);
  if (r->type != STR && r->type != NUM) FAIL("Register contains no identifier or index (BC_OPT_MALS_R)");
  RegisterKey k = KeyOf(r);
  if (!AsTable(gMachine.memory)) {
    if (gOutOfMemory) goto out_of_memory;
    if (k.str) FAIL("Can't add identifier '%s', parent is not a table (BC_OPT_MALS_R)", k.str);
    FAIL("Can't add index %d, parent is not a table (BC_OPT_MALS_R)", k.key);
  }
  Variable* field = TableValue(HT_GetOrCreateEntry(gMachine.memory->table, k.str, k.key));
  MALS_FINISH(field, "BC_OPT_MALS_R");
}

op_MLOAD_S: {
  Variable* m = gMachine.memory;
  Variable* field;
  if (m->type == TBL) {
    SnapshotParent(m);
    HashEntry* e = FindFieldCached(SLOT(*ip), m->table, HASH_A, STR_A);
    field = e ? TableValue(e) : nullptr;
  } else if (m->type == kUnmadeTable) {
    SnapshotParent(m);
    field = FindFrameField(FrameOf(m), STR_A);
  } else {
    FAIL("Can't load identifier '%s', parent is not a table (BC_MLOAD_S)", STR_A);
  }
  if (!field) {
    gMachine.memory = nullptr;
    FAIL("Identifier '%s' not found (BC_MLOAD_S)", STR_A);
  }
  gMachine.memory = field;
  NEXT();
}

op_MLOAD_N: {
  Variable* m = gMachine.memory;
  int32_t key = ip->a.i;
  NEED_TABLE(m, "Can't load index %d, parent is not a table (BC_MLOAD_N)", key);
  SnapshotParent(m);
  HashEntry* e = HT_FindPH(m->table, HT_Hash(nullptr, key), nullptr, key);
  if (!e) {
    gMachine.memory = nullptr;
    FAIL("Index %d not found (BC_MLOAD_N)", key);
  }
  gMachine.memory = TableValue(e);
  NEXT();
}

op_MLOAD_R: {
  Variable* m = gMachine.memory;
  Variable* r = &R(ip->a.i);
  SnapshotParent(m);
  if (r->type == TBL) {
    gMachine.memory = r;
    NEXT();
  }
  if (r->type != STR && r->type != NUM) FAIL("Register contains no identifier or index (BC_MLOAD_R)");
  RegisterKey k = KeyOf(r);
  if (!AsTable(m)) {
    if (gOutOfMemory) goto out_of_memory;
    if (k.str) FAIL("Can't load identifier '%s', parent is not a table (BC_MLOAD_R)", k.str);
    FAIL("Can't load index %d, parent is not a table (BC_MLOAD_R)", k.key);
  }
  HashEntry* e = HT_Find(m->table, k.str, k.key);
  if (!e) {
    gMachine.memory = nullptr;
    if (k.str) FAIL("Identifier %s not found (BC_MLOAD_R)", k.str);
    FAIL("Index %d not found (BC_MLOAD_R)", k.key);
  }
  gMachine.memory = TableValue(e);
  NEXT();
}

op_MGLOBAL:
  SnapshotParent(gMachine.memory);
  gMachine.memory = gMachine.programMemory;
  NEXT();

op_MSTACK:
  if (gMachine.stackIndex == 0) FAIL("Stack is empty (BC_MSTACK)");
  // The only way a cursor reaches the stack, and through it a value into a slot that is popped.
  if (gMachine.stackIndex > gMachine.stackHighWater) gMachine.stackHighWater = gMachine.stackIndex;
  SnapshotParent(gMachine.memory);
  gMachine.memory = &gStack[gMachine.stackIndex - 1];
  NEXT();

op_MSET_S:
  SetSharedString(gMachine.memory, STR_A);
  NEXT_ALLOCATED();

op_MSET_N:
  SetNumber(gMachine.memory, ip->a.d);
  NEXT();

op_MSET_L:
  SetLabel(gMachine.memory, ip->a.i);
  NEXT();

op_MSET_R:
  CopyVariable(gMachine.memory, &R(ip->a.i));
  NEXT_ALLOCATED();

op_MCLR:
  ClearVariable(gMachine.memory);
  NEXT();

op_OPT_MSSP_R: {
  // The missing parenthesis is the message as programs have always seen it.
  if (gMachine.memoryStackIndex == 0) FAIL("Memory stack is empty (BC_OPT_MSSP_R");
  Variable* target = gMachine.memoryStack[--gMachine.memoryStackIndex];
  CopyVariable(target, &R(ip->a.i));
  SnapshotParent(target);
  NEXT_ALLOCATED();
}

op_MGET_R: {
  Variable* m = gMachine.memory;
  if (m->type == kUnmadeTable && !MakeFrameTable(FrameOf(m))) goto out_of_memory;
  if (m->type == TBL) NoteLocalsEscape(m);
  CopyVariable(&R(ip->a.i), m);
  NEXT_ALLOCATED();
}

op_MPUSH:
  if (gMachine.memoryStackIndex == kMemoryStackSize) FAIL("Memory stack limit reached (BC_MPUSH)");
  gMachine.memoryStack[gMachine.memoryStackIndex++] = gMachine.memory;
  ++gMachine.memoryStackGeneration;
  NEXT();

op_MPOP:
  if (gMachine.memoryStackIndex == 0) FAIL("Memory stack is empty (BC_MPOP)");
  SnapshotParent(gMachine.memory);
  gMachine.memory = gMachine.memoryStack[--gMachine.memoryStackIndex];
  NEXT();

op_MSWAP: {
  if (gMachine.memoryStackIndex == 0) FAIL("Memory stack is empty (BC_MSWAP)");
  SnapshotParent(gMachine.memory);
  Variable* saved = gMachine.memoryStack[gMachine.memoryStackIndex - 1];
  gMachine.memoryStack[gMachine.memoryStackIndex - 1] = gMachine.memory;
  gMachine.memory = saved;
  NEXT();
}

op_CLR_R:
  ClearVariable(&R(ip->a.i));
  NEXT();

op_LOAD_R_S:
  SetSharedString(&R(ip->a.i), gMachine.strings[ip->b.i]);
  NEXT_ALLOCATED();

op_LOAD_R_N:
  SetNumber(&R(ip->a.i), ip->b.d);
  NEXT();

op_LOAD_R_L:
  SetLabel(&R(ip->a.i), ip->b.i);
  NEXT();

op_MOVE_R_R:
  CopyVariable(&R(ip->a.i), &R(ip->b.i));
  NEXT_ALLOCATED();

op_JMP:
  JUMP(ip->a.i);

op_TEST_R:
  flag = IsTrue(&R(ip->a.i));
  NEXT();

op_TESTEQ_R_R: {
  // Unlike the equality operator, two UNSET registers are not equal here.
  const Variable* a = &R(ip->a.i);
  flag = a->type != UNSET && EqualVariables(a, &R(ip->b.i));
  NEXT();
}

op_JMPT:
  if (flag) JUMP(ip->a.i);
  NEXT();

op_JMPF:
  if (!flag) JUMP(ip->a.i);
  NEXT();

op_JMPT_R:
  flag = IsTrue(&R(ip->a.i));
  if (flag) JUMP(ip->b.i);
  NEXT();

op_JMPF_R:
  flag = IsTrue(&R(ip->a.i));
  if (!flag) JUMP(ip->b.i);
  NEXT();

  // Pushes: a dead slot may still own a string a cursor wrote there; the Set/Copy frees it.
#define PUSH_SLOT(slot)                                                          \
  if (gMachine.stackIndex == kStackSize) FAIL("Stack limit reached (BC_PUSH_R)");        \
  Variable* slot = &gStack[gMachine.stackIndex++]

op_PUSH_R: {
  PUSH_SLOT(slot);
  CopyVariable(slot, &R(ip->a.i));
  NEXT_ALLOCATED();
}

op_PUSH_N: {
  PUSH_SLOT(slot);
  SetNumber(slot, ip->a.d);
  NEXT();
}

op_PUSH_S: {
  PUSH_SLOT(slot);
  SetSharedString(slot, STR_A);
  NEXT_ALLOCATED();
}

op_PUSH_L: {
  PUSH_SLOT(slot);
  SetLabel(slot, ip->a.i);
  NEXT();
}

op_POP_R:
  if (gMachine.stackIndex == 0) FAIL("Stack is empty (BC_POP_R)");
  MoveVariable(&R(ip->a.i), &gStack[--gMachine.stackIndex]);
  NEXT();

op_SWAP_R: {
  if (gMachine.stackIndex == 0) FAIL("Stack is empty (BC_SWAP_R)");
  Variable* r = &R(ip->a.i);
  Variable* top = &gStack[gMachine.stackIndex - 1];
  Variable held = *r;
  *r = *top;
  *top = held;
  NEXT();
}

op_OPT_MOVEPOP_R_R: {
  // With A == B the register simply receives the popped value.
  if (gMachine.stackIndex == 0) FAIL("Stack is empty (BC_OPT_MOVEPOP_R_R)");
  Variable* a = &R(ip->a.i);
  Variable* b = &R(ip->b.i);
  ClearVariable(b);
  MoveVariable(b, a);
  MoveVariable(a, &gStack[--gMachine.stackIndex]);
  NEXT();
}

op_OR_R_R:
  OpOr(&R(ip->a.i), &R(ip->a.i), &R(ip->b.i));
  NEXT();
op_AND_R_R:
  OpAnd(&R(ip->a.i), &R(ip->a.i), &R(ip->b.i));
  NEXT();
op_OR:
  STACK_FORM(OpOr, "BC_OR");
op_AND:
  STACK_FORM(OpAnd, "BC_AND");
op_EQ_R_R:
  OpEq(&R(ip->a.i), &R(ip->a.i), &R(ip->b.i));
  NEXT();
op_LT_R_R:
  OpLt(&R(ip->a.i), &R(ip->a.i), &R(ip->b.i));
  NEXT();
op_GT_R_R:
  OpGt(&R(ip->a.i), &R(ip->a.i), &R(ip->b.i));
  NEXT();
op_LE_R_R:
  OpLe(&R(ip->a.i), &R(ip->a.i), &R(ip->b.i));
  NEXT();
op_GE_R_R:
  OpGe(&R(ip->a.i), &R(ip->a.i), &R(ip->b.i));
  NEXT();
op_NE_R_R:
  OpNe(&R(ip->a.i), &R(ip->a.i), &R(ip->b.i));
  NEXT();
op_EQ:
  STACK_FORM(OpEq, "BC_EQ");
op_LT:
  STACK_FORM(OpLt, "BC_LT");
op_GT:
  STACK_FORM(OpGt, "BC_GT");
op_LE:
  STACK_FORM(OpLe, "BC_LE");
op_GE:
  STACK_FORM(OpGe, "BC_GE");
op_NE:
  STACK_FORM(OpNe, "BC_NE");
op_ADD_R_R:
  OpAdd(&R(ip->a.i), &R(ip->a.i), &R(ip->b.i));
  NEXT_ALLOCATED();
op_SUB_R_R:
  OpSub(&R(ip->a.i), &R(ip->a.i), &R(ip->b.i));
  NEXT();
op_MUL_R_R:
  OpMul(&R(ip->a.i), &R(ip->a.i), &R(ip->b.i));
  NEXT();
op_DIV_R_R:
  OpDiv(&R(ip->a.i), &R(ip->a.i), &R(ip->b.i));
  NEXT();
op_MOD_R_R:
  OpMod(&R(ip->a.i), &R(ip->a.i), &R(ip->b.i));
  NEXT();
op_ADD:
  if (gMachine.stackIndex == 0) FAIL("Stack is empty (BC_ADD)");
  StackForm<OpAdd>(&gStack[--gMachine.stackIndex], &R(0));
  NEXT_ALLOCATED();
op_SUB:
  STACK_FORM(OpSub, "BC_SUB");
op_MUL:
  STACK_FORM(OpMul, "BC_MUL");
op_DIV:
  STACK_FORM(OpDiv, "BC_DIV");
op_MOD:
  STACK_FORM(OpMod, "BC_MOD");
op_NEG_R:
  OpNeg(&R(ip->a.i));
  NEXT();

op_NEWTBL_R: {
  Variable* r = &R(ip->a.i);
  // Only a string goes before allocating; a table in the register stays a root of the collection
  // the allocation may run, and is released by a later one if nothing else holds it.
  if (r->type == STR) ClearVariable(r);
  HashTable* t = NewHashTable(1);
  if (__builtin_expect(!t, 0)) FAIL("Out of memory (BC_NEWTBL_R)");
  r->type = TBL;
  r->table = t;
  NEXT_ALLOCATED();
}

op_LOADPARENT_R: {
  // The parent table, unless it is the global table or the innermost call's local table.
  Variable* r = &R(ip->a.i);
  if (gMachine.memoryParent.type == kUnmadeTable) {
    // A frame's table that is not made: the innermost call's yields nothing, as its table would;
    // an outer call's is made, to be handed out.
    CallFrame* f = FrameOf(gMachine.memoryParentSource);
    if (f == TopFrame()) {
      ClearVariable(r);
      NEXT();
    }
    if (!MakeFrameTable(f)) goto out_of_memory;
  }
  const Variable parent = gMachine.memoryParent;
  bool isTable = parent.type == TBL;
  if (isTable && gMachine.programMemory->type == TBL && parent.table == gMachine.programMemory->table) isTable = false;
  if (isTable && gMachine.nextFrame != gMachine.callStack) {
    const CallFrame& inner = *TopFrame();
    if (parent.table == inner.table || (inner.locals.type == TBL && parent.table == inner.locals.table)) isTable = false;
  }
  if (!isTable) {
    ClearVariable(r);
    NEXT();
  }
  int32_t f = FrameOfLocals(gMachine.memoryParentSource);
  if (f >= 0 && f < CallStackIndex() && gMachine.callStack[f].table == parent.table) gMachine.callStack[f].escaped = true;
  SetTable(r, parent.table);
  NEXT();
}

op_STR_R_R:
  OpStr(&R(ip->a.i), &R(ip->b.i));
  NEXT_ALLOCATED();
op_STR_R:
  OpStrInPlace(&R(ip->a.i));
  NEXT_ALLOCATED();
op_NUM_R_R:
  OpNum(&R(ip->a.i), &R(ip->b.i));
  NEXT();
op_NUM_R:
  OpNumInPlace(&R(ip->a.i));
  NEXT();
op_INT_R_R:
  OpInt(&R(ip->a.i), &R(ip->b.i));
  NEXT();
op_INT_R:
  OpIntInPlace(&R(ip->a.i));
  NEXT();
op_SIZEOF_R_R:
  OpSizeof(&R(ip->a.i), &R(ip->b.i));
  NEXT();
op_LEN_R_R:
  OpLen(&R(ip->a.i), &R(ip->b.i));
  NEXT();
op_NOT_R:
  OpNot(&R(ip->a.i));
  NEXT();

op_MDEL_S:
  NEED_TABLE(gMachine.memory, "Variable is not a table (BC_MDEL_S)");
  if (gMachine.memory->table->lockCount) FAIL("Table is locked (BC_MDEL_S)");
  HT_DeleteReleasing(gMachine.memory->table, STR_A, 0, ReleaseTableEntry);
  NEXT_ALLOCATED();

op_MDEL_N:
  NEED_TABLE(gMachine.memory, "Variable is not a table (BC_MDEL_N)");
  if (gMachine.memory->table->lockCount) FAIL("Table is locked (BC_MDEL_N)");
  HT_DeleteReleasing(gMachine.memory->table, nullptr, ip->a.i, ReleaseTableEntry);
  NEXT_ALLOCATED();

op_MDEL_R: {
  NEED_TABLE(gMachine.memory, "Variable is not a table (BC_MDEL_R)");
  if (gMachine.memory->table->lockCount) FAIL("Table is locked (BC_MDEL_R)");
  const Variable* r = &R(ip->a.i);
  if (r->type != STR && r->type != NUM) FAIL("Register contains no identifier or index (BC_MDEL_R)");
  RegisterKey k = KeyOf(r);
  HT_DeleteReleasing(gMachine.memory->table, k.str, k.key, ReleaseTableEntry);
  NEXT_ALLOCATED();
}

op_LOCKGC:
  LockGC();
  NEXT();
op_UNLOCKGC:
  UnlockGC();
  NEXT();
op_GC:
  GarbageCollect(0);
  NEXT();

op_COPY_R_R:
  DeepCopyVariable(&R(ip->a.i), &R(ip->b.i));
  NEXT_ALLOCATED();

op_CALL_R:
  if (R(ip->a.i).type != LBL) FAIL("Register is not a label (BC_CALL_R)");
  callTarget = R(ip->a.i).label;
  // Label values are program data: the target is checked here, not at load.
  if (callTarget < 0 || callTarget > gMachine.instructionCount)
    FAIL("Label %d is outside the program (BC_CALL_R)", callTarget);
  // The call, in two copies: `pending` is true for a fused call of f(n OP k), which leaves the
  // push of its argument, pendingArgument, to the call. The call makes it where it does not take
  // the argument as the subroutine's parameter itself: before anything that can stop the run,
  // and before running the subroutine. (A copy of its own keeps pendingArgument from living
  // through the whole loop.)
  //
  // A returned call left the frame without a table, fields or escape, and its `locals` UNSET
  // unless a cursor left on it wrote a string there since. The bucket count is at least 1: the
  // loader makes it so, and a return writes a table's size there.
  //
  // A subroutine that starts by taking its first parameter (LOCAL_PARAM: MLOCAL; OPT_LOADPARAM_S)
  // is entered past it, the parameter made the frame's first field here: none of the checks of
  // the two instructions can fail on a new frame with an argument on the stack. Its two steps
  // are spent as the fused run would spend them, or the run takes the usual way. The frame has no
  // field yet: the one made is new, and UNSET. An allocation failure names OPT_LOADPARAM_S.
  // A pending argument is pushed and popped at once: the slot is left UNSET.
#define PUSH_PENDING_ARGUMENT(pending)                                                       \
  do {                                                                                       \
    if (pending) SetNumber(&gStack[gMachine.stackIndex++], pendingArgument);                 \
  } while (0)
#define CALL_BODY(pending)                                                                   \
  {                                                                                          \
    CallFrame* frame = gMachine.nextFrame;                                                   \
    if (frame == gMachine.callStack + kCallStackSize) {                                      \
      PUSH_PENDING_ARGUMENT(pending);                                                        \
      FAIL("Call stack limit reached (BC_CALL_R)");                                          \
    }                                                                                        \
    ReleaseString(&frame->locals);                                                           \
    uint32_t buckets = static_cast<uint32_t>(ip->b.i);                                       \
    if (buckets <= gUnmadeTableSizeLimit) {                                                  \
      StartUnmadeTable(frame, buckets);                                                      \
    } else {                                                                                 \
      HashTable* t = AcquireLocalTable(ip->b.i);                                             \
      if (__builtin_expect(!t, 0)) {                                                         \
        PUSH_PENDING_ARGUMENT(pending);                                                      \
        FAIL("Out of memory (BC_CALL_R)");                                                   \
      }                                                                                      \
      frame->table = t;                                                                      \
      frame->locals.type = TBL;                                                              \
      frame->locals.table = t;                                                               \
    }                                                                                        \
    frame->returnSite = ip;                                                                  \
    gMachine.nextFrame = frame + 1;                                                          \
    if (frame >= gMachine.frameHighWater) gMachine.frameHighWater = frame + 1;               \
    if (gMachine.stopRequested) {                                                            \
      PUSH_PENDING_ARGUMENT(pending);                                                        \
      goto stopped;                                                                          \
    }                                                                                        \
    ip = code + callTarget;                                                                  \
    if (ip->opcode == kFused_LOCAL_PARAM && frame->locals.type == kUnmadeTable &&            \
        ((pending) || gMachine.stackIndex > 0) && (!kCounted || budget > 2)) {               \
      if constexpr (kCounted) budget -= 2;                                                   \
      SnapshotParent(gMachine.memory);                                                       \
      gMachine.memory = &frame->locals;                                                      \
      ++ip;                                                                                  \
      Variable* field = MakeFirstFrameField(frame, HASH_A, STR_A);                           \
      if (pending) {                                                                         \
        ClearVariable(&gStack[gMachine.stackIndex]);                                         \
        field->type = NUM;                                                                   \
        field->number = pendingArgument;                                                     \
      } else {                                                                               \
        Variable* argument = &gStack[--gMachine.stackIndex];                                 \
        CopyFields(field, argument);                                                         \
        argument->type = UNSET;                                                              \
      }                                                                                      \
      NEXT_ALLOCATED();                                                                      \
    }                                                                                        \
    PUSH_PENDING_ARGUMENT(pending);                                                          \
    DISPATCH();                                                                              \
  }
call_to_checked_target:  // callTarget is an index of the program
  CALL_BODY(false)
call_with_pending_argument:
  CALL_BODY(true)
#undef CALL_BODY
#undef PUSH_PENDING_ARGUMENT

op_RET:
  if (gMachine.nextFrame == gMachine.callStack) FAIL("Call stack is empty (BC_RET)");
return_from_call: {  // a call is open
  CallFrame* frame = --gMachine.nextFrame;
  Instruction* call = frame->returnSite;
  // The next call through this instruction starts with the size this call's table grew to.
  if (frame->table) {
    call->b.i = static_cast<int32_t>(frame->table->size);
    ReleaseLocalTable(frame);
  } else {
    call->b.i = static_cast<int32_t>(frame->size);
    ReleaseFrameFields(frame);
  }
  ClearVariable(&frame->locals);
  if (__builtin_expect(gOutOfMemory, 0)) goto out_of_memory;
  ip = call + 1;
  DISPATCH();
}

op_MLOCAL:
  if (gMachine.nextFrame == gMachine.callStack) FAIL("Call stack is empty (BC_MLOCAL)");
  SnapshotParent(gMachine.memory);
  gMachine.memory = &TopFrame()->locals;
  NEXT();

op_ILOAD: {
  Variable* m = gMachine.memory;
  NEED_TABLE(m, "Variable is not a table (BC_ILOAD)");
  HashTable* t = m->table;
  if (t->lockCount == UINT8_MAX) FAIL("Too many iterators over one table (BC_ILOAD)");
  NoteLocalsEscape(m);
  TableIterator* it = static_cast<TableIterator*>(AllocateOrReport(sizeof(TableIterator)));
  if (__builtin_expect(!it, 0)) goto out_of_memory;
  TableIterator*& slot = gMachine.iteratorStack[gMachine.iteratorStackIndex];
  // An iterator already in the slot is dropped without unlocking its table, as it always was:
  // that table stays locked. Its record is freed.
  if (slot) FreeIterator(slot);
  it->table = t;
  it->walk = HT_WalkStart(t);
  it->rest = nullptr;
  it->next = nullptr;
  LinkLiveWalk(it);
  it->noKeys = flag ? 0 : 1;
  ++t->lockCount;
  slot = it;
  NEXT();
}

op_IHASNEXT: {
  const TableIterator* it = gMachine.iteratorStack[gMachine.iteratorStackIndex];
  if (!it) FAIL("No iterator in the current slot (BC_IHASNEXT)");
  flag = it->walk.entry != nullptr;
  NEXT();
}

op_IVALUE_R: {
  const TableIterator* it = gMachine.iteratorStack[gMachine.iteratorStackIndex];
  if (!it) FAIL("No iterator in the current slot (BC_IVALUE_R)");
  const HashEntry* e = it->walk.entry;
  if (!e) FAIL("Iterator is past the last entry (BC_IVALUE_R)");
  CopyVariable(&R(ip->a.i), TableValue(e));
  NEXT_ALLOCATED();
}

op_IKEY_R: {
  const TableIterator* it = gMachine.iteratorStack[gMachine.iteratorStackIndex];
  if (!it) FAIL("No iterator in the current slot (BC_IKEY_R)");
  const HashEntry* e = it->walk.entry;
  if (!e) FAIL("Iterator is past the last entry (BC_IKEY_R)");
  Variable* r = &R(ip->a.i);
  if (it->noKeys) {
    ClearVariable(r);
  } else if (const char* key = HT_KeyOf(e)) {
    SetStringCopy(r, key);
  } else {
    SetNumber(r, e->intKey);
  }
  NEXT_ALLOCATED();
}

op_IPUSH:
  if (gMachine.iteratorStackIndex >= kIteratorStackSize - 1) FAIL("Iterator stack limit reached (BC_IPUSH)");
  ++gMachine.iteratorStackIndex;
  if (gMachine.iteratorStackIndex >= gMachine.iteratorHighWater) gMachine.iteratorHighWater = gMachine.iteratorStackIndex + 1;
  NEXT();

op_IPOP:
  if (gMachine.iteratorStackIndex == 0) FAIL("Iterator stack is empty  (BC_IPOP)");
  --gMachine.iteratorStackIndex;
  NEXT();

op_INEXT: {
  TableIterator* it = gMachine.iteratorStack[gMachine.iteratorStackIndex];
  if (!it) FAIL("No iterator in the current slot (BC_INEXT)");
  if (!it->walk.entry) FAIL("Iterator is past the last entry (BC_INEXT)");
  if (__builtin_expect(it->rest != nullptr, 0)) {
    it->walk.entry = *it->next;
    if (it->walk.entry) ++it->next;
  } else {
    HT_WalkNext(it->table, &it->walk);
  }
  NEXT();
}

op_IFREE: {
  TableIterator*& slot = gMachine.iteratorStack[gMachine.iteratorStackIndex];
  if (slot) {
    --slot->table->lockCount;
    FreeIterator(slot);
    slot = nullptr;
  }
  NEXT();
}

op_ABS_R:
  OpAbs(&R(ip->a.i));
  NEXT();
op_COS_R:
  OpCos(&R(ip->a.i));
  NEXT();
op_SIN_R:
  OpSin(&R(ip->a.i));
  NEXT();
op_TAN_R:
  OpTan(&R(ip->a.i));
  NEXT();
op_ACOS_R:
  OpAcos(&R(ip->a.i));
  NEXT();
op_ASIN_R:
  OpAsin(&R(ip->a.i));
  NEXT();
op_ATAN_R:
  OpAtan(&R(ip->a.i));
  NEXT();
op_ATAN2_R_R:
  OpAtan2(&R(ip->a.i), &R(ip->b.i));
  NEXT();
op_SQRT_R:
  OpSqrt(&R(ip->a.i));
  NEXT();
op_POW_R_R:
  OpPow(&R(ip->a.i), &R(ip->b.i));
  NEXT();
op_FLOOR_R:
  OpFloor(&R(ip->a.i));
  NEXT();
op_CEIL_R:
  OpCeil(&R(ip->a.i));
  NEXT();
op_ROUND_R:
  OpRound(&R(ip->a.i));
  NEXT();
op_RAD_R:
  OpRad(&R(ip->a.i));
  NEXT();
op_DEG_R:
  OpDeg(&R(ip->a.i));
  NEXT();
op_MIN_R_R:
  OpMin(&R(ip->a.i), &R(ip->b.i));
  NEXT();
op_MAX_R_R:
  OpMax(&R(ip->a.i), &R(ip->b.i));
  NEXT();

op_TYPEOF_R_R: {
  int type = R(ip->b.i).type;
  SetNumber(&R(ip->a.i), type);
  NEXT();
}

op_SYS_N_N: {
  // Arguments are the top `count` slots. The kMinimumArgumentSlots slots from the first argument
  // up are made UNSET beyond the arguments, so a call with fewer arguments than a command needs
  // reads UNSET, never stale or foreign values; afterwards all of them are cleared again, which
  // pops the arguments and frees whatever a command converted in place.
  int32_t count = ip->b.i;
  if (count > gMachine.stackIndex) FAIL("Stack holds fewer than %d arguments (BC_SYS_N_N)", count);
  Variable* args = &gStack[gMachine.stackIndex - count];
  for (int32_t i = count; i < kMinimumArgumentSlots; ++i) ClearVariable(&args[i]);
  Variable* r0 = &R(0);
  if (r0->type == STR) ClearVariable(r0);
  gMachine.instruction = ip;
  Variable result = CallCommand(gMachine.commands[ip->a.i], count, args);
  ReleaseString(r0);
  *r0 = result;
  int32_t used = count > kMinimumArgumentSlots ? count : kMinimumArgumentSlots;
  for (int32_t i = 0; i < used; ++i) ClearVariable(&args[i]);
  gMachine.stackIndex -= count;
  // A command that ran out of memory is named itself, not the opcode that called it.
  if (__builtin_expect(gOutOfMemory, 0)) FAIL("Out of memory (%s)", kCommands[ip->a.i].name.data());
  NEXT_CHECKED();
}

#define LOAD_SINGLE_VAR(Find)                                                                          \
  {                                                                                                   \
    const Variable* m = gMachine.memory;                                                              \
    const char* name = gMachine.strings[ip->b.i];                                                     \
    Variable* v;                                                                                      \
    if (m->type == kUnmadeTable) {                                                                    \
      v = FindFrameField(FrameOf(m), name);                                                           \
    } else {                                                                                          \
      if (m->type != TBL) FAIL("Can't load identifier '%s', parent is not a table (BC_OPT_LOADSINGLEVAR_R_S)", name); \
      HashEntry* e = Find;                                                                            \
      v = e ? TableValue(e) : nullptr;                                                                \
    }                                                                                                 \
    if (!v) FAIL("Identifier '%s' not found (BC_OPT_LOADSINGLEVAR_R_S)", name);                       \
    CopyVariable(&R(ip->a.i), v);                                                                     \
    SnapshotParent(v);                                                                                \
    NEXT_ALLOCATED();                                                                                 \
  }
op_OPT_LOADSINGLEVAR_R_S:
  LOAD_SINGLE_VAR(FindFieldCached(SLOT(*ip), m->table, gMachine.stringHashes[ip->b.i], name))
#undef LOAD_SINGLE_VAR

op_OPT_LOADSINGLEVARG_R_S: {
  const char* name = gMachine.strings[ip->b.i];
  HashEntry* e = gMachine.programMemory->type == TBL
                     ? FindFieldCached(SLOT(*ip), gMachine.programMemory->table, gMachine.stringHashes[ip->b.i], name)
                     : nullptr;
  if (!e) FAIL("Identifier '%s' not found (BC_OPT_LOADSINGLEVARG_R_S)", name);
  Variable* v = TableValue(e);
  CopyVariable(&R(ip->a.i), v);
  SnapshotParent(v);
  NEXT_ALLOCATED();
}

op_OPT_LOADPARAM_S: {
  Variable* m = gMachine.memory;
  Variable* field = nullptr;
  if (m->type == kUnmadeTable) {
    if (gMachine.stackIndex == 0) FAIL("Stack is empty (BC_OPT_LOADPARAM_S)");
    field = FindOrMakeFrameField(FrameOf(m), HASH_A, STR_A);
  }
  if (!field) {
    NEED_TABLE(m, "Can't add identifier '%s', parent is not a table (BC_OPT_LOADPARAM_S)", STR_A);
    if (gMachine.stackIndex == 0) FAIL("Stack is empty (BC_OPT_LOADPARAM_S)");
    // Field names of the image are borrowed, not copied: the image outlives every table of its run.
    field = TableValue(HT_GetOrCreateEntryBorrowedPH(m->table, HASH_A, STR_A, 0));
  }
  MoveVariable(field, &gStack[--gMachine.stackIndex]);
  NEXT_ALLOCATED();
}

op_TRAP: {
  const char* name = kOpcodes[ip->originalOpcode].name.data();
  if (ip->trapReason == kTrapCommand) FAIL("System command %d doesn't exist (%s)", ip->a.i, name);
  FAIL("%s (%s)", TrapText(ip->trapReason), name);
}

  // --- Fused runs (vm/fusion.h) -----------------------------------------------------------------
  // Each checks first that no instruction of its run can fail, or leaves the run to the handlers
  // of its instructions. A run of n instructions spends n steps of a step limit; with fewer left,
  // it runs unfused, so that the limit stops at the same instruction.
#define UNFUSED() goto* kLabels[ip->originalOpcode]
#define FUSED_STEPS(n)                                         \
  do {                                                         \
    if constexpr (kCounted) {                                  \
      if (budget <= (n) - 1) UNFUSED();                        \
      budget -= (n) - 1;                                       \
    }                                                          \
  } while (0)

  // The effect of <op> at ip[at - 1] with the LOAD_R_N k before it, and the instructions after.
#define FUSED_OPERATOR_TAIL(name, at)                                         \
  OperatorWithConstant<FusedOperator::name>(v, ip[(at) - 2].b.d);            \
  ip += (at);                                                                 \
  DISPATCH()
  // The same for a comparison followed by JMPF_R r0 l at ip[at]: register 0 and the flag as it
  // leaves them, and its jump.
#define FUSED_BRANCH_TAIL(name, at)                                           \
  flag = ComparisonWithConstant<FusedOperator::name>(v, ip[(at) - 2].b.d);   \
  if (!flag) JUMP(ip[at].b.i);                                                \
  ip += (at) + 1;                                                             \
  DISPATCH()
  // The same for arithmetic followed by OPT_MSSP_R r0 at ip[at]: the result stored through the
  // saved cursor.
#define FUSED_STORE_TAIL(name, at)                                            \
  OperatorWithConstant<FusedOperator::name>(v, ip[(at) - 2].b.d);            \
  StoreRegisterZero();                                                        \
  ip += (at) + 1;                                                             \
  DISPATCH()
  // The same for arithmetic followed by PUSH_R r0; LOAD_R_L rB l; CALL_R rB n at ip[at..at+2]: the
  // result is the call's argument, whose push is left to the call (call_with_pending_argument);
  // the loader fused the run only for l in the program.
#define FUSED_CALL_TAIL(name, at)                                             \
  pendingArgument = OperatorAsArgument<FusedOperator::name>(v, ip[(at) - 2].b.d); \
  callTarget = ip[(at) + 1].b.i;                                              \
  SetLabel(&R(ip[(at) + 1].a.i), callTarget);                                 \
  ip += (at) + 2;                                                             \
  goto call_with_pending_argument
  // What the tails need beyond the run's own checks: a saved cursor to store through (the call's
  // push has the room of the operator's, which is popped again).
#define FUSED_CALL_TAIL_READY true
#define FUSED_OPERATOR_TAIL_READY true
#define FUSED_BRANCH_TAIL_READY true
#define FUSED_STORE_TAIL_READY (gMachine.memoryStackIndex > 0)

  // MLOCAL; OPT_LOADSINGLEVAR_R_S r0 s; PUSH_R r0; LOAD_R_N r0 k; <op> (then JMPF_R r0 l in the
  // IF form), for a number in s.
#define FUSED_LOCAL(series, name, steps, Tail)                                                        \
  fused_LOCAL_##series##_##name : {                                                                   \
    if (gMachine.nextFrame == gMachine.callStack || gMachine.stackIndex == kStackSize || !Tail##_READY) UNFUSED(); \
    Variable* locals = &TopFrame()->locals;                                                           \
    Variable* v = NumberField<false>(locals, ip[1], nullptr);                                         \
    if (!v) UNFUSED();                                                                                \
    FUSED_STEPS(steps);                                                                               \
    gMachine.memory = locals;                                                                         \
    Tail(name, 5);                                                                                    \
  }
  // PUSH_R rA, then the LOCAL_CALL run after it.
#define FUSED_PUSH_LOCAL_CALL(name, Op)                                                               \
  fused_PUSH_LOCAL_CALL_##name : {                                                                    \
    if (gMachine.nextFrame == gMachine.callStack || gMachine.stackIndex >= kStackSize - 1) UNFUSED(); \
    Variable* locals = &TopFrame()->locals;                                                           \
    Variable* v = NumberField<false>(locals, ip[2], nullptr);                                         \
    if (!v) UNFUSED();                                                                                \
    FUSED_STEPS(9);                                                                                   \
    CopyVariable(&gStack[gMachine.stackIndex++], &R(ip->a.i)); /* a copy allocates nothing */         \
    ++ip;                                                                                             \
    gMachine.memory = locals;                                                                         \
    FUSED_CALL_TAIL(name, 5);                                                                         \
  }
  RENV_FUSED_ARITHMETIC_LIST(FUSED_PUSH_LOCAL_CALL)
#undef FUSED_PUSH_LOCAL_CALL
#define FUSED_LOCAL_K(name, Op) FUSED_LOCAL(K, name, 5, FUSED_OPERATOR_TAIL)
#define FUSED_LOCAL_IF(name, Op) FUSED_LOCAL(IF, name, 6, FUSED_BRANCH_TAIL)
#define FUSED_LOCAL_SET(name, Op) FUSED_LOCAL(SET, name, 6, FUSED_STORE_TAIL)
#define FUSED_LOCAL_CALL(name, Op) FUSED_LOCAL(CALL, name, 8, FUSED_CALL_TAIL)
  RENV_FUSED_OPERATOR_LIST(FUSED_LOCAL_K)
  RENV_FUSED_COMPARISON_LIST(FUSED_LOCAL_IF)
  RENV_FUSED_ARITHMETIC_LIST(FUSED_LOCAL_SET)
  RENV_FUSED_ARITHMETIC_LIST(FUSED_LOCAL_CALL)
#undef FUSED_LOCAL_K
#undef FUSED_LOCAL_IF
#undef FUSED_LOCAL_SET
#undef FUSED_LOCAL_CALL
#undef FUSED_LOCAL

  // OPT_LOADSINGLEVAR_R_S r0 s (FIELD_, in the cursor's table) or OPT_LOADSINGLEVARG_R_S r0 s
  // (GLOBAL_); PUSH_R r0; LOAD_R_N r0 k; <op> (then JMPF_R r0 l in the IF form), for a number in s.
#define FUSED_READ(where, series, table, name, steps, Tail)                                           \
  fused_##where##_##series##_##name : {                                                               \
    if (gMachine.stackIndex == kStackSize || !Tail##_READY) UNFUSED();                                \
    Variable* v = NumberField<true>(table, ip[0], SLOT(ip[0]));                                       \
    if (!v) UNFUSED();                                                                                \
    FUSED_STEPS(steps);                                                                               \
    Tail(name, 4);                                                                                    \
  }
#define FUSED_FIELD_K(name, Op) FUSED_READ(FIELD, K, gMachine.memory, name, 4, FUSED_OPERATOR_TAIL)
#define FUSED_GLOBAL_K(name, Op) FUSED_READ(GLOBAL, K, gMachine.programMemory, name, 4, FUSED_OPERATOR_TAIL)
#define FUSED_FIELD_IF(name, Op) FUSED_READ(FIELD, IF, gMachine.memory, name, 5, FUSED_BRANCH_TAIL)
#define FUSED_GLOBAL_IF(name, Op) FUSED_READ(GLOBAL, IF, gMachine.programMemory, name, 5, FUSED_BRANCH_TAIL)
  RENV_FUSED_OPERATOR_LIST(FUSED_FIELD_K)
  RENV_FUSED_OPERATOR_LIST(FUSED_GLOBAL_K)
#define FUSED_FIELD_SET(name, Op) FUSED_READ(FIELD, SET, gMachine.memory, name, 5, FUSED_STORE_TAIL)
#define FUSED_GLOBAL_SET(name, Op) FUSED_READ(GLOBAL, SET, gMachine.programMemory, name, 5, FUSED_STORE_TAIL)
  RENV_FUSED_COMPARISON_LIST(FUSED_FIELD_IF)
  RENV_FUSED_COMPARISON_LIST(FUSED_GLOBAL_IF)
  RENV_FUSED_ARITHMETIC_LIST(FUSED_FIELD_SET)
  RENV_FUSED_ARITHMETIC_LIST(FUSED_GLOBAL_SET)
#undef FUSED_FIELD_K
#undef FUSED_GLOBAL_K
#undef FUSED_FIELD_IF
#undef FUSED_GLOBAL_IF
#undef FUSED_FIELD_SET
#undef FUSED_GLOBAL_SET
#undef FUSED_READ
#undef FUSED_OPERATOR_TAIL
#undef FUSED_BRANCH_TAIL
#undef FUSED_STORE_TAIL
#undef FUSED_CALL_TAIL
#undef FUSED_CALL_TAIL_READY
#undef FUSED_OPERATOR_TAIL_READY
#undef FUSED_BRANCH_TAIL_READY
#undef FUSED_STORE_TAIL_READY

  // MLOCAL; OPT_LOADSINGLEVAR_R_S rA s, for a field s the call has, as the first `steps` steps of
  // a run. The read's snapshot of s is the one the run leaves; MLOCAL's would be overwritten at
  // once. A copy allocates nothing.
#define FUSED_READ_OWN_FIELD(steps)                                  \
  if (gMachine.nextFrame == gMachine.callStack) UNFUSED();            \
  Variable* locals = &TopFrame()->locals;                             \
  Variable* v = LocalField(locals, ip[1]);                            \
  if (!v) UNFUSED();                                                  \
  FUSED_STEPS(steps);                                                 \
  gMachine.memory = locals;                                           \
  CopyVariable(&R(ip[1].a.i), v);                                     \
  SnapshotParent(v)

fused_LOCAL_VAR: {
  FUSED_READ_OWN_FIELD(2);
  ++ip;
  NEXT_ALLOCATED();
}

fused_LOCAL_PARAM:
  if (gMachine.nextFrame == gMachine.callStack) UNFUSED();
  FUSED_STEPS(2);
  SnapshotParent(gMachine.memory);
  gMachine.memory = &TopFrame()->locals;
  ++ip;
  goto op_OPT_LOADPARAM_S;

  // LOCAL_VAR; RET: the call returns a field of its own.
fused_LOCAL_RET: {
  FUSED_READ_OWN_FIELD(3);
  ip += 2;
  goto return_from_call;
}
#undef FUSED_READ_OWN_FIELD

  // ADD; RET, for two numbers: the sum returned in register 0.
fused_ADD_RET: {
  if (gMachine.stackIndex == 0 || gMachine.nextFrame == gMachine.callStack) UNFUSED();
  Variable* popped = &gStack[gMachine.stackIndex - 1];
  if (popped->type != NUM || R(0).type != NUM) UNFUSED();
  FUSED_STEPS(2);
  --gMachine.stackIndex;
  StackForm<OpAdd>(popped, &R(0));
  ++ip;
  goto return_from_call;
}

  // MGLOBAL; MLOAD_S s.
fused_GLOBAL_FIELD:
  FUSED_STEPS(2);
  SnapshotParent(gMachine.memory);
  gMachine.memory = gMachine.programMemory;
  ++ip;
  goto op_MLOAD_S;

  // MGLOBAL; MLOAD_S s; MPUSH: the cursor on a global, saved for the assignment that follows. MLOAD_S
  // snapshots the globals as the parent, which overwrites MGLOBAL's snapshot.
fused_GLOBAL_TARGET: {
  const Instruction& load = ip[1];
  Variable* g = gMachine.programMemory;
  if (g->type != TBL || gMachine.memoryStackIndex == kMemoryStackSize) UNFUSED();
  HashEntry* e = FindFieldCached(SLOT(load), g->table, gMachine.stringHashes[load.a.i], gMachine.strings[load.a.i]);
  if (!e) UNFUSED();
  FUSED_STEPS(3);
  SnapshotParent(g);
  gMachine.memory = TableValue(e);
  gMachine.memoryStack[gMachine.memoryStackIndex++] = gMachine.memory;
  ++gMachine.memoryStackGeneration;
  ip += 3;
  DISPATCH();
}

  // OPT_LOADSINGLEVARG_R_S rA s; PUSH_R rA.
fused_GLOBAL_PUSH: {
  const Variable* g = gMachine.programMemory;
  if (g->type != TBL || gMachine.stackIndex == kStackSize) UNFUSED();
  HashEntry* e = FindFieldCached(SLOT(*ip), g->table, gMachine.stringHashes[ip->b.i], gMachine.strings[ip->b.i]);
  if (!e) UNFUSED();
  FUSED_STEPS(2);
  Variable* v = TableValue(e);
  Variable* r = &R(ip->a.i);
  CopyVariable(r, v);
  SnapshotParent(v);
  Variable* slot = &gStack[gMachine.stackIndex++];
  CopyVariable(slot, r);
  ip += 2;
  DISPATCH();
}

  // PUSH_R rA; LOAD_R_L rB l; then CALL_R rB n, entered without a dispatch.
fused_PUSH_CALL: {
  if (gMachine.stackIndex == kStackSize) UNFUSED();
  FUSED_STEPS(3);
  Variable* slot = &gStack[gMachine.stackIndex++];
  CopyVariable(slot, &R(ip->a.i));
  callTarget = ip[1].b.i;  // an index of the program: the loader fuses no other
  SetLabel(&R(ip[1].a.i), callTarget);
  ip += 2;
  goto call_to_checked_target;
}
  // PUSH_R r0; LOAD_R_N r0 k; <op>, for a number in register 0.
#define FUSED_REG_K(name, Op)                                                                         \
  fused_REG_K_##name : {                                                                              \
    Variable* r0 = &R(0);                                                                             \
    if (gMachine.stackIndex == kStackSize || r0->type != NUM) UNFUSED();                              \
    FUSED_STEPS(3);                                                                                   \
    PushedAndPopped();                                                                                \
    r0->number = NumericResult<FusedOperator::name>(r0->number, ip[1].b.d);                           \
    ip += 3;                                                                                          \
    DISPATCH();                                                                                       \
  }
  RENV_FUSED_OPERATOR_LIST(FUSED_REG_K)
#undef FUSED_REG_K

  // LOAD_R_N rB k; <op>_R_R rA rB, for a number in register A (or A == B). Register B keeps k.
#define FUSED_LOAD_K(name, Op)                                                                        \
  fused_LOAD_K_##name : {                                                                             \
    Variable* b = &R(ip->a.i);                                                                        \
    Variable* a = &R(ip[1].a.i);                                                                      \
    if (a != b && a->type != NUM) UNFUSED();                                                          \
    FUSED_STEPS(2);                                                                                   \
    double k = ip->b.d;                                                                               \
    SetNumber(b, k);                                                                                  \
    a->number = NumericResult<FusedOperator::name>(a->number, k);                                     \
    ip += 2;                                                                                          \
    DISPATCH();                                                                                       \
  }
  RENV_FUSED_OPERATOR_LIST(FUSED_LOAD_K)
#undef FUSED_LOAD_K

#undef UNFUSED
#undef FUSED_STEPS

out_of_memory:
  FAIL("Out of memory (%s)", kOpcodes[ImageOpcode(*ip)].name.data());

step_limit:  // reached only in the counting loop
  __attribute__((unused));
  gMachine.instruction = ip;
  RuntimeError("Step limit reached");

stopped:
#undef R
#undef SLOT
#undef STR_A
#undef HASH_A
#undef DISPATCH
#undef NEXT
#undef NEXT_CHECKED
#undef NEXT_ALLOCATED
#undef JUMP
#undef FAIL
#undef STACK_FORM
#undef NEED_TABLE
#undef MALS_FINISH
#undef PUSH_SLOT
  return;
}

}  // namespace

int RENV_Run(int argc, char** argv) {
  StartRun(argc, argv);
  int32_t startTime = CurrentMilliseconds();
  if (__builtin_expect(gOutOfMemory, 0)) {
    RuntimeError("Out of memory (starting the run)");
    return Shutdown(startTime);
  }
  if (gMachine.stepLimit)
    Interpret<true>();
  else
    Interpret<false>();
  return Shutdown(startTime);
}
