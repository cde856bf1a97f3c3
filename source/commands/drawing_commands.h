// Drawing commands (54-67, 82): the drawing target, colour and clip rectangle, pixels, lines,
// rectangles, polygons, textured rasters and image blits, all drawn by the window layer into the
// current target in the current colour (and presented at once while the target is the back buffer
// and auto-redraw is on).
//
// Coordinates and sizes are truncated toward zero; colour components are truncated and clamped to
// 0-255. Before any target exists (no window, no image selected) drawing does nothing. The only
// error is selecting an image that does not exist.
#pragma once

#include <cstdint>

#include "vm/value.h"

// SetImage(id): makes image id (65537: the back buffer) the drawing target. Runtime error
// "Image does not exist (SYS_SET_IMAGE)" when there is none; the target then stays.
Variable SetImage(int32_t argc, Variable* args);
// SetImageClipRect(x, y, w, h), ClearImageClipRect(): the drawing target's clip rectangle.
Variable SetImageClipRect(int32_t argc, Variable* args);
Variable ClearImageClipRect(int32_t argc, Variable* args);
// SetColor(r, g, b[, a = 255]).
Variable SetColor(int32_t argc, Variable* args);
// Cls(): fills the target (within its clip rectangle) in the current colour.
Variable Cls(int32_t argc, Variable* args);
// SetPixel(x, y) and DrawPixel(x, y): both store the colour unblended.
Variable SetPixel(int32_t argc, Variable* args);
Variable DrawPixel(int32_t argc, Variable* args);
// GetPixel(x, y): TBL {0: r, 1: g, 2: b, 3: a} (0-255), or UNSET outside the clip rectangle or
// without a target.
Variable GetPixel(int32_t argc, Variable* args);
// DrawLine(x0, y0, x1, y1).
Variable DrawLine(int32_t argc, Variable* args);
// DrawRect(x, y, w, h[, fill]): filled when fill truncates to non-zero, else the outline.
Variable DrawRect(int32_t argc, Variable* args);
// DrawEllipse(...): draws nothing.
Variable DrawEllipse(int32_t argc, Variable* args);
// DrawPolygon(points[, fill[, count]]): points is a table of x, y, x, y, ... under keys 0, 1, 2,
// ... up to the first missing key (values converted to numbers without changing the table; an
// unpaired last value is ignored). count limits the number of points. Anything but a table draws
// nothing. Polygons of any number of points are drawn.
Variable DrawPolygon(int32_t argc, Variable* args);
// DrawVRaster(id, x, y0, y1, startU, startV, endU, endV): a column textured from image id;
// DrawHRaster(id, y, x0, x1, startU, startV, endU, endV): a row.
Variable DrawVRaster(int32_t argc, Variable* args);
Variable DrawHRaster(int32_t argc, Variable* args);
// DrawImage(id, x, y): the whole image; DrawImage(id, x, y, cel): one grid cell; with any other
// count DrawImage(id, x, y, srcX, srcY, w, h): a source rectangle. Blended.
Variable DrawImage(int32_t argc, Variable* args);
