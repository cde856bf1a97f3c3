// libFuzzer target for the developer tools: any bytes as assembly text must assemble or fail
// cleanly, and any bytes that decode as an image must come back from disassembly and assembly as
// the same image (the round trip renv-dis -> renv-asm promises).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "assembler.h"
#include "disassembler.h"
#include "image_format.h"
#include "../stall_timeout.h"

// Every input takes milliseconds; one still running after 20 s is a stall, reported as a finding.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  renv::fuzz::AddDefaultTimeout(argc, argv, "-timeout=20");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace renv::tools;
  Assemble(std::string_view(reinterpret_cast<const char*>(data), size));

  DecodeResult decoded = DecodeImage({data, size});
  if (!decoded.image) return 0;
  std::string text = Disassemble(*decoded.image);
  AsmResult again = Assemble(text);
  if (!again.errors.empty() || EncodeImage(again.image) != EncodeImage(*decoded.image)) {
    std::fprintf(stderr, "round trip differs; disassembly:\n%s\n", text.c_str());
    for (const AsmError& e : again.errors) std::fprintf(stderr, "%s\n", FormatAsmError("dis", e).c_str());
    std::abort();
  }
  return 0;
}
