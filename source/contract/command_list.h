// The system command numbering: the contract between compiled programs and this runtime.
//
// Index -> function name, the upper-case name that runtime errors use ("(SYS_FILE_READ)") and the
// range of argument counts the command reads.
// The numbers are baked into compiled program images and never change. Slot 23 has no command.
// This table serves the command module, the load-time verifier, the assembler and the disassembler.
#pragma once

#include <array>
#include <string_view>

namespace renv {

struct CommandInfo {
  std::string_view function;  // "FileRead"; empty for the unused slot
  std::string_view name;      // "SYS_FILE_READ"; empty for the unused slot
  // The arguments the command needs: a call with fewer reads the missing ones as UNSET.
  int minArgs;
  // The most arguments the command reads: the ones beyond are ignored, except by TblInsert,
  // which acts only on exactly three, and Rnd, which reads three or more as none.
  int maxArgs;
};

constexpr int kCommandCount = 110;
constexpr int kUnusedCommandSlot = 23;

inline constexpr std::array<CommandInfo, kCommandCount> kCommands = {{
    {"Pln", "SYS_PLN", 0, 1},  // 0
    {"ReadLine", "SYS_READ_LINE", 0, 2},  // 1
    {"DateTime", "SYS_DATE_TIME", 0, 1},  // 2
    {"Time", "SYS_TIME", 0, 6},  // 3
    {"Clock", "SYS_CLOCK", 0, 0},  // 4
    {"SleepMS", "SYS_SLEEP_MS", 1, 1},  // 5
    {"FrameSleepMS", "SYS_FRAME_SLEEP_MS", 1, 1},  // 6
    {"Rnd", "SYS_RND", 0, 2},  // 7
    {"Randomize", "SYS_RANDOMIZE", 1, 1},  // 8
    {"System", "SYS_SYSTEM", 1, 1},  // 9
    {"Capture", "SYS_CAPTURE", 1, 1},  // 10
    {"SplitStr", "SYS_SPLIT_STR", 2, 2},  // 11
    {"LeftStr", "SYS_LEFT_STR", 2, 2},  // 12
    {"RightStr", "SYS_RIGHT_STR", 2, 2},  // 13
    {"MidStr", "SYS_MID_STR", 2, 3},  // 14
    {"InStr", "SYS_IN_STR", 2, 3},  // 15
    {"ReplaceStr", "SYS_REPLACE_STR", 3, 4},  // 16
    {"LowerStr", "SYS_LOWER_STR", 1, 1},  // 17
    {"UpperStr", "SYS_UPPER_STR", 1, 1},  // 18
    {"Chr", "SYS_CHR", 1, 1},  // 19
    {"Asc", "SYS_ASC", 1, 1},  // 20
    {"TblHasKey", "SYS_HAS_KEY", 2, 2},  // 21
    {"TblHasValue", "SYS_HAS_VALUE", 2, 2},  // 22
    {"", "", 0, 0},  // 23: unused
    {"TblFreeKey", "SYS_FREE_KEY", 2, 2},  // 24
    {"TblFreeValue", "SYS_FREE_VALUE", 2, 2},  // 25
    {"TblClear", "SYS_CLEAR", 1, 1},  // 26
    {"TblInsert", "SYS_INSERT", 3, 3},  // 27
    {"SetClipboard", "SYS_SET_CLIPBOARD", 1, 1},  // 28
    {"GetClipboard", "SYS_GET_CLIPBOARD", 0, 0},  // 29
    {"CreateFile", "SYS_CREATE_FILE", 1, 1},  // 30
    {"CreateFileLegacy", "SYS_CREATE_FILE_LEGACY", 2, 2},  // 31
    {"OpenFile", "SYS_OPEN_FILE", 1, 1},  // 32
    {"OpenFileLegacy", "SYS_OPEN_FILE_LEGACY", 2, 2},  // 33
    {"FreeFile", "SYS_FREE_FILE", 1, 1},  // 34
    {"FileExists", "SYS_FILE_EXISTS", 1, 1},  // 35
    {"FileWrite", "SYS_FILE_WRITE", 2, 2},  // 36
    {"FileWriteLine", "SYS_FILE_WRITE_LINE", 1, 2},  // 37
    {"FileRead", "SYS_FILE_READ", 1, 1},  // 38
    {"FileReadChar", "SYS_FILE_READ_CHAR", 1, 1},  // 39
    {"FileReadLine", "SYS_FILE_READ_LINE", 1, 1},  // 40
    {"OpenFileDialog", "SYS_OPEN_FILE_DIALOG", 0, 1},  // 41
    {"SaveFileDialog", "SYS_SAVE_FILE_DIALOG", 0, 1},  // 42
    {"SetWindow", "SYS_SET_WINDOW", 3, 7},  // 43
    {"SetRedraw", "SYS_SET_REDRAW", 1, 1},  // 44
    {"WindowActive", "SYS_WINDOW_ACTIVE", 0, 0},  // 45
    {"ScreenW", "SYS_SCREEN_W", 0, 0},  // 46
    {"ScreenH", "SYS_SCREEN_H", 0, 0},  // 47
    {"RedrawWindow", "SYS_REDRAW_WINDOW", 0, 0},  // 48
    {"MouseX", "SYS_MOUSE_X", 0, 0},  // 49
    {"MouseY", "SYS_MOUSE_Y", 0, 0},  // 50
    {"MouseDown", "SYS_MOUSE_DOWN", 1, 2},  // 51
    {"Inkey", "SYS_INKEY", 0, 0},  // 52
    {"KeyDown", "SYS_KEY_DOWN", 1, 2},  // 53
    {"SetImage", "SYS_SET_IMAGE", 1, 1},  // 54
    {"SetImageClipRect", "SYS_SET_IMAGE_CLIP_RECT", 4, 4},  // 55
    {"ClearImageClipRect", "SYS_CLEAR_IMAGE_CLIP_RECT", 0, 0},  // 56
    {"SetColor", "SYS_SET_COLOR", 3, 4},  // 57
    {"Cls", "SYS_CLS", 0, 0},  // 58
    {"SetPixel", "SYS_SET_PIXEL", 2, 2},  // 59
    {"GetPixel", "SYS_GET_PIXEL", 2, 2},  // 60
    {"DrawPixel", "SYS_DRAW_PIXEL", 2, 2},  // 61
    {"DrawLine", "SYS_DRAW_LINE", 4, 4},  // 62
    {"DrawRect", "SYS_DRAW_RECT", 4, 5},  // 63
    {"DrawEllipse", "SYS_DRAW_ELLIPSE", 0, 0},  // 64
    {"DrawPolygon", "SYS_DRAW_POLYGON", 1, 3},  // 65
    {"DrawVRaster", "SYS_DRAW_VRASTER", 8, 8},  // 66
    {"DrawHRaster", "SYS_DRAW_HRASTER", 8, 8},  // 67
    {"LoadImage", "SYS_LOAD_IMAGE", 1, 3},  // 68
    {"LoadImageLegacy", "SYS_LOAD_IMAGE_LEGACY", 2, 4},  // 69
    {"SaveImage", "SYS_SAVE_IMAGE", 2, 2},  // 70
    {"CreateImage", "SYS_CREATE_IMAGE", 2, 2},  // 71
    {"CreateImageLegacy", "SYS_CREATE_IMAGE_LEGACY", 3, 3},  // 72
    {"FreeImage", "SYS_FREE_IMAGE", 1, 1},  // 73
    {"SetImageColorKey", "SYS_SET_IMAGE_COLOR_KEY", 4, 4},  // 74
    {"SetImageGrid", "SYS_SET_IMAGE_GRID", 3, 3},  // 75
    {"ImageExists", "SYS_IMAGE_EXISTS", 1, 1},  // 76
    {"ImageWidth", "SYS_IMAGE_WIDTH", 0, 1},  // 77
    {"ImageHeight", "SYS_IMAGE_HEIGHT", 0, 1},  // 78
    {"ImageCols", "SYS_IMAGE_COLS", 0, 1},  // 79
    {"ImageRows", "SYS_IMAGE_ROWS", 0, 1},  // 80
    {"ImageCells", "SYS_IMAGE_CELLS", 0, 1},  // 81
    {"DrawImage", "SYS_DRAW_IMAGE", 3, 7},  // 82
    {"CreateFont", "SYS_CREATE_FONT", 2, 6},  // 83
    {"CreateFontLegacy", "SYS_CREATE_FONT_LEGACY", 3, 7},  // 84
    {"LoadFont", "SYS_LOAD_FONT", 1, 1},  // 85
    {"LoadFontLegacy", "SYS_LOAD_FONT_LEGACY", 2, 2},  // 86
    {"SaveFont", "SYS_SAVE_FONT", 2, 2},  // 87
    {"FreeFont", "SYS_FREE_FONT", 1, 1},  // 88
    {"SetFont", "SYS_SET_FONT", 1, 1},  // 89
    {"FontExists", "SYS_FONT_EXISTS", 1, 1},  // 90
    {"FontWidth", "SYS_FONT_WIDTH", 1, 2},  // 91
    {"FontHeight", "SYS_FONT_HEIGHT", 0, 1},  // 92
    {"Write", "SYS_WRITE", 1, 1},  // 93
    {"WriteLine", "SYS_WRITE_LINE", 0, 1},  // 94
    {"Center", "SYS_CENTER", 0, 1},  // 95
    {"SetJustification", "SYS_SET_JUSTIFICATION", 1, 1},  // 96
    {"SetCaret", "SYS_SET_CARET", 2, 2},  // 97
    {"LoadSound", "SYS_LOAD_SOUND", 1, 1},  // 98
    {"LoadSoundLegacy", "SYS_LOAD_SOUND_LEGACY", 2, 2},  // 99
    {"FreeSound", "SYS_FREE_SOUND", 1, 1},  // 100
    {"SoundExists", "SYS_SOUND_EXISTS", 1, 1},  // 101
    {"PlaySound", "SYS_PLAY_SOUND", 1, 3},  // 102
    {"LoadMusic", "SYS_LOAD_MUSIC", 1, 1},  // 103
    {"LoadMusicLegacy", "SYS_LOAD_MUSIC_LEGACY", 2, 2},  // 104
    {"FreeMusic", "SYS_FREE_MUSIC", 1, 1},  // 105
    {"MusicExists", "SYS_MUSIC_EXISTS", 1, 1},  // 106
    {"PlayMusic", "SYS_PLAY_MUSIC", 1, 2},  // 107
    {"StopMusic", "SYS_STOP_MUSIC", 1, 1},  // 108
    {"SetMusicVolume", "SYS_SET_MUSIC_VOLUME", 2, 2},  // 109
}};

constexpr bool IsInstalledCommand(int index) {
  return index >= 0 && index < kCommandCount && index != kUnusedCommandSlot;
}

}  // namespace renv
