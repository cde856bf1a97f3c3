// The system-call filter: a byte scan, so that it agrees with any reading of the image.
#include "command_filter.h"

#include "contract/opcodes.h"

namespace renv::fuzz {

void FilterSystemCalls(std::span<uint8_t> image) {
  // Record layout: opcode (2 bytes, little-endian) at 0, command number (low 4 bytes of A) at 8.
  constexpr size_t kCommandOffset = 8;
  for (size_t p = 0; p + 1 < image.size(); ++p) {
    if (image[p] != (BC_SYS_N_N & 0xff) || image[p + 1] != (BC_SYS_N_N >> 8)) continue;
    bool allowed = false;
    if (p + kCommandOffset + 4 <= image.size()) {
      uint32_t command = 0;
      for (int i = 0; i < 4; ++i) command |= static_cast<uint32_t>(image[p + kCommandOffset + i]) << (8 * i);
      allowed = command < kFuzzableCommands.size() && kFuzzableCommands[command];
    }
    if (!allowed) image[p] = 0;
  }
}

}  // namespace renv::fuzz
