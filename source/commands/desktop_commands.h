// Clipboard and file-dialog commands (28, 29, 41, 42) over the window layer's desktop services.
// They work with or without the program's window; the dialogs block until the user answers.
#pragma once

#include <cstdint>

#include "vm/value.h"

// SetClipboard(text): puts the text on the clipboard; an empty text leaves it unchanged.
Variable SetClipboard(int32_t argc, Variable* args);
// GetClipboard(): STR with the clipboard's text, "" when it holds none.
Variable GetClipboard(int32_t argc, Variable* args);
// OpenFileDialog([extension]), SaveFileDialog([extension]): STR with the chosen path, "" when
// cancelled. The extension (without ".") filters the list. Afterwards every key, button and
// typed character is forgotten, since the dialog swallowed their releases.
Variable OpenFileDialog(int32_t argc, Variable* args);
Variable SaveFileDialog(int32_t argc, Variable* args);
