// What the window part of the module needs from the registries and the drawing target, and what
// the drawing wrappers need from the window. Internal to source/window.
#pragma once

#include <cstdint>

struct Image;
struct BitmapFont;

namespace renv::win {

// ---- Registries (registries.cpp) -----------------------------------------------------------------

bool RegistriesExist();
Image* FindImage(int32_t id);              // null if unknown or before WIN_Init
BitmapFont* FindFont(int32_t id);          // null if unknown or before WIN_Init
Image* PrimaryImage();                     // the back buffer, or null
Image* DrawTarget();                       // the drawing target, or null
int32_t DrawTargetId();
void SetDrawTarget(Image* image, int32_t id);
BitmapFont* CurrentFont();                 // null when the current id has no font

// Back-buffer replacement for a new size: the old back buffer's picture is copied to the top-left
// of a new opaque black one; a drawing target that was the back buffer (or none) follows it. If the
// new buffer cannot be made, there is no back buffer (and a target that was it becomes none).
void ReplaceBackBuffer(int32_t width, int32_t height);
// Frees both registries with every image and font, and forgets the target and current font.
void FreeRegistries();

// ---- Drawing target (drawing_target.cpp) ------------------------------------------------------

uint32_t CurrentColour();

// ---- Window (window.cpp) --------------------------------------------------------------------------

// After a drawing call into the target: AutoRedraw if auto-redraw is on and the target is the back
// buffer.
void AfterDrawing();

}  // namespace renv::win
