// Fuzzing sandbox for the system commands (see command_sandbox.h).
#include "command_sandbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/files.h"
#include "commands/pump.h"
#include "commands/syscmd.h"

namespace renv::fuzz {
namespace {

constexpr size_t kMaxNameLength = 8;
constexpr int64_t kMillisecondsPerSleepStep = 1000;
// Window line input waits for keys that never come here, and the step limit does not reach
// inside a command: after this many message pumps in one run the program is ended as if its
// window were closed. Every wait pumps once per 1 ms step, and the fake clock makes a whole
// minute of waiting take only 60 pumps: only runs that wait over five hours in all are cut short.
constexpr int32_t kMaxPumpsPerRun = 20000;

int64_t sFakeMilliseconds;
int32_t sPumps;
bool sFilesTouched;
std::string sScratch;  // the scratch directory
std::string sPath;     // the last path handed out

void PumpNothing() {
  if (++sPumps == kMaxPumpsPerRun) SYS_TerminateProgram();
}
void FastSleep(int32_t ms) { sFakeMilliseconds += (ms > 0 ? ms : 1) * kMillisecondsPerSleepStep; }
MonotonicTime FakeClock() { return {sFakeMilliseconds / 1000, (sFakeMilliseconds % 1000) * 1000000}; }

// A plain short name becomes a path in the scratch directory; any other name is refused.
const char* ScratchPath(const char* name) {
  size_t n = std::strlen(name);
  if (n == 0 || n > kMaxNameLength || name[0] == '.') return nullptr;
  for (size_t i = 0; i < n; ++i) {
    char c = name[i];
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-' || c == '.';
    if (!plain) return nullptr;
  }
  if (!sFilesTouched) {
    // Made per input and removed after it, so that no directory outlives the fuzzer, however
    // libFuzzer ends the process.
    char pattern[] = "/tmp/renv-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) return nullptr;
    sScratch = pattern;
    sFilesTouched = true;
  }
  sPath = sScratch + "/" + name;
  return sPath.c_str();
}

void RemoveScratchFiles() {
  DIR* dir = opendir(sScratch.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] != '.') unlink((sScratch + "/" + e->d_name).c_str());
  }
  closedir(dir);
}

}  // namespace

void PrepareCommandSandbox() {
  int devNull = open("/dev/null", O_RDONLY);
  if (devNull >= 0) {
    dup2(devNull, STDIN_FILENO);
    close(devNull);
  }
  SYS_SetPumpHooks({PumpNothing, FastSleep, FakeClock});
  SYS_SetFileNameGate(ScratchPath);
}

void CleanCommandSandbox() {
  sPumps = 0;
  if (!sFilesTouched) return;
  RemoveScratchFiles();
  rmdir(sScratch.c_str());
  sFilesTouched = false;
}

}  // namespace renv::fuzz
