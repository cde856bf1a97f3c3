// The metrics file's text: 673 decimal integers (a, b, c for codes 32..255, then the line height).
//
// Numbers are read the way "%d" scans them: white space (space, \t, \n, \v, \f, \r) is skipped, an
// optional sign and at least one digit follow, and the number ends at the first non-digit, which is
// left for the next read. Unlike the C scanner, a number beyond the 32-bit range is well defined
// here: it saturates at INT32_MIN / INT32_MAX. Text after the 673rd number is never looked at.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>

#include "font/tovrik_font.h"

namespace renv::font {

inline constexpr int kMetricsNumberCount = kBfCharCount * 3 + 1;

struct FontMetrics {
  std::array<AbcWidth, kBfCharCount> abc;
  int32_t height;
};

// A byte source with one byte of look-ahead; `Next` returns a byte 0..255 or -1 at the end.
template <typename Source>
class Scanner {
 public:
  explicit Scanner(Source& source) : source_(source), peek_(source.Next()) {}

  // One "%d" read; false at the end of the input or when no digits follow.
  bool ReadInt(int32_t& out) {
    while (IsSpace(peek_)) Advance();
    bool negative = false;
    if (peek_ == '+' || peek_ == '-') {
      negative = peek_ == '-';
      Advance();
    }
    if (!IsDigit(peek_)) return false;
    // Accumulate the magnitude up to just past the 32-bit range; more digits only saturate.
    constexpr int64_t kCap = int64_t{1} << 32;
    int64_t magnitude = 0;
    while (IsDigit(peek_)) {
      if (magnitude < kCap) magnitude = magnitude * 10 + (peek_ - '0');
      Advance();
    }
    const int64_t value = negative ? -magnitude : magnitude;
    out = value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
    return true;
  }

 private:
  static bool IsSpace(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
  }
  static bool IsDigit(int ch) { return ch >= '0' && ch <= '9'; }
  void Advance() { peek_ = source_.Next(); }

  Source& source_;
  int peek_;
};

// Reads the 673 numbers; false if any is missing or malformed (out is then partly written).
template <typename Source>
bool ParseMetrics(Source& source, FontMetrics& out) {
  Scanner<Source> scan(source);
  for (AbcWidth& abc : out.abc) {
    if (!scan.ReadInt(abc.a) || !scan.ReadInt(abc.b) || !scan.ReadInt(abc.c)) return false;
  }
  return scan.ReadInt(out.height);
}

struct ByteSpanSource {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
  int Next() { return pos < bytes.size() ? bytes[pos++] : -1; }
};

struct FileSource {
  std::FILE* file;
  int Next() {
    const int ch = std::getc(file);
    return ch == EOF ? -1 : ch;
  }
};

inline bool ParseMetrics(std::span<const uint8_t> text, FontMetrics& out) {
  ByteSpanSource source{text};
  return ParseMetrics(source, out);
}

}  // namespace renv::font
