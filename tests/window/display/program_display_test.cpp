// Whole programs (programs/*.asm, assembled with renv-asm) run by renv as their own processes on a
// private Xvfb, driven from outside with xdotool: the window line editor fed by typed keys, a click
// latched across a SleepMS, and a console program that never opens a display connection.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "xvfb_session.h"

namespace {

using Clock = std::chrono::steady_clock;

class XvfbEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started"; }
  void TearDown() override { xvfb::Stop(); }
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new XvfbEnvironment);

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WaitFor(const std::function<bool()>& done, int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    if (done()) return true;
    usleep(5000);
  }
  return false;
}

// One program assembled into a scratch directory and run there, standard output to a file.
class Program {
 public:
  explicit Program(const std::string& name) {
    char dir[] = "/tmp/renv_program_XXXXXX";
    dir_ = mkdtemp(dir) ? dir : "";
    path_ = dir_ + "/" + name;
    const std::string assemble = "'" RENV_ASM "' '" RENV_DISPLAY_PROGRAMS "/" + name + ".asm' -o '" + path_ +
                                 "' --stub '" RENV_RUNNER "'";
    assembled_ = !dir_.empty() && std::system(assemble.c_str()) == 0;
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool assembled() const { return assembled_; }

  // Starts the program; display = null keeps the test's own DISPLAY.
  void Start(const char* display = nullptr) {
    const std::string out = dir_ + "/stdout";
    pid_ = fork();
    if (pid_ == 0) {
      if (display) setenv("DISPLAY", display, 1);
      unsetenv("WAYLAND_DISPLAY");
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 2);
      execl(path_.c_str(), path_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = 0;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }

  // Waits for the end of the program; its exit status, or -1 after a timeout (it is then killed).
  int Finish(int seconds) {
    if (WaitFor([&] { return !Running(); }, seconds)) return status_;
    return -1;
  }

  std::string Output() const { return ReadFile(dir_ + "/stdout"); }

 private:
  std::string dir_, path_;
  bool assembled_ = false;
  pid_t pid_ = 0;
  int status_ = -1;
};

// Starts the program and waits for its window with this title; 0 if the program could not be
// assembled or no window appeared.
Window StartOnScreen(Program& program, const std::string& title) {
  if (!program.assembled()) return 0;
  program.Start();
  Window w = 0;
  WaitFor([&] { return (w = xvfb::FindWindow(title)) != 0; }, 20);
  return w;
}

std::vector<uint32_t> ClientPixels(Window w) {
  const xvfb::Geometry g = xvfb::GetGeometry(w);
  return xvfb::Screenshot(g.x, g.y, g.w, g.h);
}

// The last row (of the first `rows`) of a client area `width` pixels wide with a non-black pixel,
// or -1.
int LastLitRow(const std::vector<uint32_t>& pixels, int width, int rows) {
  for (int y = rows - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x)
      if (pixels[static_cast<size_t>(y) * width + x] != 0) return y;
  return -1;
}

void Type(const std::string& xdotoolArguments) {
  ASSERT_EQ(xvfb::Run("xdotool " + xdotoolArguments), 0) << xdotoolArguments;
}

// ---- The line editor ----------------------------------------------------------------------------

TEST(ProgramOnScreen, LineEditorTakesTypedKeysAndLeavesNoCursor) {
  Program program("line_editor");
  const Window w = StartOnScreen(program, "line editor");
  ASSERT_NE(w, 0u);
  constexpr int kWidth = 320, kHalf = 80;

  // The blinking cursor "_" is the first thing the input draws: once it shows, keys are taken.
  int cursorRow = -1;
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<uint32_t> px = ClientPixels(w);
    return px.size() == kWidth * 160u && (cursorRow = LastLitRow(px, kWidth, kHalf)) >= 0;
  }, 20)) << "no cursor appeared";

  // At most 3 bytes: "d" is refused; backspace removes "c"; "x" takes its place.
  Type("type --delay 30 abcd");
  Type("key --delay 30 BackSpace x Return");
  // The numeric input starts on the next line: its cursor lies below the first one.
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<uint32_t> px = ClientPixels(w);
    return px.size() == kWidth * 160u && LastLitRow(px, kWidth, kHalf) > cursorRow;
  }, 20)) << "the numeric input did not start";
  // Digits, one leading "-" and one "." are taken; the second "-", the second "." and letters are not.
  Type("type --delay 30 -- -1-2.3.4x");
  Type("key Return");

  // Both lines are then written again with WriteLine below: the halves must match exactly.
  std::vector<uint32_t> px;
  const bool same = WaitFor([&] {
    px = ClientPixels(w);
    return px.size() == kWidth * 160u && LastLitRow(px, kWidth, 2 * kHalf) >= kHalf &&
           std::equal(px.begin(), px.begin() + kWidth * kHalf, px.begin() + kWidth * kHalf);
  }, 20);
  EXPECT_TRUE(same) << "the input lines differ from the same text written plainly (a cursor left behind?)";

  xvfb::SendDelete(w);
  EXPECT_EQ(program.Finish(20), 0);
  EXPECT_EQ(program.Output(), "abx\n-12.34\n");
}

// ---- The click latch ----------------------------------------------------------------------------

TEST(ProgramOnScreen, ClicksWithinOneSleepAreLatched) {
  Program program("click_latch");
  const Window w = StartOnScreen(program, "click latch");
  ASSERT_NE(w, 0u);
  // White means the program is about to wait 4 seconds: both clicks fall inside that wait.
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<uint32_t> px = ClientPixels(w);
    return !px.empty() && std::all_of(px.begin(), px.end(), [](uint32_t p) { return p == 0xFFFFFF; });
  }, 20));
  const xvfb::Geometry g = xvfb::GetGeometry(w);
  Type("mousemove " + std::to_string(g.x + g.w / 2) + " " + std::to_string(g.y + g.h / 2));
  Type("click 1");
  Type("click 3");
  EXPECT_EQ(program.Finish(20), 0);
  // Left: latched (1), read with clear (1), then up (0). Right: latched (1) until the next wait (0).
  EXPECT_EQ(program.Output(), "1\n1\n0\n1\n0\n");
}

// ---- Console programs and the display -----------------------------------------------------------

// A listening socket posing as X display number n: it records who connects and hangs up on them.
class FakeDisplay {
 public:
  FakeDisplay() {
    for (int n = 700 + static_cast<int>(getpid() % 200); n < 1000 && fd_ < 0; ++n) {
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
      struct stat st;
      if (stat(path.c_str(), &st) == 0 || stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &st) == 0) {
        continue;
      }
      mkdir("/tmp/.X11-unix", 01777);
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
      if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 8) == 0) {
        fd_ = fd;
        path_ = path;
        name_ = ":" + std::to_string(n);
      } else {
        close(fd);
      }
    }
  }
  ~FakeDisplay() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  FakeDisplay(const FakeDisplay&) = delete;
  FakeDisplay& operator=(const FakeDisplay&) = delete;

  const char* name() const { return fd_ >= 0 ? name_.c_str() : nullptr; }

  // Accepts and drops every waiting connection; how many there were so far.
  int Connections() {
    for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0;) {
      close(c);
      ++connections_;
    }
    return connections_;
  }

 private:
  int fd_ = -1;
  int connections_ = 0;
  std::string path_, name_;
};

// Runs the program against the fake display until it ends; the connections it made.
int DisplayConnections(const char* name, std::string* output) {
  FakeDisplay display;
  EXPECT_NE(display.name(), nullptr);
  if (!display.name()) return -1;
  Program program(name);
  EXPECT_TRUE(program.assembled());
  program.Start(display.name());
  EXPECT_TRUE(WaitFor([&] {
    display.Connections();
    return !program.Running();
  }, 30));
  *output = program.Output();
  return display.Connections();
}

TEST(ProgramOnScreen, ConsoleProgramsNeverConnectToTheDisplay) {
  std::string output;
  EXPECT_EQ(DisplayConnections("console_only", &output), 0);
  EXPECT_EQ(output, "console\ndone\n");
  // The counterpart: opening a window does reach for the same display (and, refused, runs on).
  EXPECT_GT(DisplayConnections("window_only", &output), 0);
  EXPECT_EQ(output, "opened\n");
}

}  // namespace
