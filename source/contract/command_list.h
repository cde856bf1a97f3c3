// The system command numbering: the contract between compiled programs and this runtime.
//
// Index -> function name, the upper-case name that runtime errors use ("(SYS_FILE_READ)") and the
// range of argument counts the command reads.
// The numbers are baked into compiled program images and never change. Slot 23 has no command.
// One list, RENV_COMMAND_LIST, makes this table and the command module's table of handlers, so
// that a number, its names and its handler cannot drift apart; the command module, the load-time
// verifier, the assembler, the disassembler and the documentation generator all read it.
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

// X(number, Function, NAME, minArgs, maxArgs) for each command and GAP(number) for the slot
// without one, in the order of the numbers (checked below). Function is also the C++ name of the
// command's handler, so the command table of the command module is made from this list as well.
#define RENV_COMMAND_LIST(X, GAP) \
  X(0, Pln, PLN, 0, 1) \
  X(1, ReadLine, READ_LINE, 0, 2) \
  X(2, DateTime, DATE_TIME, 0, 1) \
  X(3, Time, TIME, 0, 6) \
  X(4, Clock, CLOCK, 0, 0) \
  X(5, SleepMS, SLEEP_MS, 1, 1) \
  X(6, FrameSleepMS, FRAME_SLEEP_MS, 1, 1) \
  X(7, Rnd, RND, 0, 2) \
  X(8, Randomize, RANDOMIZE, 1, 1) \
  X(9, System, SYSTEM, 1, 1) \
  X(10, Capture, CAPTURE, 1, 1) \
  X(11, SplitStr, SPLIT_STR, 2, 2) \
  X(12, LeftStr, LEFT_STR, 2, 2) \
  X(13, RightStr, RIGHT_STR, 2, 2) \
  X(14, MidStr, MID_STR, 2, 3) \
  X(15, InStr, IN_STR, 2, 3) \
  X(16, ReplaceStr, REPLACE_STR, 3, 4) \
  X(17, LowerStr, LOWER_STR, 1, 1) \
  X(18, UpperStr, UPPER_STR, 1, 1) \
  X(19, Chr, CHR, 1, 1) \
  X(20, Asc, ASC, 1, 1) \
  X(21, TblHasKey, HAS_KEY, 2, 2) \
  X(22, TblHasValue, HAS_VALUE, 2, 2) \
  GAP(23) \
  X(24, TblFreeKey, FREE_KEY, 2, 2) \
  X(25, TblFreeValue, FREE_VALUE, 2, 2) \
  X(26, TblClear, CLEAR, 1, 1) \
  X(27, TblInsert, INSERT, 3, 3) \
  X(28, SetClipboard, SET_CLIPBOARD, 1, 1) \
  X(29, GetClipboard, GET_CLIPBOARD, 0, 0) \
  X(30, CreateFile, CREATE_FILE, 1, 1) \
  X(31, CreateFileLegacy, CREATE_FILE_LEGACY, 2, 2) \
  X(32, OpenFile, OPEN_FILE, 1, 1) \
  X(33, OpenFileLegacy, OPEN_FILE_LEGACY, 2, 2) \
  X(34, FreeFile, FREE_FILE, 1, 1) \
  X(35, FileExists, FILE_EXISTS, 1, 1) \
  X(36, FileWrite, FILE_WRITE, 2, 2) \
  X(37, FileWriteLine, FILE_WRITE_LINE, 1, 2) \
  X(38, FileRead, FILE_READ, 1, 1) \
  X(39, FileReadChar, FILE_READ_CHAR, 1, 1) \
  X(40, FileReadLine, FILE_READ_LINE, 1, 1) \
  X(41, OpenFileDialog, OPEN_FILE_DIALOG, 0, 1) \
  X(42, SaveFileDialog, SAVE_FILE_DIALOG, 0, 1) \
  X(43, SetWindow, SET_WINDOW, 3, 7) \
  X(44, SetRedraw, SET_REDRAW, 1, 1) \
  X(45, WindowActive, WINDOW_ACTIVE, 0, 0) \
  X(46, ScreenW, SCREEN_W, 0, 0) \
  X(47, ScreenH, SCREEN_H, 0, 0) \
  X(48, RedrawWindow, REDRAW_WINDOW, 0, 0) \
  X(49, MouseX, MOUSE_X, 0, 0) \
  X(50, MouseY, MOUSE_Y, 0, 0) \
  X(51, MouseDown, MOUSE_DOWN, 1, 2) \
  X(52, Inkey, INKEY, 0, 0) \
  X(53, KeyDown, KEY_DOWN, 1, 2) \
  X(54, SetImage, SET_IMAGE, 1, 1) \
  X(55, SetImageClipRect, SET_IMAGE_CLIP_RECT, 4, 4) \
  X(56, ClearImageClipRect, CLEAR_IMAGE_CLIP_RECT, 0, 0) \
  X(57, SetColor, SET_COLOR, 3, 4) \
  X(58, Cls, CLS, 0, 0) \
  X(59, SetPixel, SET_PIXEL, 2, 2) \
  X(60, GetPixel, GET_PIXEL, 2, 2) \
  X(61, DrawPixel, DRAW_PIXEL, 2, 2) \
  X(62, DrawLine, DRAW_LINE, 4, 4) \
  X(63, DrawRect, DRAW_RECT, 4, 5) \
  X(64, DrawEllipse, DRAW_ELLIPSE, 0, 0) \
  X(65, DrawPolygon, DRAW_POLYGON, 1, 3) \
  X(66, DrawVRaster, DRAW_VRASTER, 8, 8) \
  X(67, DrawHRaster, DRAW_HRASTER, 8, 8) \
  X(68, LoadImage, LOAD_IMAGE, 1, 3) \
  X(69, LoadImageLegacy, LOAD_IMAGE_LEGACY, 2, 4) \
  X(70, SaveImage, SAVE_IMAGE, 2, 2) \
  X(71, CreateImage, CREATE_IMAGE, 2, 2) \
  X(72, CreateImageLegacy, CREATE_IMAGE_LEGACY, 3, 3) \
  X(73, FreeImage, FREE_IMAGE, 1, 1) \
  X(74, SetImageColorKey, SET_IMAGE_COLOR_KEY, 4, 4) \
  X(75, SetImageGrid, SET_IMAGE_GRID, 3, 3) \
  X(76, ImageExists, IMAGE_EXISTS, 1, 1) \
  X(77, ImageWidth, IMAGE_WIDTH, 0, 1) \
  X(78, ImageHeight, IMAGE_HEIGHT, 0, 1) \
  X(79, ImageCols, IMAGE_COLS, 0, 1) \
  X(80, ImageRows, IMAGE_ROWS, 0, 1) \
  X(81, ImageCells, IMAGE_CELLS, 0, 1) \
  X(82, DrawImage, DRAW_IMAGE, 3, 7) \
  X(83, CreateFont, CREATE_FONT, 2, 6) \
  X(84, CreateFontLegacy, CREATE_FONT_LEGACY, 3, 7) \
  X(85, LoadFont, LOAD_FONT, 1, 1) \
  X(86, LoadFontLegacy, LOAD_FONT_LEGACY, 2, 2) \
  X(87, SaveFont, SAVE_FONT, 2, 2) \
  X(88, FreeFont, FREE_FONT, 1, 1) \
  X(89, SetFont, SET_FONT, 1, 1) \
  X(90, FontExists, FONT_EXISTS, 1, 1) \
  X(91, FontWidth, FONT_WIDTH, 1, 2) \
  X(92, FontHeight, FONT_HEIGHT, 0, 1) \
  X(93, Write, WRITE, 1, 1) \
  X(94, WriteLine, WRITE_LINE, 0, 1) \
  X(95, Center, CENTER, 0, 1) \
  X(96, SetJustification, SET_JUSTIFICATION, 1, 1) \
  X(97, SetCaret, SET_CARET, 2, 2) \
  X(98, LoadSound, LOAD_SOUND, 1, 1) \
  X(99, LoadSoundLegacy, LOAD_SOUND_LEGACY, 2, 2) \
  X(100, FreeSound, FREE_SOUND, 1, 1) \
  X(101, SoundExists, SOUND_EXISTS, 1, 1) \
  X(102, PlaySound, PLAY_SOUND, 1, 3) \
  X(103, LoadMusic, LOAD_MUSIC, 1, 1) \
  X(104, LoadMusicLegacy, LOAD_MUSIC_LEGACY, 2, 2) \
  X(105, FreeMusic, FREE_MUSIC, 1, 1) \
  X(106, MusicExists, MUSIC_EXISTS, 1, 1) \
  X(107, PlayMusic, PLAY_MUSIC, 1, 2) \
  X(108, StopMusic, STOP_MUSIC, 1, 1) \
  X(109, SetMusicVolume, SET_MUSIC_VOLUME, 2, 2)

inline constexpr std::array<CommandInfo, kCommandCount> kCommands = {{
#define RENV_COMMAND_INFO(number, function, name, minArgs, maxArgs) {#function, "SYS_" #name, minArgs, maxArgs},
#define RENV_COMMAND_GAP_INFO(number) {"", "", 0, 0},
    RENV_COMMAND_LIST(RENV_COMMAND_INFO, RENV_COMMAND_GAP_INFO)
#undef RENV_COMMAND_INFO
#undef RENV_COMMAND_GAP_INFO
}};

// The list names every number from 0 up once, in order, and its only gap is the unused slot.
constexpr bool CommandListIsInOrder() {
  int expected = 0;
  bool gapsRight = true;
#define RENV_COMMAND_CHECK(number, function, name, minArgs, maxArgs) \
  if ((number) != expected++ || (number) == kUnusedCommandSlot) return false;
#define RENV_COMMAND_GAP_CHECK(number) \
  if ((number) != expected++) return false; \
  gapsRight = gapsRight && (number) == kUnusedCommandSlot;
  RENV_COMMAND_LIST(RENV_COMMAND_CHECK, RENV_COMMAND_GAP_CHECK)
#undef RENV_COMMAND_CHECK
#undef RENV_COMMAND_GAP_CHECK
  return gapsRight && expected == kCommandCount;
}
static_assert(CommandListIsInOrder(), "RENV_COMMAND_LIST must number its commands 0, 1, 2, ... without gaps");

constexpr bool IsInstalledCommand(int index) {
  return index >= 0 && index < kCommandCount && index != kUnusedCommandSlot;
}

}  // namespace renv
