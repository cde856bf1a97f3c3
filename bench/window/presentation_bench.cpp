// Presentation under a private Xvfb: one frame of a 320 x 240 back buffer shown at scale 3, by
// the renderer with a streaming texture and by the window surface; and a program drawing 10,000
// single pixels into the back buffer with auto-redraw on against the same with it off.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "window/platform.h"
#include "window/windowing.h"
#include "xvfb_session.h"

namespace {

void OpenWindow(renv::win::Presenter presenter) {
  renv::win::PlatformSetPresenter(presenter);
  WIN_Init();
  WIN_SetAutoRedraw(0);
  WIN_Set("bench", 320, 240, 0, 3, 320, 240);
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      WIN_SetColor(x, y, x ^ y, 255);
      WIN_SetPixel(x, y);
    }
  WIN_Redraw();
  WIN_Update();
}

void BM_PresentFrame(benchmark::State& state) {
  auto presenter = state.range(0) == 0 ? renv::win::Presenter::kRenderer
                                       : renv::win::Presenter::kWindowSurface;
  OpenWindow(presenter);
  for (auto _ : state) {
    WIN_Redraw();
    WIN_Update();
  }
  state.SetLabel(state.range(0) == 0 ? "renderer+texture" : "window surface");
  WIN_Close();
}
BENCHMARK(BM_PresentFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 10,000 pixels drawn one by one, as a program's loop of SetPixel calls would, then the program's
// next wait (a pump). Arg 0: auto-redraw off; 1: off with one explicit redraw at the end; 2: on.
void BM_TenThousandPixels(benchmark::State& state) {
  OpenWindow(renv::win::Presenter::kWindowSurface);
  const int64_t mode = state.range(0);
  WIN_SetAutoRedraw(mode == 2 ? 1 : 0);
  int32_t n = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < 10000; ++i, ++n) {
      WIN_SetColor(n, n >> 8, 7, 255);
      WIN_SetPixel(n % 320, (n / 320) % 240);
    }
    if (mode == 1) WIN_Redraw();
    WIN_Update();
  }
  const char* labels[] = {"auto-redraw off", "off + one redraw", "auto-redraw on"};
  state.SetLabel(labels[mode]);
  WIN_Close();
}
BENCHMARK(BM_TenThousandPixels)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!xvfb::Start()) {
    std::fprintf(stderr, "Xvfb could not be started\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  xvfb::Stop();
  return 0;
}
