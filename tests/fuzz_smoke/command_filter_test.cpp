// fuzz_vm's system-call filter: disallowed calls lose their opcode wherever they could start.
#include "command_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "contract/opcodes.h"

namespace renv::fuzz {
namespace {

// A 24-byte system-call record for `command`.
std::vector<uint8_t> SysCall(uint32_t command) {
  std::vector<uint8_t> r(24, 0);
  r[0] = BC_SYS_N_N;
  for (int i = 0; i < 4; ++i) r[8 + i] = static_cast<uint8_t>(command >> (8 * i));
  r[16] = 1;
  return r;
}

TEST(CommandFilter, ClearsOnlyDisallowedCalls) {
  // The shell never runs under the fuzzer, whatever else gets allowed.
  ASSERT_FALSE(kFuzzableCommands[9]);   // System
  ASSERT_FALSE(kFuzzableCommands[10]);  // Capture
  ASSERT_TRUE(kFuzzableCommands[0]);    // Pln
  std::vector<uint32_t> commands = {kCommandCount, 0x100, 0xffffffffu};
  for (uint32_t c = 0; c < kCommandCount; ++c) commands.push_back(c);
  for (uint32_t command : commands) {
    SCOPED_TRACE(command);
    bool kept = command < kCommandCount && kFuzzableCommands[command];
    // At an odd offset too: the filter must not depend on where the runner thinks records start.
    for (size_t offset : {0u, 13u}) {
      std::vector<uint8_t> image(offset, 0xEE);
      std::vector<uint8_t> record = SysCall(command);
      image.insert(image.end(), record.begin(), record.end());
      FilterSystemCalls(image);
      EXPECT_EQ(image[offset], kept ? BC_SYS_N_N : 0);
      EXPECT_TRUE(std::equal(record.begin() + 1, record.end(), image.begin() + offset + 1));  // nothing else
    }
  }
  EXPECT_FALSE(kFuzzableCommands[kUnusedCommandSlot]);
}

TEST(CommandFilter, ARecordCutShortIsCleared) {
  std::vector<uint8_t> image = SysCall(0);
  image.resize(11);  // the command number runs past the end
  FilterSystemCalls(image);
  EXPECT_EQ(image[0], 0);
  std::vector<uint8_t> tail = {0x00, BC_SYS_N_N};
  FilterSystemCalls(tail);
  EXPECT_EQ(tail[1], BC_SYS_N_N);  // a lone opcode low byte at the end has no high byte: no record
}

}  // namespace
}  // namespace renv::fuzz
