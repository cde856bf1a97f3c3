// BF_Write of a 40-character line, beside the same glyph cells drawn with IMG_DrawImage directly
// (the cost floor: the writer adds only the metrics walk). Compare BM_Write/N with BM_BlitCells/N
// from the same run. Also the one-time costs of building the default font and a system font.
#include <benchmark/benchmark.h>

#include <vector>

#include "font/tovrik_font.h"
#include "image/tovrik_image.h"

namespace {

constexpr char kLine[] = "The quick brown fox jumps over the lazy!";  // 40 characters
static_assert(sizeof kLine - 1 == 40);

BitmapFont* FontFor(int which) {
  static BitmapFont* sDefault = BF_CreateDefault();
  static BitmapFont* sSystem = BF_Create("Arial", 24, false, false, false, true);
  return which == 0 ? sDefault : sSystem;
}

const char* FontName(int which) { return which == 0 ? "default" : "Arial 24 smooth"; }

void BM_Write(benchmark::State& state) {
  const BitmapFont* font = FontFor(static_cast<int>(state.range(0)));
  Image* target = IMG_Create(640, 480, 0x80000000u);
  for (auto _ : state) {
    int32_t x = 10, y = 100;
    BF_Write(font, target, kLine, &x, &y, 0x80FFFFFFu);
    benchmark::DoNotOptimize(target->buffer);
  }
  state.SetLabel(FontName(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * 40);
  IMG_Free(target);
}
BENCHMARK(BM_Write)->Arg(0)->Arg(1);

// The same cells at the same places, positions worked out before the loop.
void BM_BlitCells(benchmark::State& state) {
  const BitmapFont* font = FontFor(static_cast<int>(state.range(0)));
  Image* target = IMG_Create(640, 480, 0x80000000u);
  const int32_t cw = font->image->width / 16, ch = font->image->height / 14;
  struct Cell {
    int32_t x, y, sx, sy;
  };
  std::vector<Cell> cells;
  int32_t penX = 10;
  for (const char* p = kLine; *p; ++p) {
    const int i = static_cast<unsigned char>(*p) - 32;
    const AbcWidth m = font->abc[static_cast<size_t>(i)];
    penX += m.a;
    cells.push_back({penX - 4, 100 - 4, (i % 16) * cw, (i / 16) * ch});
    penX += m.b + m.c;
  }
  for (auto _ : state) {
    for (const Cell& c : cells) {
      IMG_DrawImage(target, c.x, c.y, font->image, c.sx, c.sy, cw, ch, 0x80FFFFFFu, 1);
    }
    benchmark::DoNotOptimize(target->buffer);
  }
  state.SetLabel(FontName(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * 40);
  IMG_Free(target);
}
BENCHMARK(BM_BlitCells)->Arg(0)->Arg(1);

void BM_CreateDefault(benchmark::State& state) {
  for (auto _ : state) BF_Free(BF_CreateDefault());
}
BENCHMARK(BM_CreateDefault)->Unit(benchmark::kMillisecond);

void BM_CreateSystemFont(benchmark::State& state) {
  for (auto _ : state) BF_Free(BF_Create("Arial", 24, false, false, false, true));
}
BENCHMARK(BM_CreateSystemFont)->Unit(benchmark::kMillisecond);

}  // namespace
