// A per-input time limit that a target sets for itself, so that an input the code under test
// never finishes is reported as a timeout finding on every run, however the fuzzer is started.
// libFuzzer reads its flags after LLVMFuzzerInitialize; a -timeout given on the command line
// comes later in the argument list and still wins.
#pragma once

#include <cstring>
#include <vector>

namespace renv::fuzz {

inline void AddDefaultTimeout(int* argc, char*** argv, const char* flag) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-timeout=", 9) == 0) return;
  }
  static std::vector<char*> sArgs;
  sArgs.assign(*argv, *argv + *argc);
  sArgs.insert(sArgs.begin() + 1, const_cast<char*>(flag));
  sArgs.push_back(nullptr);
  *argc += 1;
  *argv = sArgs.data();
}

}  // namespace renv::fuzz
