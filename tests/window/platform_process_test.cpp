// The real helper runner on ordinary programs: arguments reach the program as they are, its output
// comes back whole, and its exit status and absence are told apart.
#include "window/platform_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace renv::win;

namespace {

int sWaits = 0;
void CountWait() { ++sWaits; }

TEST(PlatformRunHelper, ArgumentsAreNeverInterpretedByAShell) {
  HelperResult r =
      PlatformRunHelper({"printf", "%s|", "$(echo no)", "a;b", "c d", "*", "'q'"}, nullptr);
  EXPECT_EQ(r.exit, HelperExit::kSucceeded);
  EXPECT_EQ(r.output, "$(echo no)|a;b|c d|*|'q'|");
}

TEST(PlatformRunHelper, ExitStatusAndMissingPrograms) {
  const struct {
    std::vector<std::string> args;
    HelperExit exit;
  } cases[] = {
      {{"true"}, HelperExit::kSucceeded},
      {{"false"}, HelperExit::kFailed},
      {{"sh", "-c", "kill -9 $$"}, HelperExit::kFailed},
      {{"renv-no-such-helper-program"}, HelperExit::kNotFound},
      {{"/nonexistent/renv-helper"}, HelperExit::kNotFound},
      {{}, HelperExit::kNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(no arguments)" : c.args.back());
    EXPECT_EQ(PlatformRunHelper(c.args, nullptr).exit, c.exit);
  }
}

// Output larger than a pipe's buffer arrives whole, and the caller is called back while it waits.
TEST(PlatformRunHelper, CollectsLongOutputWhileCallingBack) {
  sWaits = 0;
  HelperResult r =
      PlatformRunHelper({"sh", "-c", "sleep 0.1; head -c 200000 /dev/zero"}, CountWait);
  EXPECT_EQ(r.exit, HelperExit::kSucceeded);
  EXPECT_EQ(r.output, std::string(200000, '\0'));
  EXPECT_GE(sWaits, 2);
}

// The helper's standard input is empty and its standard error goes nowhere.
TEST(PlatformRunHelper, StandardInputIsEmptyAndErrorsAreDiscarded) {
  HelperResult r = PlatformRunHelper({"sh", "-c", "cat; echo oops >&2; echo done"}, nullptr);
  EXPECT_EQ(r.exit, HelperExit::kSucceeded);
  EXPECT_EQ(r.output, "done\n");
}

}  // namespace
