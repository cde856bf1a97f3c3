// Finding the appended image: the marker scan.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "vm/instruction.h"
#include "vm/marker.h"

namespace {

// The marker, assembled at run time so that this test binary does not contain it either.
std::vector<unsigned char> Marker() {
  std::vector<unsigned char> marker;
  for (int i = 0; i < kMarkerLength; ++i) marker.push_back(MarkerByte(i));
  return marker;
}

// Scans `bytes`; returns the position after the marker, or -1.
long ScanBytes(const std::vector<unsigned char>& bytes) {
  FILE* f = std::tmpfile();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  long at = RENV_FindImage(f) ? std::ftell(f) : -1;
  std::fclose(f);
  return at;
}

TEST(Marker, FoundAfterPartialOverlapsAndNotInAPrefix) {
  std::vector<unsigned char> m = Marker();
  std::vector<unsigned char> bytes{'x', 'y'};
  bytes.insert(bytes.end(), m.begin(), m.begin() + 6);  // the first six bytes only
  bytes.insert(bytes.end(), m.begin(), m.end());        // then the whole marker
  bytes.push_back(1);                                   // the image
  EXPECT_EQ(ScanBytes(bytes), 2 + 6 + 7);
  bytes.resize(2 + 6 + 6);                              // cut inside the marker
  EXPECT_EQ(ScanBytes(bytes), -1);
  EXPECT_EQ(ScanBytes({}), -1);
  EXPECT_EQ(ScanBytes(m), 7);                           // the marker at the very start
}

std::string ExecutableDir() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<size_t>(n));
  return p.substr(0, p.rfind('/'));
}

TEST(Marker, TheRunnerAndThisBinaryHoldNoMarker) {
  // The runner sits one folder above the test executables (build/renv, build/tests/vm_tests).
  for (std::string path : {std::string("/proc/self/exe"), ExecutableDir() + "/../renv"}) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      ADD_FAILURE() << "cannot open " << path << " (build the renv target)";
      continue;
    }
    EXPECT_FALSE(RENV_FindImage(f)) << path;
    std::fclose(f);
  }
}

}  // namespace
