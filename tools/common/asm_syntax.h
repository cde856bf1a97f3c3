// The lexical pieces of renv assembly that the assembler and the disassembler share, so that what
// one writes the other reads back exactly: mnemonics, command names, string escapes, numbers and
// raw operand values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace renv::tools {

// Opcode for a mnemonic (opcode name without "BC_"), any letter case; nothing when unknown.
std::optional<uint16_t> FindMnemonic(std::string_view word);

// Command index for a command's upper-case name without "SYS_" ("PLN", "FILE_READ"), any letter
// case; nothing when unknown.
std::optional<int> FindCommand(std::string_view word);

// "PLN" for command 0; empty for an index without a command.
std::string_view CommandMnemonic(int index);

// A double literal with all its bits: "%.17g"-exact shortest form ("3.5", "-0", "1e+300", "inf").
// NaNs have no such form; callers write them as raw bits.
std::string FormatNumber(double value);

// Reads a number literal: decimal with optional sign, fraction and exponent, a 0x-hexadecimal
// integer with optional sign (rounded to the nearest double above 2^53), or inf/-inf/nan (nan is
// the default quiet NaN).
std::optional<double> ParseNumber(std::string_view text);

// Reads a 32-bit integer: decimal or 0x-hexadecimal, optional leading '-'.
std::optional<int32_t> ParseInt32(std::string_view text);

// Raw operand bits as written after '#' and in ".op": a negative value is a 32-bit two's complement
// integer in the low half (as every integer operand is stored); a value from 0 to 2^64-1 is taken
// as is. Decimal or 0x-hexadecimal.
std::optional<uint64_t> ParseRaw(std::string_view text);

// The form ParseRaw reads back: signed decimal when the high half is 0, else 0x + 16 hex digits.
std::string FormatRaw(uint64_t value);

// Joins text pieces into one string. (Besides being short, it keeps GCC 12 at -O3 from a false
// -Wrestrict report on `"literal" + std::string`.)
template <typename... Parts>
std::string Cat(const Parts&... parts) {
  std::string out;
  (out.append(std::string_view(parts)), ...);
  return out;
}

// What a developer tool says about its own command line.
struct ToolText {
  const char* name;     // "renv-asm"
  const char* usage;    // "usage: renv-asm ...\n"
  const char* details;  // what --help prints after the usage line
};

// The usage line on stderr, for a command line the tool cannot take; status 1.
int UsageError(const ToolText& tool);
// The usage line and the details on stdout, for --help; status 0 (1 if stdout cannot be written).
int Help(const ToolText& tool);
// "NAME VERSION" on stdout, for --version; status as for Help.
int Version(const ToolText& tool);
// "NAME: message" on stderr; status 1.
int Fail(const ToolText& tool, const std::string& message);

// A double-quoted literal for any bytes: printable ASCII as is, \n \t \r \" \\ and \xNN for the rest.
std::string QuoteString(std::string_view bytes);

}  // namespace renv::tools
