// The physical-key to virtual-key table and the character rules, against the codes a desktop
// window procedure receives.
#include "window/key_translation.h"

#include <gtest/gtest.h>

using namespace renv::win;

namespace {

// HID usages (SDL scancodes) of the keys below.
constexpr int32_t kA = 0x04, kQ = 0x14, kY = 0x1C, kZ = 0x1D, k1 = 0x1E, k0 = 0x27;
constexpr int32_t kReturn = 0x28, kEscape = 0x29, kBackspace = 0x2A, kTab = 0x2B, kSpace = 0x2C;
constexpr int32_t kMinus = 0x2D, kRightBracket = 0x30, kSemicolon = 0x33, kSlash = 0x38;
constexpr int32_t kF1 = 0x3A, kF10 = 0x43, kF12 = 0x45, kDelete = 0x4C, kRight = 0x4F;
constexpr int32_t kUp = 0x52, kKpDivide = 0x54, kKpEnter = 0x58, kKp1 = 0x59, kKp5 = 0x5D;
constexpr int32_t kKp0 = 0x62, kKpPeriod = 0x63, kIso102 = 0x64;
constexpr int32_t kLCtrl = 0xE0, kLShift = 0xE1, kLAlt = 0xE2, kRCtrl = 0xE4, kRShift = 0xE5;
constexpr int32_t kNonChar = 0x40000000;  // SDL's keycode for keys without a character

struct KeyCase {
  const char* what;
  // The scancode is the physical position and the keycode is what the active layout puts there;
  // the table's layout cases depend on the two disagreeing.
  int32_t scancode, keycode;
  uint32_t mods;
  // Zero stands for no virtual key, the result for unknown and out-of-range scancodes.
  int32_t vk;
  // Tells apart keys that share a virtual-key code: Delete is an extended 0x2E, while the keypad
  // period without Num Lock is a plain 0x2E. Likewise, keypad Enter differs from Return only in
  // this flag.
  bool extended;
};

// The rows fix an order of precedence. A Latin letter keycode decides the result, so 'a' at the Q
// position gives 'A'. The number row goes by position, so '-' on scancode 0x23 is '6', yet the
// same '-' at the slash position is 0xBD. A character with no key of its own, such as 0x0444 or
// 0xDF, falls back to the position. The keypad digits depend on Num Lock: keypad 1 is 0x61 with it
// and 0x23 without.
TEST(TranslateKey, Table) {
  const KeyCase cases[] = {
      {"A on QWERTY", kA, 'a', 0, 'A', false},
      {"A with Shift still A", kA, 'a', kModShift, 'A', false},
      {"AZERTY: the Q position types a", kQ, 'a', 0, 'A', false},
      {"QWERTZ: the Y position types z", kY, 'z', 0, 'Z', false},
      {"QWERTZ: the Z position types y", kZ, 'y', 0, 'Y', false},
      {"Cyrillic letter falls back to position", kA, 0x0444, 0, 'A', false},
      {"number row 1", k1, '1', 0, '1', false},
      {"number row 0", k0, '0', 0, '0', false},
      {"AZERTY number row types & but is 1", k1, '&', 0, '1', false},
      {"AZERTY 6 types - but is 6", 0x23, '-', 0, '6', false},
      {"Return", kReturn, '\r', 0, 0x0D, false},
      {"Escape", kEscape, 0x1B, 0, 0x1B, false},
      {"Backspace", kBackspace, '\b', 0, 0x08, false},
      {"Tab", kTab, '\t', 0, 0x09, false},
      {"Space", kSpace, ' ', 0, 0x20, false},
      {"US minus", kMinus, '-', 0, 0xBD, false},
      {"US semicolon", kSemicolon, ';', 0, 0xBA, false},
      {"US slash", kSlash, '/', 0, 0xBF, false},
      {"German + key", kRightBracket, '+', 0, 0xBB, false},
      {"German - key at the slash position", kSlash, '-', 0, 0xBD, false},
      {"German sharp s by position", kMinus, 0xDF, 0, 0xBD, false},
      {"Dvorak: the semicolon position types s", kSemicolon, 's', 0, 'S', false},
      {"ISO 102nd key", kIso102, '<', 0, 0xE2, false},
      {"F1", kF1, kNonChar | kF1, 0, 0x70, false},
      {"F10", kF10, kNonChar | kF10, 0, 0x79, false},
      {"F12", kF12, kNonChar | kF12, 0, 0x7B, false},
      {"Delete", kDelete, 0x7F, 0, 0x2E, true},
      {"Right arrow", kRight, kNonChar | kRight, 0, 0x27, true},
      {"Up arrow", kUp, kNonChar | kUp, 0, 0x26, true},
      {"Keypad / is extended", kKpDivide, kNonChar | kKpDivide, kModNumLock, 0x6F, true},
      {"Keypad Enter is an extended Return", kKpEnter, kNonChar | kKpEnter, 0, 0x0D, true},
      {"Keypad 1 with Num Lock", kKp1, kNonChar | kKp1, kModNumLock, 0x61, false},
      {"Keypad 0 with Num Lock", kKp0, kNonChar | kKp0, kModNumLock, 0x60, false},
      {"Keypad . with Num Lock", kKpPeriod, kNonChar | kKpPeriod, kModNumLock, 0x6E, false},
      {"Keypad 1 without Num Lock is End", kKp1, kNonChar | kKp1, 0, 0x23, false},
      {"Keypad 5 without Num Lock is Clear", kKp5, kNonChar | kKp5, 0, 0x0C, false},
      {"Keypad 0 without Num Lock is Insert", kKp0, kNonChar | kKp0, 0, 0x2D, false},
      {"Keypad . without Num Lock is Delete", kKpPeriod, kNonChar | kKpPeriod, 0, 0x2E, false},
      {"Left Shift folds to Shift", kLShift, kNonChar | kLShift, kModShift, 0x10, false},
      {"Right Shift folds to Shift", kRShift, kNonChar | kRShift, kModShift, 0x10, false},
      {"Left Ctrl", kLCtrl, kNonChar | kLCtrl, kModCtrl, 0x11, false},
      {"Right Ctrl is extended Ctrl", kRCtrl, kNonChar | kRCtrl, kModCtrl, 0x11, true},
      {"Left Alt", kLAlt, kNonChar | kLAlt, kModLeftAlt, 0x12, false},
      {"Right Alt is extended Alt", kScanRightAlt, kNonChar | kScanRightAlt, kModRightAlt, 0x12,
       true},
      {"AltGr (level 3 shift) is extended Alt", kScanMode, kNonChar | kScanMode, kModAltGr, 0x12,
       true},
      {"unknown usage", 0x03, 0, 0, 0, false},
      {"usage beyond the table", 300, 0, 0, 0, false},
      {"negative scancode", -1, 'a', 0, 0, false},
  };
  for (const KeyCase& c : cases) {
    // The scancode has to be range-checked before the keycode is trusted: -1 paired with 'a' must
    // yield 0, not 'A', and 300 must not index past the table.
    VirtualKey k = TranslateKey(c.scancode, c.keycode, c.mods);
    // Non-fatal checks, so one run reports every failing row, each named by its description.
    EXPECT_EQ(k.code, c.vk) << c.what;
    EXPECT_EQ(k.extended, c.extended) << c.what;
  }
}

// Ctrl cancels both ways of being a system key: Alt+X stops being one when Ctrl joins it, and so
// does F10, which otherwise needs no Alt at all.
TEST(SystemKeys, AltWithoutCtrlAndF10) {
  EXPECT_TRUE(IsSystemKey(0x12, kModLeftAlt));    // Alt itself
  EXPECT_TRUE(IsSystemKey('X', kModLeftAlt));     // Alt+X
  // Right Alt counts as Alt only through its own modifier bit without Ctrl; a layout's AltGr
  // arrives as kModAltGr and is treated as typing.
  EXPECT_TRUE(IsSystemKey('X', kModRightAlt));    // right Alt acting as Alt
  EXPECT_TRUE(IsSystemKey(0x79, 0));              // F10
  EXPECT_FALSE(IsSystemKey(0x79, kModCtrl));      // Ctrl+F10
  EXPECT_FALSE(IsSystemKey('X', kModLeftAlt | kModCtrl));
  EXPECT_FALSE(IsSystemKey('Q', kModAltGr));      // AltGr types, it is not Alt
  EXPECT_FALSE(IsSystemKey('X', kModShift));
}

// Ctrl with a letter gives the letter's code minus 64: 'A' (65) becomes 1 and 'Z' (90) becomes 26,
// and Shift does not change that, so Ctrl+Shift+M is still 13. Ctrl turns Backspace from 8 into
// 127 and Return from 13 into 10, leaves Escape at 27 and silences Tab. An Alt or AltGr modifier
// suppresses the character, even for Backspace.
TEST(ControlCharacters, Table) {
  const struct {
    int32_t vk;
    uint32_t mods;
    // A value of -1 means the key-down produces no character; plain and shifted letters are in
    // this group because their characters come as text.
    int32_t ch;
  } cases[] = {
      {0x08, 0, 8},           {0x08, kModShift, 8},    {0x08, kModCtrl, 127},
      {0x09, 0, 9},           {0x09, kModShift, 9},    {0x09, kModCtrl, -1},
      {0x0D, 0, 13},          {0x0D, kModCtrl, 10},    {0x1B, 0, 27},
      {0x1B, kModCtrl, 27},   {'A', kModCtrl, 1},      {'Z', kModCtrl, 26},
      {'M', kModCtrl | kModShift, 13},                 {'A', 0, -1},
      {'A', kModShift, -1},   {'1', kModCtrl, -1},     {0x2E, 0, -1},
      {'A', kModCtrl | kModLeftAlt, -1},               {'A', kModCtrl | kModAltGr, -1},
      {0x08, kModLeftAlt, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ControlCharFor(c.vk, c.mods), c.ch) << "vk " << c.vk << " mods " << c.mods;
}

// Covers the text side of the split with ControlCharFor: Ctrl+A yields its character from the
// key-down, so text under Ctrl alone must be refused or the key could type twice.
TEST(ControlCharacters, TextOnlyWithoutLoneCtrlOrAlt) {
  EXPECT_TRUE(TextAllowed(0));
  EXPECT_TRUE(TextAllowed(kModShift | kModNumLock));
  EXPECT_TRUE(TextAllowed(kModAltGr));
  // Each of these modifiers alone blocks text, as the checks below show for Ctrl and for right Alt
  // with Shift; only the pair is read as AltGr, which lets "@" through on layouts that need it.
  EXPECT_TRUE(TextAllowed(kModCtrl | kModRightAlt));  // AltGr as Ctrl+Alt
  EXPECT_FALSE(TextAllowed(kModCtrl));
  EXPECT_FALSE(TextAllowed(kModLeftAlt));
  EXPECT_FALSE(TextAllowed(kModRightAlt | kModShift));
}

}  // namespace
