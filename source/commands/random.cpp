// Rnd and Randomize over the 32-bit linear congruential generator.
#include "commands/random.h"

#include "commands/command_args.h"
#include "commands/run_state.h"

namespace {

SysRandomState& sRandom = gSys.random;

// lo + (r mod (hi - lo + 1)) without overflow: the distance is taken in unsigned 64 bits, where
// the full 64-bit range wraps to 0 and every draw fits as is.
int64_t DrawInRange(int64_t lo, int64_t hi, int32_t r) {
  uint64_t width = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
  uint64_t offset = width == 0 ? static_cast<uint64_t>(r) : static_cast<uint64_t>(r) % width;
  return static_cast<int64_t>(static_cast<uint64_t>(lo) + offset);
}

}  // namespace

void SYS_ResetRandom() { sRandom = SysRandomState{}; }

int32_t SYS_NextRandom() {
  sRandom.next = sRandom.next * 1103515245u + 12345u;
  return static_cast<int32_t>((sRandom.next >> 16) & 32767u);
}

Variable Rnd(int32_t argc, Variable* args) {
  int32_t r = SYS_NextRandom();
  if (argc == 1) {
    int64_t n = FloorArg(&args[0]);
    if (n == 0) return NumberResult(0);
    if (n > 0) return NumberResult(static_cast<double>(r % n));
    // -(r mod -n), with -n taken in unsigned so that INT64_MIN has a magnitude.
    uint64_t magnitude = 0 - static_cast<uint64_t>(n);
    // Negated as an integer: a draw of 0 gives 0, never -0.
    int64_t draw = static_cast<int64_t>(static_cast<uint64_t>(r) % magnitude);
    return NumberResult(static_cast<double>(-draw));
  }
  if (argc == 2) {
    int64_t a = FloorArg(&args[0]);
    int64_t b = FloorArg(&args[1]);
    int64_t lo = a < b ? a : b;
    int64_t hi = a < b ? b : a;
    return NumberResult(static_cast<double>(DrawInRange(lo, hi, r)));
  }
  return NumberResult(r / 32768.0);
}

Variable Randomize(int32_t, Variable* args) {
  sRandom.next = static_cast<uint32_t>(static_cast<uint64_t>(FloorArg(&args[0])));
  return UnsetResult();
}
