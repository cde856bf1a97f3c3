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
// sInstruction to the failing instruction first, so the report names its source line.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "contract/command_list.h"
#include "common/allocation.h"
#include "common/number.h"
#include "vm/collector.h"
#include "vm/dump.h"
#include "vm/errors.h"
#include "vm/machine.h"
#include "vm/math_ops.h"
#include "contract/opcodes.h"
#include "vm/operators.h"
#include "vm/reclaim.h"
#include "vm/renv.h"

// --- Machine state ----------------------------------------------------------------------------

Variable sRegisters[kRegisterCount];
Variable sStack[kStackSize + kMinimumArgumentSlots];
int32_t sStackIndex;
int32_t sStackHighWater;
CallFrame sCallStack[kCallStackSize];
int32_t sCallStackIndex;
Variable* sMemory;
Variable sMemoryParent;
static Variable* sMemoryParentSource;  // where the snapshot was taken (escape detection)
Variable* sMemoryStack[kMemoryStackSize];
int32_t sMemoryStackIndex;
Variable* sProgramMemory;
TableIterator* sIteratorStack[kIteratorStackSize];
int32_t sIteratorStackIndex;
int32_t sIteratorHighWater;
const Instruction* sInstruction;
int32_t sRunning;

static uint64_t sStepLimit;
static int sExitAfterRun;

int32_t CurrentMilliseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int32_t>(static_cast<uint32_t>(ts.tv_sec) * 1000u + static_cast<uint32_t>(ts.tv_nsec / 1000000));
}

void RENV_SetStepLimit(uint64_t maxInstructions) { sStepLimit = maxInstructions; }
void RENV_SetExitAfterRun(int on) { sExitAfterRun = on; }

namespace {

constexpr const char* kArgsName = "args";

inline void SnapshotParent(Variable* v) {
  sMemoryParent = *v;
  sMemoryParentSource = v;
}

void StartRun(int argc, char** argv) {
  sError[0] = '\0';
  ArmMemoryReserve();
  InitCollector();

  sProgramMemory = NewVariable();
  SetTable(sProgramMemory, NewHashTable(1));
  sMemory = sProgramMemory;
  sMemoryParent.type = UNSET;
  sMemoryParentSource = nullptr;

  int32_t count = argc > 0 ? argc : 0;
  HashTable* args = NewHashTable(count > 0 ? static_cast<uint32_t>(count) : 1);
  for (int32_t i = 0; i < count; ++i) {
    Variable* v = NewVariable();
    SetStringCopy(v, argv && argv[i] ? argv[i] : "");
    HT_Add(args, nullptr, i, v);
  }
  Variable* argsVariable = NewVariable();
  SetTable(argsVariable, args);
  HT_AddPH(sProgramMemory->table, HT_StringHash(kArgsName), kArgsName, 0, argsVariable);

  for (Variable& r : sRegisters) r.type = UNSET;
  sStackIndex = 0;
  sStackHighWater = 0;
  sMemoryStackIndex = 0;
  sCallStackIndex = 0;
  sIteratorStackIndex = 0;
  sIteratorHighWater = 1;
  sInstruction = sInstructions;
  sRunning = 1;
}

// Frees a STR's string and makes the place UNSET; other values stay.
void ReleaseStringOnly(Variable* v) {
  if (v->type == STR) ClearVariable(v);
}

void FreeIterator(TableIterator* it) {
  std::free(it->entryList);
  std::free(it);
}

int Shutdown(int32_t startTime) {
  ReleaseHost();
  if (sDebugOutput) {
    double seconds = static_cast<double>(CurrentMilliseconds() - startTime) / 1000.0;
    std::printf(sError[0] ? "\nrenv: Execution finished with error in %fs\n\n" : "\nrenv: Execution finished in %fs\n\n",
                seconds);
    std::printf("renv: Memory stack index:   %d\n", sMemoryStackIndex);
    std::printf("renv: Iterator stack index: %d\n", sIteratorStackIndex);
    std::printf("renv: Stack index:          %d\n", sStackIndex);
    std::printf("renv: Call stack index:     %d\n\n", sCallStackIndex);
  }
  // Without the debug flag the final collection is invisible; the process ends next and takes
  // every block with it faster than freeing them one by one would.
  if (sExitAfterRun && !sDebugOutput) {
    gStopRequested = 0;
    std::fflush(stdout);
    return sError[0] ? 1 : 0;
  }
  // Strings go first; table references stay, so the last collection sees the same roots as any
  // other and the rest is disposed of. Dead slots may hold what a cursor or a command wrote there.
  int32_t used = sStackHighWater + kMinimumArgumentSlots;
  for (Variable& r : sRegisters) ReleaseStringOnly(&r);
  for (int32_t i = 0; i < used && i < kStackSize + kMinimumArgumentSlots; ++i) ReleaseStringOnly(&sStack[i]);
  GarbageCollect(0);
  int32_t disposed = DisposeAllTables();
  if (sDebugOutput) std::printf("gc: Disposed %d tables\n", disposed);
  for (Variable& r : sRegisters) r.type = UNSET;
  for (int32_t i = 0; i < used && i < kStackSize + kMinimumArgumentSlots; ++i) sStack[i].type = UNSET;
  sStackIndex = 0;
  sMemory = nullptr;
  sMemoryStackIndex = 0;

  // Open calls, live iterators, the pools and the kept variables: nothing outlives the run.
  for (int32_t f = 0; f < sCallStackIndex; ++f) {
    HT_Free(sCallStack[f].table, DeleteVariable);
    sCallStack[f].table = nullptr;
    ClearVariable(&sCallStack[f].locals);
  }
  sCallStackIndex = 0;
  for (int32_t i = 0; i < sIteratorHighWater && i < kIteratorStackSize; ++i) {
    if (sIteratorStack[i]) FreeIterator(sIteratorStack[i]);
    sIteratorStack[i] = nullptr;
  }
  sIteratorStackIndex = 0;
  DrainLocalTablePool();
  FlushOrphans(true);
  DeleteVariable(sProgramMemory);  // its table went with the others
  sProgramMemory = nullptr;
  sMemoryParent.type = UNSET;
  sInstruction = nullptr;
  DropMemoryReserve();
  gStopRequested = 0;
  std::fflush(stdout);
  return sError[0] ? 1 : 0;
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

// Field creation shared by the MADD and MALS forms: the field's variable (new ones UNSET).
inline Variable* FieldOf(HashEntry* e) {
  if (!e->data) e->data = NewVariable();
  return static_cast<Variable*>(e->data);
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

}  // namespace

int RENV_Run(int argc, char** argv) {
  using namespace renv;
  StartRun(argc, argv);
  int32_t startTime = CurrentMilliseconds();
  if (__builtin_expect(gOutOfMemory, 0)) {
    RuntimeError("Out of memory (starting the run)");
    return Shutdown(startTime);
  }

  // One handler per opcode of the list, in its order, between the empty slot 0 and the trap.
  static const void* const kLabels[kDispatchCount] = {
      &&op_NOP,
#define RENV_OPCODE_LABEL(name, number, a, b) &&op_##name,
      RENV_OPCODE_LIST(RENV_OPCODE_LABEL)
#undef RENV_OPCODE_LABEL
      &&op_TRAP,
  };
  static_assert(sizeof(kLabels) / sizeof(kLabels[0]) == kDispatchCount);

  Instruction* const code = sInstructions;
  Instruction* ip = code;
  bool flag = false;
  // One more than the limit: the budget is spent before each instruction runs.
  uint64_t budget = sStepLimit ? sStepLimit + 1 : UINT64_MAX;

#define R(x) sRegisters[x]
#define STR_A sStrings[ip->a.i]
#define HASH_A sStringHashes[ip->a.i]
#define DISPATCH()                       \
  do {                                   \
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
    if (!sRunning || gStopRequested) goto stopped; \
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
    if (gStopRequested) goto stopped;     \
    ip = code + (target);                 \
    DISPATCH();                           \
  } while (0)
#define FAIL(...)               \
  do {                          \
    sInstruction = ip;          \
    RuntimeError(__VA_ARGS__);  \
    goto stopped;               \
  } while (0)
// Pops the left operand of a stack-form operator; register 0 holds the right one.
#define STACK_FORM(Op, name)                                          \
  do {                                                                \
    if (sStackIndex == 0) FAIL("Stack is empty (" name ")");          \
    StackForm<Op>(&sStack[--sStackIndex], &R(0));                \
    NEXT();                                                           \
  } while (0)

  DISPATCH();

op_NOP:
  NEXT();

op_END:
  sInstruction = ip;
  sRunning = 0;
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
  DumpMemory(sMemory);
  NEXT_ALLOCATED();

op_RDUMP:
  DumpRegisters(std::span<const Variable, kRegisterCount>(sRegisters, kRegisterCount));
  NEXT();

op_SDUMP:
  DumpStack(sStack, sStackIndex);
  NEXT();

op_MADD_S:
  if (sMemory->type != TBL) FAIL("Can't add identifier '%s', parent is not a table (BC_MADD_S)", STR_A);
  FieldOf(HT_GetOrCreateEntryPH(sMemory->table, HASH_A, STR_A, 0));
  NEXT_ALLOCATED();

op_MADD_N:
  if (sMemory->type != TBL) FAIL("Can't add index %d, parent is not a table (BC_MADD_N)", ip->a.i);
  FieldOf(HT_GetOrCreateEntryPH(sMemory->table, HT_Hash(nullptr, ip->a.i), nullptr, ip->a.i));
  NEXT_ALLOCATED();

op_MADD_R: {
  const Variable* r = &R(ip->a.i);
  if (r->type != STR && r->type != NUM) FAIL("Register contains no identifier or index (BC_MADD_R)");
  RegisterKey k = KeyOf(r);
  if (sMemory->type != TBL) {
    if (k.str) FAIL("Can't add identifier '%s', parent is not a table (BC_MADD_R)", k.str);
    FAIL("Can't add index %d, parent is not a table (BC_MADD_R)", k.key);
  }
  FieldOf(HT_GetOrCreateEntry(sMemory->table, k.str, k.key));
  NEXT_ALLOCATED();
}

  // BC_OPT_MALS_*: create and enter a field, keeping the cursor saved before (net effect of MADD,
  // MLOAD and MSWAP).
#define MALS_FINISH(field, name)                                      \
  do {                                                                \
    if (sMemoryStackIndex == 0) FAIL("Memory stack is empty (" name ")"); \
    SnapshotParent(field);                                            \
    Variable** top = &sMemoryStack[sMemoryStackIndex - 1];            \
    sMemory = *top;                                                   \
    *top = field;                                                     \
    NEXT_ALLOCATED();                                                 \
  } while (0)

op_OPT_MALS_S: {
  if (sMemory->type != TBL) FAIL("Can't add identifier '%s', parent is not a table (BC_OPT_MALS_S)", STR_A);
  Variable* field = FieldOf(HT_GetOrCreateEntryPH(sMemory->table, HASH_A, STR_A, 0));
  MALS_FINISH(field, "BC_OPT_MALS_S");
}

op_OPT_MALS_N: {
  if (sMemory->type != TBL) FAIL("Can't add index %d, parent is not a table (BC_OPT_MALS_N)", ip->a.i);
  Variable* field = FieldOf(HT_GetOrCreateEntryPH(sMemory->table, HT_Hash(nullptr, ip->a.i), nullptr, ip->a.i));
  MALS_FINISH(field, "BC_OPT_MALS_N");
}

op_OPT_MALS_R: {
  const Variable* r = &R(ip->a.i);
  if (r->type != STR && r->type != NUM) FAIL("Register contains no identifier or index (BC_OPT_MALS_R)");
  RegisterKey k = KeyOf(r);
  if (sMemory->type != TBL) {
    if (k.str) FAIL("Can't add identifier '%s', parent is not a table (BC_OPT_MALS_R)", k.str);
    FAIL("Can't add index %d, parent is not a table (BC_OPT_MALS_R)", k.key);
  }
  Variable* field = FieldOf(HT_GetOrCreateEntry(sMemory->table, k.str, k.key));
  MALS_FINISH(field, "BC_OPT_MALS_R");
}

op_MLOAD_S: {
  Variable* m = sMemory;
  if (m->type != TBL) FAIL("Can't load identifier '%s', parent is not a table (BC_MLOAD_S)", STR_A);
  SnapshotParent(m);
  HashEntry* e = HT_FindPH(m->table, HASH_A, STR_A, 0);
  if (!e || !e->data) {
    sMemory = nullptr;
    FAIL("Identifier '%s' not found (BC_MLOAD_S)", STR_A);
  }
  sMemory = static_cast<Variable*>(e->data);
  NEXT();
}

op_MLOAD_N: {
  Variable* m = sMemory;
  int32_t key = ip->a.i;
  if (m->type != TBL) FAIL("Can't load index %d, parent is not a table (BC_MLOAD_N)", key);
  SnapshotParent(m);
  HashEntry* e = HT_FindPH(m->table, HT_Hash(nullptr, key), nullptr, key);
  if (!e || !e->data) {
    sMemory = nullptr;
    FAIL("Index %d not found (BC_MLOAD_N)", key);
  }
  sMemory = static_cast<Variable*>(e->data);
  NEXT();
}

op_MLOAD_R: {
  Variable* m = sMemory;
  Variable* r = &R(ip->a.i);
  SnapshotParent(m);
  if (r->type == TBL) {
    sMemory = r;
    NEXT();
  }
  if (r->type != STR && r->type != NUM) FAIL("Register contains no identifier or index (BC_MLOAD_R)");
  RegisterKey k = KeyOf(r);
  if (m->type != TBL) {
    if (k.str) FAIL("Can't load identifier '%s', parent is not a table (BC_MLOAD_R)", k.str);
    FAIL("Can't load index %d, parent is not a table (BC_MLOAD_R)", k.key);
  }
  HashEntry* e = HT_Find(m->table, k.str, k.key);
  if (!e || !e->data) {
    sMemory = nullptr;
    if (k.str) FAIL("Identifier %s not found (BC_MLOAD_R)", k.str);
    FAIL("Index %d not found (BC_MLOAD_R)", k.key);
  }
  sMemory = static_cast<Variable*>(e->data);
  NEXT();
}

op_MGLOBAL:
  SnapshotParent(sMemory);
  sMemory = sProgramMemory;
  NEXT();

op_MSTACK:
  if (sStackIndex == 0) FAIL("Stack is empty (BC_MSTACK)");
  SnapshotParent(sMemory);
  sMemory = &sStack[sStackIndex - 1];
  NEXT();

op_MSET_S:
  SetStringCopy(sMemory, STR_A);
  NEXT_ALLOCATED();

op_MSET_N:
  SetNumber(sMemory, ip->a.d);
  NEXT();

op_MSET_L:
  SetLabel(sMemory, ip->a.i);
  NEXT();

op_MSET_R:
  CopyVariable(sMemory, &R(ip->a.i));
  NEXT_ALLOCATED();

op_MCLR:
  ClearVariable(sMemory);
  NEXT();

op_OPT_MSSP_R: {
  // The missing parenthesis is the message as programs have always seen it.
  if (sMemoryStackIndex == 0) FAIL("Memory stack is empty (BC_OPT_MSSP_R");
  Variable* target = sMemoryStack[--sMemoryStackIndex];
  CopyVariable(target, &R(ip->a.i));
  SnapshotParent(target);
  NEXT_ALLOCATED();
}

op_MGET_R: {
  Variable* m = sMemory;
  if (m->type == TBL) NoteLocalsEscape(m);
  CopyVariable(&R(ip->a.i), m);
  NEXT_ALLOCATED();
}

op_MPUSH:
  if (sMemoryStackIndex == kMemoryStackSize) FAIL("Memory stack limit reached (BC_MPUSH)");
  sMemoryStack[sMemoryStackIndex++] = sMemory;
  NEXT();

op_MPOP:
  if (sMemoryStackIndex == 0) FAIL("Memory stack is empty (BC_MPOP)");
  SnapshotParent(sMemory);
  sMemory = sMemoryStack[--sMemoryStackIndex];
  NEXT();

op_MSWAP: {
  if (sMemoryStackIndex == 0) FAIL("Memory stack is empty (BC_MSWAP)");
  SnapshotParent(sMemory);
  Variable* saved = sMemoryStack[sMemoryStackIndex - 1];
  sMemoryStack[sMemoryStackIndex - 1] = sMemory;
  sMemory = saved;
  NEXT();
}

op_CLR_R:
  ClearVariable(&R(ip->a.i));
  NEXT();

op_LOAD_R_S:
  SetStringCopy(&R(ip->a.i), sStrings[ip->b.i]);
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
  if (sStackIndex == kStackSize) FAIL("Stack limit reached (BC_PUSH_R)");        \
  Variable* slot = &sStack[sStackIndex++];                                  \
  if (sStackIndex > sStackHighWater) sStackHighWater = sStackIndex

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
  SetStringCopy(slot, STR_A);
  NEXT_ALLOCATED();
}

op_PUSH_L: {
  PUSH_SLOT(slot);
  SetLabel(slot, ip->a.i);
  NEXT();
}

op_POP_R:
  if (sStackIndex == 0) FAIL("Stack is empty (BC_POP_R)");
  MoveVariable(&R(ip->a.i), &sStack[--sStackIndex]);
  NEXT();

op_SWAP_R: {
  if (sStackIndex == 0) FAIL("Stack is empty (BC_SWAP_R)");
  Variable* r = &R(ip->a.i);
  Variable* top = &sStack[sStackIndex - 1];
  Variable held = *r;
  *r = *top;
  *top = held;
  NEXT();
}

op_OPT_MOVEPOP_R_R: {
  // With A == B the register simply receives the popped value.
  if (sStackIndex == 0) FAIL("Stack is empty (BC_OPT_MOVEPOP_R_R)");
  Variable* a = &R(ip->a.i);
  Variable* b = &R(ip->b.i);
  ClearVariable(b);
  MoveVariable(b, a);
  MoveVariable(a, &sStack[--sStackIndex]);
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
  if (sStackIndex == 0) FAIL("Stack is empty (BC_ADD)");
  StackForm<OpAdd>(&sStack[--sStackIndex], &R(0));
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
  const Variable parent = sMemoryParent;
  bool isTable = parent.type == TBL;
  if (isTable && sProgramMemory->type == TBL && parent.table == sProgramMemory->table) isTable = false;
  if (isTable && sCallStackIndex > 0) {
    const CallFrame& inner = sCallStack[sCallStackIndex - 1];
    if (parent.table == inner.table || (inner.locals.type == TBL && parent.table == inner.locals.table)) isTable = false;
  }
  if (!isTable) {
    ClearVariable(r);
    NEXT();
  }
  int32_t f = FrameOfLocals(sMemoryParentSource);
  if (f >= 0 && f < sCallStackIndex && sCallStack[f].table == parent.table) sCallStack[f].escaped = true;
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
  if (sMemory->type != TBL) FAIL("Variable is not a table (BC_MDEL_S)");
  if (sMemory->table->lockCount) FAIL("Table is locked (BC_MDEL_S)");
  HT_Delete(sMemory->table, STR_A, 0, ReleaseTableVariable);
  NEXT_ALLOCATED();

op_MDEL_N:
  if (sMemory->type != TBL) FAIL("Variable is not a table (BC_MDEL_N)");
  if (sMemory->table->lockCount) FAIL("Table is locked (BC_MDEL_N)");
  HT_Delete(sMemory->table, nullptr, ip->a.i, ReleaseTableVariable);
  NEXT_ALLOCATED();

op_MDEL_R: {
  if (sMemory->type != TBL) FAIL("Variable is not a table (BC_MDEL_R)");
  if (sMemory->table->lockCount) FAIL("Table is locked (BC_MDEL_R)");
  const Variable* r = &R(ip->a.i);
  if (r->type != STR && r->type != NUM) FAIL("Register contains no identifier or index (BC_MDEL_R)");
  RegisterKey k = KeyOf(r);
  HT_Delete(sMemory->table, k.str, k.key, ReleaseTableVariable);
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

op_CALL_R: {
  const Variable* r = &R(ip->a.i);
  if (r->type != LBL) FAIL("Register is not a label (BC_CALL_R)");
  int32_t target = r->label;
  // Label values are program data: the target is checked here, not at load.
  if (target < 0 || target > sInstructionCount) FAIL("Label %d is outside the program (BC_CALL_R)", target);
  if (sCallStackIndex == kCallStackSize) FAIL("Call stack limit reached (BC_CALL_R)");
  CallFrame* frame = &sCallStack[sCallStackIndex];
  HashTable* t = AcquireLocalTable(ip->b.i);
  if (__builtin_expect(!t, 0)) FAIL("Out of memory (BC_CALL_R)");
  frame->returnIndex = static_cast<int32_t>(ip - code);
  frame->escaped = false;
  frame->table = t;
  frame->locals.type = TBL;
  frame->locals.table = t;
  ++sCallStackIndex;
  JUMP(target);
}

op_RET: {
  if (sCallStackIndex == 0) FAIL("Call stack is empty (BC_RET)");
  CallFrame* frame = &sCallStack[--sCallStackIndex];
  Instruction* call = code + frame->returnIndex;
  // The next call through this instruction starts with the size this call's table grew to.
  call->b.i = static_cast<int32_t>(frame->table->size);
  ReleaseLocalTable(frame);
  ClearVariable(&frame->locals);
  if (__builtin_expect(gOutOfMemory, 0)) goto out_of_memory;
  ip = call + 1;
  DISPATCH();
}

op_MLOCAL:
  if (sCallStackIndex == 0) FAIL("Call stack is empty (BC_MLOCAL)");
  SnapshotParent(sMemory);
  sMemory = &sCallStack[sCallStackIndex - 1].locals;
  NEXT();

op_ILOAD: {
  Variable* m = sMemory;
  if (m->type != TBL) FAIL("Variable is not a table (BC_ILOAD)");
  HashTable* t = m->table;
  if (t->lockCount == UINT8_MAX) FAIL("Too many iterators over one table (BC_ILOAD)");
  NoteLocalsEscape(m);
  TableIterator* it = static_cast<TableIterator*>(AllocateOrReport(sizeof(TableIterator)));
  HashEntry** entries = it ? HT_GetEntriesArray(t) : nullptr;
  if (__builtin_expect(!entries, 0)) {
    std::free(it);
    goto out_of_memory;
  }
  TableIterator*& slot = sIteratorStack[sIteratorStackIndex];
  // An iterator already in the slot is dropped without unlocking its table, as it always was:
  // that table stays locked. Its record is freed.
  if (slot) FreeIterator(slot);
  it->table = t;
  it->entryList = entries;
  it->cursor = entries;
  it->noKeys = flag ? 0 : 1;
  ++t->lockCount;
  slot = it;
  NEXT();
}

op_IHASNEXT: {
  const TableIterator* it = sIteratorStack[sIteratorStackIndex];
  if (!it) FAIL("No iterator in the current slot (BC_IHASNEXT)");
  flag = *it->cursor != nullptr;
  NEXT();
}

op_IVALUE_R: {
  const TableIterator* it = sIteratorStack[sIteratorStackIndex];
  if (!it) FAIL("No iterator in the current slot (BC_IVALUE_R)");
  const HashEntry* e = *it->cursor;
  if (!e) FAIL("Iterator is past the last entry (BC_IVALUE_R)");
  if (e->data) {
    CopyVariable(&R(ip->a.i), static_cast<const Variable*>(e->data));
  } else {
    ClearVariable(&R(ip->a.i));
  }
  NEXT_ALLOCATED();
}

op_IKEY_R: {
  const TableIterator* it = sIteratorStack[sIteratorStackIndex];
  if (!it) FAIL("No iterator in the current slot (BC_IKEY_R)");
  const HashEntry* e = *it->cursor;
  if (!e) FAIL("Iterator is past the last entry (BC_IKEY_R)");
  Variable* r = &R(ip->a.i);
  if (it->noKeys) {
    ClearVariable(r);
  } else if (e->strKey) {
    SetStringCopy(r, e->strKey);
  } else {
    SetNumber(r, e->intKey);
  }
  NEXT_ALLOCATED();
}

op_IPUSH:
  if (sIteratorStackIndex >= kIteratorStackSize - 1) FAIL("Iterator stack limit reached (BC_IPUSH)");
  ++sIteratorStackIndex;
  if (sIteratorStackIndex >= sIteratorHighWater) sIteratorHighWater = sIteratorStackIndex + 1;
  NEXT();

op_IPOP:
  if (sIteratorStackIndex == 0) FAIL("Iterator stack is empty  (BC_IPOP)");
  --sIteratorStackIndex;
  NEXT();

op_INEXT: {
  TableIterator* it = sIteratorStack[sIteratorStackIndex];
  if (!it) FAIL("No iterator in the current slot (BC_INEXT)");
  if (!*it->cursor) FAIL("Iterator is past the last entry (BC_INEXT)");
  ++it->cursor;
  NEXT();
}

op_IFREE: {
  TableIterator*& slot = sIteratorStack[sIteratorStackIndex];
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
  if (count > sStackIndex) FAIL("Stack holds fewer than %d arguments (BC_SYS_N_N)", count);
  Variable* args = &sStack[sStackIndex - count];
  for (int32_t i = count; i < kMinimumArgumentSlots; ++i) ClearVariable(&args[i]);
  Variable* r0 = &R(0);
  if (r0->type == STR) ClearVariable(r0);
  sInstruction = ip;
  Variable result = CallCommand(sSystemCommandFunctions[ip->a.i], count, args);
  ReleaseString(r0);
  *r0 = result;
  int32_t used = count > kMinimumArgumentSlots ? count : kMinimumArgumentSlots;
  for (int32_t i = 0; i < used; ++i) ClearVariable(&args[i]);
  sStackIndex -= count;
  // A command that ran out of memory is named itself, not the opcode that called it.
  if (__builtin_expect(gOutOfMemory, 0)) FAIL("Out of memory (%s)", kCommands[ip->a.i].name.data());
  NEXT_CHECKED();
}

op_OPT_LOADSINGLEVAR_R_S: {
  const Variable* m = sMemory;
  const char* name = sStrings[ip->b.i];
  if (m->type != TBL) FAIL("Can't load identifier '%s', parent is not a table (BC_OPT_LOADSINGLEVAR_R_S)", name);
  HashEntry* e = HT_FindPH(m->table, sStringHashes[ip->b.i], name, 0);
  if (!e || !e->data) FAIL("Identifier '%s' not found (BC_OPT_LOADSINGLEVAR_R_S)", name);
  Variable* v = static_cast<Variable*>(e->data);
  CopyVariable(&R(ip->a.i), v);
  SnapshotParent(v);
  NEXT_ALLOCATED();
}

op_OPT_LOADSINGLEVARG_R_S: {
  const char* name = sStrings[ip->b.i];
  HashEntry* e = sProgramMemory->type == TBL ? HT_FindPH(sProgramMemory->table, sStringHashes[ip->b.i], name, 0)
                                              : nullptr;
  if (!e || !e->data) FAIL("Identifier '%s' not found (BC_OPT_LOADSINGLEVARG_R_S)", name);
  Variable* v = static_cast<Variable*>(e->data);
  CopyVariable(&R(ip->a.i), v);
  SnapshotParent(v);
  NEXT_ALLOCATED();
}

op_OPT_LOADPARAM_S: {
  if (sMemory->type != TBL) FAIL("Can't add identifier '%s', parent is not a table (BC_OPT_LOADPARAM_S)", STR_A);
  if (sStackIndex == 0) FAIL("Stack is empty (BC_OPT_LOADPARAM_S)");
  Variable* field = FieldOf(HT_GetOrCreateEntryPH(sMemory->table, HASH_A, STR_A, 0));
  MoveVariable(field, &sStack[--sStackIndex]);
  NEXT_ALLOCATED();
}

op_TRAP: {
  const char* name = kOpcodes[ip->trapOpcode].name.data();
  if (ip->trapReason == kTrapCommand) FAIL("System command %d doesn't exist (%s)", ip->a.i, name);
  FAIL("%s (%s)", TrapText(ip->trapReason), name);
}

out_of_memory:
  FAIL("Out of memory (%s)", kOpcodes[ip->opcode].name.data());

step_limit:
  sInstruction = ip;
  RuntimeError("Step limit reached");

stopped:
#undef R
#undef STR_A
#undef HASH_A
#undef DISPATCH
#undef NEXT
#undef NEXT_CHECKED
#undef NEXT_ALLOCATED
#undef JUMP
#undef FAIL
#undef STACK_FORM
#undef MALS_FINISH
#undef PUSH_SLOT
  return Shutdown(startTime);
}
