// The disassembler: program image -> renv assembly text that the assembler turns back into the
// same bytes.
//
// Jump and label targets inside the program get labels "L<index>:"; .file and .line directives
// stand before the instruction where their entry starts. Pushes followed by a system call with
// that many arguments are printed as one "SYS NAME arg, ..." line when nothing needs to stand
// between them. Whatever the plain syntax cannot say is
// written in the raw forms: ".string" entries when the string table is not what interning in order
// of first use would give, "@index" on table entries out of order, "#value" for operands out of
// range or with stray high bytes, and ".op" for records that no mnemonic describes. An image
// without line and file tables starts with ".nopositions", so that assembling the text from a file
// adds no source positions.
#pragma once

#include <string>

#include "image_format.h"

namespace renv::tools {

std::string Disassemble(const ProgramImage& image);

}  // namespace renv::tools
