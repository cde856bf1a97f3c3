// Two different programs run one after the other in one process give the same results as each run
// alone: the second program's output and its back buffer, pixel for pixel, do not depend on what
// the first one changed (colour, caret, justification, auto-redraw, drawing target, font, window
// size, random seed, open files, frame pacing).
//
// The window is SDL's offscreen display, and the waits run on a fake clock (the pump hooks), so
// the pacing results and Clock are the same in every run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assembler.h"
#include "commands/pump.h"
#include "commands/syscmd.h"
#include "image/tovrik_image.h"
#include "image_format.h"
#include "vm/host.h"
#include "vm/renv.h"

namespace {

// The console runner's host: the real command layer.
class CommandHostEnvironment : public testing::Environment {
 public:
  void SetUp() override { RENV_SetHost(SYS_Host()); }
};
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new CommandHostEnvironment);

// Leaves as much changed as a program can: a window of another size, a translucent red colour,
// auto-redraw off, a caret, right justification, an image as the drawing target, a font id without
// a font, a clip rectangle, a random seed, an open file, and a pacer schedule.
constexpr const char* kChangesEverything = R"asm(
    PUSH_S "first"
    PUSH_N 100
    PUSH_N 80
    SYS_N_N SET_WINDOW, 3
    PUSH_N 255
    PUSH_N 0
    PUSH_N 0
    PUSH_N 128
    SYS_N_N SET_COLOR, 4
    PUSH_N 0
    SYS_N_N SET_REDRAW, 1
    PUSH_N 30
    PUSH_N 20
    SYS_N_N SET_CARET, 2
    PUSH_N 1
    SYS_N_N SET_JUSTIFICATION, 1
    PUSH_N 2
    PUSH_N 3
    PUSH_N 40
    PUSH_N 30
    SYS_N_N SET_IMAGE_CLIP_RECT, 4
    PUSH_N 16
    PUSH_N 16
    SYS_N_N CREATE_IMAGE, 2
    PUSH_R r0
    SYS_N_N SET_IMAGE, 1
    PUSH_N 7
    SYS_N_N SET_FONT, 1
    PUSH_N 12345
    SYS_N_N RANDOMIZE, 1
    PUSH_S "left-open.txt"
    SYS_N_N CREATE_FILE, 1
    PUSH_N 2
    SYS_N_N FRAME_SLEEP_MS, 1
    PUSH_N 2
    SYS_N_N FRAME_SLEEP_MS, 1
    PUSH_S "first done"
    SYS_N_N PLN, 1
    END
)asm";

// Draws, writes, prints and paces with every setting at its initial value, then saves the back
// buffer as "screen.png".
constexpr const char* kDrawsAndPrints = R"asm(
    PUSH_S "second"
    PUSH_N 64
    PUSH_N 48
    SYS_N_N SET_WINDOW, 3
    SYS_N_N IMAGE_WIDTH, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N IMAGE_HEIGHT, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 0
    PUSH_N 0
    PUSH_N 63
    PUSH_N 47
    SYS_N_N DRAW_LINE, 4
    PUSH_N 50
    PUSH_N 2
    PUSH_N 10
    PUSH_N 40
    SYS_N_N DRAW_RECT, 4
    PUSH_S "Hi"
    SYS_N_N WRITE_LINE, 1
    PUSH_S "yo"
    SYS_N_N WRITE, 1
    SYS_N_N RND, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 1000
    SYS_N_N RND, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_S "second.txt"
    SYS_N_N CREATE_FILE, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 2
    SYS_N_N FRAME_SLEEP_MS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 2
    SYS_N_N FRAME_SLEEP_MS, 1
    PUSH_R r0
    SYS_N_N PLN, 1
    SYS_N_N CLOCK, 0
    PUSH_R r0
    SYS_N_N PLN, 1
    PUSH_N 65537
    PUSH_S "screen.png"
    SYS_N_N SAVE_IMAGE, 2
    END
)asm";

// The waits' clock: every run starts at the same fake time, and sleeping advances it.
int64_t sFakeMs = 0;
void NoPump() {}
void FakeSleep(int32_t ms) { sFakeMs += ms; }
MonotonicTime FakeClock() { return {sFakeMs / 1000, (sFakeMs % 1000) * 1'000'000}; }

std::vector<unsigned char> Assemble(const char* source) {
  renv::tools::AsmResult result = renv::tools::Assemble(source);
  for (const auto& e : result.errors) ADD_FAILURE() << renv::tools::FormatAsmError("test", e);
  return renv::tools::EncodeImage(result.image);
}

struct Outcome {
  int status = -1;
  std::string out;
  // The back buffer the program saved: its size and pixels, empty when it saved none.
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;

  uint32_t Pixel(int32_t x, int32_t y) const {
    return pixels.at(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
  }
};

void LoadScreen(Outcome& o) {
  Image* image = IMG_Load("screen.png");
  if (!image) return;
  o.width = image->width;
  o.height = image->height;
  o.pixels.assign(image->buffer, image->buffer + static_cast<size_t>(image->width) * image->height);
  IMG_Free(image);
  std::remove("screen.png");
}

Outcome RunProgram(const std::vector<unsigned char>& image) {
  sFakeMs = 86'400'123;
  char name[] = "prog";
  char* argv[] = {name, nullptr};
  testing::internal::CaptureStdout();
  int status = RENV_RunImage(image.data(), image.size(), 1, argv);
  Outcome o;
  o.status = status;
  o.out = testing::internal::GetCapturedStdout();
  LoadScreen(o);
  std::remove("left-open.txt");
  std::remove("second.txt");
  return o;
}

class ConsecutiveRuns : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    char pattern[] = "/tmp/renv-runs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    SYS_SetPumpHooks({NoPump, FakeSleep, FakeClock});
  }
  void TearDown() override {
    SYS_SetPumpHooks(SYS_DefaultPumpHooks());
    ASSERT_EQ(chdir("/"), 0);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string dir_;
};

TEST_F(ConsecutiveRuns, TheSecondProgramDoesNotSeeWhatTheFirstChanged) {
  const std::vector<unsigned char> first = Assemble(kChangesEverything);
  const std::vector<unsigned char> second = Assemble(kDrawsAndPrints);

  // The second program alone, in the process's fresh state: the 64 x 48 window; the first draws
  // of the unseeded generator; file id 0; a late first frame and an on-time second one on the
  // fake clock (123 ms into its second when the run starts, a 500 ms period); and opaque white
  // drawing: the line through (1, 1) and the rectangle's corner at (50, 2).
  const Outcome alone = RunProgram(second);
  ASSERT_EQ(alone.status, 0) << RENV_Error();
  EXPECT_EQ(alone.out, "64\n48\n0.51385498\n758\n0\n0\n1\n500\n");
  ASSERT_EQ(alone.width, 64);
  ASSERT_EQ(alone.height, 48);
  EXPECT_EQ(alone.Pixel(1, 1), 0x80FFFFFFu);
  EXPECT_EQ(alone.Pixel(50, 2), 0x80FFFFFFu);
  EXPECT_EQ(alone.Pixel(63, 0), 0x80000000u);

  const Outcome first1 = RunProgram(first);
  ASSERT_EQ(first1.status, 0) << RENV_Error();
  EXPECT_EQ(first1.out, "first done\n");

  const Outcome after = RunProgram(second);
  ASSERT_EQ(after.status, 0) << RENV_Error();
  EXPECT_EQ(after.out, alone.out);
  ASSERT_EQ(after.width, alone.width);
  ASSERT_EQ(after.height, alone.height);
  int32_t differing = 0;
  for (size_t i = 0; i < alone.pixels.size(); ++i) differing += after.pixels[i] != alone.pixels[i];
  EXPECT_EQ(differing, 0) << "pixels of the back buffer differ from the run alone";
}

}  // namespace
