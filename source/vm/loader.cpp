// The image loader: reads and verifies a program image, runs it, frees it.
//
// The image is read completely into memory first (from the file behind the marker, or given as a
// buffer), then parsed with bounds checks: a count or length that runs past the end of the data
// ends with "Program image is truncated", a negative length with "Program image is malformed";
// neither runs anything. Counts of 0 or less make an empty table. An image whose tables do not
// fit in memory ends with "Out of memory (loading the program image)".
//
// Verification: every operand that the machine uses as an index without checking it at run time
// is checked once here -- registers 0-9, string indices, jump targets (0 to the instruction count,
// which names the sentinel BC_END the loader appends), command numbers with an installed command,
// argument counts >= 0. An instruction that fails becomes the internal trap (instruction.h), which
// raises "... (BC_xxx)" only if it is executed, so a program with unreachable junk still runs and
// a valid program pays nothing. Opcodes 0 and above 124 are turned into 0, which does nothing.
//
// Then the loader fuses the runs of instructions vm/fusion.h lists.
//
// BC_CALL_R's size hint (the first bucket count of the call's local table) is taken as it is,
// except that hints below 1 become 1. A huge hint costs address space, not memory (see
// HT_Create); one that does not fit ends the run with "Out of memory (BC_CALL_R)".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "contract/command_list.h"
#include "common/allocation.h"
#include "vm/field_cache.h"
#include "vm/fusion.h"
#include "vm/machine.h"
#include "contract/opcodes.h"
#include "vm/renv.h"
#include "vm/value.h"

using namespace renv::vm;

namespace {

// Sequential little-endian reads over the image; a read past the end sets `failed` and yields 0.
struct ImageReader {
  std::span<const unsigned char> data;
  size_t at = 0;
  bool failed = false;
  bool malformed = false;  // a negative length
  bool outOfMemory = false;

  // An image table: null (and `failed`) when memory runs out.
  void* Table(size_t count, size_t size) {
    void* table = AllocateZeroedOrReport(count, size);
    if (!table) failed = outOfMemory = true;
    return table;
  }

  bool Has(uint64_t bytes) const { return bytes <= data.size() - at; }

  int32_t Int() {
    if (!Has(4)) {
      failed = true;
      return 0;
    }
    uint32_t v = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                 static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
    at += 4;
    return static_cast<int32_t>(v);
  }

  // The next n bytes (not terminated), or null (and `failed`) when they are not there.
  const char* Bytes(int32_t n) {
    if (n < 0 || !Has(static_cast<uint64_t>(n))) {
      failed = true;
      malformed = n < 0;
      return nullptr;
    }
    const char* bytes = reinterpret_cast<const char*>(data.data() + at);
    at += static_cast<size_t>(n);
    return bytes;
  }

  // A new zero-terminated copy of n bytes, or null (and `failed`) when they are not there.
  char* Text(int32_t n) {
    const char* bytes = Bytes(n);
    if (!bytes) return nullptr;
    char* s = static_cast<char*>(AllocateOrReport(static_cast<size_t>(n) + 1));
    if (!s) {
      failed = outOfMemory = true;
      return nullptr;
    }
    std::memcpy(s, bytes, static_cast<size_t>(n));
    s[n] = '\0';
    return s;
  }

  // The same bytes as a string (vm/value.h) with one reference, up to the first 0 byte if any, or
  // null (and `failed`) when they are not there.
  char* String(int32_t n) {
    const char* bytes = Bytes(n);
    if (!bytes) return nullptr;
    char* s = NewString(strnlen(bytes, static_cast<size_t>(n)));
    if (!s) {
      failed = outOfMemory = true;
      return nullptr;
    }
    std::memcpy(s, bytes, StringLength(s));
    return s;
  }
};

// Equal strings of the image become one string, so that a name is one pointer wherever the program
// uses it: the fields a call keeps in its frame are found by comparing pointers
// (vm/frame_locals.h). Every index still holds a reference of its own. Out of memory raises the
// flag, which fails the load.
void InternStrings() {
  if (gMachine.stringCount < 2) return;
  HashTable* seen = HT_Create(static_cast<uint32_t>(gMachine.stringCount));
  if (!seen) return;
  for (int32_t i = 0; i < gMachine.stringCount; ++i) {
    char*& s = gMachine.strings[i];
    HashEntry* e = HT_GetOrCreateEntryBorrowedPH(seen, gMachine.stringHashes[i], s, 0);
    if (!e->data) {
      e->data = s;
      continue;
    }
    char* first = static_cast<char*>(e->data);
    ShareString(first);
    DropString(s);
    s = first;
  }
  HT_Free(seen, nullptr);
}

void FreeImageTables() {
  for (int32_t i = 0; i < gMachine.filenameCount && gMachine.filenames; ++i) std::free(gMachine.filenames[i].name);
  // A value that still shares one of the strings keeps it alive.
  for (int32_t i = 0; i < gMachine.stringCount && gMachine.strings; ++i) {
    if (gMachine.strings[i]) DropString(gMachine.strings[i]);
  }
  std::free(gMachine.filenames);
  std::free(gMachine.strings);
  std::free(gMachine.stringHashes);
  std::free(gMachine.lineNumbers);
  std::free(gMachine.instructions);
  std::free(gMachine.fieldCache);
  gMachine.fieldCache = nullptr;
  gMachine.filenames = nullptr;
  gMachine.strings = nullptr;
  gMachine.stringHashes = nullptr;
  gMachine.lineNumbers = nullptr;
  gMachine.instructions = nullptr;
  gMachine.filenameCount = gMachine.stringCount = gMachine.lineNumberCount = gMachine.instructionCount = 0;
}

bool IsJump(uint16_t op) {
  return op == renv::BC_JMP || op == renv::BC_JMPT || op == renv::BC_JMPF || op == renv::BC_JMPT_R ||
         op == renv::BC_JMPF_R;
}

// 0 when the operand is fine, else the trap reason.
uint8_t CheckOperand(renv::OperandKind kind, uint16_t op, int32_t v) {
  using renv::OperandKind;
  switch (kind) {
    case OperandKind::Reg:
      return v >= 0 && v < kRegisterCount ? 0 : kTrapRegister;
    case OperandKind::Str:
      return v >= 0 && v < gMachine.stringCount ? 0 : kTrapString;
    case OperandKind::Lbl:
      // Label values (BC_LOAD_R_L, BC_MSET_L, BC_PUSH_L) are program data; only jumps are checked.
      return !IsJump(op) || (v >= 0 && v <= gMachine.instructionCount) ? 0 : kTrapJump;
    case OperandKind::Cmd:
      return renv::IsInstalledCommand(v) && gMachine.commands && gMachine.commands[v] ? 0
                                                                                                  : kTrapCommand;
    case OperandKind::Count:
      return v >= 0 ? 0 : kTrapCount;
    default:
      return 0;
  }
}

void Verify() {
  for (int32_t i = 0; i < gMachine.instructionCount; ++i) {
    Instruction& ins = gMachine.instructions[i];
    ins.originalOpcode = 0;
    ins.trapReason = 0;
    if (!renv::IsValidOpcode(ins.opcode)) {
      ins.opcode = 0;
      continue;
    }
    const renv::OpcodeInfo& info = renv::kOpcodes[ins.opcode];
    uint8_t reason = CheckOperand(info.a, ins.opcode, ins.a.i);
    if (!reason) reason = CheckOperand(info.b, ins.opcode, ins.b.i);
    if (ins.opcode == renv::BC_CALL_R && ins.b.i < 1) ins.b.i = 1;
    if (reason) {
      ins.originalOpcode = ins.opcode;
      ins.trapReason = reason;
      ins.opcode = kTrapOpcode;
    }
  }
  Instruction& end = gMachine.instructions[gMachine.instructionCount];
  std::memset(&end, 0, sizeof end);
  end.opcode = renv::BC_END;
}

// Fills the image tables from `data`. On failure the tables are freed and gMachine.error says why.
bool Load(std::span<const unsigned char> data) {
  ImageReader in{data};
  if (!in.Has(1)) {
    std::snprintf(gMachine.error, sizeof gMachine.error, "Program image is truncated");
    return false;
  }
  gMachine.debugOutput = data[0];
  in.at = 1;

  int32_t lines = in.Int();
  if (lines > 0 && !in.failed) {
    if (!in.Has(static_cast<uint64_t>(lines) * 8)) {
      in.failed = true;
    } else {
      gMachine.lineNumbers = static_cast<LineNumberEntry*>(in.Table(static_cast<size_t>(lines), sizeof(LineNumberEntry)));
      gMachine.lineNumberCount = gMachine.lineNumbers ? lines : 0;
      for (int32_t i = 0; i < gMachine.lineNumberCount; ++i) {
        gMachine.lineNumbers[i].instruction = in.Int();
        gMachine.lineNumbers[i].line = in.Int();
      }
    }
  }

  int32_t files = in.failed ? 0 : in.Int();
  if (files > 0 && !in.failed) {
    // Each entry needs at least 8 bytes: a count beyond that cannot be real.
    if (!in.Has(static_cast<uint64_t>(files) * 8)) {
      in.failed = true;
    } else {
      gMachine.filenames = static_cast<FilenameEntry*>(in.Table(static_cast<size_t>(files), sizeof(FilenameEntry)));
      gMachine.filenameCount = gMachine.filenames ? files : 0;
      for (int32_t i = 0; i < files && !in.failed; ++i) {
        gMachine.filenames[i].instruction = in.Int();
        gMachine.filenames[i].name = in.Text(in.Int());
      }
    }
  }

  int32_t strings = in.failed ? 0 : in.Int();
  if (strings > 0 && !in.failed) {
    if (!in.Has(static_cast<uint64_t>(strings) * 4)) {
      in.failed = true;
    } else {
      gMachine.strings = static_cast<char**>(in.Table(static_cast<size_t>(strings), sizeof(char*)));
      gMachine.stringHashes = gMachine.strings ? static_cast<uint32_t*>(in.Table(static_cast<size_t>(strings), sizeof(uint32_t))) : nullptr;
      gMachine.stringCount = gMachine.stringHashes ? strings : 0;
      for (int32_t i = 0; i < gMachine.stringCount && !in.failed; ++i) {
        gMachine.strings[i] = in.String(in.Int());
        if (gMachine.strings[i]) gMachine.stringHashes[i] = HT_StringHash(gMachine.strings[i]);
      }
    }
  }

  int32_t count = in.failed ? 0 : in.Int();
  if (count < 0) count = 0;
  if (!in.failed && !in.Has(static_cast<uint64_t>(count) * sizeof(Instruction))) in.failed = true;
  if (!in.failed) {
    gMachine.instructions = static_cast<Instruction*>(AllocateOrReport(sizeof(Instruction) * (static_cast<size_t>(count) + 1)));
    // Zeroed: every slot empty. Untouched pages of a large program cost no memory.
    gMachine.fieldCache = static_cast<FieldCacheSlot*>(AllocateZeroedOrReport(static_cast<size_t>(count) + 1, sizeof(FieldCacheSlot)));
    if (!gMachine.instructions || !gMachine.fieldCache) in.failed = in.outOfMemory = true;
  }
  if (in.failed) {
    const char* why = in.outOfMemory ? "Out of memory (loading the program image)"
                      : in.malformed ? "Program image is malformed"
                                     : "Program image is truncated";
    std::snprintf(gMachine.error, sizeof gMachine.error, "%s", why);
    FreeImageTables();
    return false;
  }
  InternStrings();
  std::memcpy(gMachine.instructions, data.data() + in.at, sizeof(Instruction) * static_cast<size_t>(count));
  gMachine.instructionCount = count;
  Verify();
  if (gFuseInstructions) FuseInstructions(gMachine.instructions, count);
  return true;
}

int RunLoaded(std::span<const unsigned char> data, int argc, char** argv) {
  gMachine.error[0] = '\0';
  bool loaded = Load(data);
  // A shortage while loading stops the run as one inside it does, even when the reserve made room.
  if (loaded && gOutOfMemory) {
    std::snprintf(gMachine.error, sizeof gMachine.error, "Out of memory (loading the program image)");
    FreeImageTables();
    loaded = false;
  }
  if (!loaded) {
    ReleaseHost();
    return 1;
  }
  int result = RENV_Run(argc, argv);
  FreeImageTables();
  return result;
}

}  // namespace

int RENV_RunFile(FILE* file, int argc, char** argv, int win32) {
  ArmMemoryReserve();
  gMachine.win32 = win32;
  StartHost();
  if (!file) {
    std::snprintf(gMachine.error, sizeof gMachine.error, "Could not read file");
    ReleaseHost();
    return 1;
  }
  // The whole file: the image sits at its end, behind the runner's own code.
  unsigned char* image = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  for (;;) {
    if (size == capacity) {
      size_t grown = capacity ? CheckedMultiply(capacity, 2) : size_t{1} << 20;
      auto* bigger = static_cast<unsigned char*>(ReallocateOrReport(image, grown));
      if (!bigger) {
        std::free(image);
        std::fclose(file);
        std::snprintf(gMachine.error, sizeof gMachine.error, "Out of memory (loading the program image)");
        ReleaseHost();
        return 1;
      }
      image = bigger;
      capacity = grown;
    }
    size_t n = std::fread(image + size, 1, capacity - size, file);
    if (n == 0) break;
    size += n;
  }
  std::fclose(file);
  int result = RunLoaded(std::span<const unsigned char>(image, size), argc, argv);
  std::free(image);
  return result;
}

int RENV_RunImage(const unsigned char* data, size_t size, int argc, char** argv) {
  ArmMemoryReserve();
  gMachine.win32 = 0;
  StartHost();
  return RunLoaded(std::span<const unsigned char>(data, data ? size : 0), argc, argv);
}

int RENV_CheckImage(const unsigned char* data, size_t size) {
  gMachine.error[0] = '\0';
  if (!Load(std::span<const unsigned char>(data, data ? size : 0))) return 1;
  FreeImageTables();
  return 0;
}
