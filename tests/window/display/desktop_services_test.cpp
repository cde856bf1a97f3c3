// Clipboard round trips with another X client (xclip) and the file dialogs (zenity) driven to an
// answer by injected keys, on the tests' private Xvfb.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "window/windowing.h"
#include "xvfb_session.h"

namespace {

struct Freed {
  char* text;
  ~Freed() { std::free(text); }
};

// Runs a shell command on a helper thread while this thread keeps pumping the window (renv's
// window is the clipboard owner and must answer the other client's requests). Its output.
std::string RunWhilePumping(const std::string& command) {
  std::string output;
  std::atomic<bool> done{false};
  std::thread helper([&] {
    if (FILE* p = popen(command.c_str(), "r")) {
      char buffer[256];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
      pclose(p);
    }
    done = true;
  });
  while (!done) {
    WIN_Update();
    usleep(2000);
  }
  helper.join();
  return output;
}

class Desktop : public testing::Test {
 protected:
  void SetUp() override {
    WIN_Init();
    // The display starts here, before any helper thread runs: starting it may spawn the session
    // bus launcher and read its pipes to the end, and a shell forked meanwhile by a helper thread
    // would inherit their write ends and hold that read up until the shell ends.
    WIN_ScreenWidth();
  }
  void TearDown() override {
    if (!WIN_HasWindow()) WIN_Set("t", 64, 48, 0, 1, 64, 48);
    WIN_Close();
  }
};

TEST_F(Desktop, ClipboardWithoutTextIsNull) {
  Freed got{WIN_GetClipboardText()};
  EXPECT_EQ(got.text, nullptr);
}

TEST_F(Desktop, ClipboardToAnotherProgramInUtf8) {
  WIN_Set("clip", 64, 48, 0, 1, 64, 48);
  WIN_SetClipboardText("h\xE9llo \x80");
  EXPECT_EQ(RunWhilePumping("timeout 10 xclip -o -selection clipboard"),
            "h\xC3\xA9llo \xE2\x82\xAC");
  // An empty text leaves the clipboard as it was.
  WIN_SetClipboardText("");
  EXPECT_EQ(RunWhilePumping("timeout 10 xclip -o -selection clipboard"),
            "h\xC3\xA9llo \xE2\x82\xAC");
}

TEST_F(Desktop, ClipboardFromAnotherProgramInWindows1252) {
  // xclip stays behind as the owner until the X server ends.
  ASSERT_EQ(xvfb::Run("printf 'w\\303\\266rld \\342\\202\\254 \\344\\270\\255!' | "
                      "xclip -selection clipboard -i"),
            0);
  // xclip takes the selection in a child process after the command returns; until then the
  // clipboard may be empty or still hold an earlier owner's text.
  const std::string expected = "w\xF6rld \x80 !";  // the CJK character has no byte and is dropped
  std::string got;
  for (int i = 0; i < 100 && got != expected; ++i, usleep(20000)) {
    Freed text{WIN_GetClipboardText()};
    got = text.text ? text.text : "";
  }
  EXPECT_EQ(got, expected);
}

// Waits for the zenity window, focuses it and types keys into it (on a helper thread, while the
// dialog call pumps renv's window). A busy machine may start the dialog slowly and drop early
// keys, so the keys are sent again while the dialog lives; if it still lives after that, it is
// ended, so that a test never hangs. zenity's process is found by its display, as parallel tests
// each have their own X server (its window need not carry a process id).
std::thread Answer(const std::string& keys) {
  return std::thread([keys] {
    xvfb::Run(R"sh(mine() { for p in $(pgrep -x zenity); do
                   tr '\0' '\n' < /proc/$p/environ | grep -qx "DISPLAY=$DISPLAY" && echo $p; done; }
                 timeout 60 xdotool search --sync --onlyvisible --class zenity > /dev/null ||
                   { kill $(mine) 2> /dev/null; exit 1; }
                 for try in 1 2 3 4 5; do
                   sleep 1; [ -n "$(mine)" ] || exit 0
                   id=$(xdotool search --onlyvisible --class zenity | tail -1)
                   [ -n "$id" ] && timeout 10 xdotool windowfocus $id && sleep 0.3 && )sh" + keys + R"sh(
                   sleep 1
                 done
                 sleep 3; kill $(mine) 2> /dev/null)sh");
  });
}

TEST_F(Desktop, OpenDialogReturnsTheChosenExistingFile) {
  char path[] = "/tmp/renv_dialog_XXXXXX.png";
  int fd = mkstemps(path, 4);
  ASSERT_GE(fd, 0);
  close(fd);
  std::thread answer = Answer("xdotool key ctrl+l ctrl+a && xdotool type --delay 10 '" +
                              std::string(path) + "' && sleep 0.5 && xdotool key Return");
  Freed got{WIN_OpenFileDialog("png")};
  answer.join();
  std::remove(path);
  ASSERT_NE(got.text, nullptr);
  EXPECT_STREQ(got.text, path);
}

TEST_F(Desktop, SaveDialogAcceptsANewNameAsTyped) {
  std::string path = "/tmp/renv_dialog_new_" + std::to_string(getpid()) + ".dat";
  std::thread answer = Answer("xdotool key ctrl+a && xdotool type --delay 10 '" + path +
                              "' && sleep 0.5 && xdotool key Return");
  Freed got{WIN_SaveFileDialog(nullptr)};
  answer.join();
  ASSERT_NE(got.text, nullptr);
  EXPECT_EQ(std::string(got.text), path);
  EXPECT_NE(access(path.c_str(), F_OK), 0);  // nothing is created
}

TEST_F(Desktop, CancelledDialogIsNull) {
  std::thread answer = Answer("xdotool key Escape");
  Freed got{WIN_OpenFileDialog("txt")};
  answer.join();
  EXPECT_EQ(got.text, nullptr);
}

}  // namespace

namespace {

// The message box is modal: this thread waits in it while a helper finds the box by its caption,
// gives it the focus (there is no window manager to do that) and presses Return. The key is sent
// again while the box lives.
TEST_F(Desktop, MessageBoxShowsItsCaptionAndReturnsWhenDismissed) {
  std::atomic<bool> returned{false}, found{false};
  std::thread dismiss([&] {
    for (int attempt = 0; attempt < 200 && !returned; ++attempt) {
      usleep(100000);
      const Window box = xvfb::FindWindow("Runtime error");
      if (box == 0) continue;
      found = true;
      xvfb::FocusWindow(box);
      xvfb::Run("sleep 0.2 && xdotool key Return");
    }
  });
  EXPECT_EQ(WIN_MessageBox("Runtime error", "Division by zero in line 3"), 0);
  returned = true;
  dismiss.join();
  EXPECT_TRUE(found) << "no box with the caption was shown";
  EXPECT_EQ(xvfb::FindWindow("Runtime error"), 0u);
}

}  // namespace

#ifdef RENV_TEST_WITHOUT_SDL
// The Xlib backend's own clipboard and message box, beyond what SDL's share with it above.
namespace {

TEST_F(Desktop, XlibClipboardOffersItsTargets) {
  WIN_Set("targets", 64, 48, 0, 1, 64, 48);
  WIN_SetClipboardText("offered");
  EXPECT_EQ(RunWhilePumping("timeout 10 xclip -o -selection clipboard -t TARGETS"), "TARGETS\nUTF8_STRING\n");
  // A target it does not offer is refused, not answered with the text.
  EXPECT_EQ(RunWhilePumping("timeout 10 xclip -o -selection clipboard -t image/png 2>/dev/null"), "");
}

// Every way of dismissing the box, each sent from a helper once the box is there and focused.
TEST_F(Desktop, XlibMessageBoxIsDismissedByKeysAndByAClickOnOk) {
  const struct {
    const char* what;
    std::string (*command)(const xvfb::Geometry& box);
  } ways[] = {
      {"Escape", [](const xvfb::Geometry&) { return std::string("xdotool key Escape"); }},
      {"keypad Enter", [](const xvfb::Geometry&) { return std::string("xdotool key KP_Enter"); }},
      {"click on OK", [](const xvfb::Geometry& b) {
         // OK sits centred 16 pixels above the bottom edge.
         return "xdotool mousemove " + std::to_string(b.x + b.w / 2) + " " + std::to_string(b.y + b.h - 26) +
                " click 1";
       }},
  };
  for (const auto& way : ways) {
    std::atomic<bool> returned{false}, found{false};
    std::thread dismiss([&] {
      for (int attempt = 0; attempt < 100 && !returned; ++attempt) {
        usleep(100000);
        const Window box = xvfb::FindWindow("Dismiss me");
        if (box == 0) continue;
        found = true;
        xvfb::FocusWindow(box);
        usleep(200000);
        xvfb::Run(way.command(xvfb::GetGeometry(box)));
      }
    });
    EXPECT_EQ(WIN_MessageBox("Dismiss me", "one\ntwo"), 0) << way.what;
    returned = true;
    dismiss.join();
    EXPECT_TRUE(found) << way.what;
    EXPECT_EQ(xvfb::FindWindow("Dismiss me"), 0u) << way.what;
  }
}

}  // namespace
#endif
