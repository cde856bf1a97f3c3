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
