// Reading and writing the module's files (internal to the image and font modules).
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace img {

// Opens path for reading ("r" or "rb") only if it is a regular file. FIFOs, devices and
// directories are refused at once: the open itself does not wait for a writer.
std::FILE* OpenRegularFile(const char* path, const char* mode);

// Writes bytes to a new file in path's directory and renames it over path once all of it is on
// disk, so that a failed save (a full disk, a file size limit) leaves the previous file as it
// was and a crash leaves the old or the new file, never a cut one. A symbolic link is followed,
// so the file it names is replaced and the link stays; an existing file keeps its permissions.
// Refused (false, nothing written) when path names an existing directory, device or FIFO.
bool WriteFileAtomically(const char* path, std::span<const uint8_t> bytes);

}  // namespace img
