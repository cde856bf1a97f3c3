// The console runner: finds the program image appended to its own executable and runs it.
//
// Exit status 0 after a run without error; 1 after an error (its text is printed as
// "(renv) <text>"), or silently when there is no image to run.
#include <cstdio>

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
  // The running executable itself; argv[0] is only a fallback, since it need not be a path that
  // opens (a program started through PATH, or with a made-up argv[0]).
  FILE* self = std::fopen("/proc/self/exe", "rb");
  if (!self && argv[0]) self = std::fopen(argv[0], "rb");
  if (!self) return 1;
  if (!RENV_FindImage(self)) {
    std::fclose(self);
    return 1;
  }
#ifndef RENV_FULL_TEARDOWN
  RENV_SetExitAfterRun(1);
#endif
  if (RENV_RunFile(self, argc, argv, 0) == 0) return 0;
  std::printf("(renv) %s\n", RENV_Error());
  // The desktop runner waits for a key here ("pause"); Linux shells have no such command, and a
  // console program should not hang on error, so nothing is run and nothing waits.
  std::fflush(stdout);
  return 1;
}
