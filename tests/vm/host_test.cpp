// The host interface: the machine calls commands only through the host it was handed, starts it
// once per run and releases it once, also when the image is refused. Every other test of this
// executable runs with the real command layer as the host, as the console runner does.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "commands/syscmd.h"
#include "contract/command_list.h"
#include "program_builder.h"
#include "vm/host.h"

namespace {

using namespace vmtest;

class CommandHostEnvironment : public testing::Environment {
 public:
  void SetUp() override { RENV_SetHost(SYS_Host()); }
};
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new CommandHostEnvironment);

// A host that records what the machine does with it. Command 0 records its arguments and returns
// their count plus 100; every other number has no command.
struct Recorder {
  int starts = 0;
  int releases = 0;
  std::vector<std::string> calls;  // "argc:arg0,arg1,...,UNSET slot check"
};
Recorder sRecorder;

Variable RecordingCommand(int argc, Variable* args) {
  std::string call = std::to_string(argc) + ":";
  for (int i = 0; i < argc; ++i) call += std::string(ToString(&args[i], 8)) + ",";
  bool restUnset = true;
  for (int i = argc; i < kMinimumArgumentSlots; ++i) restUnset = restUnset && args[i].type == UNSET;
  call += restUnset ? "rest unset" : "rest SET";
  sRecorder.calls.push_back(call);
  Variable result{};
  result.type = NUM;
  result.number = 100 + argc;
  return result;
}

const SystemCommand* StartRecorder() {
  static std::array<SystemCommand, renv::kCommandCount> handlers{};
  handlers[0] = RecordingCommand;
  ++sRecorder.starts;
  return handlers.data();
}
void ReleaseRecorder() { ++sRecorder.releases; }

class HostTest : public testing::Test {
 protected:
  void SetUp() override { sRecorder = {}; }
  void TearDown() override { RENV_SetHost(SYS_Host()); }
};

TEST_F(HostTest, CommandsAreTheHostsAndItStartsAndReleasesOncePerRun) {
  RENV_SetHost({StartRecorder, ReleaseRecorder});
  Program p;
  p.PrintText("a");  // command 0 with one argument
  p.Op(BC_PUSH_R, 0);  // register 0 holds the first call's result
  p.LoadN(1, 7);
  p.Op(BC_PUSH_R, 1);
  p.Op(BC_SYS_N_N, 0, 2);
  p.Op(BC_END);
  for (int run = 1; run <= 2; ++run) {
    RunResult r = Execute(p);
    EXPECT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(sRecorder.starts, run);
    EXPECT_EQ(sRecorder.releases, run);
  }
  std::vector<std::string> once = {"1:a,rest unset", "2:101,7,rest unset"};
  EXPECT_EQ(sRecorder.calls, (std::vector<std::string>{once[0], once[1], once[0], once[1]}));
}

TEST_F(HostTest, ARefusedImageStillReleasesTheHostAndACheckNeverStartsIt) {
  RENV_SetHost({StartRecorder, ReleaseRecorder});
  const std::vector<unsigned char> truncated = {0, 5, 0};
  RunResult r = RunBytes(truncated);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, "Program image is truncated");
  EXPECT_EQ(sRecorder.starts, 1);
  EXPECT_EQ(sRecorder.releases, 1);

  Program p;
  p.PrintText("never");
  p.Op(BC_END);
  std::vector<unsigned char> image = p.Bytes();
  EXPECT_EQ(RENV_CheckImage(image.data(), image.size()), 0);
  EXPECT_EQ(sRecorder.starts, 1);
  EXPECT_EQ(sRecorder.releases, 1);
  EXPECT_TRUE(sRecorder.calls.empty());
}

// Without a host a program still runs; a command call is refused like one to a missing command,
// and only when it is reached.
TEST_F(HostTest, WithoutAHostEveryCommandIsMissing) {
  for (const RENV_Host& none : {RENV_Host{nullptr, nullptr}, RENV_Host{nullptr, ReleaseRecorder}}) {
    RENV_SetHost(none);
    Program p;
    p.lines = {{0, 1}, {3, 2}};
    p.Op(BC_JMP, 3);
    p.PrintText("unreached");  // a trapped call that is jumped over costs nothing
    p.Op(BC_SYS_N_N, 4, 0);    // Clock
    p.Op(BC_END);
    RunResult r = Execute(p);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error, ":2: runtime error: System command 4 doesn't exist (BC_SYS_N_N)");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(sRecorder.starts, 0);
  EXPECT_EQ(sRecorder.releases, 1);
}

}  // namespace
