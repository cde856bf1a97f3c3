// Font and text placement commands (83-92, 95-97): bitmap fonts in the window layer's font
// registry, and where and how window text is placed.
//
// Font 0 is the built-in font; programs use ids 1 to 16383: CreateFont and LoadFont take the
// lowest free one, the legacy forms take the program's id and refuse ids above 16383 with a
// runtime error. Unknown ids make the other commands do nothing, or answer 0.
#pragma once

#include <cstdint>

#include "vm/value.h"

// CreateFont(name, size[, bold, italic, underline, smooth]): NUM new id of a font made from an
// installed system font, or UNSET. Missing flags are 0.
Variable CreateFont(int32_t argc, Variable* args);
// CreateFontLegacy(id, name, size[, bold, italic, underline, smooth]): error "Invalid font
// identifier (SYS_CREATE_FONT_LEGACY)" for id > 16383; a failed creation is silent.
Variable CreateFontLegacy(int32_t argc, Variable* args);
// LoadFont(file): NUM new id, or UNSET. The name is cut before its last "." ("big.txt" and "big"
// both load big.txt with big.png).
Variable LoadFont(int32_t argc, Variable* args);
// LoadFontLegacy(id, file): the name as given (the loader appends ".txt" and ".png"). Error
// "Invalid font identifier (SYS_LOAD_FONT_LEGACY)" for id > 16383.
Variable LoadFontLegacy(int32_t argc, Variable* args);
// SaveFont(id, file): writes file.txt and file.png.
Variable SaveFont(int32_t argc, Variable* args);
// FreeFont(id), SetFont(id) (the current font id, whether or not a font has it), FontExists(id).
Variable FreeFont(int32_t argc, Variable* args);
Variable SetFont(int32_t argc, Variable* args);
Variable FontExists(int32_t argc, Variable* args);
// FontWidth(text) in the current font, or FontWidth(id, text): NUM width in pixels.
Variable FontWidth(int32_t argc, Variable* args);
// FontHeight([id]): NUM line height of font id, or of the current font.
Variable FontHeight(int32_t argc, Variable* args);
// Center([text]): the text centred on the caret x in the window's drawing target, then a line
// break. Never written to the console; ignores the justification.
Variable Center(int32_t argc, Variable* args);
// SetJustification(j): negative left-aligns, 0 centres, positive right-aligns window text.
Variable SetJustification(int32_t argc, Variable* args);
// SetCaret(x, y): where the next window text goes; x is also where a line break returns to.
Variable SetCaret(int32_t argc, Variable* args);
