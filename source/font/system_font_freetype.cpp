// Platform font engine for Linux: fontconfig maps a face name to an installed font file, FreeType
// renders each character as an on/off mask. The only file that touches either library.
//
// Sizes follow the Win32 logical-font sign convention: a positive size is the cell height
// (ascent + descent, from the face's Windows ascent and descent where it has them), a negative one
// the character (em) height. Bold and italic pick the face's own styles through fontconfig and are
// synthesised (emboldened outline, sheared outline) when the matched file lacks them. Only
// scalable faces are used: bitmap-only fonts cannot be sized to an arbitrary request.
//
// Both libraries are opened when the first system font is asked for (dlopen), not linked: a
// program that never makes one never loads them, and without them font creation fails the way
// it does for a face that cannot be found, while the built-in font goes on working.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "common/dynamic_library.h"
#include "font/system_font.h"

namespace renv::font {
namespace {

// Sizes beyond this are refused before anything is rendered; kBfMaxSheetPixels would refuse the
// sheet anyway, this keeps the engine from rendering 224 huge glyphs first.
constexpr double kMaxPixelsPerEm = 2048.0;

// The functions renv calls, without their "Fc" and "FT_" prefixes, resolved once per run.
#define RENV_FONTCONFIG_FUNCTIONS(X) \
  X(ConfigDestroy) \
  X(ConfigSubstitute) \
  X(DefaultSubstitute) \
  X(Fini) \
  X(FontSetDestroy) \
  X(FontSort) \
  X(InitLoadConfigAndFonts) \
  X(PatternAddBool) \
  X(PatternAddInteger) \
  X(PatternAddString) \
  X(PatternCreate) \
  X(PatternDestroy) \
  X(PatternGetBool) \
  X(PatternGetInteger) \
  X(PatternGetString)
#define RENV_FREETYPE_FUNCTIONS(X) \
  X(Done_Face) \
  X(Done_FreeType) \
  X(Get_Char_Index) \
  X(Get_Sfnt_Table) \
  X(GlyphSlot_Embolden) \
  X(GlyphSlot_Oblique) \
  X(Init_FreeType) \
  X(Load_Glyph) \
  X(New_Face) \
  X(Render_Glyph) \
  X(Select_Charmap) \
  X(Set_Char_Size)

struct FontconfigFunctions {
#define RENV_FC_POINTER(name) decltype(&::Fc##name) name;
  RENV_FONTCONFIG_FUNCTIONS(RENV_FC_POINTER)
#undef RENV_FC_POINTER
};
struct FreeTypeFunctions {
#define RENV_FT_POINTER(name) decltype(&::FT_##name) name;
  RENV_FREETYPE_FUNCTIONS(RENV_FT_POINTER)
#undef RENV_FT_POINTER
};

FontconfigFunctions sFc{};
FreeTypeFunctions sFt{};

constexpr const char* kNoSystemFonts = "no system fonts: font creation fails, the built-in font remains";

bool OpenLibraries() {
  static const LibrarySymbol kFontconfig[] = {
#define RENV_FC_SYMBOL(name) {"Fc" #name, reinterpret_cast<void**>(&sFc.name)},
      RENV_FONTCONFIG_FUNCTIONS(RENV_FC_SYMBOL)
#undef RENV_FC_SYMBOL
  };
  static const LibrarySymbol kFreeType[] = {
#define RENV_FT_SYMBOL(name) {"FT_" #name, reinterpret_cast<void**>(&sFt.name)},
      RENV_FREETYPE_FUNCTIONS(RENV_FT_SYMBOL)
#undef RENV_FT_SYMBOL
  };
  static const bool sOpen = OpenLibrary("libfontconfig.so.1", kFontconfig, kNoSystemFonts) &&
                            OpenLibrary("libfreetype.so.6", kFreeType, kNoSystemFonts);
  return sOpen;
}

struct FontFile {
  std::string path;
  int index = 0;
  bool boldFace = false;    // the file is already bold (no synthesis needed)
  bool italicFace = false;  // the file is already italic or oblique
};

// fontconfig's configuration is loaded once per process: the font list is the expensive part
// and does not change during a run. It is released at exit together with fontconfig's own
// caches, which would otherwise outlive the process's last reference to them.
struct FontConfig {
  FcConfig* config = sFc.InitLoadConfigAndFonts();
  ~FontConfig() {
    if (!config) return;
    sFc.ConfigDestroy(config);
    sFc.Fini();
  }
};

FcConfig* Config() {
  static FontConfig sFontConfig;
  return sFontConfig.config;
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { sFc.PatternDestroy(p); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { sFc.FontSetDestroy(s); }
};

bool FindFontFile(const FaceRequest& request, FontFile& out) {
  FcConfig* config = Config();
  if (!config) return false;
  std::unique_ptr<FcPattern, PatternDeleter> pattern(sFc.PatternCreate());
  if (!pattern) return false;
  // An empty name asks for nothing in particular: fontconfig's default face.
  if (!request.name.empty()) {
    sFc.PatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(request.name.c_str()));
  }
  sFc.PatternAddInteger(pattern.get(), FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  sFc.PatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  sFc.PatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  sFc.ConfigSubstitute(config, pattern.get(), FcMatchPattern);
  sFc.DefaultSubstitute(pattern.get());
  // The sorted list rather than the single best match: an unknown name still gets the closest
  // face, and a bitmap-only best match can be passed over for the next scalable one.
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
      sFc.FontSort(config, pattern.get(), FcTrue, nullptr, &result));
  if (!fonts) return false;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    FcBool scalable = FcFalse;
    if (sFc.PatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    if (sFc.PatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    sFc.PatternGetInteger(font, FC_INDEX, 0, &index);
    sFc.PatternGetInteger(font, FC_WEIGHT, 0, &weight);
    sFc.PatternGetInteger(font, FC_SLANT, 0, &slant);
    out.path = reinterpret_cast<const char*>(file);
    out.index = index;
    out.boldFace = weight >= FC_WEIGHT_DEMIBOLD;
    out.italicFace = slant != FC_SLANT_ROMAN;
    return true;
  }
  return false;
}

struct Library {
  FT_Library lib = nullptr;
  ~Library() {
    if (lib) sFt.Done_FreeType(lib);
  }
};
struct Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) sFt.Done_Face(face);
  }
};

// The face's Windows ascent and descent in font units (what the Win32 text metrics are made
// of), falling back to the typographic ones for fonts without an OS/2 table.
void WinAscentDescent(FT_Face face, double& ascent, double& descent) {
  const auto* os2 = static_cast<const TT_OS2*>(sFt.Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFFu && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
    return;
  }
  ascent = face->ascender;
  descent = -face->descender;
  if (ascent + descent <= 0) {
    ascent = face->units_per_EM;
    descent = 0;
  }
}

void CopyMask(const FT_Bitmap& bitmap, RasterGlyph& glyph) {
  if (bitmap.pitch <= 0 || !bitmap.buffer) return;  // rendered glyphs always flow down
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  glyph.width = static_cast<int32_t>(bitmap.width);
  glyph.rows = static_cast<int32_t>(bitmap.rows);
  glyph.mask.assign(static_cast<size_t>(bitmap.width) * bitmap.rows, 0);
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<size_t>(y) * bitmap.pitch;
    for (unsigned x = 0; x < bitmap.width; ++x) {
      const bool on = mono ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x] >= 128;
      glyph.mask[static_cast<size_t>(y) * bitmap.width + x] = on ? 1 : 0;
    }
  }
}

}  // namespace

bool RasterizeSystemFace(const FaceRequest& request, RasterFace& out) {
  if (!OpenLibraries()) return false;
  FontFile file;
  if (!FindFontFile(request, file)) return false;
  Library library;
  if (sFt.Init_FreeType(&library.lib)) return false;
  Face face;
  if (sFt.New_Face(library.lib, file.path.c_str(), file.index, &face.face)) return false;
  FT_Face f = face.face;
  if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) return false;
  if (sFt.Select_Charmap(f, FT_ENCODING_UNICODE)) return false;

  double winAscent = 0, winDescent = 0;
  WinAscentDescent(f, winAscent, winDescent);
  const double unitsPerEm = f->units_per_EM;
  // 64-bit: -INT32_MIN does not fit 32 bits.
  const int64_t size = request.size;
  double ppem = 0;
  if (size > 0) {
    ppem = static_cast<double>(size) * unitsPerEm / (winAscent + winDescent);
    out.ascent = static_cast<int32_t>(std::lround(winAscent * static_cast<double>(size) / (winAscent + winDescent)));
    out.descent = static_cast<int32_t>(size - out.ascent);
  } else {
    ppem = size < 0 ? static_cast<double>(-size) : kDefaultCharHeight;
  }
  if (ppem > kMaxPixelsPerEm) return false;
  ppem = std::max(ppem, 1.0);
  if (size <= 0) {
    out.ascent = static_cast<int32_t>(std::lround(winAscent * ppem / unitsPerEm));
    out.descent = static_cast<int32_t>(std::lround(winDescent * ppem / unitsPerEm));
  }
  if (sFt.Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72)) return false;

  // Refuse early what cannot fit a sheet, judging the width by the face's widest advance.
  const double scale = ppem / unitsPerEm;
  const int64_t cellW = static_cast<int64_t>(std::ceil(f->max_advance_width * scale)) + 8;
  const int64_t cellH = int64_t{out.ascent} + out.descent + 8;
  if (cellW * kBfSheetCols * cellH * kBfSheetRows > kBfMaxSheetPixels) return false;

  const double underlineCentre = out.ascent - f->underline_position * scale;
  const double thickness = std::max(1.0, std::round(f->underline_thickness * scale));
  out.underlineThickness = static_cast<int32_t>(thickness);
  out.underlineTop = static_cast<int32_t>(std::lround(underlineCentre - thickness / 2));

  const bool emboldenGlyphs = request.bold && !file.boldFace;
  const bool slantGlyphs = request.italic && !file.italicFace;
  for (int i = 0; i < kBfCharCount; ++i) {
    RasterGlyph& glyph = out.glyphs[static_cast<size_t>(i)];
    glyph = RasterGlyph{};
    const uint32_t codePoint = Cp1252ToUnicode(static_cast<uint8_t>(kBfFirstChar + i));
    // Undefined code-page bytes and characters the face lacks draw its missing-glyph shape.
    const FT_UInt index = codePoint ? sFt.Get_Char_Index(f, codePoint) : 0;
    if (sFt.Load_Glyph(f, index, FT_LOAD_TARGET_MONO)) continue;
    FT_GlyphSlot slot = f->glyph;
    if (emboldenGlyphs) sFt.GlyphSlot_Embolden(slot);
    if (slantGlyphs) sFt.GlyphSlot_Oblique(slot);
    glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    if (sFt.Render_Glyph(slot, FT_RENDER_MODE_MONO)) continue;
    glyph.left = slot->bitmap_left;
    glyph.top = out.ascent - slot->bitmap_top;
    CopyMask(slot->bitmap, glyph);
  }
  return true;
}

}  // namespace renv::font
