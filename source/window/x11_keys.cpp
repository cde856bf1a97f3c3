// Keysym and X key code tables; see x11_keys.h. Keysym values are X11's (keysymdef.h), written as
// numbers with their names beside them, so that this file needs no X header.
#include "window/x11_keys.h"

#include <array>
#include <cstddef>

#include "window/key_translation.h"

namespace renv::win {

namespace {

struct KeysymEntry {
  uint32_t keysym;
  int32_t usage;
};

constexpr KeysymEntry kKeysyms[] = {
    {0x0020, 0x2C},          // space
    {0x0027, 0x34},          // apostrophe
    {0x002C, 0x36},          // comma
    {0x002D, 0x2D},          // minus
    {0x002E, 0x37},          // period
    {0x002F, 0x38},          // slash
    {0x0030, 0x27},          // 0
    {0x003B, 0x33},          // semicolon
    {0x003C, 0x64},          // less (the ISO key's unshifted character on most layouts)
    {0x003D, 0x2E},          // equal
    {0x005B, 0x2F},          // bracketleft
    {0x005C, 0x31},          // backslash
    {0x005D, 0x30},          // bracketright
    {0x0060, 0x35},          // grave
    {0xFE03, kScanMode},     // ISO_Level3_Shift (AltGr)
    {0xFE20, 0x2B},          // ISO_Left_Tab
    {0xFF08, 0x2A},          // BackSpace
    {0xFF09, 0x2B},          // Tab
    {0xFF0D, 0x28},          // Return
    {0xFF13, 0x48},          // Pause
    {0xFF14, 0x47},          // Scroll_Lock
    {0xFF15, 0x46},          // Sys_Req
    {0xFF1B, 0x29},          // Escape
    {0xFF50, 0x4A},          // Home
    {0xFF51, 0x50},          // Left
    {0xFF52, 0x52},          // Up
    {0xFF53, 0x4F},          // Right
    {0xFF54, 0x51},          // Down
    {0xFF55, 0x4B},          // Prior (Page Up)
    {0xFF56, 0x4E},          // Next (Page Down)
    {0xFF57, 0x4D},          // End
    {0xFF60, 0x77},          // Select
    {0xFF61, 0x46},          // Print
    {0xFF62, 0x74},          // Execute
    {0xFF63, 0x49},          // Insert
    {0xFF67, 0x65},          // Menu
    {0xFF6A, 0x75},          // Help
    {0xFF7E, kScanMode},     // Mode_switch (AltGr on older layouts)
    {0xFF7F, 0x53},          // Num_Lock
    {0xFF8D, 0x58},          // KP_Enter
    {0xFF95, 0x5F},          // KP_Home
    {0xFF96, 0x5C},          // KP_Left
    {0xFF97, 0x60},          // KP_Up
    {0xFF98, 0x5E},          // KP_Right
    {0xFF99, 0x5A},          // KP_Down
    {0xFF9A, 0x61},          // KP_Prior
    {0xFF9B, 0x5B},          // KP_Next
    {0xFF9C, 0x59},          // KP_End
    {0xFF9D, 0x5D},          // KP_Begin
    {0xFF9E, 0x62},          // KP_Insert
    {0xFF9F, 0x63},          // KP_Delete
    {0xFFAA, 0x55},          // KP_Multiply
    {0xFFAB, 0x57},          // KP_Add
    {0xFFAC, 0x85},          // KP_Separator
    {0xFFAD, 0x56},          // KP_Subtract
    {0xFFAE, 0x63},          // KP_Decimal
    {0xFFAF, 0x54},          // KP_Divide
    {0xFFB0, 0x62},          // KP_0
    {0xFFE1, 0xE1},          // Shift_L
    {0xFFE2, 0xE5},          // Shift_R
    {0xFFE3, 0xE0},          // Control_L
    {0xFFE4, 0xE4},          // Control_R
    {0xFFE5, 0x39},          // Caps_Lock
    {0xFFE7, 0xE2},          // Meta_L
    {0xFFE8, 0xE6},          // Meta_R
    {0xFFE9, 0xE2},          // Alt_L
    {0xFFEA, 0xE6},          // Alt_R
    {0xFFEB, 0xE3},          // Super_L
    {0xFFEC, 0xE7},          // Super_R
    {0xFFFF, 0x4C},          // Delete
    {0x1008FF11, 0x81},      // XF86AudioLowerVolume
    {0x1008FF12, 0x7F},      // XF86AudioMute
    {0x1008FF13, 0x80},      // XF86AudioRaiseVolume
};

// Kernel key codes (X key code - 8) of the character keys and their usages.
struct EvdevEntry {
  uint8_t kernelCode;
  uint8_t usage;
};

constexpr EvdevEntry kEvdevCharacterKeys[] = {
    {2, 0x1E},  {3, 0x1F},  {4, 0x20},  {5, 0x21},  {6, 0x22},  {7, 0x23},  {8, 0x24},   // 1..7
    {9, 0x25},  {10, 0x26}, {11, 0x27},                                                  // 8 9 0
    {12, 0x2D}, {13, 0x2E},                                                              // - =
    {16, 0x14}, {17, 0x1A}, {18, 0x08}, {19, 0x15}, {20, 0x17}, {21, 0x1C}, {22, 0x18},  // Q W E R T Y U
    {23, 0x0C}, {24, 0x12}, {25, 0x13},                                                  // I O P
    {26, 0x2F}, {27, 0x30},                                                              // [ ]
    {30, 0x04}, {31, 0x16}, {32, 0x07}, {33, 0x09}, {34, 0x0A}, {35, 0x0B}, {36, 0x0D},  // A S D F G H J
    {37, 0x0E}, {38, 0x0F},                                                              // K L
    {39, 0x33}, {40, 0x34}, {41, 0x35}, {43, 0x31},                                      // ; ' ` \ (ISO #)
    {44, 0x1D}, {45, 0x1B}, {46, 0x06}, {47, 0x19}, {48, 0x05}, {49, 0x11}, {50, 0x10},  // Z X C V B N M
    {51, 0x36}, {52, 0x37}, {53, 0x38},                                                  // , . /
    {57, 0x2C},                                                                          // space
    {86, 0x64},                                                                          // ISO < >
};

constexpr std::array<uint8_t, 256> BuildEvdevTable() {
  std::array<uint8_t, 256> t{};
  for (const EvdevEntry& e : kEvdevCharacterKeys) t[e.kernelCode + 8u] = e.usage;
  return t;
}

constexpr std::array<uint8_t, 256> kByEvdevKeycode = BuildEvdevTable();

// Keysyms outside Latin-1 and the Unicode range whose characters Windows-1252 has.
struct UnicodeEntry {
  uint32_t keysym;
  uint32_t codePoint;
};

constexpr UnicodeEntry kOtherCharacters[] = {
    {0x01A9, 0x0160},  // Scaron
    {0x01AE, 0x017D},  // Zcaron
    {0x01B9, 0x0161},  // scaron
    {0x01BE, 0x017E},  // zcaron
    {0x08F6, 0x0192},  // function (f with hook)
    {0x0AA9, 0x2014},  // emdash
    {0x0AAA, 0x2013},  // endash
    {0x0AAE, 0x2026},  // ellipsis
    {0x0AC9, 0x2122},  // trademark
    {0x0AD0, 0x2018},  // leftsinglequotemark
    {0x0AD1, 0x2019},  // rightsinglequotemark
    {0x0AD2, 0x201C},  // leftdoublequotemark
    {0x0AD3, 0x201D},  // rightdoublequotemark
    {0x0AD5, 0x2030},  // permille
    {0x0AE6, 0x2022},  // enfilledcircbullet
    {0x0AF1, 0x2020},  // dagger
    {0x0AF2, 0x2021},  // doubledagger
    {0x0AFD, 0x201A},  // singlelowquotemark
    {0x0AFE, 0x201E},  // doublelowquotemark
    {0x13BC, 0x0152},  // OE
    {0x13BD, 0x0153},  // oe
    {0x13BE, 0x0178},  // Ydiaeresis
    {0x20AC, 0x20AC},  // EuroSign
};

}  // namespace

int32_t UsageForKeysym(uint32_t keysym) {
  if (keysym >= 'a' && keysym <= 'z') return static_cast<int32_t>(keysym - 'a') + 0x04;
  if (keysym >= 'A' && keysym <= 'Z') return static_cast<int32_t>(keysym - 'A') + 0x04;
  if (keysym >= '1' && keysym <= '9') return static_cast<int32_t>(keysym - '1') + 0x1E;
  if (keysym >= 0xFFB1 && keysym <= 0xFFB9) return static_cast<int32_t>(keysym - 0xFFB1) + 0x59;  // KP_1..KP_9
  if (keysym >= 0xFFBE && keysym <= 0xFFC9) return static_cast<int32_t>(keysym - 0xFFBE) + 0x3A;  // F1..F12
  if (keysym >= 0xFFCA && keysym <= 0xFFD5) return static_cast<int32_t>(keysym - 0xFFCA) + 0x68;  // F13..F24
  for (const KeysymEntry& e : kKeysyms)
    if (e.keysym == keysym) return e.usage;
  return 0;
}

int32_t UsageForEvdevKeycode(uint32_t keycode) {
  return keycode < kByEvdevKeycode.size() ? kByEvdevKeycode[keycode] : 0;
}

bool KeysymIsCharacter(uint32_t keysym) {
  return (keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF) ||
         (keysym >= 0x01000100 && keysym <= 0x0110FFFF);
}

int32_t UsageForKey(uint32_t keycode, uint32_t keysym, bool evdevKeycodes) {
  if (evdevKeycodes && KeysymIsCharacter(keysym))
    if (int32_t usage = UsageForEvdevKeycode(keycode)) return usage;
  return UsageForKeysym(keysym);
}

uint32_t KeysymToUnicode(uint32_t keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return keysym;
  if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) return keysym - 0x01000000;
  if (keysym >= 0xFFB0 && keysym <= 0xFFB9) return '0' + (keysym - 0xFFB0);  // KP_0..KP_9
  switch (keysym) {
    case 0xFF80: return ' ';  // KP_Space
    case 0xFFAA: return '*';  // KP_Multiply
    case 0xFFAB: return '+';  // KP_Add
    case 0xFFAC: return ',';  // KP_Separator
    case 0xFFAD: return '-';  // KP_Subtract
    case 0xFFAE: return '.';  // KP_Decimal
    case 0xFFAF: return '/';  // KP_Divide
    case 0xFFBD: return '=';  // KP_Equal
    default: break;
  }
  for (const UnicodeEntry& e : kOtherCharacters)
    if (e.keysym == keysym) return e.codePoint;
  return 0;
}

}  // namespace renv::win
