// Allocation failures forced with the hooks of common/allocation.h: whole programs, every command
// family, every allocation of a run in turn. They take milliseconds and run under the sanitizers,
// which is where a null that slipped through would show.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "contract/command_list.h"
#include "common/allocation.h"
#include "program_builder.h"

namespace {

using namespace vmtest;

// Turns the hooks off however the test ends.
struct HookGuard {
  ~HookGuard() { ClearAllocationFailures(); }
};

int32_t Command(std::string_view function) {
  for (int32_t i = 0; i < kCommandCount; ++i) {
    if (kCommands[i].function == function) return i;
  }
  ADD_FAILURE() << "no command " << function;
  return 0;
}

// Pushes the texts and calls the command with them; the result lands in register 0.
void Call(Program& p, std::string_view function, const std::vector<std::string>& texts) {
  for (const std::string& t : texts) p.Op(BC_PUSH_S, p.S(t));
  p.Op(BC_SYS_N_N, Command(function), static_cast<int32_t>(texts.size()));
}

// Calls a file reader on the file that OpenFile(path) gave.
void ReadFrom(Program& p, const char* path, std::string_view reader) {
  Call(p, "OpenFile", {path});
  p.Op(BC_PUSH_R, 0);
  p.Op(BC_SYS_N_N, Command(reader), 1);
}

// Standard input read from another file while it lives.
class StdinFrom {
 public:
  explicit StdinFrom(const char* path) : saved_(dup(0)) {
    int fd = open(path, O_RDONLY);
    dup2(fd, 0);
    close(fd);
    std::clearerr(stdin);
  }
  ~StdinFrom() {
    dup2(saved_, 0);
    close(saved_);
    std::clearerr(stdin);
  }

 private:
  int saved_;
};

constexpr size_t kLimit = size_t{1} << 20;  // requests above 1 MiB fail

// Commands whose result outgrows their arguments: under the size hook each must end the run with
// its own name, never crash on the missing block.
TEST(FailedAllocation, CommandsThatRunOutOfMemoryEndTheRunWithTheirName) {
  const struct {
    const char* what;
    void (*build)(Program& p);
    bool stdinFromZero;
    const char* error;
  } cases[] = {
      {"a replacement that multiplies the text",
       [](Program& p) { Call(p, "ReplaceStr", {std::string(1000, 'a'), "a", std::string(2000, 'b')}); }, false,
       ":1: runtime error: Out of memory (SYS_REPLACE_STR)"},
      {"a line that never ends", [](Program& p) { ReadFrom(p, "/dev/zero", "FileReadLine"); }, false,
       ":1: runtime error: Out of memory (SYS_FILE_READ_LINE)"},
      {"a token that never ends", [](Program& p) { ReadFrom(p, "/dev/zero", "FileRead"); }, false,
       ":1: runtime error: Out of memory (SYS_FILE_READ)"},
      {"a console line that never ends", [](Program& p) { Call(p, "ReadLine", {}); }, true,
       ":1: runtime error: Out of memory (SYS_READ_LINE)"},
      {"captured output larger than memory",
       [](Program& p) { Call(p, "Capture", {"head -c 3000000 /dev/zero | tr '\\000' a"}); }, false,
       ":1: runtime error: Out of memory (SYS_CAPTURE)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Program p;
    c.build(p);
    p.PrintText("not reached");
    p.lines = {{0, 1}};
    HookGuard guard;
    FailAllocationsAbove(kLimit);
    RunResult r;
    if (c.stdinFromZero) {
      StdinFrom zero("/dev/zero");
      r = Execute(p);
    } else {
      r = Execute(p);
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.out, "");
  }
}

// The same requests below the limit succeed: the hook, not the commands, made the runs fail.
TEST(FailedAllocation, TheSameCommandsSucceedBelowTheLimit) {
  Program p;
  Call(p, "ReplaceStr", {std::string(10, 'a'), "a", std::string(2000, 'b')});
  p.Op(BC_LEN_R_R, 1, 0);
  p.Print(1);
  Call(p, "Capture", {"head -c 300000 /dev/zero | tr '\\000' a"});
  p.Op(BC_LEN_R_R, 1, 0);
  p.Print(1);
  HookGuard guard;
  FailAllocationsAbove(kLimit);
  RunResult r = Execute(p);
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.out, "20000\n300000\n");
}

// A program touching every command family that allocates, and the opcodes around them.
Program CommandTour(const std::string& path) {
  Program p;
  p.lines = {{0, 1}};
  const std::string text = "a text longer than the sixty-four bytes of a pool block, with, commas, in it";
  Call(p, "SplitStr", {text, ","});
  p.Op(BC_MOVE_R_R, 5, 0);
  Call(p, "ReplaceStr", {text, "e", "EE"});
  p.Op(BC_MOVE_R_R, 6, 0);
  p.Op(BC_ADD_R_R, 6, 6);
  Call(p, "LeftStr", {text});
  Call(p, "MidStr", {text});
  Call(p, "CreateFile", {path});
  p.Op(BC_MOVE_R_R, 7, 0);
  p.Op(BC_PUSH_R, 7);
  p.Op(BC_PUSH_R, 6);
  p.Op(BC_SYS_N_N, Command("FileWriteLine"), 2);
  p.Op(BC_PUSH_R, 7);
  p.Op(BC_SYS_N_N, Command("FreeFile"), 1);
  ReadFrom(p, path.c_str(), "FileReadLine");
  p.Op(BC_COPY_R_R, 8, 5);
  p.Op(BC_NEWTBL_R, 9);
  p.Print(0);
  return p;
}

// Every allocation request of a run fails in turn (the reserve then covers the retry, as with a
// real shortage): each run must end with the out-of-memory error -- whichever opcode, command or
// loading step met it -- and leave nothing behind for the sanitizers to find.
TEST(FailedAllocation, EveryAllocationOfARunMayFail) {
  std::string path = testing::TempDir() + "renv_failed_allocation_tour.txt";
  Program p = CommandTour(path);
  RunResult clean = Execute(p);  // also fills the block pools as the runs below find them
  ASSERT_EQ(clean.status, 0) << clean.error;
  uint64_t before = AllocationRequests();
  clean = Execute(p);
  uint64_t requests = AllocationRequests() - before;
  ASSERT_EQ(clean.status, 0) << clean.error;
  ASSERT_GT(requests, 10u);

  HookGuard guard;
  std::vector<std::string> seen;
  for (uint64_t n = 1; n <= requests; ++n) {
    FailAllocationNumber(n);
    RunResult r = Execute(p);
    SCOPED_TRACE(n);
    EXPECT_EQ(r.status, 1);
    size_t at = r.error.find("Out of memory (");
    ASSERT_NE(at, std::string::npos) << r.error;
    std::string name = r.error.substr(at);
    if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
  }
  // The failures were met all over the run, not in one place.
  for (const char* where : {"(loading the program image)", "(SYS_SPLIT_STR)", "(SYS_REPLACE_STR)", "(BC_ADD_R_R)",
                            "(SYS_CREATE_FILE)", "(SYS_FILE_READ_LINE)", "(BC_COPY_R_R)"}) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::string("Out of memory ") + where), seen.end()) << where;
  }
  std::remove(path.c_str());
}

}  // namespace
