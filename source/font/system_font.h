// Fonts from installed system fonts: the contract between the platform's font engine and the
// platform-independent sheet builder.
//
// The engine (system_font_freetype.cpp) only finds the face and renders each character as an
// on/off mask with its pen metrics; BuildSystemFont lays the masks out exactly as every glyph
// sheet expects them (ink 4 pixels into its cell), derives the A-B-C metrics from the ink,
// draws the underline and checks the sheet's size.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "font/tovrik_font.h"

namespace renv::font {

inline constexpr size_t kMaxFaceNameBytes = 31;
// Size 0 asks for the engine's default: a character (em) height of 12 pixels.
inline constexpr int32_t kDefaultCharHeight = 12;

struct FaceRequest {
  std::string name;  // at most kMaxFaceNameBytes bytes; empty = the platform's default face
  int32_t size;      // > 0 cell height, < 0 character height, 0 default
  bool bold, italic;
};

// One character as the engine rendered it. The mask may carry blank rows or columns around the
// ink; the builder trims them.
struct RasterGlyph {
  int32_t advance = 0;     // pen advance in pixels
  int32_t left = 0;        // mask column 0 relative to the pen, in pixels (right is positive)
  int32_t top = 0;         // mask row 0 relative to the top of the character cell
  int32_t width = 0;       // mask size
  int32_t rows = 0;
  std::vector<uint8_t> mask;  // width * rows bytes, non-zero = ink
};

struct RasterFace {
  int32_t ascent = 0;      // font height = ascent + descent, the line height
  int32_t descent = 0;
  int32_t underlineTop = 0;        // first underline row, relative to the cell top
  int32_t underlineThickness = 0;  // in rows
  std::array<RasterGlyph, kBfCharCount> glyphs;  // codes 32..255
};

// Platform: finds the face for the request and renders codes 32..255 (Windows-1252 for 128..255).
// False when no face can be opened or sized, or the result would clearly not fit a sheet of
// kBfMaxSheetPixels.
bool RasterizeSystemFace(const FaceRequest& request, RasterFace& out);

// Lays out the sheet: A = ink left relative to the pen, B = ink width, C = advance - A - B (a
// blank glyph gets 0, 0, advance); cells of (max(B, advance) + 8) x (ascent + descent + 8); each
// glyph's ink at (4, 4 + its top) in its cell, clipped to the cell; with `underline`, the
// underline rows across the character's advance from the pen. Null if a size is not positive or
// the sheet exceeds kBfMaxSheetPixels.
BitmapFont* BuildSystemFont(const RasterFace& face, bool underline);

// Windows-1252 byte -> Unicode code point; 0 for the five bytes the code page leaves undefined.
uint32_t Cp1252ToUnicode(uint8_t code);

}  // namespace renv::font
