// The assembler: renv assembly text -> program image.
//
// One instruction or directive per line, optionally preceded by "name:" labels and followed by a
// "; comment". Operands are separated by commas. Errors carry the 1-based line and column of the
// offending token; assembly goes on after an error so that one run reports them all. The full
// syntax is described in docs/assembly.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image_format.h"

namespace renv::tools {

struct AsmError {
  int line = 0;
  int column = 0;
  std::string message;
};

struct AsmResult {
  ProgramImage image;           // meaningful only when `errors` is empty
  std::vector<AsmError> errors;
};

AsmResult Assemble(std::string_view source);

// "prog.asm:12:5: unknown mnemonic 'FOO'"
std::string FormatAsmError(std::string_view fileName, const AsmError& error);

}  // namespace renv::tools
