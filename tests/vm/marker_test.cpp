// Finding the appended image: the marker scan.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "contract/marker.h"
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

// The first marker by the rule itself: a seven-byte window slid one byte at a time.
long ReferenceScan(const std::vector<unsigned char>& bytes) {
  std::vector<unsigned char> m = Marker();
  for (size_t end = m.size(); end <= bytes.size(); ++end) {
    if (std::equal(m.begin(), m.end(), bytes.begin() + static_cast<long>(end - m.size())))
      return static_cast<long>(end);
  }
  return -1;
}

TEST(Marker, SameFirstOccurrenceAcrossReadBlocks) {
  // The scan reads 64 KiB blocks: markers (and decoys: the first byte alone, six of seven bytes)
  // that start just before, on and after a block boundary, and a file ending mid-marker.
  constexpr long kBlock = 65536;
  std::vector<unsigned char> m = Marker();
  struct Case {
    long decoyAt;   // -1: none; else the first six marker bytes here
    long markerAt;  // -1: none
    long size;
  };
  const Case cases[] = {
      {-1, kBlock - 7, kBlock + 10}, {-1, kBlock - 6, kBlock + 10}, {-1, kBlock - 3, kBlock + 10},
      {-1, kBlock - 1, kBlock + 10}, {-1, kBlock, kBlock + 10},     {-1, 2 * kBlock - 4, 3 * kBlock},
      {kBlock - 3, kBlock + 3, 2 * kBlock}, {kBlock - 6, kBlock, 2 * kBlock},
      {kBlock - 2, -1, kBlock + 4},  // six bytes straddling the boundary, then the end
      {-1, -1, 3 * kBlock + 5},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes(static_cast<size_t>(c.size));
    // Filler full of the marker's first byte, so that every block has candidates to reject.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 5 == 0 ? m[0] : static_cast<unsigned char>(i);
    if (c.decoyAt >= 0) std::copy(m.begin(), m.end() - 1, bytes.begin() + c.decoyAt);
    if (c.markerAt >= 0) std::copy(m.begin(), m.end(), bytes.begin() + c.markerAt);
    const long expected = ReferenceScan(bytes);
    EXPECT_EQ(expected, c.markerAt < 0 ? -1 : c.markerAt + 7);
    EXPECT_EQ(ScanBytes(bytes), expected) << "marker at " << c.markerAt << ", decoy at " << c.decoyAt;
  }
}

TEST(Marker, ScanStartsAtTheCurrentPosition) {
  std::vector<unsigned char> m = Marker();
  std::vector<unsigned char> bytes = m;  // a marker before the start is not seen
  bytes.insert(bytes.end(), 70000, 'x');
  bytes.insert(bytes.end(), m.begin(), m.end());
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fseek(f, 3, SEEK_SET);
  EXPECT_TRUE(RENV_FindImage(f));
  EXPECT_EQ(std::ftell(f), static_cast<long>(bytes.size()));
  std::fclose(f);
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
