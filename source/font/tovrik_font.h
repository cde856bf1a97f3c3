// tovrik_font: bitmap fonts (BF_) — glyph sheets with A-B-C metrics, their file pair, text drawing,
// edge smoothing, the built-in 8-pixel font and fonts made from installed system fonts.
//
// A font is a glyph sheet (an Image of 16 x 14 equal cells, one per character code 32..255,
// row-major from code 32) plus 224 A-B-C metrics and a line height. The invariant every writer and
// every font source keeps: a glyph's ink starts 4 pixels right of and 4 pixels below its cell's
// top-left corner, so drawing the cell at (pen x + a - 4, pen y - 4) puts the ink at the pen.
// Glyphs are normally white with the shape in the alpha channel; text is tinted and faded by the
// blitter's colour rules (IMG_DrawImage, blend flag 1).
//
// Text is a NUL-terminated byte string: 32..255 are characters, 13 starts a new line at the x
// where the write started, every other code below 32 (line feed too) is skipped without moving
// the pen.
//
// Failure is a return value (null or 0); nothing here prints, throws or aborts. Fonts are touched
// by one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct Image;

inline constexpr int kBfFirstChar = 32;
inline constexpr int kBfCharCount = 224;  // codes 32..255
// Numbers in a metrics table: the A, B and C widths of every character.
inline constexpr size_t kBfAbcCount = size_t{kBfCharCount} * 3;
inline constexpr int kBfSheetCols = 16;
inline constexpr int kBfSheetRows = 14;
inline constexpr int kBfCellMargin = 4;   // ink offset inside a cell, left and top

// Drawing a character moves the pen by a, draws the glyph, then moves it by b + c; a and c may be
// negative. The advance is a + b + c.
struct AbcWidth {
  int32_t a, b, c;
};

// Owns its sheet and its metrics. Cell size = sheet width / 16 by sheet height / 14.
struct BitmapFont {
  Image* image;                               // the glyph sheet; never null in a font made here
  int32_t height;                             // line height: how far a carriage return moves down
  std::array<AbcWidth, kBfCharCount> abc;     // index = code - 32
};

// ---- Life: create, load, save, free ---------------------------------------------------------

// A font around `image`, which it takes over: height = image height / 14 - 8, and every character
// gets a = 0, b = image width / 16 - 8, c = 0. Null (the image stays the caller's) for a null image.
BitmapFont* BF_CreateEmpty(Image* image);

// The built-in font: a 256 x 336 sheet of 16 x 24 cells, each glyph inside an 8 x 12 box at (4, 4),
// line height 16, every character advancing 8 pixels (a = 0, b = ink width, c = 8 - b), smoothed
// with BF_ApplySmoothing. Codes 128..255 are the Windows-1252 characters. Null only when memory
// runs out.
BitmapFont* BF_CreateDefault();

// An installed system font by face name (cut to 31 bytes; an unknown name takes the closest
// installed face). size > 0 asks for that cell height (ascent + descent), size < 0 for that
// character (em) height, 0 for the default character height of 12. bold and italic use the
// face's own styles where installed and are synthesised otherwise; underline draws the face's
// underline under every character's advance; smooth applies BF_ApplySmoothing. Codes 128..255
// follow Windows-1252. The sheet has cells of (widest character + 8) x (font height + 8) and
// holds alphas 0 and 128 only before smoothing; a glyph's ink is cut at its own cell. Null when no
// face can be opened or sized, the size asks for more than 2048 pixels per em, or the sheet would
// exceed kBfMaxSheetPixels.
BitmapFont* BF_Create(const char* name, int32_t size, bool bold, bool italic, bool underline,
                      bool smooth);
inline constexpr int64_t kBfMaxSheetPixels = int64_t{1} << 26;

// Reads the pair name + ".txt" (metrics) and name + ".png" (sheet). The metrics file holds 673
// decimal integers separated by any white space: a, b, c for codes 32..255 in order, then the
// line height; anything after them is ignored. Numbers beyond the 32-bit range saturate. Null on
// a missing or short metrics file, a missing or undecodable sheet (IMG_Load), a sheet whose width
// is not a multiple of 16 or height not a multiple of 14, or either file not a regular file (a
// FIFO or device is refused without waiting for it).
BitmapFont* BF_Load(const char* name);

// Writes name + ".txt" ("%d %d %d\n" per character, then "%d\n" with the height) and name +
// ".png" (IMG_Save). Each file is written under a temporary name and renamed over the old one
// when complete, so a failed save leaves the previous file intact. 1 if the metrics file could be
// written, even if the sheet could not; 0 for a null font or name, or when the metrics file
// cannot be written completely (nothing is replaced then).
int BF_Save(const BitmapFont* font, const char* name);

// Frees the sheet, the metrics and the record. Null is ignored.
void BF_Free(BitmapFont* font);

// ---- Metrics and smoothing ------------------------------------------------------------------

// Metrics of code 32 + index; ignored unless 0 <= index < 224.
void BF_SetABC(BitmapFont* font, int32_t index, int32_t a, int32_t b, int32_t c);
// Copies 224 triples (a, b, c per character, codes 32..255).
void BF_SetABCv(BitmapFont* font, std::span<const int32_t, kBfAbcCount> metrics);

// Replaces the sheet's pixels by a smoothed copy: each interior pixel's alpha is expanded 3x by
// the Scale3x rules on its 3 x 3 alpha neighbourhood and filtered back with the kernel
// 1 2 1 / 2 4 2 / 1 2 1, the colour becoming white; border pixels keep their values. Sheets
// narrower or shorter than 3 pixels are left as they are. hasAlpha and cellAlpha are not touched.
void BF_ApplySmoothing(BitmapFont* font);

// ---- Text -----------------------------------------------------------------------------------

// Draws text into target with the pen at (*x, *y), the top-left of the first glyph box, and
// leaves the pen after the text: *x moves by each character's advance, a carriage return sets it
// back to the entry x and moves *y down by the line height. Each character's cell is drawn with
// IMG_DrawImage at (pen x + a - 4, pen y - 4), the colour and blend flag 1, so the target's clip
// rectangle bounds it. The pen saturates at the 32-bit range. Nothing happens (the pen stays) for
// a null font, target, text or pen pointer.
void BF_Write(const BitmapFont* font, Image* target, const char* text, int32_t* x, int32_t* y,
              uint32_t colour);

// Sum of a + b + c over the text's characters 32..255; other codes (carriage returns too) add
// nothing, so for several lines it is the total, not the widest line. Saturates at the 32-bit
// range. 0 for a null font or text.
int32_t BF_Width(const BitmapFont* font, const char* text);
