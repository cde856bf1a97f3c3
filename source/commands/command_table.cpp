// The command table: command number -> function, filled by SYS_Init from the list below.
//
// The numbering is renv::kCommands (commands/command_list.h), a fixed contract with compiled
// programs. Each command is declared and installed here, one line each; a number whose command is
// not installed keeps a null slot, which the loader treats as "no such command".
#include <array>

#include "commands/command_list.h"
#include "commands/syscmd.h"
#include "vm/renv.h"

// --- Commands ---------------------------------------------------------------------------------

Variable Pln(int argc, Variable* args);

namespace {

struct Installation {
  int index;
  SystemCommand function;
};

constexpr Installation kInstalled[] = {
    {0, Pln},  // SYS_PLN
};

}  // namespace

// --- Module state -----------------------------------------------------------------------------

static std::array<SystemCommand, renv::kCommandCount> sSystemCommandFunctions;
static int32_t sRunning;

// --- Life of the module -----------------------------------------------------------------------

SystemCommand* SYS_Init() {
  sRunning = 1;
  // The other command groups start here (clock origin, input state, file registry), then
  // WIN_Init and AUD_Init, once those layers are linked into the runner.
  sSystemCommandFunctions.fill(nullptr);
  for (const Installation& c : kInstalled) {
    if (renv::IsInstalledCommand(c.index)) sSystemCommandFunctions[c.index] = c.function;
  }
  return sSystemCommandFunctions.data();
}

void SYS_Release() {
  // Files, then WIN_Close and AUD_Close, once those layers are linked into the runner.
}

void SYS_TerminateProgram() {
  sRunning = 0;
  TerminateProgram();
}

int SYS_IsRunning() { return sRunning; }
