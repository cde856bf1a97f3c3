// The command table: command number -> function, filled by SYS_Init from the list below.
//
// The numbering is renv::kCommands (contract/command_list.h), a fixed contract with compiled
// programs. Each command is declared and installed here, one line each; a number whose command is
// not installed keeps a null slot, which the loader treats as "no such command".
#include <array>

#include "audio/audio_portaudio.h"
#include "contract/command_list.h"
#include "commands/syscmd.h"
#include "vm/renv.h"

// --- Commands ---------------------------------------------------------------------------------

// Each group's header declares its commands.
#include "commands/calendar.h"
#include "commands/console.h"
#include "commands/desktop_commands.h"
#include "commands/drawing_commands.h"
#include "commands/files.h"
#include "commands/font_commands.h"
#include "commands/image_commands.h"
#include "commands/input_state.h"
#include "commands/line_input.h"
#include "commands/pacing.h"
#include "commands/random.h"
#include "commands/shell.h"
#include "commands/sound.h"
#include "commands/strings.h"
#include "commands/tables.h"
#include "commands/window_commands.h"
#include "commands/window_text.h"
#include "window/windowing.h"

namespace {

struct Installation {
  int index;
  SystemCommand function;
};

constexpr Installation kInstalled[] = {
    {0, Pln},  // SYS_PLN
    {1, ReadLine},          // SYS_READ_LINE
    {2, DateTime},          // SYS_DATE_TIME
    {3, Time},              // SYS_TIME
    {4, Clock},             // SYS_CLOCK
    {5, SleepMS},           // SYS_SLEEP_MS
    {6, FrameSleepMS},      // SYS_FRAME_SLEEP_MS
    {7, Rnd},               // SYS_RND
    {8, Randomize},         // SYS_RANDOMIZE
    {9, System},            // SYS_SYSTEM
    {10, Capture},          // SYS_CAPTURE
    {11, SplitStr},         // SYS_SPLIT_STR
    {12, LeftStr},          // SYS_LEFT_STR
    {13, RightStr},         // SYS_RIGHT_STR
    {14, MidStr},           // SYS_MID_STR
    {15, InStr},            // SYS_IN_STR
    {16, ReplaceStr},       // SYS_REPLACE_STR
    {17, LowerStr},         // SYS_LOWER_STR
    {18, UpperStr},         // SYS_UPPER_STR
    {19, Chr},              // SYS_CHR
    {20, Asc},              // SYS_ASC
    {21, TblHasKey},        // SYS_HAS_KEY
    {22, TblHasValue},      // SYS_HAS_VALUE
    {24, TblFreeKey},       // SYS_FREE_KEY
    {25, TblFreeValue},     // SYS_FREE_VALUE
    {26, TblClear},         // SYS_CLEAR
    {27, TblInsert},        // SYS_INSERT
    {28, SetClipboard},     // SYS_SET_CLIPBOARD
    {29, GetClipboard},     // SYS_GET_CLIPBOARD
    {30, CreateFile},       // SYS_CREATE_FILE
    {31, CreateFileLegacy}, // SYS_CREATE_FILE_LEGACY
    {32, OpenFile},         // SYS_OPEN_FILE
    {33, OpenFileLegacy},   // SYS_OPEN_FILE_LEGACY
    {34, FreeFile},         // SYS_FREE_FILE
    {35, FileExists},       // SYS_FILE_EXISTS
    {36, FileWrite},        // SYS_FILE_WRITE
    {37, FileWriteLine},    // SYS_FILE_WRITE_LINE
    {38, FileRead},         // SYS_FILE_READ
    {39, FileReadChar},     // SYS_FILE_READ_CHAR
    {40, FileReadLine},     // SYS_FILE_READ_LINE
    {41, OpenFileDialog},   // SYS_OPEN_FILE_DIALOG
    {42, SaveFileDialog},   // SYS_SAVE_FILE_DIALOG
    {43, SetWindow},        // SYS_SET_WINDOW
    {44, SetRedraw},        // SYS_SET_REDRAW
    {45, WindowActive},     // SYS_WINDOW_ACTIVE
    {46, ScreenW},          // SYS_SCREEN_W
    {47, ScreenH},          // SYS_SCREEN_H
    {48, RedrawWindow},     // SYS_REDRAW_WINDOW
    {49, MouseX},           // SYS_MOUSE_X
    {50, MouseY},           // SYS_MOUSE_Y
    {51, MouseDown},        // SYS_MOUSE_DOWN
    {52, Inkey},            // SYS_INKEY
    {53, KeyDown},          // SYS_KEY_DOWN
    {54, SetImage},         // SYS_SET_IMAGE
    {55, SetImageClipRect},   // SYS_SET_IMAGE_CLIP_RECT
    {56, ClearImageClipRect}, // SYS_CLEAR_IMAGE_CLIP_RECT
    {57, SetColor},         // SYS_SET_COLOR
    {58, Cls},              // SYS_CLS
    {59, SetPixel},         // SYS_SET_PIXEL
    {60, GetPixel},         // SYS_GET_PIXEL
    {61, DrawPixel},        // SYS_DRAW_PIXEL
    {62, DrawLine},         // SYS_DRAW_LINE
    {63, DrawRect},         // SYS_DRAW_RECT
    {64, DrawEllipse},      // SYS_DRAW_ELLIPSE
    {65, DrawPolygon},      // SYS_DRAW_POLYGON
    {66, DrawVRaster},      // SYS_DRAW_VRASTER
    {67, DrawHRaster},      // SYS_DRAW_HRASTER
    {68, LoadImage},        // SYS_LOAD_IMAGE
    {69, LoadImageLegacy},  // SYS_LOAD_IMAGE_LEGACY
    {70, SaveImage},        // SYS_SAVE_IMAGE
    {71, CreateImage},      // SYS_CREATE_IMAGE
    {72, CreateImageLegacy},  // SYS_CREATE_IMAGE_LEGACY
    {73, FreeImage},        // SYS_FREE_IMAGE
    {74, SetImageColorKey}, // SYS_SET_IMAGE_COLOR_KEY
    {75, SetImageGrid},     // SYS_SET_IMAGE_GRID
    {76, ImageExists},      // SYS_IMAGE_EXISTS
    {77, ImageWidth},       // SYS_IMAGE_WIDTH
    {78, ImageHeight},      // SYS_IMAGE_HEIGHT
    {79, ImageCols},        // SYS_IMAGE_COLS
    {80, ImageRows},        // SYS_IMAGE_ROWS
    {81, ImageCells},       // SYS_IMAGE_CELLS
    {82, DrawImage},        // SYS_DRAW_IMAGE
    {83, CreateFont},       // SYS_CREATE_FONT
    {84, CreateFontLegacy}, // SYS_CREATE_FONT_LEGACY
    {85, LoadFont},         // SYS_LOAD_FONT
    {86, LoadFontLegacy},   // SYS_LOAD_FONT_LEGACY
    {87, SaveFont},         // SYS_SAVE_FONT
    {88, FreeFont},         // SYS_FREE_FONT
    {89, SetFont},          // SYS_SET_FONT
    {90, FontExists},       // SYS_FONT_EXISTS
    {91, FontWidth},        // SYS_FONT_WIDTH
    {92, FontHeight},       // SYS_FONT_HEIGHT
    {93, Write},            // SYS_WRITE
    {94, WriteLine},        // SYS_WRITE_LINE
    {95, Center},           // SYS_CENTER
    {96, SetJustification}, // SYS_SET_JUSTIFICATION
    {97, SetCaret},         // SYS_SET_CARET
    {98, LoadSound},        // SYS_LOAD_SOUND
    {99, LoadSoundLegacy},  // SYS_LOAD_SOUND_LEGACY
    {100, FreeSound},       // SYS_FREE_SOUND
    {101, SoundExists},     // SYS_SOUND_EXISTS
    {102, PlaySound},       // SYS_PLAY_SOUND
    {103, LoadMusic},       // SYS_LOAD_MUSIC
    {104, LoadMusicLegacy}, // SYS_LOAD_MUSIC_LEGACY
    {105, FreeMusic},       // SYS_FREE_MUSIC
    {106, MusicExists},     // SYS_MUSIC_EXISTS
    {107, PlayMusic},       // SYS_PLAY_MUSIC
    {108, StopMusic},       // SYS_STOP_MUSIC
    {109, SetMusicVolume},  // SYS_SET_MUSIC_VOLUME
};

}  // namespace

// --- Module state -----------------------------------------------------------------------------

static std::array<SystemCommand, renv::kCommandCount> sSystemCommandFunctions;
static int32_t sRunning;

// --- Life of the module -----------------------------------------------------------------------

SystemCommand* SYS_Init() {
  SYS_StartClock();  // clock origin; the frame pacer's schedule starts over
  sRunning = 1;
  SYS_InitInput();
  SYS_InitFiles();
  SYS_ResetRandom();  // every run draws the same sequence until Randomize
  SYS_InitWindowText();  // text goes to the console until SetWindow
  WIN_SetEventSinks({SYS_KeyDown, SYS_KeyUp, SYS_KeyChar, SYS_MouseMove, SYS_MouseDown,
                     SYS_MouseUp, SYS_MouseWheel, SYS_WindowFocusChanged, SYS_TerminateProgram});
  WIN_Init();  // image and font registries and the built-in font; no window, no display yet
  AUD_Init();  // registries only: the audio device opens on first use
  sSystemCommandFunctions.fill(nullptr);
  for (const Installation& c : kInstalled) {
    if (renv::IsInstalledCommand(c.index)) sSystemCommandFunctions[c.index] = c.function;
  }
  return sSystemCommandFunctions.data();
}

void SYS_Release() {
  SYS_ReleaseFiles();  // closes every file still open
  WIN_Close();  // the window, and every image and font with it
  AUD_Close();  // stops the stream, then releases every sound and music
}

void SYS_TerminateProgram() {
  sRunning = 0;
  TerminateProgram();
}

// A stop request (a signal) ends the waits as closing the window does.
int SYS_IsRunning() { return sRunning && !RENV_StopRequested(); }
