// Every SIMD kernel set against the scalar reference, bit for bit, on random pixels with the full
// alpha byte range (out-of-scale alphas included), random colours, odd widths and strides.
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/pixel_kernels.h"

namespace {

// Each SIMD set is its own test instance, so that a set this processor (or build) cannot run shows
// up as a skipped test named after it, in ctest's summary too, rather than passing unseen.
struct SimdSet {
  const char* name;                    // the test name's suffix
  const char* needs;                   // what the processor must have
  const img::PixelKernels* (*get)();   // null when the set cannot run here
};

const SimdSet kSimdSets[] = {
    {"SSE2", "SSE2 (an x86 build)", img::Sse2Kernels},
    {"AVX2", "AVX2", img::Avx2Kernels},
    {"AVX512", "AVX-512 F, BW and DQ", img::Avx512Kernels},
};

// Names the set in ctest's list of tests instead of a byte dump.
void PrintTo(const SimdSet& set, std::ostream* out) { *out << set.name; }

std::vector<const img::PixelKernels*> SimdSets() {
  std::vector<const img::PixelKernels*> sets;
  for (const SimdSet& set : kSimdSets)
    if (const img::PixelKernels* k = set.get()) sets.push_back(k);
  return sets;
}

class PixelKernelSet : public ::testing::TestWithParam<SimdSet> {
 protected:
  // A set that cannot run here skips its tests loudly: the reason names the instruction set, and
  // the line on standard output shows in ctest's log next to the skipped test.
  void SetUp() override {
    set_ = GetParam().get();
    if (!set_) {
      std::printf("%s kernels NOT CHECKED: this processor or build lacks %s\n", GetParam().name,
                  GetParam().needs);
      std::fflush(stdout);
      GTEST_SKIP() << GetParam().name << " kernels not checked: this processor or build lacks "
                   << GetParam().needs;
    }
  }
  const img::PixelKernels* set_ = nullptr;
};

enum class Kernel { kCopy, kCopyTint, kBlend, kBlendTint, kFillBlend, kFillSolid, kPixelBlend };

void RunKernel(const img::PixelKernels& k, Kernel which, const img::PixelRect& r, uint32_t colour) {
  switch (which) {
    case Kernel::kCopy: k.copy(r, colour); break;
    case Kernel::kCopyTint: k.copyTint(r, colour); break;
    case Kernel::kBlend: k.blend(r, colour >> 24); break;
    case Kernel::kBlendTint: k.blendTint(r, colour); break;
    case Kernel::kFillBlend: k.fillBlend(r, colour); break;
    case Kernel::kFillSolid: k.fillSolid(r, colour); break;
    case Kernel::kPixelBlend: k.pixelBlend(r, colour); break;
  }
}

}  // namespace

TEST(PixelKernels, TheActiveSetIsTheBestAvailable) {
  const std::vector<const img::PixelKernels*> sets = SimdSets();
  const img::PixelKernels& active = img::ActiveKernels();
  if (sets.empty()) {
    EXPECT_EQ(&active, &img::ScalarKernels());
  } else {
    EXPECT_EQ(&active, sets.back()) << active.name;
  }
}

TEST_P(PixelKernelSet, MatchesScalarBitForBit) {
  const img::PixelKernels* set = set_;
  std::mt19937 rng(2024);
  auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Alphas that matter: 0, 1, 127, 128 (the opaque ones), 129 and 255 (out of scale), random.
  const uint32_t edgeAlphas[] = {0, 1, 64, 127, 128, 129, 200, 255};
  const Kernel kernels[] = {Kernel::kCopy, Kernel::kCopyTint, Kernel::kBlend, Kernel::kBlendTint,
                            Kernel::kFillBlend, Kernel::kFillSolid, Kernel::kPixelBlend};
  for (Kernel which : kernels) {
    for (int round = 0; round < 300; ++round) {
      const int32_t w = uniform(0, 1) ? uniform(0, 37) : uniform(0, 300), h = uniform(1, 5);
      const ptrdiff_t dstStride = w + uniform(0, 9), srcStride = w + uniform(0, 9);
      std::vector<uint32_t> src(static_cast<size_t>(srcStride) * h + 1);
      std::vector<uint32_t> dst(static_cast<size_t>(dstStride) * h + 1);
      for (uint32_t& p : src) {
        // Mostly the alphas images hold, plus runs of fully transparent and fully opaque
        // pixels so that the vector shortcuts are exercised, plus anything at all.
        const int kind = uniform(0, 9);
        const uint32_t a = kind < 3   ? 0
                           : kind < 6 ? 128
                           : kind < 8 ? edgeAlphas[uniform(0, 7)]
                                      : static_cast<uint32_t>(rng() >> 24);
        p = a << 24 | (rng() & 0xFFFFFF);
      }
      for (uint32_t& p : dst) p = static_cast<uint32_t>(rng());  // mt19937 yields 32 bits
      uint32_t colour = static_cast<uint32_t>(rng());
      if (uniform(0, 1)) colour = edgeAlphas[uniform(0, 7)] << 24 | (colour & 0xFFFFFF);
      if (uniform(0, 3) == 0) colour |= 0xFFFFFF;
      if (which == Kernel::kPixelBlend) colour &= 0x7FFFFFFF;  // its callers store opaque colours
      if (which == Kernel::kBlend && (colour >> 24) == 0) colour |= 0x01000000;
      // Offsets of 1 make the rows start unaligned.
      const int offset = uniform(0, 1);
      std::vector<uint32_t> expected = dst;
      const img::PixelRect mine{dst.data() + offset, dstStride, src.data() + offset, srcStride, w,
                                h - (offset && h > 1 ? 1 : 0)};
      img::PixelRect reference = mine;
      reference.dst = expected.data() + offset;
      RunKernel(img::ScalarKernels(), which, reference, colour);
      RunKernel(*set, which, mine, colour);
      ASSERT_EQ(dst, expected) << set->name << " kernel " << static_cast<int>(which) << " round "
                               << round << " colour " << std::hex << colour;
    }
  }
}

// Sprite-like rows: alphas 0 and 128 (which the vector sets draw without arithmetic) around one
// soft pixel that sits at a different position modulo 16 on each row, one row with none, and
// widths whose last pixels do not fill a vector.
TEST_P(PixelKernelSet, SoftPixelsAtEveryPositionMatchScalar) {
  const img::PixelKernels* set = set_;
  std::mt19937 rng(77);
  const int32_t widths[] = {1, 7, 15, 16, 17, 31, 32, 33, 47, 50};
  const uint32_t softAlphas[] = {1, 64, 127, 129, 255};
  const struct {
    Kernel which;
    uint32_t colour;
  } cases[] = {{Kernel::kBlend, 0x80FFFFFF}, {Kernel::kBlend, 0x60FFFFFF}, {Kernel::kBlendTint, 0x80FF8040}};
  constexpr int32_t kRows = 17;  // row 16 has no soft pixel
  for (const auto& c : cases) {
    for (int32_t w : widths) {
      for (uint32_t soft : softAlphas) {
        const ptrdiff_t stride = w + 3;
        std::vector<uint32_t> src(static_cast<size_t>(stride) * kRows), dst(src.size());
        for (int32_t y = 0; y < kRows; ++y) {
          for (int32_t x = 0; x < w; ++x) {
            const uint32_t a = x % 16 == y ? soft : (rng() & 1) ? 128 : 0;
            src[y * stride + x] = a << 24 | (rng() & 0xFFFFFF);
          }
        }
        for (uint32_t& p : dst) p = static_cast<uint32_t>(rng());  // mt19937 yields 32 bits
        std::vector<uint32_t> expected = dst;
        const img::PixelRect mine{dst.data(), stride, src.data(), stride, w, kRows};
        img::PixelRect reference = mine;
        reference.dst = expected.data();
        RunKernel(img::ScalarKernels(), c.which, reference, c.colour);
        RunKernel(*set, c.which, mine, c.colour);
        ASSERT_EQ(dst, expected) << set->name << " kernel " << static_cast<int>(c.which) << " colour "
                                 << std::hex << c.colour << std::dec << " width " << w << " soft alpha "
                                 << soft;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, PixelKernelSet, ::testing::ValuesIn(kSimdSets),
                         [](const ::testing::TestParamInfo<SimdSet>& set) { return std::string(set.param.name); });
