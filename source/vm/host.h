// The host: what the machine needs from the layer that implements the system commands.
//
// The machine knows commands only by number (contract/command_list.h) and calls them through the
// handler table its host hands over at the start of every run; it never includes the command
// layer. The command layer implements this interface (SYS_Host in commands/syscmd.h), and
// whoever links the two -- the console runner, the tests, the fuzzer -- installs it with
// RENV_SetHost before the first run.
//
// Calling convention of a command, as the machine guarantees it:
//   - A command gets argc and a pointer to its arguments, the top argc value-stack slots:
//     args[0] is the first argument in source order, args[argc - 1] the last.
//   - The slots from args[argc] up to args[kMinimumArgumentSlots - 1] hold UNSET, so a command may
//     read its required arguments without checking argc.
//   - The result is a complete Variable, which lands in register 0; a STR result holds one
//     reference to its string (vm/value.h), a TBL result comes from NewHashTable (vm/collector.h).
//   - After the call the machine pops the arguments and drops every string they still hold.
//   - A command reports a failure through RuntimeError (vm/errors.h) and returns normally; the run
//     stops after the call. One that runs out of memory raises the allocation flag
//     (common/allocation.h) and the run ends with "Out of memory (SYS_...)" naming it.
#pragma once

#include "vm/value.h"

using SystemCommand = Variable (*)(int argc, Variable* args);

// Every call sees at least this many argument slots: the ones above argc are UNSET. No command
// requires more arguments than this.
constexpr int kMinimumArgumentSlots = 16;

struct RENV_Host {
  // Starts the host's modules for a run and returns its handlers, indexed by command number
  // (renv::kCommandCount entries; null for a number without a command, which the loader refuses
  // to call). Called at the start of RENV_RunFile and RENV_RunImage, before the image is read.
  const SystemCommand* (*start)();
  // Closes what the commands opened. Called once at the end of every run, also when the image
  // could not be loaded.
  void (*release)();
};

// Installs the host of the following runs. Without a host (the start of the process) a run starts
// and releases nothing and has no commands: every command call is refused at load as one naming a
// missing command, and fails only if it is reached. A null member is skipped; a null `start`
// means no commands.
void RENV_SetHost(const RENV_Host& host);
