// Lexing of assembly lines; the rules are described in docs/assembly.md.
#include "asm_lexer.h"

#include <cctype>

#include "asm_syntax.h"

namespace renv::tools {
namespace {

// Breaks one line of assembly text into labels, a head word and operand tokens, with 1-based
// columns for messages. A caller runs SplitLabels first, gives its head offset to HeadWord, then
// hands TokenizeOperands the offset just behind that word. No state is kept between calls: the
// position travels as a parameter, and a failure comes back as false with the LexError filled in.
// Unquoted operands stay plain text, because their meaning depends on the operand kind the
// assembler expects.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Fail(LexError& error, int column, std::string message) {
  error = {column, std::move(message)};
  return false;
}

// Reads a "..." literal starting at text[pos]; leaves pos behind the closing quote.
bool StringLiteral(std::string_view text, size_t& pos, std::string& out, LexError& error) {
  size_t open = pos++;
  while (pos < text.size() && text[pos] != '"') {
    char c = text[pos];
    if (c != '\\') {
      out += c;
      ++pos;
      continue;
    }
    // pos has moved past the backslash by the time a bad escape is noticed, so its place is kept
    // for the error column.
    size_t escape = pos;
    // A backslash as the last character ends the loop with pos at the end, which is then reported
    // as an unterminated string.
    if (++pos >= text.size()) break;
    char e = text[pos++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case '\'': out += '\''; break;
      case '?': out += '?'; break;
      case 'x': {
        // One or two hex digits (not C's unlimited run), so "\x00" + "1" stays two bytes.
        int value = 0, digits = 0;
        while (digits < 2 && pos < text.size() && HexDigit(text[pos]) >= 0) {
          value = value * 16 + HexDigit(text[pos++]);
          ++digits;
        }
        if (digits == 0) {
          return Fail(error, static_cast<int>(escape) + 1, "'\\x' needs hex digits");
        }
        out += static_cast<char>(value);
        break;
      }
      default:
        // Up to three octal digits: \101 gives 1, then 8, then 65, which is 'A'. Three digits can
        // reach \777 = 511, hence the byte check.
        if (e >= '0' && e <= '7') {
          int value = e - '0', digits = 1;
          while (digits < 3 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7') {
            value = value * 8 + (text[pos++] - '0');
            ++digits;
          }
          if (value > 255) {
            return Fail(error, static_cast<int>(escape) + 1, "octal escape above \\377");
          }
          out += static_cast<char>(value);
        } else {
          return Fail(error, static_cast<int>(escape) + 1, Cat("unknown escape '\\", std::string(1, e), "'"));
        }
    }
  }
  if (pos >= text.size()) {
    return Fail(error, static_cast<int>(open) + 1, "unterminated string");
  }
  ++pos;  // closing quote
  return true;
}

}  // namespace

// The cast is needed because the cctype functions are undefined for negative values, which bytes
// above 0x7f become where char is signed.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

bool IsIdentifier(std::string_view w) {
  if (w.empty() || !IsIdentStart(w[0])) return false;
  for (char c : w) {
    if (!IsIdentChar(c)) return false;
  }
  return true;
}

LineStart SplitLabels(std::string_view text) {
  LineStart out;
  size_t pos = 0;
  for (;;) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    size_t end = pos;
    if (end < text.size() && IsIdentStart(text[end])) {
      while (end < text.size() && IsIdentChar(text[end])) ++end;
    }
    // Without a ':' directly behind it the word is no label, and pos still stands on its first
    // character. In "a: b: ADD" the loop takes a at column 1 and b at column 4, then stops with
    // head 6.
    if (end == pos || end >= text.size() || text[end] != ':') break;
    out.labels.emplace_back(text.substr(pos, end - pos), static_cast<int>(pos) + 1);
    pos = end + 1;
  }
  out.head = pos;
  return out;
}

std::string_view HeadWord(std::string_view text, size_t pos) {
  size_t end = pos;
  while (end < text.size() && !IsSpace(text[end]) && text[end] != ';') ++end;
  return text.substr(pos, end - pos);
}

bool TokenizeOperands(std::string_view text, size_t pos, std::vector<Token>& out, LexError& error) {
  auto skipSpace = [&] {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
  };
  auto atEnd = [&] { return pos >= text.size() || text[pos] == ';'; };
  skipSpace();
  if (atEnd()) return true;
  for (;;) {
    Token t;
    t.column = static_cast<int>(pos) + 1;
    char c = text[pos];
    if (c == '"') {
      t.kind = Token::String;
      if (!StringLiteral(text, pos, t.text, error)) return false;
    } else {
      size_t start = pos;
      if (c == '#' || c == '@') {
        t.kind = c == '#' ? Token::Raw : Token::At;
        ++pos;
        start = pos;
        while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != ',' && text[pos] != ';' &&
               text[pos] != '@')
          ++pos;
      } else {
        while (pos < text.size() && text[pos] != ',' && text[pos] != ';' && text[pos] != '@') ++pos;
      }
      size_t end = pos;
      while (end > start && IsSpace(text[end - 1])) --end;
      t.text = std::string(text.substr(start, end - start));
      // A word runs up to ',', ';' or '@', so a space left inside it after trimming means two
      // operands. For "r1 r2" the gap is moved on to 3, and the column points at r2.
      if (size_t gap = t.text.find_first_of(" \t"); gap != std::string::npos) {
        while (IsSpace(text[start + gap])) ++gap;
        return Fail(error, static_cast<int>(start + gap) + 1, "expected ',' between operands");
      }
      if (t.text.empty()) {
        return Fail(error, t.column, c == ',' ? "missing operand" : "empty operand");
      }
    }
    out.push_back(std::move(t));
    skipSpace();
    if (atEnd()) return true;
    // An index may follow its operand directly: 5@3 becomes the word 5 and an At token 3.
    if (text[pos] == '@') continue;
    if (text[pos] != ',') {
      return Fail(error, static_cast<int>(pos) + 1, "expected ',' between operands");
    }
    ++pos;
    skipSpace();
    if (atEnd()) {
      return Fail(error, static_cast<int>(pos) + 1, "missing operand after ','");
    }
  }
}

}  // namespace renv::tools
