// Builds the image for a fuzz input: raw, or instruction records behind a fixed header.
#include "wrapped_image.h"

namespace renv::fuzz {
namespace {

constexpr size_t kRecordSize = 24;

void PutInt(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, std::string_view s) {
  PutInt(out, static_cast<uint32_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

std::vector<uint8_t> ImageForInput(std::span<const uint8_t> input) {
  if (input.empty() || input[0] != kWrappedMode) return {input.begin(), input.end()};
  std::span<const uint8_t> records = input.subspan(1);
  size_t count = (records.size() + kRecordSize - 1) / kRecordSize;
  std::vector<uint8_t> image;
  image.push_back(0);  // debug flag
  PutInt(image, 1);    // line table: line 1 from instruction 0
  PutInt(image, 0);
  PutInt(image, 1);
  PutInt(image, 1);    // file table: "fuzz" from instruction 0
  PutInt(image, 0);
  PutText(image, "fuzz");
  PutInt(image, static_cast<uint32_t>(kWrappedStrings.size()));
  for (std::string_view s : kWrappedStrings) PutText(image, s);
  PutInt(image, static_cast<uint32_t>(count));
  image.insert(image.end(), records.begin(), records.end());
  image.resize(image.size() + (count * kRecordSize - records.size()), 0);
  return image;
}

}  // namespace renv::fuzz
