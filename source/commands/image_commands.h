// Image commands (68-81): creating, loading, saving, freeing and inspecting the program's images
// in the window layer's image registry.
//
// Programs use image ids 1 to 65536: CreateImage and LoadImage take the lowest free one, the
// legacy forms take the program's id and refuse ids above 65536 with a runtime error (ids 0 and
// below are accepted). 65537, the back buffer, may be named wherever an existing image is meant.
// Unknown ids make the other commands do nothing, or answer 0.
#pragma once

#include <cstdint>

#include "vm/value.h"

// LoadImage(path[, cols, rows]): NUM new id, or UNSET when no id is free or the file does not
// load. With exactly three arguments the image gets a cols x rows grid (values below 1 are 1).
Variable LoadImage(int32_t argc, Variable* args);
// LoadImageLegacy(id, path[, cols, rows]): the grid only with exactly four arguments. Error
// "Invalid image identifier (SYS_LOAD_IMAGE_LEGACY)" for id > 65536; a failed load is silent.
Variable LoadImageLegacy(int32_t argc, Variable* args);
// SaveImage(id, path): writes a PNG file named path with its last "." and what follows replaced
// by ".png" (or ".png" appended when there is no "."). An empty path writes nothing.
Variable SaveImage(int32_t argc, Variable* args);
// CreateImage(w, h): NUM new id of an opaque black w x h image, or UNSET.
Variable CreateImage(int32_t argc, Variable* args);
// CreateImageLegacy(id, w, h): error "Invalid image identifier (SYS_CREATE_IMAGE_LEGACY)" for
// id > 65536; a failed creation is silent.
Variable CreateImageLegacy(int32_t argc, Variable* args);
// FreeImage(id): error "Invalid image identifier (SYS_FREE_IMAGE)" for id > 65536. The drawing
// target is never freed.
Variable FreeImage(int32_t argc, Variable* args);
// SetImageColorKey(id, r, g, b): pixels of that opaque colour become transparent.
Variable SetImageColorKey(int32_t argc, Variable* args);
// SetImageGrid(id, cols, rows): values below 1 are 1.
Variable SetImageGrid(int32_t argc, Variable* args);
// ImageExists(id): NUM 1 or 0.
Variable ImageExists(int32_t argc, Variable* args);
// ImageWidth, ImageHeight ([id]): the size of one grid cell; ImageCols, ImageRows, ImageCells
// ([id]): the grid. Without an argument, of the drawing target; 0 for an unknown id.
Variable ImageWidth(int32_t argc, Variable* args);
Variable ImageHeight(int32_t argc, Variable* args);
Variable ImageCols(int32_t argc, Variable* args);
Variable ImageRows(int32_t argc, Variable* args);
Variable ImageCells(int32_t argc, Variable* args);
