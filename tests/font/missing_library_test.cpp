// A machine without fontconfig's or FreeType's library: system font creation fails as for a face
// that cannot be made, the built-in font still writes, and one line on standard error says why.
// The libraries are refused through the loader's test seam; each case runs in a child process,
// since they are opened once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/dynamic_library.h"
#include "font/tovrik_font.h"
#include "image/tovrik_image.h"

namespace {

// Exit status 0 when no system font was made and the built-in font drew.
[[noreturn]] void RunWithout(const char* soname) {
  renv::RefuseLibraryForTesting(soname);
  int made = 0;
  for (int i = 0; i < 2; ++i) {  // the failure is kept, not retried with a new line
    if (BitmapFont* font = BF_Create("DejaVu Sans", 20, false, false, false, true)) {
      ++made;
      BF_Free(font);
    }
  }
  BitmapFont* builtIn = BF_CreateDefault();
  Image* target = IMG_Create(32, 32, 0x80000000u);
  int32_t x = 0, y = 0;
  if (builtIn && target) BF_Write(builtIn, target, "H", &x, &y, 0x80FFFFFFu);
  const bool drew = target && x == 8 && target->buffer[2 * 32 + 1] == 0x80FFFFFFu;  // the stem
  IMG_Free(target);
  BF_Free(builtIn);
  std::exit(made == 0 && drew ? 0 : 1);
}

TEST(MissingFontLibrary, SystemFontsFailBuiltInFontWritesOneLineOnStderr) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* soname : {"libfontconfig.so.1", "libfreetype.so.6"}) {
    const std::string line = std::string("^renv: ") + soname +
                             ": refused for testing; no system fonts: font creation fails, the "
                             "built-in font remains\n$";
    EXPECT_EXIT(RunWithout(soname), testing::ExitedWithCode(0), line) << soname;
  }
}

}  // namespace
