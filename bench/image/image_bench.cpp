// Throughput of the blitter, the fills and the rasters, each beside its peers in the same run:
// memcpy per row, pixman (PIXMAN_OP_SRC / PIXMAN_OP_OVER on a8r8g8b8, pixman_fill) and SDL2's
// SDL_BlitSurface / SDL_FillRect / SDL_BlitScaled. Every benchmark reports pixels per second
// (items_per_second); compare.sh turns one run into ratios.
//
// Sprites are 32x32, drawn 64 per iteration at fixed pseudo-random places inside a 320x240
// screen, so destination and sheet stay in L2 as they do in a game's frame.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "image/tovrik_image.h"

namespace {

// The screen takes 320 * 240 * 4 = 307,200 bytes and the sprite 4,096. One iteration draws 64 * 32
// * 32 = 65,536 pixels, the count each sprite benchmark must report so that the rates compare.
constexpr int kScreenW = 320, kScreenH = 240, kSprite = 32, kSprites = 64;

struct Place {
  int x, y;
};

// Built on the first call from a fixed seed, so the sprite benchmarks draw at the same places in
// the same order. The remainders keep x in 0..287 and y in 0..207, so a sprite ends at column 319
// and row 239 at the latest. Memcpy_Sprites does no clipping and depends on that.
const std::vector<Place>& Places() {
  static const std::vector<Place> places = [] {
    std::mt19937 rng(7);
    std::vector<Place> p;
    for (int i = 0; i < kSprites; ++i) {
      p.push_back({static_cast<int>(rng() % (kScreenW - kSprite)), static_cast<int>(rng() % (kScreenH - kSprite))});
    }
    return p;
  }();
  return places;
}

enum class SpriteKind { kOpaque, kDisc, kRandomAlpha };

// Sprite pixels in this library's format (alpha 0..128): opaque, a disc with a soft one-pixel
// edge and transparent corners (a typical sprite), or every alpha at random (the worst case).
std::vector<uint32_t> SpritePixels(SpriteKind kind) {
  std::vector<uint32_t> px(kSprite * kSprite);
  std::mt19937 rng(11);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      // Transparent pixels keep a random colour too. Opaque and disc sprites share one colour
      // sequence, while random alpha takes a second draw per pixel and so gets other colours.
      const uint32_t rgb = rng() & 0xFFFFFF;
      uint32_t a = 128;
      if (kind == SpriteKind::kDisc) {
        // 15.5 is the midpoint of pixels 0..31. Alpha falls linearly from 128 at radius 14 through
        // 64 at radius 15 to 0 at radius 16; a corner pixel lies about 21.9 away and is fully
        // transparent.
        const double r = std::hypot(x - 15.5, y - 15.5);
        a = r < 14.0 ? 128 : r < 16.0 ? static_cast<uint32_t>((16.0 - r) * 64.0) : 0;
      } else if (kind == SpriteKind::kRandomAlpha) {
        // The modulus is 129, not 128, because 128 is itself a valid alpha and means opaque.
        a = static_cast<uint32_t>(rng() % 129);
      }
      px[y * kSprite + x] = a << 24 | rgb;
    }
  }
  return px;
}

// The same sprite for pixman and SDL: 8-bit alpha, premultiplied for pixman's OVER.
std::vector<uint32_t> ToArgb8(const std::vector<uint32_t>& px, bool premultiply) {
  std::vector<uint32_t> out(px.size());
  for (size_t i = 0; i < px.size(); ++i) {
    // Doubling maps 64 to 128 and 127 to 254, but 128 would give 256, which overflows the byte, so
    // full opacity is set to 255 by hand.
    const uint32_t a = px[i] >> 24, a8 = a == 128 ? 255 : a * 2;
    uint32_t r = px[i] >> 16 & 0xFF, g = px[i] >> 8 & 0xFF, b = px[i] & 0xFF;
    // Rounds down, so no channel exceeds its alpha: a channel of 200 at alpha 128 becomes 100.
    // SDL's blend multiplies by the source alpha itself, so its copy must stay unmultiplied.
    if (premultiply) r = r * a8 / 255, g = g * a8 / 255, b = b * a8 / 255;
    out[i] = a8 << 24 | r << 16 | g << 8 | b;
  }
  return out;
}

// The caller owns the returned image and releases it with IMG_Free.
Image* OurSprite(SpriteKind kind) {
  const std::vector<uint32_t> px = SpritePixels(kind);
  Image* sprite = IMG_Create(kSprite, kSprite, 0x80000000);  // hasAlpha only if the pixels have it
  std::memcpy(sprite->buffer, px.data(), px.size() * 4);
  // Must follow the memcpy: the pixels were written straight into the buffer, and the image was
  // created from an opaque colour.
  IMG_UpdateAlphaInfo(sprite);
  return sprite;
}

// Call it after the timing loop, when state.iterations() holds the final count.
void CountPixels(benchmark::State& state, int64_t perIteration) {
  state.SetItemsProcessed(state.iterations() * perIteration);
}

// ---- ours ----

void Ours_Sprites(benchmark::State& state, SpriteKind kind, uint32_t colour) {
  Image* screen = IMG_Create(kScreenW, kScreenH, 0x80203040);
  Image* sprite = OurSprite(kind);
  for (auto _ : state) {
    for (const Place& p : Places()) IMG_DrawImage(screen, p.x, p.y, sprite, 0, 0, kSprite, kSprite, colour, 1);
    // Passing the pointer out and then clobbering memory makes the compiler treat the pixels as
    // read, so it cannot drop the drawing as dead stores.
    benchmark::DoNotOptimize(screen->buffer);
    benchmark::ClobberMemory();
  }
  CountPixels(state, kSprites * kSprite * kSprite);
  IMG_Free(sprite);
  IMG_Free(screen);
}

void Memcpy_Sprites(benchmark::State& state) {
  std::vector<uint32_t> screen(kScreenW * kScreenH, 0x80203040);
  const std::vector<uint32_t> sprite = SpritePixels(SpriteKind::kOpaque);
  // A row length known only at run time, as a blitter has it: one library memcpy per row.
  size_t rowBytes = kSprite * 4;
  // Hides the constant 128 from the compiler, which could otherwise expand the memcpy into a few
  // inline moves.
  benchmark::DoNotOptimize(rowBytes);
  for (auto _ : state) {
    for (const Place& p : Places()) {
      for (int y = 0; y < kSprite; ++y) {
        // Row y of the sprite lands at offset (p.y + y) * 320 + p.x: for a place of (10, 5), row 2
        // starts at pixel 2250.
        std::memcpy(&screen[(p.y + y) * kScreenW + p.x], &sprite[y * kSprite], rowBytes);
      }
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  CountPixels(state, kSprites * kSprite * kSprite);
}

// ---- pixman ----

void Pixman_Sprites(benchmark::State& state, SpriteKind kind, pixman_op_t op, uint32_t maskAlpha8) {
  std::vector<uint32_t> screen(kScreenW * kScreenH, 0xFF203040);
  std::vector<uint32_t> sprite = ToArgb8(SpritePixels(kind), true);
  // The pixman images wrap the vectors' memory without copying it, so the vectors must outlive
  // them. The stride is given in bytes here.
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH, screen.data(), kScreenW * 4);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, sprite.data(), kSprite * 4);
  pixman_image_t* mask = nullptr;
  if (maskAlpha8 < 255) {
    // Pixman colours have 16 bits per channel. Multiplying by 257 repeats the byte, so 255 becomes
    // 0xFFFF and 192 becomes 0xC0C0. Without component alpha only the mask's alpha takes part, so
    // this fades the sprite but does not tint it.
    const pixman_color_t c{0xFFFF, 0xFFFF, 0xFFFF, static_cast<uint16_t>(maskAlpha8 * 257)};
    mask = pixman_image_create_solid_fill(&c);
  }
  for (auto _ : state) {
    for (const Place& p : Places()) {
      pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, p.x, p.y, kSprite, kSprite);
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  CountPixels(state, kSprites * kSprite * kSprite);
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

// ---- SDL ----

struct SdlSurfaces {
  // The surfaces point into these vectors. Moving the struct keeps the heap buffers, and so the
  // pointers, valid; a copy would still refer to the original's pixels.
  std::vector<uint32_t> screenPixels, spritePixels;
  SDL_Surface* screen;
  SDL_Surface* sprite;
};

// The sprite buffer always holds 32 * 32 pixels, so w * h must not exceed 1024. The caller frees
// both surfaces; SDL does not free pixels it was handed.
SdlSurfaces MakeSdl(SpriteKind kind, int w, int h) {
  SdlSurfaces s;
  s.screenPixels.assign(kScreenW * kScreenH, 0xFF203040);
  s.spritePixels = ToArgb8(SpritePixels(kind), false);
  s.screen = SDL_CreateRGBSurfaceWithFormatFrom(s.screenPixels.data(), kScreenW, kScreenH, 32, kScreenW * 4,
                                                SDL_PIXELFORMAT_ARGB8888);
  s.sprite = SDL_CreateRGBSurfaceWithFormatFrom(s.spritePixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  return s;
}

void Sdl_Sprites(benchmark::State& state, SpriteKind kind, SDL_BlendMode mode, uint32_t colour) {
  SdlSurfaces s = MakeSdl(kind, kSprite, kSprite);
  // Set explicitly because a surface with an alpha channel starts out blending, which would turn
  // the copy cases into blends.
  SDL_SetSurfaceBlendMode(s.sprite, mode);
  SDL_SetSurfaceColorMod(s.sprite, colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF);
  const uint32_t a = colour >> 24;
  // Same mapping as ToArgb8: 0x80 becomes 255 and 0x60 becomes 192.
  SDL_SetSurfaceAlphaMod(s.sprite, static_cast<Uint8>(a == 128 ? 255 : a * 2));
  for (auto _ : state) {
    for (const Place& p : Places()) {
      // Both rectangles are rebuilt for each blit because SDL_BlitSurface writes the clipped
      // result back into the destination rectangle.
      SDL_Rect from{0, 0, kSprite, kSprite}, to{p.x, p.y, kSprite, kSprite};
      SDL_BlitSurface(s.sprite, &from, s.screen, &to);
    }
    benchmark::DoNotOptimize(s.screenPixels.data());
    benchmark::ClobberMemory();
  }
  CountPixels(state, kSprites * kSprite * kSprite);
  SDL_FreeSurface(s.sprite);
  SDL_FreeSurface(s.screen);
}

// ---- fills: 640x480 ----

constexpr int kFillW = 640, kFillH = 480;

// The alpha of the colour picks the case: 0x80 is an opaque fill, anything lower a blend. The
// buffer is 1,228,800 bytes, four times the sprite screen.
void Ours_Fill(benchmark::State& state, uint32_t colour) {
  Image* screen = IMG_Create(kFillW, kFillH, 0x80203040);
  for (auto _ : state) {
    IMG_FillRect(screen, 0, 0, kFillW, kFillH, colour);
    benchmark::DoNotOptimize(screen->buffer);
    benchmark::ClobberMemory();
  }
  CountPixels(state, kFillW * kFillH);
  IMG_Free(screen);
}

void Pixman_Fill(benchmark::State& state) {
  std::vector<uint32_t> screen(kFillW * kFillH);
  for (auto _ : state) {
    // pixman_fill counts its stride in 32-bit words, so this is kFillW without the factor 4 that
    // pixman_image_create_bits needs.
    pixman_fill(screen.data(), kFillW, 32, 0, 0, kFillW, kFillH, 0xFF102030);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  CountPixels(state, kFillW * kFillH);
}

void Pixman_TranslucentFill(benchmark::State& state) {
  std::vector<uint32_t> screen(kFillW * kFillH, 0xFF203040);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFillW, kFillH, screen.data(), kFillW * 4);
  // Dividing out the half alpha gives the straight colour 0x804020, the one Ours_Fill gets as
  // 0x40804020 and SDL as its solid layer.
  const pixman_color_t c{0x4000, 0x2000, 0x1000, 0x8000};  // premultiplied, half alpha
  pixman_image_t* solid = pixman_image_create_solid_fill(&c);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, 0, 0, kFillW, kFillH);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  CountPixels(state, kFillW * kFillH);
  pixman_image_unref(solid);
  pixman_image_unref(dst);
}

void Sdl_Fill(benchmark::State& state) {
  std::vector<uint32_t> pixels(kFillW * kFillH);
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kFillW, kFillH, 32, kFillW * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
  for (auto _ : state) {
    SDL_FillRect(screen, nullptr, 0xFF102030);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  CountPixels(state, kFillW * kFillH);
  SDL_FreeSurface(screen);
}

// SDL has no blending fill; its equivalent is blitting a solid surface with an alpha modulation.
void Sdl_TranslucentFill(benchmark::State& state) {
  std::vector<uint32_t> pixels(kFillW * kFillH, 0xFF203040), solid(kFillW * kFillH, 0xFF804020);
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kFillW, kFillH, 32, kFillW * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* layer = SDL_CreateRGBSurfaceWithFormatFrom(solid.data(), kFillW, kFillH, 32, kFillW * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
  SDL_SetSurfaceBlendMode(layer, SDL_BLENDMODE_BLEND);
  // The layer's own pixels have alpha 255, so this modulation alone sets the opacity, 128 of 255.
  SDL_SetSurfaceAlphaMod(layer, 128);
  for (auto _ : state) {
    SDL_BlitSurface(layer, nullptr, screen, nullptr);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  CountPixels(state, kFillW * kFillH);
  SDL_FreeSurface(layer);
  SDL_FreeSurface(screen);
}

// ---- rasters: 320 columns of a 320x200 view from a 64x64 texture ----

constexpr int kViewW = 320, kViewH = 200, kTexture = 64;

// Gives tops from 20 to 79, so neighbouring columns differ in height. Column 10 starts at 20 + 70
// % 60 = 30 and ends at 200 - 30 = 170.
int WallTop(int column) { return 20 + (column * 7) % 60; }

void Ours_VRasters(benchmark::State& state, uint32_t colour) {
  Image* view = IMG_Create(kViewW, kViewH, 0x80000000);
  Image* texture = IMG_Create(kTexture, kTexture, 0x80808080);
  // The unsigned product wraps modulo 2^32 and the shift leaves 24 bits, so the scrambled colour
  // never touches the alpha byte and each texel stays opaque.
  for (int i = 0; i < kTexture * kTexture; ++i) texture->buffer[i] = 0x80000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  int64_t pixels = 0;
  // Counts rows from top to bottom with both ends included: column 0 has 200 - 40 + 1 = 161. The
  // sum is taken before the loop so that it is not timed.
  for (int x = 0; x < kViewW; ++x) pixels += kViewH - 2 * WallTop(x) + 1 > 0 ? kViewH - 2 * WallTop(x) + 1 : 0;
  for (auto _ : state) {
    for (int x = 0; x < kViewW; ++x) {
      // Steps one texel column per screen column and wraps every 64, so column 70 samples u = 6 /
      // 64.
      const float u = static_cast<float>(x % kTexture) / kTexture;
      IMG_DrawVRaster(view, texture, x, WallTop(x), kViewH - WallTop(x), u, 0.0f, u, 1.0f, colour);
    }
    benchmark::DoNotOptimize(view->buffer);
    benchmark::ClobberMemory();
  }
  CountPixels(state, pixels);
  IMG_Free(texture);
  IMG_Free(view);
}

// The same walls through SDL: each column a 1-pixel-wide scaled blit of a texture column.
void Sdl_VRasters(benchmark::State& state, uint32_t colour) {
  std::vector<uint32_t> viewPixels(kViewW * kViewH), texturePixels(kTexture * kTexture);
  for (int i = 0; i < kTexture * kTexture; ++i) texturePixels[i] = 0xFF000000u | (i * 2654435761u >> 8);
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(viewPixels.data(), kViewW, kViewH, 32, kViewW * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* texture = SDL_CreateRGBSurfaceWithFormatFrom(texturePixels.data(), kTexture, kTexture, 32,
                                                            kTexture * 4, SDL_PIXELFORMAT_ARGB8888);
  // The walls are plain copies, so the blending that an alpha format starts with must be off.
  SDL_SetSurfaceBlendMode(texture, SDL_BLENDMODE_NONE);
  if (colour >> 24) {
    // SDL's nearest shade: colour modulation on the scaled blit.
    const auto keep = static_cast<Uint8>(255 - (colour >> 24) * 2);  // the low byte, as before
    // For 0x30 the factor is 255 - 96 = 159, which keeps about 62% of each channel. A colour of 0
    // skips the modulation.
    SDL_SetSurfaceColorMod(texture, keep, keep, keep);
  }
  int64_t pixels = 0;
  for (int x = 0; x < kViewW; ++x) pixels += kViewH - 2 * WallTop(x) + 1 > 0 ? kViewH - 2 * WallTop(x) + 1 : 0;
  for (auto _ : state) {
    for (int x = 0; x < kViewW; ++x) {
      SDL_Rect from{x % kTexture, 0, 1, kTexture};
      // The height matches the inclusive row count summed above, so both raster benchmarks report
      // the same number of pixels.
      SDL_Rect to{x, WallTop(x), 1, kViewH - 2 * WallTop(x) + 1};
      SDL_BlitScaled(texture, &from, view, &to);
    }
    benchmark::DoNotOptimize(viewPixels.data());
    benchmark::ClobberMemory();
  }
  CountPixels(state, pixels);
  SDL_FreeSurface(texture);
  SDL_FreeSurface(view);
}

}  // namespace

// Opaque 32x32 sprite copies.
BENCHMARK_CAPTURE(Ours_Sprites, copy_opaque, SpriteKind::kOpaque, 0x80FFFFFF);
// BENCHMARK_CAPTURE names its rows function/case; this Name gives an uncaptured benchmark the same
// form, so it pairs with the others by case.
BENCHMARK(Memcpy_Sprites)->Name("Memcpy_Sprites/copy_opaque");
// PIXMAN_OP_SRC overwrites the destination, and 255 leaves the mask null, so this is a plain copy.
BENCHMARK_CAPTURE(Pixman_Sprites, copy_opaque, SpriteKind::kOpaque, PIXMAN_OP_SRC, 255);
BENCHMARK_CAPTURE(Sdl_Sprites, copy_opaque, SpriteKind::kOpaque, SDL_BLENDMODE_NONE, 0x80FFFFFF);
// Per-pixel-alpha 32x32 sprite blends: a disc with a soft edge, and random alpha everywhere.
BENCHMARK_CAPTURE(Ours_Sprites, blend_disc, SpriteKind::kDisc, 0x80FFFFFF);
BENCHMARK_CAPTURE(Pixman_Sprites, blend_disc, SpriteKind::kDisc, PIXMAN_OP_OVER, 255);
BENCHMARK_CAPTURE(Sdl_Sprites, blend_disc, SpriteKind::kDisc, SDL_BLENDMODE_BLEND, 0x80FFFFFF);
BENCHMARK_CAPTURE(Ours_Sprites, blend_random, SpriteKind::kRandomAlpha, 0x80FFFFFF);
BENCHMARK_CAPTURE(Pixman_Sprites, blend_random, SpriteKind::kRandomAlpha, PIXMAN_OP_OVER, 255);
BENCHMARK_CAPTURE(Sdl_Sprites, blend_random, SpriteKind::kRandomAlpha, SDL_BLENDMODE_BLEND, 0x80FFFFFF);
// Tinted and faded blends of the disc sprite (pixman: OVER through a solid mask).
BENCHMARK_CAPTURE(Ours_Sprites, tint_fade_disc, SpriteKind::kDisc, 0x60FF8040);
// 192 is the alpha 0x60 doubled. Only the fade is reproduced here; the tint 0xFF8040 goes to the
// other two rows.
BENCHMARK_CAPTURE(Pixman_Sprites, tint_fade_disc, SpriteKind::kDisc, PIXMAN_OP_OVER, 192);
BENCHMARK_CAPTURE(Sdl_Sprites, tint_fade_disc, SpriteKind::kDisc, SDL_BLENDMODE_BLEND, 0x60FF8040);
BENCHMARK_CAPTURE(Ours_Sprites, tint_copy, SpriteKind::kOpaque, 0x80FF8040);
// This case has no pixman row, since Pixman_Sprites takes an alpha but no tint.
BENCHMARK_CAPTURE(Sdl_Sprites, tint_copy, SpriteKind::kOpaque, SDL_BLENDMODE_NONE, 0x80FF8040);
// 640x480 fills, opaque and translucent.
BENCHMARK_CAPTURE(Ours_Fill, fill_opaque, 0x80102030);
BENCHMARK(Pixman_Fill)->Name("Pixman_Fill/fill_opaque");
BENCHMARK(Sdl_Fill)->Name("Sdl_Fill/fill_opaque");
// 0x40 is 64 of 128, the same half opacity as the two peers below.
BENCHMARK_CAPTURE(Ours_Fill, fill_translucent, 0x40804020);
BENCHMARK(Pixman_TranslucentFill)->Name("Pixman_Fill/fill_translucent");
BENCHMARK(Sdl_TranslucentFill)->Name("Sdl_Fill/fill_translucent");
// 320 vertical rasters of a 320x200 view.
BENCHMARK_CAPTURE(Ours_VRasters, vrasters, 0);
BENCHMARK_CAPTURE(Sdl_VRasters, vrasters, 0);
// The same walls with a shade of 0x30, so the difference from the unshaded row is the cost of
// shading.
BENCHMARK_CAPTURE(Ours_VRasters, vrasters_shaded, 0x30000000);
BENCHMARK_CAPTURE(Sdl_VRasters, vrasters_shaded, 0x30000000);

BENCHMARK_MAIN();
