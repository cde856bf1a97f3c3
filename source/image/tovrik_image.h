// tovrik_image: 32-bit pixel buffers and the software rasterizer (IMG_).
//
// An Image is a buffer of width x height pixels, rows top to bottom with no padding. A pixel is
// A<<24 | R<<16 | G<<8 | B (bytes B, G, R, A in memory); R, G, B are 0..255 and A is on this
// library's own scale 0..128: 0 transparent, 128 opaque. Opaque white is 0x80FFFFFF.
//
// The one invariant everything relies on: every drawing operation writes only inside the image's
// clip rectangle clipX <= x < clipRight, clipY <= y < clipBottom, and that rectangle always lies
// inside the image (clipX, clipY may exceed clipRight, clipBottom: then nothing is drawable).
// Reads of a source or texture image are bounded by that image's size, never by its clip.
//
// Failure is a return value (null or 0); nothing here prints, throws or aborts. Images are touched
// by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The whole state of an image. Fields may be read by the other modules; they are written only
// through the functions below, except `buffer`'s pixels, which any caller may draw into directly
// (then call IMG_BufferChanged so that the colour key and the alpha hints catch up).
struct Image {
  uint32_t* buffer;      // width*height pixels, allocated with std::malloc, freed with std::free
  uint8_t* cellAlpha;    // `cells` bytes: 1 if that grid cell held a pixel with A < 128
  uint8_t hasAlpha;      // 1 once the image is known to hold a pixel with A < 128; never cleared
  uint8_t colorKeyOn;    // 1 after IMG_SetColorKey
  uint32_t colorKey;     // the key; 0x80FF00FF until set
  int32_t width, height; // both > 0, fixed for the image's life
  int32_t cols, rows;    // cell grid, both >= 1, dividing width and height exactly
  int32_t cells;         // cols * rows
  int32_t clipX, clipY;          // clip rectangle left and top, inclusive
  int32_t clipRight, clipBottom; // clip rectangle right and bottom, exclusive
};

// ---- Life: create, load, save, free ---------------------------------------------------------

// The largest image accepted, in pixels (create, wrap, load). Bigger requests and decoded files
// are refused with null, so that width*height*4 never overflows and hostile files cannot ask
// for absurd amounts of memory: 2^26 pixels (256 MiB), e.g. 8192 x 8192.
inline constexpr int64_t kImageMaxPixels = int64_t{1} << 26;

// New image, every pixel = fill. hasAlpha = cellAlpha[0] = 1 if fill's alpha byte is below 128.
// Colour key off (0x80FF00FF), grid 1x1, clip = whole image.
// Null if a size is <= 0, the pixel count exceeds kImageMaxPixels, or memory runs out.
Image* IMG_Create(int32_t width, int32_t height, uint32_t fill);

// Wraps `buffer` (width*height pixels from std::malloc); on success the image owns it. hasAlpha
// and colorKeyOn are 0 and the single cellAlpha entry is 0 until the next IMG_UpdateAlphaInfo.
// Null (the buffer stays the caller's) if buffer is null, a size is <= 0 or too large, or memory
// runs out.
Image* IMG_FromBuffer(uint32_t* buffer, int32_t width, int32_t height);

// Decodes a PNG, JPEG, BMP, GIF, PSD, HDR or PIC file. Alpha 255 becomes 128; any other 8-bit
// alpha a8 becomes a8 >> 1 and sets hasAlpha (and cellAlpha[0]). Null on a missing or unreadable
// file, anything but a regular file (a FIFO, device or directory is refused without waiting), an
// undecodable or oversized file (more than kImageMaxPixels), and a file the decoder cannot be
// trusted with: a truncated run-length HDR, a JPEG with a component in more scans than allowed
// (baseline: one; progressive: 32) or with tables used before they are defined, and any file
// whose data needs far more memory than the picture its header declares (about 32 bytes per
// pixel plus twice the file).
Image* IMG_Load(const char* path);
// The same from bytes in memory (IMG_Load reads the file and calls this).
Image* IMG_LoadFromMemory(std::span<const uint8_t> bytes);

// Writes the image as a PNG file, whatever the name's extension: alpha 128 is stored as 255,
// any other alpha a as (a << 1) & 255. The file is written under a temporary name in the same
// directory and renamed over path when complete, so a failed save leaves any previous file
// intact. 1 on success; 0 if encoding, creating or writing the file fails (a short write on a
// full disk included) or path names an existing directory, device or FIFO.
int IMG_Save(const Image* image, const char* path);

// Frees buffer, cellAlpha and the record. Null is ignored.
void IMG_Free(Image* image);

// ---- Properties -----------------------------------------------------------------------------

int32_t IMG_Width(const Image* image);
int32_t IMG_Height(const Image* image);
uint32_t* IMG_Buffer(Image* image);

// Sets the colour key and turns every pixel equal to it (all 32 bits) into 0, then
// IMG_UpdateAlphaInfo.
void IMG_SetColorKey(Image* image, uint32_t key);

// Clip rectangle (x, y, x + w, y + h), each side clamped into the image in this order: left to
// 0..width-1, top to 0..height-1, right to 0..width, bottom to 0..height. The sides are not
// ordered against each other: w <= 0 leaves nothing drawable.
void IMG_SetClipRect(Image* image, int32_t x, int32_t y, int32_t w, int32_t h);
void IMG_ClearClipRect(Image* image);  // the whole image
int32_t IMG_ClipX(const Image* image);
int32_t IMG_ClipY(const Image* image);
int32_t IMG_ClipWidth(const Image* image);   // clipRight - clipX (may be <= 0)
int32_t IMG_ClipHeight(const Image* image);  // clipBottom - clipY (may be <= 0)

// Cell grid. Nothing changes unless cols divides width and rows divides height (a negative value
// divides by its magnitude; 0 counts as dividing); a value <= 0 that passes becomes 1. Then
// cellAlpha is rebuilt with IMG_UpdateAlphaInfo.
// Returns 1 if the grid was set, 0 if it was refused (sizes that do not divide, or no memory).
int IMG_SetGrid(Image* image, int32_t cols, int32_t rows);

// Recomputes cellAlpha: 1 for a cell holding a pixel whose alpha byte has bit 7 clear. Sets
// hasAlpha if any cell has one; never clears it.
void IMG_UpdateAlphaInfo(Image* image);

// After drawing into an image: re-applies the colour key (if on), then IMG_UpdateAlphaInfo.
void IMG_BufferChanged(Image* image);

// ---- Drawing primitives ---------------------------------------------------------------------
//
// Two blend rules, with different last bits:
//  pixel blend (DrawPixel, diagonal lines, DrawHLine, FillPolygon): a colour whose alpha byte has
//    bit 7 set is stored as it is; otherwise each channel = (d*(128-a) + c*a) >> 7, alpha 128.
//  fill blend (FillRect, DrawRect, horizontal and vertical lines): a colour with alpha exactly 128
//    is stored as it is; otherwise each channel = ((c*a) >> 7) + ((d*(128-a)) >> 7) kept to 8 bits,
//    alpha 128.
// Blended channels are always kept to 8 bits, so out-of-scale alphas (above 128) never spill
// into neighbouring channels.

// Stores the pixel unblended if (x, y) is inside the clip rectangle.
void IMG_SetPixel(Image* image, int32_t x, int32_t y, uint32_t pixel);
// Inside the clip rectangle: *out = the pixel, returns 1. Outside: returns 0, *out untouched.
int IMG_GetPixel(const Image* image, int32_t x, int32_t y, uint32_t* out);
// Pixel blend at (x, y) if inside the clip rectangle.
void IMG_DrawPixel(Image* image, int32_t x, int32_t y, uint32_t colour);
// Line including both end points: a row or column takes the fill blend, any other line is
// Bresenham from (x0, y0) with the pixel blend.
void IMG_DrawLine(Image* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
// Outline as four filled rectangles: top and bottom edges (if w > 0), then the sides over rows
// y+1 .. y+h-1 (if h > 1); so the bottom corners of a translucent outline blend twice.
void IMG_DrawRect(Image* image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
// Filled rectangle (fill blend), clipped.
void IMG_FillRect(Image* image, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
// Sets the rectangle's pixels to 0 and the image's hasAlpha to 1 (even when nothing is cleared).
void IMG_ClearRect(Image* image, int32_t x, int32_t y, int32_t w, int32_t h);
// Row y from x0 to x1 inclusive (pixel blend); nothing unless x1 - x0 > 0.
void IMG_DrawHLine(Image* image, int32_t x0, int32_t x1, int32_t y, uint32_t colour);
// `points` holds `count` (x, y) pairs, 2*count integers. Closed outline through them.
void IMG_DrawPolygon(Image* image, int32_t count, const int32_t* points, uint32_t colour);
// Even-odd scanline fill (pixel blend): a row's crossings are the edges with ya <= y < yb (or
// yb <= y < ya), so the top row of a polygon is filled and its bottom row is not. Any number of
// crossings per row is handled.
void IMG_FillPolygon(Image* image, int32_t count, const int32_t* points, uint32_t colour);

// ---- Blitting -------------------------------------------------------------------------------
//
// Draws the source rectangle (srcX, srcY, w, h) of src at (x, y) in dst. The rectangle is first
// cut to the source (a negative srcX/srcY shrinks it without moving the destination), then to
// dst's clip rectangle. With colour alpha a (0 draws nothing) and t = the source pixel tinted by
// the colour ((s*c) >> 8 per channel, unless the colour's RGB is white):
//  copy  (a == 128 and not (src->hasAlpha and blend)): white colour -> s as it is, alpha
//        included; other colour -> 0x80 << 24 | t.
//  blend (otherwise): source alpha 0 leaves d; else k = (sa*a) >> 7 and each channel becomes
//        (d*(128-k) + t*k) >> 7, alpha 128.
// src may be dst; rows run top to bottom and pixels left to right, and an overlapping
// self-blit gives exactly the result of that pixel order.
void IMG_DrawImage(Image* dst, int32_t x, int32_t y, const Image* src, int32_t srcX, int32_t srcY,
                   int32_t w, int32_t h, uint32_t colour, int blend);
// Cell `cel` of src's grid (row-major), blended only if that cell's cellAlpha is set. Nothing
// for cel < 0 or cel >= cells.
void IMG_DrawImageCel(Image* dst, int32_t x, int32_t y, const Image* src, int32_t cel,
                      uint32_t colour);

// ---- Textured rasters -----------------------------------------------------------------------
//
// A one-pixel column (VRaster) or row (HRaster) of dst sampled from tex along a line in texture
// space; coordinates 0..1 across the texture (clamped; NaN samples texel 0), (startU, startV)
// at the upper/left end. With colour alpha ca and texel s (alpha sa):
//  tex without alpha, ca 0: s as it is;  ca > 0: shaded t = (s*(128-ca) + c*ca) >> 7, alpha 128;
//  tex with alpha: sa 0 leaves d; else (d*(128-sa) + u*sa) >> 7, alpha 128, u = s or shaded t.
void IMG_DrawVRaster(Image* dst, const Image* tex, int32_t x, int32_t y0, int32_t y1, float startU,
                     float startV, float endU, float endV, uint32_t colour);
void IMG_DrawHRaster(Image* dst, const Image* tex, int32_t y, int32_t x0, int32_t x1, float startU,
                     float startV, float endU, float endV, uint32_t colour);
