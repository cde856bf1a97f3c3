// Image commands: id allocation and the legacy id checks over the window layer's image registry.
#include "commands/image_commands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "commands/command_args.h"
#include "common/allocation.h"
#include "vm/errors.h"
#include "window/windowing.h"

namespace {

constexpr int32_t kLastProgramImageId = 65536;
constexpr int32_t kNoFreeId = 0;

// The lowest program image id without an image, or kNoFreeId.
int32_t LowestFreeImageId() { return LowestFreeId(kLastProgramImageId, WIN_ImageExists, kNoFreeId); }

// Grid dimensions below 1 become 1.
int32_t GridArg(Variable* arg) { return std::max(IntArg(arg), 1); }

// path with its last "." and everything after it replaced by ".png". The whole text is searched,
// so a "." in a directory name counts when the file name has none. A new malloc'd string, or null
// when memory ran out.
char* PngName(const char* path) {
  const char* dot = std::strrchr(path, '.');
  size_t stem = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
  static constexpr char kExtension[] = ".png";
  char* name = static_cast<char*>(AllocateOrReport(stem + sizeof kExtension));
  if (!name) return nullptr;
  std::memcpy(name, path, stem);
  std::memcpy(name + stem, kExtension, sizeof kExtension);
  return name;
}

// A size query of the given id, or of the drawing target without an argument.
Variable SizeQuery(int32_t argc, Variable* args, int32_t (*query)(int32_t)) {
  int32_t id = argc >= 1 ? IntArg(&args[0]) : WIN_CurrentImage();
  return NumberResult(query(id));
}

}  // namespace

Variable LoadImage(int32_t argc, Variable* args) {
  int32_t id = LowestFreeImageId();
  if (id == kNoFreeId || !WIN_LoadImage(id, TextArg(&args[0]))) return UnsetResult();
  if (argc == 3) WIN_SetImageGrid(id, GridArg(&args[1]), GridArg(&args[2]));
  return NumberResult(id);
}

Variable LoadImageLegacy(int32_t argc, Variable* args) {
  int32_t id = IntArg(&args[0]);
  if (id > kLastProgramImageId) {
    RuntimeError("Invalid image identifier (SYS_LOAD_IMAGE_LEGACY)");
    return UnsetResult();
  }
  if (WIN_LoadImage(id, TextArg(&args[1])) && argc == 4)
    WIN_SetImageGrid(id, GridArg(&args[2]), GridArg(&args[3]));
  return UnsetResult();
}

Variable SaveImage(int32_t, Variable* args) {
  int32_t id = IntArg(&args[0]);
  const char* path = TextArg(&args[1]);
  if (*path == '\0') return UnsetResult();
  char* name = PngName(path);
  if (!name) return UnsetResult();
  WIN_SaveImage(id, name);
  std::free(name);
  return UnsetResult();
}

Variable CreateImage(int32_t, Variable* args) {
  int32_t w = IntArg(&args[0]);
  int32_t h = IntArg(&args[1]);
  int32_t id = LowestFreeImageId();
  if (id == kNoFreeId || !WIN_CreateImage(id, w, h)) return UnsetResult();
  return NumberResult(id);
}

Variable CreateImageLegacy(int32_t, Variable* args) {
  int32_t id = IntArg(&args[0]);
  if (id > kLastProgramImageId) {
    RuntimeError("Invalid image identifier (SYS_CREATE_IMAGE_LEGACY)");
    return UnsetResult();
  }
  WIN_CreateImage(id, IntArg(&args[1]), IntArg(&args[2]));
  return UnsetResult();
}

Variable FreeImage(int32_t, Variable* args) {
  int32_t id = IntArg(&args[0]);
  if (id > kLastProgramImageId) {
    RuntimeError("Invalid image identifier (SYS_FREE_IMAGE)");
    return UnsetResult();
  }
  WIN_FreeImage(id);
  return UnsetResult();
}

Variable SetImageColorKey(int32_t, Variable* args) {
  int32_t id = IntArg(&args[0]);
  int32_t r = std::clamp(IntArg(&args[1]), 0, 255);
  int32_t g = std::clamp(IntArg(&args[2]), 0, 255);
  int32_t b = std::clamp(IntArg(&args[3]), 0, 255);
  WIN_SetImageColorKey(id, r, g, b);
  return UnsetResult();
}

Variable SetImageGrid(int32_t, Variable* args) {
  WIN_SetImageGrid(IntArg(&args[0]), GridArg(&args[1]), GridArg(&args[2]));
  return UnsetResult();
}

Variable ImageExists(int32_t, Variable* args) { return NumberResult(WIN_ImageExists(IntArg(&args[0]))); }

Variable ImageWidth(int32_t argc, Variable* args) { return SizeQuery(argc, args, WIN_ImageWidth); }
Variable ImageHeight(int32_t argc, Variable* args) { return SizeQuery(argc, args, WIN_ImageHeight); }
Variable ImageCols(int32_t argc, Variable* args) { return SizeQuery(argc, args, WIN_ImageCols); }
Variable ImageRows(int32_t argc, Variable* args) { return SizeQuery(argc, args, WIN_ImageRows); }
Variable ImageCells(int32_t argc, Variable* args) { return SizeQuery(argc, args, WIN_ImageCells); }
