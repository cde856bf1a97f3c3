// Textured rasters: one destination column (or row) sampled from a texture along a straight line
// in texture space, for walls, floors and ceilings of pseudo-3D views.
//
// Texture coordinates are scaled by size - 0.01 (the single-precision 0.01) so that coordinate 1
// lands inside the last texel, and stepped by addition in double precision. The texel index is
// also clamped into the texture, so that no rounding of a long walk, NaN or huge span can ever
// read outside it.
#include <algorithm>

#include "common/number.h"
#include "image/pixel_kernels.h"
#include "image/tovrik_image.h"

namespace {

float ClampUnit(float v) {
  if (v < 0.0f) return 0.0f;
  if (v > 1.0f) return 1.0f;
  return v;  // NaN stays NaN and later samples texel 0
}

struct RasterWalk {
  uint32_t* dst;        // first destination pixel
  ptrdiff_t dstStep;    // width for a column, 1 for a row
  int64_t count;        // pixels to draw
  double tx, ty;        // texture position of the first pixel, in texels
  double dtx, dty;      // step per pixel
};

class Texels {
 public:
  explicit Texels(const Image* tex) : tex_(tex) {}
  uint32_t At(double tx, double ty) const {
    const int32_t ix = std::clamp(renv::ToInt32(tx), 0, tex_->width - 1);
    const int32_t iy = std::clamp(renv::ToInt32(ty), 0, tex_->height - 1);
    return tex_->buffer[static_cast<ptrdiff_t>(iy) * tex_->width + ix];
  }

 private:
  const Image* tex_;
};

// The four modes, each its own loop: the choice depends only on the texture and the colour.
void Walk(const RasterWalk& walk, const Image* tex, uint32_t colour) {
  const Texels texels(tex);
  const uint32_t shade = colour >> 24;
  uint32_t* d = walk.dst;
  double tx = walk.tx, ty = walk.ty;
  if (!tex->hasAlpha && shade == 0) {
    for (int64_t i = 0; i < walk.count; ++i, d += walk.dstStep, tx += walk.dtx, ty += walk.dty) {
      *d = texels.At(tx, ty);
    }
  } else if (!tex->hasAlpha) {
    for (int64_t i = 0; i < walk.count; ++i, d += walk.dstStep, tx += walk.dtx, ty += walk.dty) {
      *d = img::MixChannels(texels.At(tx, ty), colour, shade);
    }
  } else if (shade == 0) {
    for (int64_t i = 0; i < walk.count; ++i, d += walk.dstStep, tx += walk.dtx, ty += walk.dty) {
      const uint32_t s = texels.At(tx, ty);
      if (s >> 24) *d = img::MixChannels(*d, s, s >> 24);
    }
  } else {
    for (int64_t i = 0; i < walk.count; ++i, d += walk.dstStep, tx += walk.dtx, ty += walk.dty) {
      const uint32_t s = texels.At(tx, ty);
      if (s >> 24) *d = img::MixChannels(*d, img::MixChannels(s, colour, shade), s >> 24);
    }
  }
}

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
  walk->tx = tx;
  walk->ty = ty;
  walk->dtx = dtx;
  walk->dty = dty;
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
