// Textured rasters: one destination column (or row) sampled from a texture along a straight line
// in texture space, for walls, floors and ceilings of pseudo-3D views.
//
// Texture coordinates are scaled by size - 0.01 (the single-precision 0.01) so that coordinate 1
// lands inside the last texel, set up in double precision and stepped by addition in 64.64 fixed
// point. The texel index is also clamped into the texture, so that no rounding of a long walk,
// NaN or huge span can ever read outside it.
#include <algorithm>
#include <cmath>

#include "common/number.h"
#include "image/pixel_kernels.h"
#include "image/tovrik_image.h"

namespace {

float ClampUnit(float v) {
  if (v < 0.0f) return 0.0f;
  if (v > 1.0f) return 1.0f;
  return v;  // NaN stays NaN; the walk below samples texel 0 for it
}

// Texture positions are stepped in 64.64 fixed point: the additions are exact, and the step is
// finer than a double's anywhere inside a texture, so this is a wider precision than double
// stepping; it also keeps the per-pixel work to integer adds (no float latency chain).
using Fixed = __int128;

// v finite with |v| < 2^62.
Fixed ToFixed(double v) {
  const double whole = std::floor(v);
  const auto fraction = static_cast<Fixed>(renv::ToInt64((v - whole) * 0x1p63));
  return static_cast<Fixed>(renv::ToInt64(whole)) * (Fixed{1} << 64) + fraction * 2;
}

int32_t TexelIndex(Fixed position, int32_t size) {
  const auto whole = static_cast<int64_t>(position >> 64);  // floor
  return static_cast<int32_t>(std::clamp<int64_t>(whole, 0, size - 1));
}

// (d * (128 - a) + c * a) >> 7 per channel, alpha 128, two channels per multiply. Exact for
// a <= 128, where no field can carry into the next; MixChannels covers larger alphas.
uint32_t MixPacked(uint32_t d, uint32_t c, uint32_t a) {
  if (a > 128) return img::MixChannels(d, c, a);
  const uint32_t keep = 128 - a;
  const uint32_t rb = ((d & 0x00FF00FF) * keep + (c & 0x00FF00FF) * a) >> 7;
  const uint32_t g = ((d & 0x0000FF00) * keep + (c & 0x0000FF00) * a) >> 7;
  return 0x80000000u | (rb & 0x00FF00FF) | (g & 0x0000FF00);
}

struct RasterWalk {
  uint32_t* dst;      // first destination pixel
  ptrdiff_t dstStep;  // width for a column, 1 for a row
  int64_t count;      // pixels to draw
  double tx, ty;      // texture position of the first pixel, in texels
  double dtx, dty;    // step per pixel
};

// The four modes, each its own loop: the choice depends only on the texture and the colour.
template <typename Write>
void WalkTexels(const RasterWalk& walk, const Image* tex, Write write) {
  uint32_t* d = walk.dst;
  const ptrdiff_t step = walk.dstStep;
  const int32_t width = tex->width, height = tex->height;
  const uint32_t* texels = tex->buffer;
  Fixed ty = ToFixed(walk.ty);
  const Fixed dty = ToFixed(walk.dty);
  if (walk.dtx == 0.0) {
    // One texture column (a wall of constant u): only v moves.
    const uint32_t* column = texels + TexelIndex(ToFixed(walk.tx), width);
    for (int64_t i = 0; i < walk.count; ++i, d += step, ty += dty) {
      write(d, column[static_cast<ptrdiff_t>(TexelIndex(ty, height)) * width]);
    }
    return;
  }
  Fixed tx = ToFixed(walk.tx);
  const Fixed dtx = ToFixed(walk.dtx);
  for (int64_t i = 0; i < walk.count; ++i, d += step, tx += dtx, ty += dty) {
    write(d, texels[static_cast<ptrdiff_t>(TexelIndex(ty, height)) * width + TexelIndex(tx, width)]);
  }
}

// The shade of a texel, (s * (128 - ca) + c * ca) >> 7 per channel, with the colour's products
// computed once per raster.
struct Shade {
  uint32_t keep, colourRB, colourG;
  bool packed;  // ca <= 128: two channels per multiply
  uint32_t colour, alpha;

  Shade(uint32_t c, uint32_t ca)
      : keep(128 - ca), colourRB((c & 0x00FF00FF) * ca), colourG((c & 0x0000FF00) * ca),
        packed(ca <= 128), colour(c), alpha(ca) {}

  uint32_t operator()(uint32_t s) const {
    if (!packed) return img::MixChannels(s, colour, alpha);
    const uint32_t rb = ((s & 0x00FF00FF) * keep + colourRB) >> 7;
    const uint32_t g = ((s & 0x0000FF00) * keep + colourG) >> 7;
    return 0x80000000u | (rb & 0x00FF00FF) | (g & 0x0000FF00);
  }
};

void Walk(const RasterWalk& walk, const Image* tex, uint32_t colour) {
  const uint32_t ca = colour >> 24;
  const Shade shade(colour, ca);
  if (!tex->hasAlpha && ca == 0) {
    WalkTexels(walk, tex, [](uint32_t* d, uint32_t s) { *d = s; });
  } else if (!tex->hasAlpha) {
    WalkTexels(walk, tex, [shade](uint32_t* d, uint32_t s) { *d = shade(s); });
  } else if (ca == 0) {
    WalkTexels(walk, tex, [](uint32_t* d, uint32_t s) {
      if (s >> 24) *d = MixPacked(*d, s, s >> 24);
    });
  } else {
    WalkTexels(walk, tex, [shade](uint32_t* d, uint32_t s) {
      if (s >> 24) *d = MixPacked(*d, shade(s), s >> 24);
    });
  }
}

// A NaN coordinate samples texel 0 along its axis, as truncating NaN to an integer does.
double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// Sets up the walk along one axis. `a`, `b` are the span's ends on that axis, [clipLo, clipHi)
// the clip range there; false when nothing is visible.
bool PlanWalk(const Image* tex, int64_t a, int64_t b, int64_t clipLo, int64_t clipHi, float startU,
              float startV, float endU, float endV, RasterWalk* walk, int64_t* first) {
  int64_t lo = std::min(a, b);
  const int64_t hi = std::max(a, b);
  if (lo >= clipHi || hi < clipLo) return false;
  // (startU, startV) belongs to the low end whichever way round the ends were given.
  const double margin = static_cast<double>(0.01f);
  const double texW = tex->width - margin, texH = tex->height - margin;
  double tx = static_cast<double>(ClampUnit(startU)) * texW;
  double ty = static_cast<double>(ClampUnit(startV)) * texH;
  const int64_t n = hi - lo;
  double dtx = 0.0, dty = 0.0;  // a single pixel never steps
  if (n > 0) {
    dtx = (static_cast<double>(ClampUnit(endU)) * texW - tx) / static_cast<double>(n);
    dty = (static_cast<double>(ClampUnit(endV)) * texH - ty) / static_cast<double>(n);
  }
  if (lo < clipLo) {
    // The first visible pixel samples what it would have sampled without clipping.
    tx += dtx * static_cast<double>(clipLo - lo);
    ty += dty * static_cast<double>(clipLo - lo);
    lo = clipLo;
  }
  const int64_t last = std::min(hi, clipHi - 1);
  if (last < lo) return false;
  walk->count = last - lo + 1;
  walk->tx = FiniteOrZero(tx);
  walk->ty = FiniteOrZero(ty);
  walk->dtx = std::isfinite(tx) ? FiniteOrZero(dtx) : 0.0;
  walk->dty = std::isfinite(ty) ? FiniteOrZero(dty) : 0.0;
  *first = lo;
  return true;
}

}  // namespace

void IMG_DrawVRaster(Image* dst, const Image* tex, int32_t x, int32_t y0, int32_t y1, float startU,
                     float startV, float endU, float endV, uint32_t colour) {
  if (!dst || !tex || x < dst->clipX || x >= dst->clipRight) return;
  RasterWalk walk{};
  int64_t firstRow = 0;
  if (!PlanWalk(tex, y0, y1, dst->clipY, dst->clipBottom, startU, startV, endU, endV, &walk,
                &firstRow)) {
    return;
  }
  walk.dst = dst->buffer + firstRow * dst->width + x;
  walk.dstStep = dst->width;
  Walk(walk, tex, colour);
}

void IMG_DrawHRaster(Image* dst, const Image* tex, int32_t y, int32_t x0, int32_t x1, float startU,
                     float startV, float endU, float endV, uint32_t colour) {
  if (!dst || !tex || y < dst->clipY || y >= dst->clipBottom) return;
  RasterWalk walk{};
  int64_t firstColumn = 0;
  if (!PlanWalk(tex, x0, x1, dst->clipX, dst->clipRight, startU, startV, endU, endV, &walk,
                &firstColumn)) {
    return;
  }
  walk.dst = dst->buffer + int64_t{y} * dst->width + firstColumn;
  walk.dstStep = 1;
  Walk(walk, tex, colour);
}
