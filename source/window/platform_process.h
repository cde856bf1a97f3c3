// The seam between the desktop services and the operating system's processes: running a helper
// program (the file dialogs are separate programs) and collecting what it prints.
// platform_process.cpp implements it with posix_spawn; the logic above it is plain code that
// takes the runner as a function, so that tests drive it with a fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace renv::win {

enum class HelperExit : uint8_t {
  kNotFound,   // the program is not installed (or could not be started at all)
  kFailed,     // it ran and exited with a status other than 0, or was killed
  kSucceeded,  // exit status 0
};

struct HelperResult {
  HelperExit exit;
  std::string output;  // everything it wrote to its standard output, unconverted
};

// Runs args[0], looked up on PATH, with args as its argument vector: never through a shell, so no
// argument is ever split or interpreted. Standard input is /dev/null and standard error is
// discarded. Blocks until the program ends, calling whileWaiting (if not null) about every 15 ms
// meanwhile, so the caller's window keeps answering. An empty args is kNotFound.
HelperResult PlatformRunHelper(const std::vector<std::string>& args, void (*whileWaiting)());

}  // namespace renv::win
