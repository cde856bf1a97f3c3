// libFuzzer target: runs arbitrary bytes as a program image.
//
// An input is a raw image or wrapped instruction records (wrapped_image.h); the image runs through
// RENV_RunImage with a step limit, so endless loops end quickly, after the system calls have been
// filtered (command_filter.h). The program's standard output goes to
// /dev/null so that libFuzzer's own report on standard error stays readable.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "command_filter.h"
#include "command_sandbox.h"
#include "wrapped_image.h"
#include "vm/renv.h"

namespace {
// Enough for every seed program; endless loops end within milliseconds even under the sanitizers.
constexpr uint64_t kStepLimit = 50000;
}

// A program may legitimately grow a string or a table until memory runs out (a string that
// doubles 30 times within the step limit), which libFuzzer would report as a failure of its own.
// Allocations above 64 MiB fail instead, so such runs take the interpreter's out-of-memory path
// and end with its runtime error, which is the behaviour worth fuzzing.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RENV_SetStepLimit(kStepLimit);
  renv::fuzz::PrepareCommandSandbox();
  int devNull = ::open("/dev/null", O_WRONLY);
  if (devNull >= 0) {
    ::dup2(devNull, STDOUT_FILENO);
    ::close(devNull);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image = renv::fuzz::ImageForInput({data, size});
  renv::fuzz::FilterSystemCalls(image);
  char arg0[] = "fuzz_vm";
  char arg1[] = "arg";
  char* argv[] = {arg0, arg1, nullptr};
  RENV_RunImage(image.data(), image.size(), 2, argv);
  renv::fuzz::CleanCommandSandbox();
  return 0;
}
