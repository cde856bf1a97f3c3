// Encoding and decoding of program images, byte for byte.
#include "image_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "asm_syntax.h"

namespace renv::tools {
namespace {

// Shifting out the low byte first fixes the order whatever the host's endianness: 0x01020304 is
// stored as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes only the low `bytes` bytes of v and drops the bits above them, so a 6-byte field keeps 48
// bits.
void PutU64(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// n has to fit a positive int32, because the decoder reads the field back as signed and takes a
// negative count as an empty table.
void PutCount(std::vector<uint8_t>& out, size_t n) { PutU32(out, static_cast<uint32_t>(n)); }

// Sequential little-endian reader that refuses to run past the end.
class Reader {
 public:
  // Keeps a view, not a copy, so the bytes must outlive the reader.
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool U8(uint8_t& v) {
    if (Left() < 1) return false;
    v = bytes_[pos_++];
    return true;
  }
  // Reads n bytes, at most 8, low byte first. On failure neither v nor the position changes, which
  // lets callers preset a default.
  bool U64(uint64_t& v, int n) {
    if (Left() < static_cast<size_t>(n)) return false;
    v = 0;
    // The byte is widened before the shift, since shifting a plain int by 32 or more is undefined.
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += n;
    return true;
  }
  bool I32(int32_t& v) {
    uint64_t u;
    if (!U64(u, 4)) return false;
    v = static_cast<int32_t>(static_cast<uint32_t>(u));
    return true;
  }
  // Comparing n with what is left, instead of adding it to pos_, cannot overflow however large n
  // is.
  bool Bytes(size_t n, std::string& s) {
    if (Left() < n) return false;
    s.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  size_t Left() const { return bytes_.size() - pos_; }
  size_t Pos() const { return pos_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// A table count as the runtime reads it: negative means empty.
size_t CountOf(int32_t raw) { return raw > 0 ? static_cast<size_t>(raw) : 0; }

}  // namespace

// Writes the tables in the order DecodeImage reads them, each behind its count, so the two must
// change together. An empty image takes 17 bytes: the debug flag and four zero counts.
std::vector<uint8_t> EncodeImage(const ProgramImage& image) {
  std::vector<uint8_t> out;
  out.push_back(image.debug);
  PutCount(out, image.lines.size());
  for (const LineEntry& e : image.lines) {
    PutU32(out, static_cast<uint32_t>(e.instruction));
    PutU32(out, static_cast<uint32_t>(e.line));
  }
  PutCount(out, image.files.size());
  for (const FileEntry& e : image.files) {
    PutU32(out, static_cast<uint32_t>(e.instruction));
    PutCount(out, e.name.size());
    out.insert(out.end(), e.name.begin(), e.name.end());
  }
  PutCount(out, image.strings.size());
  for (const std::string& s : image.strings) {
    PutCount(out, s.size());
    out.insert(out.end(), s.begin(), s.end());
  }
  PutCount(out, image.instructions.size());
  for (const ImageInstruction& ins : image.instructions) {
    PutU64(out, ins.opcode, 2);
    PutU64(out, ins.padding, 6);
    PutU64(out, ins.a, 8);
    PutU64(out, ins.b, 8);
  }
  return out;
}

DecodeResult DecodeImage(std::span<const uint8_t> bytes) {
  DecodeResult result;
  ProgramImage image;
  Reader in(bytes);
  auto fail = [&](const char* what) {
    result.error = Cat("truncated image: ", what, " at byte ", std::to_string(in.Pos()));
    return result;
  };
  int32_t count;
  if (!in.U8(image.debug)) return fail("debug flag");

  if (!in.I32(count)) return fail("line count");
  // Each table entry takes at least 8 bytes, so a count beyond the data is caught before allocating.
  if (CountOf(count) > in.Left() / 8) return fail("line table");
  image.lines.resize(CountOf(count));
  for (LineEntry& e : image.lines) {
    // These reads need no check: the test above made sure that 8 bytes remain for every entry.
    in.I32(e.instruction);
    in.I32(e.line);
  }

  if (!in.I32(count)) return fail("file count");
  if (CountOf(count) > in.Left() / 8) return fail("file table");
  image.files.resize(CountOf(count));
  for (FileEntry& e : image.files) {
    int32_t n = 0;
    // A long name can use up bytes that the count test reckoned for later entries. A read that
    // then falls short leaves n at 0 and fewer than 4 bytes in the data, so the string count below
    // fails and reports the truncation.
    in.I32(e.instruction);
    in.I32(n);
    if (n < 0) {
      // The reader already stands behind the length, so 4 is subtracted to name the byte where it
      // starts.
      result.error = Cat("negative file name length at byte ", std::to_string(in.Pos() - 4));
      return result;
    }
    if (!in.Bytes(static_cast<size_t>(n), e.name)) return fail("file name");
  }

  if (!in.I32(count)) return fail("string count");
  // A string takes at least its 4-byte length, hence the divisor 4 here instead of 8.
  if (CountOf(count) > in.Left() / 4) return fail("string table");
  image.strings.resize(CountOf(count));
  for (std::string& s : image.strings) {
    int32_t n = 0;
    if (!in.I32(n)) return fail("string length");
    if (n < 0) {
      result.error = Cat("negative string length at byte ", std::to_string(in.Pos() - 4));
      return result;
    }
    if (!in.Bytes(static_cast<size_t>(n), s)) return fail("string");
  }

  if (!in.I32(count)) return fail("instruction count");
  // Records have a fixed size, so this one test covers all the unchecked reads below; their
  // widths, 2 + 6 + 8 + 8, must add up to kInstructionSize.
  if (CountOf(count) > in.Left() / kInstructionSize) return fail("instructions");
  image.instructions.resize(CountOf(count));
  for (ImageInstruction& ins : image.instructions) {
    uint64_t op = 0;
    in.U64(op, 2);
    ins.opcode = static_cast<uint16_t>(op);
    in.U64(ins.padding, 6);
    in.U64(ins.a, 8);
    in.U64(ins.b, 8);
  }
  result.consumed = in.Pos();
  result.image = std::move(image);
  return result;
}

// Returns the offset behind the marker: one found at byte 100 gives 107. A marker at the very end
// gives the data's size, which leaves an empty image to decode.
std::optional<size_t> FindImageStart(std::span<const uint8_t> bytes) {
  auto it = std::search(bytes.begin(), bytes.end(), std::begin(kMarker), std::end(kMarker),
                        [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
  if (it == bytes.end()) return std::nullopt;
  return static_cast<size_t>(it - bytes.begin()) + kMarkerSize;
}

bool LooksLikeExecutable(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 0x7f && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
}

std::string DefaultStub() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "renv";
  // readlink adds no terminating zero, so the length has to come from n.
  std::string self(buf.data(), static_cast<size_t>(n));
  size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/renv";
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
  // A device or a directory would be read without end or fail obscurely; a pipe (/dev/stdin in a
  // shell pipeline) ends when its writer does, so it stays allowed.
  struct stat info;
  // A failing stat is no error here; the open below then fails or succeeds by itself and supplies
  // the message.
  if (::stat(path.c_str(), &info) == 0 &&
      (S_ISDIR(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))) {
    error = Cat("cannot read '", path, "': not a file");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = Cat("cannot open '", path, "': ", std::strerror(errno));
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = Cat("cannot read '", path, "'");
    return false;
  }
  return true;
}

bool WriteFile(const std::string& path, std::span<const std::span<const uint8_t>> parts, unsigned mode,
               std::string& error) {
  // Unlink first: the old file may be a program that is still running, and the new mode must apply.
  ::unlink(path.c_str());
  // The result of unlink is ignored because the path often does not exist yet; O_CREAT covers both
  // cases.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    error = Cat("cannot create '", path, "': ", std::strerror(errno));
    return false;
  }
  bool ok = true;
  for (std::span<const uint8_t> part : parts) {
    size_t done = 0;
    while (ok && done < part.size()) {
      // write may accept only part of the data. If 4096 of 10000 bytes are taken, the next turn
      // starts at offset 4096 with 5904 left.
      ssize_t n = ::write(fd, part.data() + done, part.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // Zero counts as failure too, otherwise the loop might never end. Once ok is false, the
      // remaining parts are skipped but the descriptor is still closed.
      if (n <= 0) ok = false;
      else done += static_cast<size_t>(n);
    }
  }
  // The umask may have cut bits the caller asked for (an executable must be executable).
  if (ok && ::fchmod(fd, mode) != 0) ok = false;
  // Some file systems report a delayed write error only on close, so its result counts as well.
  if (::close(fd) != 0) ok = false;
  if (!ok) error = Cat("cannot write '", path, "': ", std::strerror(errno));
  return ok;
}

}  // namespace renv::tools
