// The system command numbering: the contract between compiled programs and this runtime.
//
// Index -> function name and the upper-case name that runtime errors use ("(SYS_FILE_READ)").
// The numbers are baked into compiled program images and never change. Slot 23 has no command.
// This table serves the command module, the load-time verifier, the assembler and the disassembler.
#pragma once

#include <array>
#include <string_view>

namespace renv {

// Maps a command number to its two spellings through a constant array in which an entry's position
// is its number, so nothing in an entry repeats it. Every text is a view of a string literal, so
// the table needs no allocation or start-up code and can be read at compile time. A number from
// outside has to pass IsInstalledCommand before it indexes the array, because the array's own
// subscript does not check its range. The count, the unused slot and the entries have to be
// changed together.
struct CommandInfo {
  // Spelled as the handler is declared in the command groups' headers, capitals included: entry 0
  // is "Pln", the handler in console.h.
  std::string_view function;  // "FileRead"; empty for the unused slot
  // Stored rather than derived, since the two spellings do not follow one rule: "TblHasKey" goes
  // with "SYS_HAS_KEY", without the prefix. Commands such as FileRead pass their own literal of
  // this name to RuntimeError, so a changed spelling here does not reach those messages.
  std::string_view name;      // "SYS_FILE_READ"; empty for the unused slot
};

// Counts the unused slot too: the numbers run from 0 to 109, and 109 of the 110 can be called.
constexpr int kCommandCount = 110;
// The slot keeps its place so that the entries after it hold their numbers; without it TblFreeKey
// would move from 24 to 23, and so on to the end. IsInstalledCommand goes by this constant, not by
// the empty texts, so both must name the same slot.
constexpr int kUnusedCommandSlot = 23;

// The order of the lines is the numbering, and the trailing numbers are only comments: two swapped
// lines still compile but exchange their commands. Too many entries for kCommandCount fail to
// compile, while too few leave empty ones at the end that IsInstalledCommand still accepts.
inline constexpr std::array<CommandInfo, kCommandCount> kCommands = {{
    {"Pln", "SYS_PLN"},  // 0
    {"ReadLine", "SYS_READ_LINE"},  // 1
    {"DateTime", "SYS_DATE_TIME"},  // 2
    {"Time", "SYS_TIME"},  // 3
    {"Clock", "SYS_CLOCK"},  // 4
    {"SleepMS", "SYS_SLEEP_MS"},  // 5
    {"FrameSleepMS", "SYS_FRAME_SLEEP_MS"},  // 6
    {"Rnd", "SYS_RND"},  // 7
    {"Randomize", "SYS_RANDOMIZE"},  // 8
    {"System", "SYS_SYSTEM"},  // 9
    {"Capture", "SYS_CAPTURE"},  // 10
    {"SplitStr", "SYS_SPLIT_STR"},  // 11
    {"LeftStr", "SYS_LEFT_STR"},  // 12
    {"RightStr", "SYS_RIGHT_STR"},  // 13
    {"MidStr", "SYS_MID_STR"},  // 14
    {"InStr", "SYS_IN_STR"},  // 15
    {"ReplaceStr", "SYS_REPLACE_STR"},  // 16
    {"LowerStr", "SYS_LOWER_STR"},  // 17
    {"UpperStr", "SYS_UPPER_STR"},  // 18
    {"Chr", "SYS_CHR"},  // 19
    {"Asc", "SYS_ASC"},  // 20
    {"TblHasKey", "SYS_HAS_KEY"},  // 21
    {"TblHasValue", "SYS_HAS_VALUE"},  // 22
    {"", ""},  // 23: unused
    {"TblFreeKey", "SYS_FREE_KEY"},  // 24
    {"TblFreeValue", "SYS_FREE_VALUE"},  // 25
    {"TblClear", "SYS_CLEAR"},  // 26
    {"TblInsert", "SYS_INSERT"},  // 27
    {"SetClipboard", "SYS_SET_CLIPBOARD"},  // 28
    {"GetClipboard", "SYS_GET_CLIPBOARD"},  // 29
    {"CreateFile", "SYS_CREATE_FILE"},  // 30
    {"CreateFileLegacy", "SYS_CREATE_FILE_LEGACY"},  // 31
    {"OpenFile", "SYS_OPEN_FILE"},  // 32
    {"OpenFileLegacy", "SYS_OPEN_FILE_LEGACY"},  // 33
    {"FreeFile", "SYS_FREE_FILE"},  // 34
    {"FileExists", "SYS_FILE_EXISTS"},  // 35
    {"FileWrite", "SYS_FILE_WRITE"},  // 36
    {"FileWriteLine", "SYS_FILE_WRITE_LINE"},  // 37
    {"FileRead", "SYS_FILE_READ"},  // 38
    {"FileReadChar", "SYS_FILE_READ_CHAR"},  // 39
    {"FileReadLine", "SYS_FILE_READ_LINE"},  // 40
    {"OpenFileDialog", "SYS_OPEN_FILE_DIALOG"},  // 41
    {"SaveFileDialog", "SYS_SAVE_FILE_DIALOG"},  // 42
    {"SetWindow", "SYS_SET_WINDOW"},  // 43
    {"SetRedraw", "SYS_SET_REDRAW"},  // 44
    {"WindowActive", "SYS_WINDOW_ACTIVE"},  // 45
    {"ScreenW", "SYS_SCREEN_W"},  // 46
    {"ScreenH", "SYS_SCREEN_H"},  // 47
    {"RedrawWindow", "SYS_REDRAW_WINDOW"},  // 48
    {"MouseX", "SYS_MOUSE_X"},  // 49
    {"MouseY", "SYS_MOUSE_Y"},  // 50
    {"MouseDown", "SYS_MOUSE_DOWN"},  // 51
    {"Inkey", "SYS_INKEY"},  // 52
    {"KeyDown", "SYS_KEY_DOWN"},  // 53
    {"SetImage", "SYS_SET_IMAGE"},  // 54
    {"SetImageClipRect", "SYS_SET_IMAGE_CLIP_RECT"},  // 55
    {"ClearImageClipRect", "SYS_CLEAR_IMAGE_CLIP_RECT"},  // 56
    {"SetColor", "SYS_SET_COLOR"},  // 57
    {"Cls", "SYS_CLS"},  // 58
    {"SetPixel", "SYS_SET_PIXEL"},  // 59
    {"GetPixel", "SYS_GET_PIXEL"},  // 60
    {"DrawPixel", "SYS_DRAW_PIXEL"},  // 61
    {"DrawLine", "SYS_DRAW_LINE"},  // 62
    {"DrawRect", "SYS_DRAW_RECT"},  // 63
    {"DrawEllipse", "SYS_DRAW_ELLIPSE"},  // 64
    {"DrawPolygon", "SYS_DRAW_POLYGON"},  // 65
    {"DrawVRaster", "SYS_DRAW_VRASTER"},  // 66
    {"DrawHRaster", "SYS_DRAW_HRASTER"},  // 67
    {"LoadImage", "SYS_LOAD_IMAGE"},  // 68
    {"LoadImageLegacy", "SYS_LOAD_IMAGE_LEGACY"},  // 69
    {"SaveImage", "SYS_SAVE_IMAGE"},  // 70
    {"CreateImage", "SYS_CREATE_IMAGE"},  // 71
    {"CreateImageLegacy", "SYS_CREATE_IMAGE_LEGACY"},  // 72
    {"FreeImage", "SYS_FREE_IMAGE"},  // 73
    {"SetImageColorKey", "SYS_SET_IMAGE_COLOR_KEY"},  // 74
    {"SetImageGrid", "SYS_SET_IMAGE_GRID"},  // 75
    {"ImageExists", "SYS_IMAGE_EXISTS"},  // 76
    {"ImageWidth", "SYS_IMAGE_WIDTH"},  // 77
    {"ImageHeight", "SYS_IMAGE_HEIGHT"},  // 78
    {"ImageCols", "SYS_IMAGE_COLS"},  // 79
    {"ImageRows", "SYS_IMAGE_ROWS"},  // 80
    {"ImageCells", "SYS_IMAGE_CELLS"},  // 81
    {"DrawImage", "SYS_DRAW_IMAGE"},  // 82
    {"CreateFont", "SYS_CREATE_FONT"},  // 83
    {"CreateFontLegacy", "SYS_CREATE_FONT_LEGACY"},  // 84
    {"LoadFont", "SYS_LOAD_FONT"},  // 85
    {"LoadFontLegacy", "SYS_LOAD_FONT_LEGACY"},  // 86
    {"SaveFont", "SYS_SAVE_FONT"},  // 87
    {"FreeFont", "SYS_FREE_FONT"},  // 88
    {"SetFont", "SYS_SET_FONT"},  // 89
    {"FontExists", "SYS_FONT_EXISTS"},  // 90
    {"FontWidth", "SYS_FONT_WIDTH"},  // 91
    {"FontHeight", "SYS_FONT_HEIGHT"},  // 92
    {"Write", "SYS_WRITE"},  // 93
    {"WriteLine", "SYS_WRITE_LINE"},  // 94
    {"Center", "SYS_CENTER"},  // 95
    {"SetJustification", "SYS_SET_JUSTIFICATION"},  // 96
    {"SetCaret", "SYS_SET_CARET"},  // 97
    {"LoadSound", "SYS_LOAD_SOUND"},  // 98
    {"LoadSoundLegacy", "SYS_LOAD_SOUND_LEGACY"},  // 99
    {"FreeSound", "SYS_FREE_SOUND"},  // 100
    {"SoundExists", "SYS_SOUND_EXISTS"},  // 101
    {"PlaySound", "SYS_PLAY_SOUND"},  // 102
    {"LoadMusic", "SYS_LOAD_MUSIC"},  // 103
    {"LoadMusicLegacy", "SYS_LOAD_MUSIC_LEGACY"},  // 104
    {"FreeMusic", "SYS_FREE_MUSIC"},  // 105
    {"MusicExists", "SYS_MUSIC_EXISTS"},  // 106
    {"PlayMusic", "SYS_PLAY_MUSIC"},  // 107
    {"StopMusic", "SYS_STOP_MUSIC"},  // 108
    {"SetMusicVolume", "SYS_SET_MUSIC_VOLUME"},  // 109
}};

// Takes any int, negative ones included, and reads no table entry: -1, 23 and 110 give false, 0
// and 109 give true. Being constexpr, it also works in compile-time checks.
constexpr bool IsInstalledCommand(int index) {
  return index >= 0 && index < kCommandCount && index != kUnusedCommandSlot;
}

}  // namespace renv
