// libFuzzer target: runs arbitrary bytes as a program image.
//
// An input is a raw image or wrapped instruction records (wrapped_image.h); the image runs through
// RENV_RunImage with a step limit, so endless loops end quickly, after the system calls have been
// filtered (command_filter.h). The program's standard output is counted and thrown away, so that
// libFuzzer's own report on standard error stays readable.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "../stall_timeout.h"
#include "command_filter.h"
#include "common/allocation.h"
#include "command_sandbox.h"
#include "commands/syscmd.h"
#include "wrapped_image.h"
#include "vm/host.h"
#include "vm/renv.h"

namespace {
// Enough for every seed program; endless loops end within milliseconds even under the sanitizers.
constexpr uint64_t kStepLimit = 50000;

// The step limit bounds instructions, not what one instruction prints: a loop that pushes a value
// and dumps the whole value stack prints a quadratic number of lines (25 s for one input found so
// far). Past this much output in one input the run is asked to stop, as closing its window would,
// and ends after the current instruction.
constexpr size_t kMaxOutputBytes = size_t{1} << 20;
size_t sOutputBytes;

ssize_t CountOutput(void*, const char*, size_t n) {
  sOutputBytes += n;
  if (sOutputBytes > kMaxOutputBytes) RENV_RequestStop();
  return static_cast<ssize_t>(n);
}

// Unbuffered, so that every write is counted while the run that made it is still going: a stop
// requested by the flush after the run would carry over into the next input.
void CountStandardOutput() {
  cookie_io_functions_t functions{nullptr, CountOutput, nullptr, nullptr};
  if (FILE* counted = fopencookie(nullptr, "w", functions)) {
    setvbuf(counted, nullptr, _IONBF, 0);
    stdout = counted;
  }
}
}  // namespace

// A program may legitimately grow a string or a table until memory runs out (a string that
// doubles 30 times within the step limit), which libFuzzer would report as a failure of its own.
// Allocations above 64 MiB fail instead, so such runs take the interpreter's out-of-memory path
// and end with its runtime error, which is the behaviour worth fuzzing.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // A slow input is a finding: nothing a program does within the step limit takes this long.
  renv::fuzz::AddDefaultTimeout(argc, argv, "-timeout=20");
  // Every call may ask for a local table of up to 2^31 buckets, taken as given, and calls nest
  // 16,384 deep. In a release build an untouched bucket array costs address space only; under
  // ASan every large block is mapped, its shadow poisoned and later quarantined, so a subroutine
  // calling itself with a large count took 30 to 140 s per input. Capping the runtime's blocks at
  // 64 KiB (8,192 buckets, or a 64 KiB string) sends larger requests down the out-of-memory path,
  // which is worth fuzzing too, and keeps every input within milliseconds.
  FailAllocationsAbove(size_t{1} << 16);
  RENV_SetStepLimit(kStepLimit);
  RENV_SetHost(SYS_Host());
  renv::fuzz::PrepareCommandSandbox();
  int devNull = ::open("/dev/null", O_WRONLY);
  if (devNull >= 0) {
    ::dup2(devNull, STDOUT_FILENO);
    ::close(devNull);
  }
  CountStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image = renv::fuzz::ImageForInput({data, size});
  renv::fuzz::FilterSystemCalls(image);
  char arg0[] = "fuzz_vm";
  char arg1[] = "arg";
  char* argv[] = {arg0, arg1, nullptr};
  sOutputBytes = 0;
  RENV_RunImage(image.data(), image.size(), 2, argv);
  renv::fuzz::CleanCommandSandbox();
  return 0;
}
