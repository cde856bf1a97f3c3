// The marker that precedes a program image appended to an executable: the seven bytes "Q2XBW8j".
#pragma once

#include <cstdint>

// The marker packed into one integer, first byte highest. It must never appear as one contiguous
// byte string in the runtime's executable, or the scan for the appended image would find it
// first: stored little-endian, as data or as an immediate, its bytes lie in reverse order. (Seven
// separate byte constants are not enough: an unoptimised build lays them out side by side.)
constexpr uint64_t kPackedMarker = 0x5132584257386Aull;
constexpr int kMarkerLength = 7;

// Byte i of the marker, 0 being the first.
constexpr unsigned char MarkerByte(int i) {
  return static_cast<unsigned char>(kPackedMarker >> (8 * (kMarkerLength - 1 - i)));
}
