// Program images as the developer tools see them: the decoded tables, and the exact byte layout.
//
// An image is: debug flag (1 byte), line table, file table, string table and instruction records,
// all integers 32-bit little-endian. The tools keep every byte that a record can carry (also the
// unused ones) so that decoding and encoding an image gives back the same bytes. The runtime finds
// an image behind the first occurrence of the 7-byte marker in its own executable.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "contract/instruction.h"
#include "contract/marker.h"

namespace renv::tools {

// One 24-byte instruction record: opcode (2 bytes), 6 unused bytes, operand A (8), operand B (8).
struct ImageInstruction {
  uint16_t opcode = 0;
  uint64_t padding = 0;  // the 6 unused bytes after the opcode, low byte first (48 bits)
  uint64_t a = 0;        // raw 8 bytes of operand A
  uint64_t b = 0;        // raw 8 bytes of operand B
};

struct LineEntry {
  int32_t instruction = 0;  // first instruction of the source line
  int32_t line = 0;
};

struct FileEntry {
  int32_t instruction = 0;  // first instruction that belongs to the source file
  std::string name;
};

struct ProgramImage {
  uint8_t debug = 0;
  std::vector<LineEntry> lines;
  std::vector<FileEntry> files;
  std::vector<std::string> strings;  // any bytes, including 0 bytes
  std::vector<ImageInstruction> instructions;
};

inline constexpr size_t kInstructionSize = sizeof(Instruction);
inline constexpr size_t kMarkerSize = kMarkerLength;

// The marker bytes. Kept as a character array rather than one literal so that the runtime, which
// takes the marker's first occurrence in its own file, never finds a stray copy in code that links this.
inline constexpr char kMarker[kMarkerSize] = {
    static_cast<char>(MarkerByte(0)), static_cast<char>(MarkerByte(1)), static_cast<char>(MarkerByte(2)),
    static_cast<char>(MarkerByte(3)), static_cast<char>(MarkerByte(4)), static_cast<char>(MarkerByte(5)),
    static_cast<char>(MarkerByte(6))};

std::vector<uint8_t> EncodeImage(const ProgramImage& image);

struct DecodeResult {
  std::optional<ProgramImage> image;  // empty on error
  std::string error;                  // why decoding failed
  size_t consumed = 0;                // bytes the image occupies; anything behind it is ignored
};

// Decodes a bare image. A negative count reads as an empty table (as the runtime treats it); a count
// or length that runs past the end of the data is an error.
DecodeResult DecodeImage(std::span<const uint8_t> bytes);

// Offset of the first byte behind the first marker, or nothing when the data has no marker.
std::optional<size_t> FindImageStart(std::span<const uint8_t> bytes);

// True when the data starts like an executable file (ELF), in which case the image sits behind the
// marker; otherwise the data is taken as a bare image.
bool LooksLikeExecutable(std::span<const uint8_t> bytes);

// The runtime stub the tools append programs to by default: "renv" in the directory of the running
// executable (so build/renv-asm takes build/renv, and an installed tool the installed runtime).
std::string DefaultStub();

// Whole-file helpers; false with a message in `error` on failure.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out, std::string& error);
// Writes `parts` one after the other into a new file with the given permission bits.
bool WriteFile(const std::string& path, std::span<const std::span<const uint8_t>> parts, unsigned mode,
               std::string& error);

}  // namespace renv::tools
