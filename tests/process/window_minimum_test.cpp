// A resizable window asking for a minimum size no screen has, on a private Xvfb: the minimum is
// clamped to the screen's work area. It used to end in a SIGSEGV (32768), in X's BadValue ending
// the process (65536), or in a window surface of 1.5 GB (20000).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "xvfb_session.h"

namespace {

class XvfbEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started"; }
  void TearDown() override { xvfb::Stop(); }
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// Opens a resizable 100 x 100 window with the given minimum, draws into it, waits, and reports the
// window's minimum size hint as the window system holds it before saying "alive".
std::string Source(int minimum) {
  const std::string m = std::to_string(minimum);
  return "    PUSH_S \"huge minimum\"\n"
         "    PUSH_N 100\n    PUSH_N 100\n    PUSH_N 0\n    PUSH_N 0\n"
         "    PUSH_N " + m + "\n    PUSH_N " + m + "\n"
         "    SYS_N_N SET_WINDOW, 7\n"
         "    PUSH_N 10\n    PUSH_N 10\n    PUSH_N 50\n    PUSH_N 50\n    SYS_N_N DRAW_RECT, 4\n"
         "    PUSH_N 1000\n    SYS_N_N SLEEP_MS, 1\n"
         "    PUSH_S \"alive\"\n    SYS_N_N PLN, 1\n    END\n";
}

struct Outcome {
  int status = -1;         // exit status, -1 when ended by a signal or not at all
  long maxRssKiB = 0;      // peak resident memory
  int minW = -1, minH = -1;  // the window's minimum size hint, seen while it was open
  std::string output;
};

Outcome RunWithMinimum(int minimum) {
  Outcome o;
  char dir[] = "/tmp/renv_window_minimum_XXXXXX";
  if (!mkdtemp(dir)) return o;
  const std::string d = dir;
  std::ofstream(d + "/p.asm") << Source(minimum);
  const std::string assemble = "'" RENV_ASM "' '" + d + "/p.asm' -o '" + d + "/p' --stub '" RENV_RUNNER "'";
  if (std::system(assemble.c_str()) != 0) return o;
  const pid_t pid = fork();
  if (pid == 0) {
    unsetenv("WAYLAND_DISPLAY");
    if (!freopen((d + "/stdout").c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    execl((d + "/p").c_str(), "p", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  pid_t done = 0;
  while ((done = wait4(pid, &status, WNOHANG, &usage)) == 0 && std::chrono::steady_clock::now() < end) {
    if (o.minW < 0) {
      if (Window w = xvfb::FindWindow("huge minimum")) xvfb::MinimumSize(w, &o.minW, &o.minH);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  } else {
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.maxRssKiB = usage.ru_maxrss;
  }
  std::ifstream in(d + "/stdout");
  std::stringstream s;
  s << in.rdbuf();
  o.output = s.str();
  std::system(("rm -rf '" + d + "'").c_str());
  return o;
}

TEST(HugeMinimumWindowSize, IsClampedToTheScreen) {
  for (int minimum : {32768, 65536, 20000}) {
    SCOPED_TRACE(minimum);
    const Outcome o = RunWithMinimum(minimum);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.output, "alive\n");
    // The window was seen with a minimum the screen can hold (the frame may add a little).
    EXPECT_GT(o.minW, 0);
    EXPECT_LE(o.minW, xvfb::kScreenWidth);
    EXPECT_LE(o.minH, xvfb::kScreenHeight);
    // A screen-sized surface and back buffer are a few MiB; 20000 x 20000 was 1.5 GB.
    EXPECT_LT(o.maxRssKiB, 256 * 1024);
  }
}

}  // namespace
