#include "vm/marker.h"

#include <cstdint>

#include "vm/instruction.h"

namespace {

// The seven-byte window as one integer, oldest byte highest, compared with the packed marker.
constexpr uint64_t kWindowMask = (uint64_t{1} << (8 * kMarkerLength)) - 1;

}  // namespace

// Reads in blocks, sliding the window over every byte; the file is then positioned just behind
// the first complete occurrence.
bool RENV_FindImage(FILE* file) {
  long base = std::ftell(file);
  if (base < 0) return false;
  unsigned char block[65536];
  uint64_t window = 0;  // seven zero bytes
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
    for (size_t i = 0; i < n; ++i) {
      window = ((window << 8) | block[i]) & kWindowMask;
      if (window == kPackedMarker) return std::fseek(file, base + static_cast<long>(i) + 1, SEEK_SET) == 0;
    }
    base += static_cast<long>(n);
  }
  return false;
}
