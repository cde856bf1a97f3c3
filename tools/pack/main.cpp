// renv-pack: makes a Linux executable of a program packed for any system.
//
//   renv-pack FILE -o OUTPUT [--stub PATH]
//
// FILE is anything that carries a program image behind the marker: an executable packed by
// renv-asm, or one the language's compiler made for another operating system. The image is found
// by the runtime's own rule (the first marker in the file) and checked by the runtime's own loader,
// so what is written is what renv will run: the stub (by default "renv" beside renv-pack), the
// marker and the image, mode 0755. Bytes behind the image, which the runtime ignores, are left out.
// Nothing is written when the image is missing or refused.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "asm_syntax.h"
#include "image_format.h"
#include "vm/marker.h"
#include "vm/renv.h"

namespace {

using namespace renv::tools;

constexpr ToolText kTool{
    "renv-pack",
    "usage: renv-pack FILE -o OUTPUT [--stub PATH]\n",
    "Writes the program carried by FILE (any executable with a program image behind the marker)\n"
    "as a Linux executable: the renv runtime followed by the marker and the checked image.\n"
    "  -o OUTPUT    the executable to write (mode 0755)\n"
    "  --stub PATH  the runtime to use (default: renv beside renv-pack)\n"
    "  --help       this text\n"
    "  --version    the version\n",
};

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// The bytes behind the first marker of `path`, found by the runtime's scan; false with a message.
bool ReadImage(const std::string& path, std::vector<uint8_t>& image, std::string& error) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    std::vector<uint8_t> ignored;
    ReadFile(path, ignored, error);  // for the system's reason
    return false;
  }
  if (!RENV_FindImage(file.get())) {
    error = Cat("'", path, "' carries no program image (no marker)");
    return false;
  }
  unsigned char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) image.insert(image.end(), chunk, chunk + n);
  if (std::ferror(file.get())) {
    error = Cat("cannot read '", path, "'");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, stub;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") return Help(kTool);
    if (arg == "--version") return Version(kTool);
    if (arg == "-o" && i + 1 < argc) output = argv[++i];
    else if (arg == "--stub" && i + 1 < argc) stub = argv[++i];
    else if (!arg.empty() && arg[0] != '-' && input.empty()) input = arg;
    else return UsageError(kTool);
  }
  if (input.empty() || output.empty()) return UsageError(kTool);

  std::vector<uint8_t> image;
  std::string error;
  if (!ReadImage(input, image, error)) return Fail(kTool, error);
  if (RENV_CheckImage(image.data(), image.size()) != 0) {
    return Fail(kTool, Cat("'", input, "': the program image is refused: ", RENV_Error()));
  }
  // The loader has accepted it, so the decoder (same rules) knows where it ends.
  DecodeResult decoded = DecodeImage(image);
  if (decoded.image) image.resize(decoded.consumed);

  if (stub.empty()) stub = DefaultStub();
  std::vector<uint8_t> stubBytes;
  if (!ReadFile(stub, stubBytes, error)) return Fail(kTool, Cat(error, " (build the renv stub or give --stub PATH)"));
  // The runtime takes the first marker in its file: a stub that already carries one would run
  // that program instead of this one.
  if (FindImageStart(stubBytes)) return Fail(kTool, Cat("stub '", stub, "' already contains a program image"));
  const auto* marker = reinterpret_cast<const uint8_t*>(kMarker);
  std::span<const uint8_t> parts[] = {stubBytes, {marker, kMarkerSize}, image};
  return WriteFile(output, parts, 0755, error) ? 0 : Fail(kTool, error);
}
