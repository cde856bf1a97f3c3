#include "vm/marker.h"

#include <cstdint>
#include <cstring>

#include "contract/marker.h"

namespace {

constexpr size_t kBlockSize = 65536;
// A marker that starts in the last bytes of one block ends in the next, so that many bytes are
// carried over and searched again.
constexpr size_t kCarry = kMarkerLength - 1;

// The seven bytes at `p`, first byte highest, as kPackedMarker holds the marker: comparing
// integers keeps the marker out of this executable as a byte string.
uint64_t PackedAt(const unsigned char* p) {
  uint64_t packed = 0;
  for (int i = 0; i < kMarkerLength; ++i) packed = packed << 8 | p[i];
  return packed;
}

}  // namespace

// memchr finds the candidates (the marker's first byte is rare in executables), so the scan costs
// little more than reading the file. The file is then positioned just behind the first complete
// occurrence, as a byte-by-byte sliding window would find it.
bool RENV_FindImage(FILE* file) {
  long base = std::ftell(file);  // file offset of block[0]
  if (base < 0) return false;
  unsigned char block[kCarry + kBlockSize];
  const unsigned char first = MarkerByte(0);
  size_t kept = 0;
  size_t n;
  while ((n = std::fread(block + kept, 1, sizeof block - kept, file)) > 0) {
    const size_t end = kept + n;
    const unsigned char* at = block;
    const unsigned char* stop = block + end;
    while ((at = static_cast<const unsigned char*>(std::memchr(at, first, stop - at)))) {
      if (stop - at < kMarkerLength) break;  // may complete in the next block
      if (PackedAt(at) == kPackedMarker)
        return std::fseek(file, base + (at - block) + kMarkerLength, SEEK_SET) == 0;
      ++at;
    }
    kept = end < kCarry ? end : kCarry;
    std::memmove(block, block + end - kept, kept);
    base += static_cast<long>(end - kept);
  }
  return false;
}
