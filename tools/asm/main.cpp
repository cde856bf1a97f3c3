// renv-asm: assembles a program and writes it as a runnable executable or as a bare image.
//
//   renv-asm prog.asm -o prog [--stub PATH] [--image-only]
//
// The executable is the renv stub (by default the "renv" file beside renv-asm) followed by the
// marker and the image, with mode 0755. Included files are read beside the file that includes
// them, and every instruction carries its source position unless the file places its own. Errors
// go to standard error as "file:line:column: message"; the exit status is 1 on any error.
#include <cstdio>
#include <string>
#include <vector>

#include "asm_syntax.h"
#include "assembler.h"
#include "image_format.h"

namespace {

using namespace renv::tools;

constexpr ToolText kTool{
    "renv-asm",
    "usage: renv-asm PROGRAM.asm -o OUTPUT [--stub PATH] [--image-only]\n",
    "Assembles a renv assembly program (see docs/assembly.md).\n"
    "  -o OUTPUT      the file to write\n"
    "  --stub PATH    the runtime the program is appended to (default: renv beside renv-asm)\n"
    "  --image-only   write the bare program image instead of an executable\n"
    "  --help         this text\n"
    "  --version      the version\n",
};

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, stub;
  bool imageOnly = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") return Help(kTool);
    if (arg == "--version") return Version(kTool);
    if (arg == "-o" && i + 1 < argc) output = argv[++i];
    else if (arg == "--stub" && i + 1 < argc) stub = argv[++i];
    else if (arg == "--image-only") imageOnly = true;
    else if (!arg.empty() && arg[0] != '-' && input.empty()) input = arg;
    else return UsageError(kTool);
  }
  if (input.empty() || output.empty()) return UsageError(kTool);

  SourceFile source;
  std::string error;
  if (!ReadSourceFile(input, source, error)) return Fail(kTool, error);
  AsmOptions options;
  options.fileName = input;
  options.identity = source.identity;
  options.sourcePositions = true;
  options.readSource = ReadSourceFile;
  AsmResult result = Assemble(source.text, options);
  for (const AsmError& e : result.errors) std::fprintf(stderr, "%s\n", FormatAsmError(input, e).c_str());
  if (!result.errors.empty()) return 1;
  std::vector<uint8_t> image = EncodeImage(result.image);

  if (imageOnly) {
    std::span<const uint8_t> parts[] = {image};
    return WriteFile(output, parts, 0644, error) ? 0 : Fail(kTool, error);
  }
  if (stub.empty()) stub = DefaultStub();
  std::vector<uint8_t> stubBytes;
  if (!ReadFile(stub, stubBytes, error)) {
    return Fail(kTool, Cat(error, " (build the renv stub, give --stub PATH, or use --image-only)"));
  }
  // The runtime takes the first marker in its file: a stub that already carries one would run
  // that program instead of this one.
  if (FindImageStart(stubBytes)) return Fail(kTool, Cat("stub '", stub, "' already contains a program image"));
  const auto* marker = reinterpret_cast<const uint8_t*>(kMarker);
  std::span<const uint8_t> parts[] = {stubBytes, {marker, kMarkerSize}, image};
  return WriteFile(output, parts, 0755, error) ? 0 : Fail(kTool, error);
}
