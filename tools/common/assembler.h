// The assembler: renv assembly text -> program image.
//
// One instruction or directive per line, optionally preceded by "name:" labels and followed by a
// "; comment". Operands are separated by commas. Errors carry the file, the 1-based line and the
// column of the offending token; assembly goes on after an error so that one run reports them all.
// The full syntax is described in docs/assembly.md.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "image_format.h"

namespace renv::tools {

struct AsmError {
  std::string file;  // path of the included file the error is in; empty for the main source
  int line = 0;
  int column = 0;
  std::string message;
};

struct AsmResult {
  ProgramImage image;           // meaningful only when `errors` is empty
  std::vector<AsmError> errors;
};

// A source file as the assembler reads it: its text, and an identity that is the same for every
// spelling of its path (so that an include cycle is found however the paths are written).
struct SourceFile {
  std::string text;
  std::string identity;
};

// Reads the file at `path`; false with a message in `error` when it cannot.
using SourceReader = std::function<bool(const std::string& path, SourceFile& out, std::string& error)>;

struct AsmOptions {
  // Path of the main source as the user gave it. Included files are looked up beside the file
  // that includes them, and this is the start.
  std::string fileName;
  std::string identity;  // the main source's SourceFile::identity, for finding cycles through it
  // Emit a file and line entry for every instruction of each file that has no .line, .file or
  // .nopositions directive of its own, so that runtime errors name "prog.asm:12".
  bool sourcePositions = false;
  // Reads included files; without one, .include is an error (text assembled from memory).
  SourceReader readSource;
};

AsmResult Assemble(std::string_view source, const AsmOptions& options = {});

// The SourceReader for files on disk: the identity is the canonical path.
bool ReadSourceFile(const std::string& path, SourceFile& out, std::string& error);

// "prog.asm:12:5: unknown mnemonic 'FOO'"; an error inside an included file names that file.
std::string FormatAsmError(std::string_view fileName, const AsmError& error);

}  // namespace renv::tools
