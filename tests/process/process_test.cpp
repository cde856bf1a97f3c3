// The runner as a process among others: standard output that fails (a reader gone, a full disk, a
// closed descriptor), stop signals, and the bare runner. Each program (programs/*.asm) is assembled
// with renv-asm and run in a scratch directory with the standard descriptors the case sets up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A program that died leaves the test writing into a pipe without reader: a failed assertion, not
// the end of the test binary.
const auto kIgnoreSigpipe = signal(SIGPIPE, SIG_IGN);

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
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// What standard output is for a run.
enum class Output {
  kFile,        // a file in the scratch directory
  kClosedPipe,  // a pipe whose reader has gone
  kFull,        // /dev/full
  kClosed,      // no descriptor 1 at all
};

const char* Name(Output o) {
  switch (o) {
    case Output::kFile: return "file";
    case Output::kClosedPipe: return "closed pipe";
    case Output::kFull: return "/dev/full";
    default: return "closed descriptor";
  }
}

// One program assembled into a scratch directory and started there as ./NAME.
class Program {
 public:
  explicit Program(const std::string& name, bool bare = false) {
    char dir[] = "/tmp/renv_process_XXXXXX";
    dir_ = mkdtemp(dir) ? dir : "";
    path_ = dir_ + "/" + name;
    if (bare) {
      assembled_ = !dir_.empty() && std::system(("cp '" RENV_RUNNER "' '" + path_ + "'").c_str()) == 0;
      return;
    }
    const std::string assemble = "'" RENV_ASM "' '" RENV_PROCESS_PROGRAMS "/" + name + ".asm' -o '" + path_ +
                                 "' --stub '" RENV_RUNNER "'";
    assembled_ = !dir_.empty() && std::system(assemble.c_str()) == 0;
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdinWriter_ >= 0) close(stdinWriter_);
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool assembled() const { return assembled_; }
  std::string File(const std::string& name) const { return dir_ + "/" + name; }

  // Starts the program. Standard input is a pipe the test holds (see WriteInput) when inputPipe,
  // /dev/null otherwise; standard error goes to a file. `ignored` is a signal the program starts
  // with ignored (0 for none).
  void Start(Output output, bool inputPipe = false, int ignored = 0) {
    int input[2] = {-1, -1};
    if (inputPipe && pipe(input) != 0) return;
    int out[2] = {-1, -1};
    if (output == Output::kClosedPipe && pipe(out) != 0) return;
    if (out[0] >= 0) close(out[0]);  // the reader is gone before the program starts
    pid_ = fork();
    if (pid_ == 0) {
      // A clean disposition whatever the test runner has: what the program itself does is tested.
      for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP}) signal(s, SIG_DFL);
      if (ignored) signal(ignored, SIG_IGN);
      if (chdir(dir_.c_str()) != 0) _exit(126);
      int in = inputPipe ? input[0] : open("/dev/null", O_RDONLY);
      dup2(in, 0);
      if (inputPipe) close(input[1]);
      int err = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      switch (output) {
        case Output::kFile: dup2(open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1); break;
        case Output::kClosedPipe: dup2(out[1], 1); break;
        case Output::kFull: dup2(open("/dev/full", O_WRONLY), 1); break;
        case Output::kClosed: close(1); break;
      }
      execl(path_.c_str(), path_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (out[1] >= 0) close(out[1]);
    if (inputPipe) {
      close(input[0]);
      stdinWriter_ = input[1];
    }
  }

  void WriteInput(const std::string& text) {
    ASSERT_EQ(write(stdinWriter_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  void Signal(int signal) { kill(pid_, signal); }

  // True while the main thread sleeps in a system call: for the line echoer, its wait for the next
  // line. A signal sent while it still runs the instructions around the read would end the run at
  // the next instruction instead, with no wait for the read to test.
  bool Sleeping() const {
    const std::string id = std::to_string(pid_);
    const std::string stat = ReadFile("/proc/" + id + "/task/" + id + "/stat");
    const size_t nameEnd = stat.rfind(')');  // the state follows the parenthesised name
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'S';
  }

  bool Running() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, &status_, WNOHANG) == 0) return true;
    pid_ = 0;
    return false;
  }

  // Waits for the end of the program. False after the timeout (it is then still running).
  bool Finish(int seconds) { return WaitFor([&] { return !Running(); }, seconds); }
  int ExitStatus() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
  int TermSignal() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

  std::string Stdout() const { return ReadFile(File("stdout")); }
  std::string Stderr() const { return ReadFile(File("stderr")); }

 private:
  std::string dir_, path_;
  bool assembled_ = false;
  pid_t pid_ = 0;
  int status_ = 0;
  int stdinWriter_ = -1;
};

// ---- Standard output that fails -----------------------------------------------------------------

// Before, a reader that went away killed the process with SIGPIPE before its 100 finished records
// reached the disk, and /dev/full or a closed descriptor let the program print into the void for
// ever with status 0.
TEST(LostOutput, EndsTheRunWithEveryFinishedRecordOnDiskAndStatusOne) {
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += "record " + std::to_string(i) + "\n";
  for (Output output : {Output::kClosedPipe, Output::kFull, Output::kClosed}) {
    SCOPED_TRACE(Name(output));
    Program program("records_then_console");
    ASSERT_TRUE(program.assembled());
    program.Start(output);
    ASSERT_TRUE(program.Finish(30)) << "the program prints on after its output failed";
    EXPECT_EQ(program.TermSignal(), 0);
    EXPECT_EQ(program.ExitStatus(), 1);
    EXPECT_EQ(program.Stderr(), "renv: standard output could not be written; output was lost\n");
    EXPECT_EQ(ReadFile(program.File("records.txt")), expected);
  }
}

// A closed descriptor 1 must not be handed to the program's first file: its console output would
// land in the file.
TEST(LostOutput, ClosedStandardOutputIsNotReusedForTheProgramsFiles) {
  Program program("records_then_console");
  ASSERT_TRUE(program.assembled());
  program.Start(Output::kClosed);
  ASSERT_TRUE(program.Finish(30));
  EXPECT_EQ(ReadFile(program.File("records.txt")).find("console"), std::string::npos);
}

// ---- Stop signals ---------------------------------------------------------------------------------

constexpr size_t kRecordBytes = 64;

// The run ends as when the window is closed: status 0, and the file ends with a whole record (it
// used to be cut at a 4 KiB boundary in the middle of a line).
TEST(StopSignal, EndsTheRunAfterAWholeRecord) {
  const std::string record = "record:0123456789abcdef0123456789abcdef0123456789abcdef01234567\n";
  ASSERT_EQ(record.size(), kRecordBytes);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    Program program("endless_records");
    ASSERT_TRUE(program.assembled());
    program.Start(Output::kFile);
    struct stat st {};
    // A few stdio buffers' worth, so that a cut at a buffer boundary would show.
    ASSERT_TRUE(WaitFor([&] { return stat(program.File("records.txt").c_str(), &st) == 0 && st.st_size > 20000; }, 30));
    program.Signal(signal);
    ASSERT_TRUE(program.Finish(30));
    EXPECT_EQ(program.TermSignal(), 0);
    EXPECT_EQ(program.ExitStatus(), 0);
    const std::string written = ReadFile(program.File("records.txt"));
    ASSERT_GT(written.size(), 20000u);
    EXPECT_EQ(written.size() % kRecordBytes, 0u) << written.size() << " bytes";
    for (size_t at = 0; at < written.size(); at += kRecordBytes) {
      ASSERT_EQ(written.compare(at, kRecordBytes, record), 0) << "at byte " << at;
    }
  }
}

// A loop that calls no command and a one-minute wait both notice the request.
TEST(StopSignal, EndsLoopsWithoutCommandsAndWaits) {
  for (const char* name : {"spin", "long_sleep"}) {
    SCOPED_TRACE(name);
    Program program(name);
    ASSERT_TRUE(program.assembled());
    program.Start(Output::kFile);
    ASSERT_TRUE(WaitFor([&] { return program.Stdout() == "started\n"; }, 10));
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.Finish(10));
    EXPECT_EQ(program.TermSignal(), 0);
    EXPECT_EQ(program.ExitStatus(), 0);
    EXPECT_EQ(program.Stdout(), "started\n");
  }
}

// The instruction under way completes: a console ReadLine that is waiting gets its line, and the
// run stops before the next instruction prints it.
TEST(StopSignal, LetsTheCurrentInstructionFinish) {
  Program program("echo_lines");
  ASSERT_TRUE(program.assembled());
  program.Start(Output::kFile, /*inputPipe=*/true);
  program.WriteInput("first\n");
  ASSERT_TRUE(WaitFor([&] { return program.Stdout() == "first\n" && program.Sleeping(); }, 10));
  program.Signal(SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(program.Running()) << "the line input was cut short";
  program.WriteInput("second\n");
  ASSERT_TRUE(program.Finish(10));
  EXPECT_EQ(program.ExitStatus(), 0);
  EXPECT_EQ(program.Stdout(), "first\n");
}

// A second signal does not wait for the instruction: the process ends by it.
TEST(StopSignal, SecondSignalEndsTheProcessAtOnce) {
  Program program("echo_lines");
  ASSERT_TRUE(program.assembled());
  program.Start(Output::kFile, /*inputPipe=*/true);
  program.WriteInput("first\n");
  ASSERT_TRUE(WaitFor([&] { return program.Stdout() == "first\n" && program.Sleeping(); }, 10));
  program.Signal(SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  program.Signal(SIGINT);
  ASSERT_TRUE(program.Finish(10));
  EXPECT_EQ(program.TermSignal(), SIGINT);
}

// Started with SIGHUP ignored (nohup), the program keeps running through one.
TEST(StopSignal, SignalIgnoredAtStartStaysIgnored) {
  Program program("spin");
  ASSERT_TRUE(program.assembled());
  program.Start(Output::kFile, false, SIGHUP);
  ASSERT_TRUE(WaitFor([&] { return program.Stdout() == "started\n"; }, 10));
  program.Signal(SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(program.Running());
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.Finish(10));
  EXPECT_EQ(program.ExitStatus(), 0);
}

// SIGPIPE is caught, not ignored, so the commands a program starts get the usual disposition.
TEST(StopSignal, ShellCommandsDoNotInheritAnIgnoredSigpipe) {
  Program program("shell_signals");
  ASSERT_TRUE(program.assembled());
  program.Start(Output::kFile);
  ASSERT_TRUE(program.Finish(30));
  EXPECT_EQ(program.ExitStatus(), 0);
  const std::string out = program.Stdout();
  ASSERT_EQ(out.rfind("SigIgn:", 0), 0u) << out;
  const unsigned long long ignored = std::strtoull(out.c_str() + 7, nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << out;
}

// ---- The bare runner ------------------------------------------------------------------------------

TEST(BareRunner, SaysOnStderrThatNoProgramIsAttached) {
  Program program("renv", /*bare=*/true);
  ASSERT_TRUE(program.assembled());
  program.Start(Output::kFile);
  ASSERT_TRUE(program.Finish(10));
  EXPECT_EQ(program.ExitStatus(), 1);
  EXPECT_EQ(program.Stdout(), "");
  EXPECT_EQ(program.Stderr(), "renv: no program is attached to this executable; see renv-asm --help\n");
}

}  // namespace
