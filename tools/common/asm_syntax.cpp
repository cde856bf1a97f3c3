// Shared lexical rules of renv assembly.
#include "asm_syntax.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <limits>

#include "contract/command_list.h"
#include "contract/opcodes.h"

namespace renv::tools {
namespace {

// Converts between assembly text and values: names to opcode and command indices, literals to
// doubles, 32-bit integers and raw bits, and values back to text. The parsers take the whole text
// or return nothing, so a caller can try one reading after another. ParseInt32 and ParseRaw strip
// the sign and leave the digits to ParseMagnitude, which ParseNumber uses for hexadecimal. The
// functions for command-line tools print a message and return the exit status.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Unsigned magnitude in decimal or 0x-hex; the whole text must be digits.
std::optional<uint64_t> ParseMagnitude(std::string_view text) {
  int base = 10;
  // A bare "0x" stays decimal, where parsing stops at the 'x' and the whole-text check refuses it.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
  // Catches values above 64 bits as well as leftover characters. from_chars takes no sign for an
  // unsigned type, so "--5" fails here too.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<uint16_t> FindMnemonic(std::string_view word) {
  // The search starts at 1, so opcode 0 cannot be reached by name.
  for (int op = 1; op < kOpcodeCount; ++op) {
    if (EqualNoCase(Mnemonic(kOpcodes[op]), word)) return static_cast<uint16_t>(op);
  }
  return std::nullopt;
}

std::optional<int> FindCommand(std::string_view word) {
  for (int i = 0; i < kCommandCount; ++i) {
    // Without the installed check an empty word would match a slot that has no command, since its
    // mnemonic is empty.
    if (IsInstalledCommand(i) && EqualNoCase(CommandMnemonic(i), word)) return i;
  }
  return std::nullopt;
}

std::string_view CommandMnemonic(int index) {
  if (!IsInstalledCommand(index)) return {};
  return kCommands[index].name.substr(4);  // drop "SYS_"
}

std::string FormatNumber(double value) {
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, ec == std::errc() ? end : buf);
}

std::optional<double> ParseNumber(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (EqualNoCase(body, "inf")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  // A signed nan falls through to the digit test below and is refused there.
  if (EqualNoCase(body, "nan") && text[0] != '-' && text[0] != '+') {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
    std::optional<uint64_t> m = ParseMagnitude(body);
    if (!m) return std::nullopt;
    double v = static_cast<double>(*m);
    return negative ? -v : v;
  }
  // Only plain decimal forms: from_chars would also take "infinity" or "nan(...)" spellings.
  if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.')) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  // An out-of-range literal such as 1e999 gives nothing rather than infinity.
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  // The sign is applied to the parsed double, so "-0" keeps its sign bit.
  return negative ? -v : v;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  std::optional<uint64_t> m = ParseMagnitude(text);
  if (!m) return std::nullopt;
  // The negative side reaches one further: -2147483648 has the magnitude 0x80000000. Negating in
  // 64 bits below keeps that case from overflowing.
  if (negative ? *m > 0x80000000ull : *m > 0x7fffffffull) return std::nullopt;
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(*m) : static_cast<int64_t>(*m));
}

std::optional<uint64_t> ParseRaw(std::string_view text) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  std::optional<uint64_t> m = ParseMagnitude(text);
  if (!m) return std::nullopt;
  if (!negative) return *m;
  if (*m > 0x80000000ull) return std::nullopt;
  // -1 becomes 0xffffffff with the high half 0, which FormatRaw prints as -1 again.
  return static_cast<uint32_t>(-static_cast<int64_t>(*m));
}

std::string FormatRaw(uint64_t value) {
  if ((value >> 32) == 0) return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value)));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s = "0x";
  for (int shift = 60; shift >= 0; shift -= 4) s += kHex[(value >> shift) & 15];
  return s;
}

std::string QuoteString(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : bytes) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (u >= 0x20 && u < 0x7f) {
          out += c;
        } else {
          // Two digits are written because StringLiteral reads at most two: byte 1 followed by 'f'
          // becomes \x01f and reads back as the same two bytes.
          out += "\\x";
          out += kHex[u >> 4];
          out += kHex[u & 15];
        }
    }
  }
  out += '"';
  return out;
}

int UsageError(const ToolText& tool) {
  std::fputs(tool.usage, stderr);
  return 1;
}

int Help(const ToolText& tool) {
  std::fputs(tool.usage, stdout);
  std::fputs(tool.details, stdout);
  // Output is buffered, so a failed write may show up only at the flush.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Version(const ToolText& tool) {
  std::printf("%s %s\n", tool.name, RENV_VERSION);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Fail(const ToolText& tool, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", tool.name, message.c_str());
  return 1;
}

}  // namespace renv::tools
