// Lexing of renv assembly lines for the assembler: labels, the mnemonic or directive word, and
// the operand tokens with their decoded string literals. Columns are 1-based.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace renv::tools {

struct Token {
  enum Kind { Word, String, Raw, At } kind = Word;
  std::string text;  // the word, the decoded string bytes, or the text after '#' / '@'
  int column = 0;    // 1-based
};

struct LexError {
  int column = 0;
  std::string message;
};

bool IsIdentStart(char c);
bool IsIdentChar(char c);
bool IsSpace(char c);
// A label or constant name: a letter or '_', then letters, digits, '_' or '.'.
bool IsIdentifier(std::string_view w);

// Labels at the start of a line ("a: b: INSTR"): their names and columns, and where the rest starts.
struct LineStart {
  std::vector<std::pair<std::string_view, int>> labels;
  size_t head = 0;  // first character of the mnemonic or directive (the line's size when none)
};
LineStart SplitLabels(std::string_view text);

// The mnemonic or directive word starting at `pos` ("" for blank and comment lines).
std::string_view HeadWord(std::string_view text, size_t pos);

// Splits the comma-separated operands from text[pos] to the end or a ';' comment into tokens
// ("#raw" and "@index" tokens need no comma before an '@'); false with the first error.
bool TokenizeOperands(std::string_view text, size_t pos, std::vector<Token>& out, LexError& error);

// Calls fn(line) for each line of `source` without its line end ("\n" or "\r\n").
template <typename Fn>
void ForEachLine(std::string_view source, Fn fn) {
  while (!source.empty()) {
    size_t nl = source.find('\n');
    std::string_view line = source.substr(0, nl);
    source = nl == std::string_view::npos ? std::string_view() : source.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn(line);
  }
}

}  // namespace renv::tools
