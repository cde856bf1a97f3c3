// The console runner: finds the program image appended to its own executable and runs it.
//
// Exit status 0 after a run without error; 1 after an error (its text is printed as
// "(renv) <text>"), when standard output could not be written (a line on stderr says so; the run
// stopped at the first lost console output), or when there is no image to run (stdout stays
// empty; a hint goes to stderr, since the bare runner is what a developer finds in build/).
#include <cstdio>

#include "commands/syscmd.h"
#include "main/standard_streams.h"
#include "main/stop_signals.h"
#include "vm/host.h"
#include "vm/marker.h"
#include "vm/renv.h"

// Sanitizer builds keep the full teardown at the end of the run, so their leak checks see it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RENV_FULL_TEARDOWN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define RENV_FULL_TEARDOWN 1
#endif
#endif

int main(int argc, char** argv) {
  if (argc <= 0) return 1;
  ReserveStandardDescriptors();
  // The running executable itself; argv[0] is only a fallback, since it need not be a path that
  // opens (a program started through PATH, or with a made-up argv[0]).
  FILE* self = std::fopen("/proc/self/exe", "rb");
  if (!self && argv[0]) self = std::fopen(argv[0], "rb");
  if (!self) return 1;
  if (!RENV_FindImage(self)) {
    std::fclose(self);
    std::fputs("renv: no program is attached to this executable; see renv-asm --help\n", stderr);
    return 1;
  }
  InstallStopSignals();
  RENV_SetHost(SYS_Host());  // the machine calls the system commands through it
#ifndef RENV_FULL_TEARDOWN
  RENV_SetExitAfterRun(1);
#endif
  const int status = RENV_RunFile(self, argc, argv, 0);
  // The desktop runner waits for a key after an error ("pause"); Linux shells have no such
  // command, and a console program should not hang on error, so nothing is run and nothing waits.
  if (status != 0) std::printf("(renv) %s\n", RENV_Error());
  if (!StandardOutputIntact()) {
    // The error line went where the rest of the output went; stderr is the only witness left.
    if (status != 0) std::fprintf(stderr, "(renv) %s\n", RENV_Error());
    std::fputs("renv: standard output could not be written; output was lost\n", stderr);
    return 1;
  }
  return status;
}
