// X keyboard events to the numbers the window module reads (x11_keys.h), and on through the key
// translation to the virtual keys a program receives: the keysyms and key codes are the ones an
// evdev-numbered X server (Xvfb, Xorg) sends for these keys.
#include "window/x11_keys.h"

#include <gtest/gtest.h>

#include "window/key_translation.h"

using namespace renv::win;

namespace {

struct XKeyCase {
  const char* what;
  uint32_t keycode;  // X key code on an evdev server
  uint32_t keysym;   // the key's unshifted keysym on the layout
  uint32_t mods;
  int32_t usage;     // expected HID usage
  int32_t vk;        // expected virtual key after TranslateKey
};

TEST(X11Keys, KeysReachTheirVirtualKeys) {
  const XKeyCase cases[] = {
      {"a on US", 38, 0x61, 0, 0x04, 'A'},
      {"German z sits where US has Y", 29, 0x7A, 0, 0x1C, 'Z'},
      {"AZERTY 1 key types &: still the 1 key", 10, 0x26, 0, 0x1E, '1'},
      {"AZERTY 6 key types -: still the 6 key", 15, 0x2D, 0, 0x23, '6'},
      {"German o-umlaut on the US ; key", 47, 0xF6, 0, 0x33, 0xBA},
      {"German + on the US ] key", 35, 0x2B, 0, 0x30, 0xBB},
      {"ISO key (less) between Shift and Z", 94, 0x3C, 0, 0x64, 0xE2},
      {"space", 65, 0x20, 0, 0x2C, 0x20},
      {"Return", 36, 0xFF0D, 0, 0x28, 0x0D},
      {"Escape", 9, 0xFF1B, 0, 0x29, 0x1B},
      {"BackSpace", 22, 0xFF08, 0, 0x2A, 0x08},
      {"Tab", 23, 0xFF09, 0, 0x2B, 0x09},
      {"Delete", 119, 0xFFFF, 0, 0x4C, 0x2E},
      {"Up", 111, 0xFF52, 0, 0x52, 0x26},
      {"Page Down (Next)", 117, 0xFF56, 0, 0x4E, 0x22},
      {"F1", 67, 0xFFBE, 0, 0x3A, 0x70},
      {"F10", 76, 0xFFC7, 0, 0x43, 0x79},
      {"F12", 96, 0xFFC9, 0, 0x45, 0x7B},
      {"Shift_L", 50, 0xFFE1, 0, 0xE1, 0x10},
      {"Control_R", 105, 0xFFE4, 0, 0xE4, 0x11},
      {"Alt_L", 64, 0xFFE9, 0, 0xE2, 0x12},
      {"Alt_R on US", 108, 0xFFEA, 0, 0xE6, 0x12},
      {"AltGr (ISO_Level3_Shift)", 108, 0xFE03, 0, kScanMode, 0x12},
      {"Super_L", 133, 0xFFEB, 0, 0xE3, 0x5B},
      {"Menu", 135, 0xFF67, 0, 0x65, 0x5D},
      {"KP_Enter", 104, 0xFF8D, 0, 0x58, 0x0D},
      {"keypad 1 without Num Lock is End", 87, 0xFF9C, 0, 0x59, 0x23},
      {"keypad 1 with Num Lock", 87, 0xFF9C, kModNumLock, 0x59, 0x61},
      {"keypad . with Num Lock", 91, 0xFF9F, kModNumLock, 0x63, 0x6E},
      {"KP_Divide", 106, 0xFFAF, 0, 0x54, 0x6F},
      {"Print", 107, 0xFF61, 0, 0x46, 0x2C},
      {"Pause", 127, 0xFF13, 0, 0x48, 0x13},
      {"Caps_Lock", 66, 0xFFE5, 0, 0x39, 0x14},
      {"XF86AudioMute", 121, 0x1008FF12, 0, 0x7F, 0xAD},
      {"an unknown keysym", 200, 0x1008FF99, 0, 0, 0},
  };
  for (const XKeyCase& c : cases) {
    const int32_t usage = UsageForKey(c.keycode, c.keysym, true);
    EXPECT_EQ(usage, c.usage) << c.what;
    const uint32_t character = KeysymToUnicode(c.keysym);
    EXPECT_EQ(TranslateKey(usage, static_cast<int32_t>(character), c.mods).code, c.vk) << c.what;
  }
}

TEST(X11Keys, OtherKeyNumberingsFallBackToTheUsLayoutPlace) {
  // XFree86 numbering (no evdev): character keys are placed by their keysym on the US layout.
  const struct {
    uint32_t keycode, keysym;
    int32_t usage;
  } cases[] = {
      {38, 0x61, 0x04},   // a
      {10, 0x31, 0x1E},   // 1
      {10, 0x26, 0},      // & has no unshifted US key
      {47, 0x3B, 0x33},   // semicolon
      {98, 0xFF52, 0x52}, // Up (XFree86's code for it)
  };
  for (const auto& c : cases) EXPECT_EQ(UsageForKey(c.keycode, c.keysym, false), c.usage) << c.keysym;
}

TEST(X11Keys, KeysymsToTheCharactersTheyType) {
  const struct {
    uint32_t keysym, codePoint;
  } cases[] = {
      {0x41, 'A'},           {0x7E, '~'},           {0xE9, 0xE9},         // Latin-1 as is
      {0x20AC, 0x20AC},      {0x13BD, 0x0153},      {0x01A9, 0x0160},     // euro, oe, S caron
      {0x0AD2, 0x201C},      {0x0AAA, 0x2013},                            // quote, en dash
      {0x01000444, 0x0444},  {0x0101F600, 0x1F600},                       // Unicode keysyms
      {0xFFB7, '7'},         {0xFFAE, '.'},         {0xFFAB, '+'},        // keypad characters
      {0xFF0D, 0},           {0xFFE1, 0},           {0xFFBE, 0},          // Return, Shift, F1
      {0x7F, 0},             {0x1F, 0},             {0x0100, 0},          // no character
  };
  for (const auto& c : cases) EXPECT_EQ(KeysymToUnicode(c.keysym), c.codePoint) << std::hex << c.keysym;
}

}  // namespace
