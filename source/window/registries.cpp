// The image and font registries, the back buffer's place in them, and the drawing target.
//
// Both registries own their records: whatever leaves them is freed, except the old back buffer,
// which is taken out, copied into its replacement and then freed. The invariant the wrappers rely
// on: the drawing target is a registered image (or null), and no path frees or replaces it while
// it is the target.
#include "font/tovrik_font.h"
#include "hash_table/hash_table.h"
#include "image/tovrik_image.h"
#include "window/resources.h"
#include "window/run_state.h"
#include "window/windowing.h"

using namespace renv::win;

namespace {

// The registries' part of the run state (run_state.h).
RegistryState& sRegistries = gState.registries;

constexpr uint32_t kOpaqueBlack = 0x80000000u;
constexpr uint32_t kOpaqueWhite = 0x80FFFFFFu;

// ---- Internal helpers ----------------------------------------------------------------------------

void DeleteImage(void* data) { IMG_Free(static_cast<Image*>(data)); }

void DeleteFont(void* data) {
  BitmapFont* font = static_cast<BitmapFont*>(data);
  if (font == sRegistries.font) sRegistries.font = nullptr;
  BF_Free(font);
}

void MakePendingDefaultFont() {
  if (!sRegistries.defaultFontPending || !sRegistries.fonts) return;
  sRegistries.defaultFontPending = false;
  BitmapFont* font = BF_CreateDefault();
  if (!font) return;
  HT_Add(sRegistries.fonts, nullptr, 0, font);
  if (sRegistries.currentFontId == 0) sRegistries.font = font;
}

// Takes image id out of the registry without freeing it; null if there is none.
Image* TakeImage(int32_t id) {
  HashEntry* e = HT_Find(sRegistries.images, nullptr, id);
  if (!e) return nullptr;
  Image* image = static_cast<Image*>(e->data);
  HT_Delete(sRegistries.images, nullptr, id, nullptr);
  return image;
}

// Registers a new image under id after freeing the one there. Refused for the drawing target and
// for the back buffer: replacing the back buffer behind the window's back would leave it
// presenting freed memory, or a picture of another size than the window's.
int32_t PutImage(int32_t id, Image* (*make)(const void*), const void* how) {
  if (!sRegistries.images) return 0;
  if (Image* old = FindImage(id)) {
    if (old == sRegistries.target || old == sRegistries.primaryImage) return 0;
    HT_Delete(sRegistries.images, nullptr, id, DeleteImage);
  }
  Image* image = make(how);
  if (!image) return 0;
  HT_Add(sRegistries.images, nullptr, id, image);
  return 1;
}

int32_t PutFont(int32_t id, BitmapFont* (*make)(const void*), const void* how) {
  if (!sRegistries.fonts) return 0;
  if (id == 0) sRegistries.defaultFontPending = false;  // replaced before it was ever made
  HT_Delete(sRegistries.fonts, nullptr, id, DeleteFont);
  BitmapFont* font = make(how);
  if (!font) return 0;
  HT_Add(sRegistries.fonts, nullptr, id, font);
  if (id == sRegistries.currentFontId) sRegistries.font = font;
  return 1;
}

}  // namespace

// ---- Internal interface ----------------------------------------------------------------------------

bool renv::win::RegistriesExist() { return sRegistries.images != nullptr; }

Image* renv::win::FindImage(int32_t id) {
  HashTable* images = sRegistries.images;
  return images ? static_cast<Image*>(HT_Get(images, nullptr, id)) : nullptr;
}

BitmapFont* renv::win::FindFont(int32_t id) {
  if (id == 0) MakePendingDefaultFont();
  HashTable* fonts = sRegistries.fonts;
  return fonts ? static_cast<BitmapFont*>(HT_Get(fonts, nullptr, id)) : nullptr;
}

Image* renv::win::PrimaryImage() { return sRegistries.primaryImage; }
Image* renv::win::DrawTarget() { return sRegistries.target; }
int32_t renv::win::DrawTargetId() { return sRegistries.targetId; }
BitmapFont* renv::win::CurrentFont() {
  if (!sRegistries.font && sRegistries.currentFontId == 0) MakePendingDefaultFont();
  return sRegistries.font;
}

void renv::win::SetDrawTarget(Image* image, int32_t id) {
  sRegistries.target = image;
  sRegistries.targetId = id;
}

void renv::win::ReplaceBackBuffer(int32_t width, int32_t height) {
  if (!sRegistries.images) return;
  Image* old = TakeImage(kWinPrimaryImageId);
  Image* fresh = IMG_Create(width, height, kOpaqueBlack);
  if (fresh) HT_Add(sRegistries.images, nullptr, kWinPrimaryImageId, fresh);
  sRegistries.primaryImage = fresh;
  if (!sRegistries.target || sRegistries.targetId == kWinPrimaryImageId) {
    sRegistries.target = sRegistries.primaryImage;
    sRegistries.targetId = kWinPrimaryImageId;
  }
  if (old) {
    // A plain copy of the overlapping part: opaque white with the blend flag off copies pixels as
    // they are. The new buffer's clip is the whole image, so nothing else limits it.
    if (fresh) IMG_DrawImage(fresh, 0, 0, old, 0, 0, old->width, old->height, kOpaqueWhite, 0);
    IMG_Free(old);
  }
}

void renv::win::FreeRegistries() {
  HT_Free(sRegistries.images, DeleteImage);
  HT_Free(sRegistries.fonts, DeleteFont);
  sRegistries.images = sRegistries.fonts = nullptr;
  sRegistries.primaryImage = sRegistries.target = nullptr;
  sRegistries.targetId = 0;
  sRegistries.font = nullptr;
  sRegistries.defaultFontPending = false;
}

// ---- Start -------------------------------------------------------------------------------------------

void WIN_Init() {
  if (sRegistries.images) return;
  // A fresh start: whatever an earlier run chose is forgotten, as WIN_Close forgets it.
  ResetRunState();
  sRegistries.images = HT_Create(1);
  sRegistries.fonts = HT_Create(1);
  sRegistries.defaultFontPending = true;
}

// ---- Images --------------------------------------------------------------------------------------------

int32_t WIN_CreateImage(int32_t id, int32_t w, int32_t h) {
  struct Size {
    int32_t w, h;
  } size{w, h};
  return PutImage(
      id,
      [](const void* how) {
        const Size* s = static_cast<const Size*>(how);
        return IMG_Create(s->w, s->h, kOpaqueBlack);
      },
      &size);
}

int32_t WIN_LoadImage(int32_t id, const char* path) {
  if (!path) return 0;
  return PutImage(
      id, [](const void* how) { return IMG_Load(static_cast<const char*>(how)); }, path);
}

int32_t WIN_SaveImage(int32_t id, const char* path) {
  Image* image = FindImage(id);
  return image && path ? IMG_Save(image, path) : 0;
}

void WIN_FreeImage(int32_t id) {
  Image* image = FindImage(id);
  if (!image || image == sRegistries.target) return;
  // Freeing the back buffer leaves the window without one (it presents nothing) rather than
  // with a dangling pointer.
  if (image == sRegistries.primaryImage) sRegistries.primaryImage = nullptr;
  HT_Delete(sRegistries.images, nullptr, id, DeleteImage);
}

int32_t WIN_ImageExists(int32_t id) { return FindImage(id) ? 1 : 0; }

int32_t WIN_ImageWidth(int32_t id) {
  Image* image = FindImage(id);
  return image ? image->width / image->cols : 0;
}

int32_t WIN_ImageHeight(int32_t id) {
  Image* image = FindImage(id);
  return image ? image->height / image->rows : 0;
}

int32_t WIN_ImageCols(int32_t id) {
  Image* image = FindImage(id);
  return image ? image->cols : 0;
}

int32_t WIN_ImageRows(int32_t id) {
  Image* image = FindImage(id);
  return image ? image->rows : 0;
}

int32_t WIN_ImageCells(int32_t id) {
  Image* image = FindImage(id);
  return image ? image->cells : 0;
}

void WIN_SetImageColorKey(int32_t id, int32_t r, int32_t g, int32_t b) {
  Image* image = FindImage(id);
  if (!image) return;
  uint32_t key = 0x80000000u | (static_cast<uint32_t>(r & 0xFF) << 16) |
                 (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF);
  IMG_SetColorKey(image, key);
}

void WIN_SetImageGrid(int32_t id, int32_t cols, int32_t rows) {
  if (Image* image = FindImage(id)) IMG_SetGrid(image, cols, rows);
}

// ---- Fonts ---------------------------------------------------------------------------------------------

int32_t WIN_CreateFont(int32_t id, const char* name, int32_t size, int32_t bold, int32_t italic,
                       int32_t underline, int32_t smooth) {
  struct Request {
    const char* name;
    int32_t size;
    bool bold, italic, underline, smooth;
  } request{name ? name : "", size, bold != 0, italic != 0, underline != 0, smooth != 0};
  return PutFont(
      id,
      [](const void* how) {
        const Request* r = static_cast<const Request*>(how);
        return BF_Create(r->name, r->size, r->bold, r->italic, r->underline, r->smooth);
      },
      &request);
}

int32_t WIN_LoadFont(int32_t id, const char* name) {
  if (!name) return 0;
  return PutFont(
      id, [](const void* how) { return BF_Load(static_cast<const char*>(how)); }, name);
}

int32_t WIN_SaveFont(int32_t id, const char* name) {
  BitmapFont* font = FindFont(id);
  return font && name ? BF_Save(font, name) : 0;
}

void WIN_FreeFont(int32_t id) {
  if (id == 0) sRegistries.defaultFontPending = false;
  if (sRegistries.fonts) HT_Delete(sRegistries.fonts, nullptr, id, DeleteFont);
}

void WIN_SetFont(int32_t id) {
  sRegistries.currentFontId = id;
  sRegistries.font = FindFont(id);
}

int32_t WIN_CurrentFont() { return sRegistries.currentFontId; }
int32_t WIN_FontExists(int32_t id) { return FindFont(id) ? 1 : 0; }

int32_t WIN_FontWidth(int32_t id, const char* text) {
  BitmapFont* font = FindFont(id);
  return font && text ? BF_Width(font, text) : 0;
}

int32_t WIN_FontHeight(int32_t id) {
  BitmapFont* font = FindFont(id);
  return font ? font->height : 0;
}
