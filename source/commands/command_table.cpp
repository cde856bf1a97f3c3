// The command table: command number -> function, filled by SYS_Init from the list below.
//
// The numbering is renv::kCommands (commands/command_list.h), a fixed contract with compiled
// programs. Each command is declared and installed here, one line each; a number whose command is
// not installed keeps a null slot, which the loader treats as "no such command".
#include <array>

#include "audio/audio_portaudio.h"
#include "commands/command_list.h"
#include "commands/syscmd.h"
#include "vm/renv.h"

// --- Commands ---------------------------------------------------------------------------------

// Each group's header declares its commands.
#include "commands/calendar.h"
#include "commands/console.h"
#include "commands/files.h"
#include "commands/input_state.h"
#include "commands/line_input.h"
#include "commands/pacing.h"
#include "commands/random.h"
#include "commands/shell.h"
#include "commands/sound.h"
#include "commands/strings.h"
#include "commands/tables.h"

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
    {93, Write},            // SYS_WRITE
    {94, WriteLine},        // SYS_WRITE_LINE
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
  // WIN_Init follows here, once the window layer is linked into the runner.
  AUD_Init();  // registries only: the audio device opens on first use
  sSystemCommandFunctions.fill(nullptr);
  for (const Installation& c : kInstalled) {
    if (renv::IsInstalledCommand(c.index)) sSystemCommandFunctions[c.index] = c.function;
  }
  return sSystemCommandFunctions.data();
}

void SYS_Release() {
  SYS_ReleaseFiles();  // closes every file still open
  // WIN_Close follows here, once the window layer is linked into the runner.
  AUD_Close();  // stops the stream, then releases every sound and music
}

void SYS_TerminateProgram() {
  sRunning = 0;
  TerminateProgram();
}

int SYS_IsRunning() { return sRunning; }
