// windowing: the program's single window, its back buffer and input, the image and font
// registries, the drawing target, colour and text caret, and the desktop services (WIN_).
//
// The program draws into a virtual screen of its chosen size, the back buffer: an ordinary Image
// registered as image 65537. The window shows the whole back buffer stretched to its whole client
// area (nearest neighbour, no letterboxing). Window messages are handled only inside pumps —
// WIN_Update, window creation, the automatic presentation after drawing into the back buffer —
// and always on the calling (interpreter's) thread; the input they carry reaches the program
// through the event sinks installed with WIN_SetEventSinks.
//
// The one invariant everything relies on: the back buffer, when it exists, is exactly
// WIN_Width() x WIN_Height() pixels, and the drawing target is always a registered image, so
// neither can be freed or replaced while something draws into it.
//
// Key codes are the classic desktop virtual-key codes 0..255 (27 Escape, 37..40 arrows, 65..90
// letters, ...); character codes are Windows-1252 bytes, control characters included.
//
// Without a display (no X11 or Wayland server) everything but the visible window keeps working:
// WIN_Set still creates the back buffer, drawing and saving work, presentation does nothing and
// the screen size is that of an offscreen display. Nothing here touches the display system before
// it is first needed (a window, the clipboard, the screen size, a message box), so programs that
// never open a window never start it.
//
// Failure is a return value (0 or null); nothing here prints, throws or raises a runtime error —
// the command layer decides what a failure means. Single-threaded: call from one thread only.
#pragma once

#include <cstdint>

// ---- Event sinks ------------------------------------------------------------------------------
//
// The window hands its input to these functions while it pumps. Any member may be null (that
// event is then dropped). Installed once, usually by the command layer at start; the sinks are
// called only from inside WIN_Set, WIN_Update, the file dialogs (which pump while they wait) and
// the drawing wrappers' automatic presentation, never from another thread.
struct WIN_EventSinks {
  void (*keyDown)(int32_t key);          // virtual key 0..255 went down (repeats while held)
  void (*keyUp)(int32_t key);            // virtual key 0..255 went up
  void (*keyChar)(int32_t code);         // a typed character, Windows-1252 byte 0..255
  void (*mouseMove)(int32_t x, int32_t y);  // pointer position in back-buffer pixels
  void (*mouseDown)(int32_t button);     // 0 left, 1 right
  void (*mouseUp)(int32_t button);       // 0 left, 1 right
  void (*mouseWheel)(int32_t notches);   // signed; positive = away from the user
  void (*focusChanged)(int32_t active);  // 1 activated, 0 deactivated
  void (*terminate)();                   // the user closed the window
};

// Copies the sink table; later events go to the new sinks.
void WIN_SetEventSinks(const WIN_EventSinks& sinks);

// ---- Start ------------------------------------------------------------------------------------

// Creates the image and font registries and registers the built-in font as font 0, the current
// font. Opens no window and does not start the display system. Must run before anything below;
// calling it again while registries exist does nothing.
//
// Everything a run sets here -- the colour, the caret, auto-redraw, the drawing target, the
// current font, the window's size and its presentation pacing -- belongs to that run: WIN_Init
// (when it starts afresh) and WIN_Close put all of it back to the initial values documented below,
// so one process can run program after program. Only the event sinks outlive a run.
void WIN_Init();

// ---- The window (open, present, pump, close) ---------------------------------------------------

// Opens the window, or replaces the existing one. The caller has already clamped width and
// minWidth to >= 64, height and minHeight to >= 48, scale to >= 0.
//   fullScreen != 0: a borderless window covering the whole display; scale is ignored; the back
//                    buffer (width x height) is stretched to the display size.
//   scale > 0:       a fixed-size window of width*scale x height*scale client pixels.
//   scale == 0:      a resizable window, width x height at first; its client area cannot shrink
//                    below minWidth x minHeight; every resize makes the back buffer the new
//                    client size (one back-buffer pixel per screen pixel).
// The client area is centred in the desktop's work area; the window is shown, raised and given
// the keyboard focus. The back
// buffer is replaced by an opaque black one of width x height with the old picture copied to its
// top-left corner; a drawing target that was the back buffer follows to the new one. Then
// presents and pumps once. Always returns 0 (success), also without a display.
int32_t WIN_Set(const char* title, int32_t width, int32_t height, int32_t fullScreen,
                int32_t scale, int32_t minWidth, int32_t minHeight);

// Closes the window, if one is open, and frees both registries with every image and font in
// them, whether or not a window was ever opened; the next WIN_Init starts from empty registries.
// Every other setting of the run goes back to its initial value as well (see WIN_Init).
void WIN_Close();

// Presents the back buffer now, if a window exists.
void WIN_Redraw();

// Pumps every pending window message (presenting first if an automatic presentation is still
// owed); never waits. The waits, the line input and the dialogs call this.
void WIN_Update();

// Present-and-pump after a drawing call into the back buffer while auto-redraw is on. May defer
// the presentation while drawing calls come faster than the display refreshes; a deferred picture
// is shown at the next WIN_Update, WIN_Redraw or later AutoRedraw.
void AutoRedraw();

void WIN_SetAutoRedraw(int32_t flag);  // initial 1
int32_t WIN_AutoRedraw();

int32_t WIN_HasWindow();  // 1 while a window exists (WIN_Set was called and WIN_Close was not)
int32_t WIN_Active();     // 1 while the window has the focus (never without a display)
int32_t WIN_Width();      // back-buffer width, 0 before the first WIN_Set
int32_t WIN_Height();     // back-buffer height

// The display's size in pixels, asked anew on each call; starts the display system if needed.
// Without a display: the offscreen display's size.
int32_t WIN_ScreenWidth();
int32_t WIN_ScreenHeight();

// Suspends the calling thread; milliseconds <= 0 returns at once. Pumps nothing.
void WIN_Sleep(int32_t milliseconds);

// ---- Image registry ----------------------------------------------------------------------------
//
// Ids 1..65536 are the program's images, 65537 the back buffer, 65538 the line input's copy of
// the screen. The registry owns its images; a removed image is freed. The drawing target can
// never be freed or replaced while it is the target.

inline constexpr int32_t kWinPrimaryImageId = 65537;
inline constexpr int32_t kWinLineInputImageId = 65538;

// New image of w x h filled with opaque black (0x80000000) under id. 0 if the id holds the
// drawing target, or if creation fails (an image the id held before is then already gone).
int32_t WIN_CreateImage(int32_t id, int32_t w, int32_t h);
// An image file (PNG, JPEG, BMP, GIF, PSD, HDR, PIC) under id; 0 as for WIN_CreateImage.
int32_t WIN_LoadImage(int32_t id, const char* path);
// Writes image id as a PNG file; 0 for an unknown id or a failed write.
int32_t WIN_SaveImage(int32_t id, const char* path);
// Removes and frees image id, unless it is the drawing target (then nothing happens).
void WIN_FreeImage(int32_t id);
int32_t WIN_ImageExists(int32_t id);   // 1/0 (0 also before WIN_Init)
int32_t WIN_ImageWidth(int32_t id);    // width of one grid cell (width / cols); 0 if unknown
int32_t WIN_ImageHeight(int32_t id);   // height of one grid cell (height / rows); 0 if unknown
int32_t WIN_ImageCols(int32_t id);     // 0 if unknown
int32_t WIN_ImageRows(int32_t id);     // 0 if unknown
int32_t WIN_ImageCells(int32_t id);    // 0 if unknown
// Colour key 0x80000000 | r << 16 | g << 8 | b (each taken as a byte); pixels equal to it become
// transparent. Nothing for an unknown id.
void WIN_SetImageColorKey(int32_t id, int32_t r, int32_t g, int32_t b);
// Cell grid of cols x rows (IMG_SetGrid's rules). Nothing for an unknown id.
void WIN_SetImageGrid(int32_t id, int32_t cols, int32_t rows);

// ---- Drawing target and colour -----------------------------------------------------------------

// Makes image id the drawing target: 1, or 0 (nothing changes) if no image has that id. The
// previous target, unless it is the back buffer or the new target, gets IMG_BufferChanged, which
// re-applies its colour key to what was drawn into it.
int32_t WIN_SetImage(int32_t id);
int32_t WIN_CurrentImage();  // id of the drawing target (0 while there is none)

// Clip rectangle of image id; nothing for an unknown id.
void WIN_SetClipRect(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
void WIN_ClearClipRect(int32_t id);

// Current colour from bytes (each argument taken as its low byte): alpha a * 128 / 255 on the
// image scale, so 255 -> 128 (opaque) and 254 -> 127. Initial colour: opaque white.
void WIN_SetColor(int32_t r, int32_t g, int32_t b, int32_t a);
// The current colour back as bytes; alpha a * 255 >> 7, so 128 -> 255, 127 -> 253.
void WIN_GetColor(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a);

// ---- Drawing wrappers ----------------------------------------------------------------------------
//
// Each draws into the drawing target with the current colour, and does nothing before WIN_Init
// or while there is no target (image wrappers: also for an unknown source id). Afterwards, if
// auto-redraw is on and the target is the back buffer, AutoRedraw runs (WIN_GetPixel excepted).

void WIN_SetPixel(int32_t x, int32_t y);   // stores the colour, no blend
void WIN_DrawPixel(int32_t x, int32_t y);  // blends the colour
// 1 and the pixel's bytes (alpha converted as by WIN_GetColor) inside the clip rectangle; 0 and
// the out-parameters untouched outside it or without a target. Never presents.
int32_t WIN_GetPixel(int32_t x, int32_t y, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a);
void WIN_DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void WIN_DrawRect(int32_t x, int32_t y, int32_t w, int32_t h);
void WIN_FillRect(int32_t x, int32_t y, int32_t w, int32_t h);
// Fills the whole target in the current colour, within its clip rectangle; a translucent colour
// blends over the old content.
void WIN_Cls();
// points: count (x, y) pairs.
void WIN_DrawPolygon(int32_t count, const int32_t* points);
void WIN_FillPolygon(int32_t count, const int32_t* points);
// Image id, whole, at (x, y), blended.
void WIN_DrawImage(int32_t id, int32_t x, int32_t y);
// Cell cel of image id's grid at (x, y).
void WIN_DrawImageCel(int32_t id, int32_t x, int32_t y, int32_t cel);
// The rectangle (srcX, srcY, w, h) of image id at (x, y), blended.
void WIN_DrawImageRect(int32_t id, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
                       int32_t h);
// Textured one-pixel column / row sampled from image id (texture coordinates 0..1).
void WIN_DrawVRaster(int32_t id, int32_t x, int32_t y0, int32_t y1, float startU, float startV,
                     float endU, float endV);
void WIN_DrawHRaster(int32_t id, int32_t y, int32_t x0, int32_t x1, float startU, float startV,
                     float endU, float endV);

// ---- Text and caret ------------------------------------------------------------------------------

// Caret at (x, y); x is also where a new line returns to.
void WIN_SetCaret(int32_t x, int32_t y);
int32_t WIN_CaretX();
int32_t WIN_CaretY();
int32_t WIN_LastSetCaretX();  // the x of the last WIN_SetCaret

// Draws text at the caret in the current font and colour. justify < 0: from the caret, which
// moves to the end of the text; 0: centred on the caret x, which stays; > 0: ending at the caret
// x, which moves to the text's left end. Carriage returns (13) move the caret down a line. With
// newLine != 0 the caret then returns to the last WIN_SetCaret x, one line lower. Nothing (the
// caret stays) without a target or a current font.
void WIN_Write(const char* text, int32_t justify, int32_t newLine);

// ---- Font registry --------------------------------------------------------------------------------
//
// Font 0 is the built-in font; the program's fonts use 1..16383. The registry owns its fonts. A
// current font id without a font silently disables text output until a font arrives under it.

// A system font (see BF_Create) under id, replacing what was there; 0 if it cannot be made (the
// old font is then already gone). Becomes the current font at once if id is the current id.
int32_t WIN_CreateFont(int32_t id, const char* name, int32_t size, int32_t bold, int32_t italic,
                       int32_t underline, int32_t smooth);
// A font file pair name.txt / name.png under id; as WIN_CreateFont otherwise.
int32_t WIN_LoadFont(int32_t id, const char* name);
// Writes font id as a file pair; 0 for an unknown id or a failed write.
int32_t WIN_SaveFont(int32_t id, const char* name);
void WIN_FreeFont(int32_t id);
void WIN_SetFont(int32_t id);   // the current id, whether or not a font has it
int32_t WIN_CurrentFont();      // the current id (initial 0)
int32_t WIN_FontExists(int32_t id);
int32_t WIN_FontWidth(int32_t id, const char* text);  // advance sum of the text; 0 if unknown
int32_t WIN_FontHeight(int32_t id);                   // line height; 0 if unknown

// ---- Desktop services -------------------------------------------------------------------------------
//
// Work with or without the program window; the dialogs and the message box block until the user
// answers. Texts are Windows-1252; every text returned is a new std::malloc copy the caller frees
// with std::free.

// Puts text on the clipboard as UTF-8; an empty or null text leaves the clipboard as it is. On X11
// the text is served to other programs while renv runs (and pumps); without a display the
// clipboard is the process's own.
void WIN_SetClipboardText(const char* text);
// The clipboard's text converted to Windows-1252 (characters outside it are dropped), or null when
// it holds no text.
char* WIN_GetClipboardText();
// The path the user picked in an open-file dialog (existing files only), or null when cancelled
// or no dialog can be shown (no display, neither zenity nor kdialog installed). A non-empty
// extension (without the full stop, any length) filters the list to "*.extension". The path is
// returned in the file system's own bytes, unconverted, so that the file commands can open it.
char* WIN_OpenFileDialog(const char* extension);
// The same for a save dialog: any name is accepted, as typed, with no overwrite prompt.
char* WIN_SaveFileDialog(const char* extension);
// A modal box with the text, the caption as its title and one OK button, owned by the window if
// there is one; returns when the user dismisses it (at once without a display). Always 0.
int32_t WIN_MessageBox(const char* caption, const char* text);
