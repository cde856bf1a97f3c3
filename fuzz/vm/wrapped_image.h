// The second input form of fuzz_vm: bare instruction records, wrapped into a well-formed image.
//
// Random bytes seldom make a valid image header, so most mutations of a raw image end in the
// loader. An input whose first byte is kWrappedMode is instead read as instruction records (a
// last partial record is padded with zeros) and given a fixed header: one line and one file entry
// and the string table kWrappedStrings, so that string operands 0 to 15 name common identifiers.
// Every other input is used as a raw image, which keeps the loader itself under the fuzzer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace renv::fuzz {

inline constexpr uint8_t kWrappedMode = 0xFE;

inline constexpr std::array<std::string_view, 16> kWrappedStrings = {
    "", "a", "b", "c", "i", "k", "n", "t", "x", "next", "self", "args", "10", "9", "abc", "Q2XBW8j"};

// The image to run for a fuzz input.
std::vector<uint8_t> ImageForInput(std::span<const uint8_t> input);

}  // namespace renv::fuzz
