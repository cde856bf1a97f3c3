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

namespace renv::fuzz {
namespace {

constexpr size_t kMaxNameLength = 8;
constexpr int64_t kMillisecondsPerSleepStep = 1000;

int64_t sFakeMilliseconds;
bool sFilesTouched;
std::string sScratch;  // the scratch directory
std::string sPath;     // the last path handed out

void PumpNothing() {}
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
  sFilesTouched = true;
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

void RemoveScratch() {
  RemoveScratchFiles();
  rmdir(sScratch.c_str());
}

}  // namespace

void PrepareCommandSandbox() {
  char pattern[] = "/tmp/renv-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();  // never fuzz files outside it
  sScratch = pattern;
  std::atexit(RemoveScratch);
  int devNull = open("/dev/null", O_RDONLY);
  if (devNull >= 0) {
    dup2(devNull, STDIN_FILENO);
    close(devNull);
  }
  SYS_SetPumpHooks({PumpNothing, FastSleep, FakeClock});
  SYS_SetFileNameGate(ScratchPath);
}

void CleanCommandSandbox() {
  if (!sFilesTouched) return;
  RemoveScratchFiles();
  sFilesTouched = false;
}

}  // namespace renv::fuzz
