// renv-dis: prints a program image as renv assembly.
//
//   renv-dis PROGRAM [-o OUTPUT.asm] [--image | --exe]
//
// An executable (ELF file) is searched for the marker and its image printed; any other file is read
// as a bare image. --image and --exe force the choice. Bytes behind the image are ignored, with a
// note on standard error, as the runtime ignores them.
#include <cstdio>
#include <string>
#include <vector>

#include "asm_syntax.h"
#include "disassembler.h"
#include "image_format.h"

namespace {

using namespace renv::tools;

constexpr ToolText kTool{
    "renv-dis",
    "usage: renv-dis PROGRAM [-o OUTPUT.asm] [--image | --exe]\n",
    "Prints a program's image as renv assembly that renv-asm turns back into the same bytes.\n"
    "  -o OUTPUT.asm  write the text there instead of to standard output\n"
    "  --image        read PROGRAM as a bare image\n"
    "  --exe          read the image behind the marker (the default for executables)\n"
    "  --help         this text\n"
    "  --version      the version\n",
};

}  // namespace

int main(int argc, char** argv) {
  std::string input, output;
  int forced = 0;  // 1 bare image, 2 executable
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") return Help(kTool);
    if (arg == "--version") return Version(kTool);
    if (arg == "-o" && i + 1 < argc) output = argv[++i];
    else if (arg == "--image") forced = 1;
    else if (arg == "--exe") forced = 2;
    else if (!arg.empty() && arg[0] != '-' && input.empty()) input = arg;
    else return UsageError(kTool);
  }
  if (input.empty()) return UsageError(kTool);

  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadFile(input, bytes, error)) return Fail(kTool, error);
  std::span<const uint8_t> data(bytes);
  if (forced == 2 || (forced == 0 && LooksLikeExecutable(data))) {
    std::optional<size_t> start = FindImageStart(data);
    if (!start) return Fail(kTool, Cat("'", input, "' contains no program image"));
    data = data.subspan(*start);
  }
  DecodeResult decoded = DecodeImage(data);
  if (!decoded.image) return Fail(kTool, Cat(input, ": ", decoded.error));
  if (decoded.consumed < data.size()) {
    std::fprintf(stderr, "renv-dis: note: %zu bytes behind the image ignored\n", data.size() - decoded.consumed);
  }
  std::string text = Disassemble(*decoded.image);
  if (output.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::span<const uint8_t> parts[] = {{reinterpret_cast<const uint8_t*>(text.data()), text.size()}};
  return WriteFile(output, parts, 0644, error) ? 0 : Fail(kTool, error);
}
