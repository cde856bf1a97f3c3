// Commands whose result or buffer cannot be allocated: they give UNSET with the out-of-memory flag
// up (the interpreter then ends the run naming them), never a null string or a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_call.h"
#include "commands/files.h"
#include "commands/image_commands.h"
#include "commands/strings.h"
#include "common/allocation.h"
#include "vm/collector.h"

namespace {

using cmdtest::Arg;

const std::string kLong(100, 'x');  // longer than any pool block, so its copies come from the policy

// Calls the command as cmdtest::Call does, with requests above 64 bytes failing from the moment the
// arguments are in place: what fails is the command's own allocation.
Variable CallStarved(SystemCommand command, const std::vector<Arg>& args) {
  Variable result = cmdtest::Call(command, args, [] {
    ArmMemoryReserve();
    FailAllocationsAbove(64);
  });
  ClearAllocationFailures();
  return result;
}

TEST(CommandsOutOfMemory, ResultsThatCannotBeAllocatedAreUnsetWithTheFlagUp) {
  std::string path = testing::TempDir() + "renv_commands_oom.txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "%s\n", kLong.c_str());
  std::fclose(f);
  SYS_InitFiles();
  // One handle for each reader, so that neither reads behind where the other stopped.
  Variable lines = cmdtest::Call(OpenFile, {path.c_str()});
  Variable tokens = cmdtest::Call(OpenFile, {path.c_str()});
  ASSERT_EQ(lines.type, NUM);
  ASSERT_EQ(tokens.type, NUM);
  const std::string twoPieces = kLong + "," + kLong;
  const std::string imageName = kLong + ".bmp";

  const struct {
    const char* name;
    SystemCommand command;
    std::vector<Arg> args;
  } cases[] = {
      {"LeftStr", LeftStr, {kLong.c_str(), 90}},
      {"RightStr", RightStr, {kLong.c_str(), 1}},
      {"MidStr", MidStr, {kLong.c_str(), 0, 99}},
      {"ReplaceStr", ReplaceStr, {"ab", "b", kLong.c_str()}},
      {"SplitStr", SplitStr, {twoPieces.c_str(), ","}},
      {"FileReadLine", FileReadLine, {lines.number}},
      {"FileRead", FileRead, {tokens.number}},
      {"SaveImage", SaveImage, {1, imageName.c_str()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cmdtest::Result r(CallStarved(c.command, c.args));
    // SplitStr keeps the table it made: the run ends after the command anyway.
    if (c.command == SplitStr) {
      ASSERT_EQ(r.v.type, TBL);
      EXPECT_EQ(r.v.table->entries, 0);
      HT_FreeReleasing(r.v.table, DropTableEntry);
      r.v.type = UNSET;
    } else {
      EXPECT_TRUE(r.IsUnset()) << r.Text();
    }
    EXPECT_TRUE(gOutOfMemory);
  }
  DropMemoryReserve();
  SYS_ReleaseFiles();
  std::remove(path.c_str());
}

}  // namespace
