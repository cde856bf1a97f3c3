// Physical keys to virtual keys and control characters; see key_translation.h.
//
// The table is indexed by the USB HID usage of the key (SDL's scancode numbers). Letters, digits
// and US punctuation keys appear in it by their US position, which is only the fallback: the
// layout's own character for the key decides first (TranslateKey).
#include "window/key_translation.h"

#include <array>
#include <cstddef>

namespace renv::win {

namespace {

struct KeyEntry {
  int32_t usage;   // HID usage / SDL scancode
  uint8_t vk;      // virtual key
  bool extended;   // the desktop's extended-key flag
};

constexpr KeyEntry kKeyTable[] = {
    {0x04, 'A', false},   // A
    {0x05, 'B', false},   // B
    {0x06, 'C', false},   // C
    {0x07, 'D', false},   // D
    {0x08, 'E', false},   // E
    {0x09, 'F', false},   // F
    {0x0A, 'G', false},   // G
    {0x0B, 'H', false},   // H
    {0x0C, 'I', false},   // I
    {0x0D, 'J', false},   // J
    {0x0E, 'K', false},   // K
    {0x0F, 'L', false},   // L
    {0x10, 'M', false},   // M
    {0x11, 'N', false},   // N
    {0x12, 'O', false},   // O
    {0x13, 'P', false},   // P
    {0x14, 'Q', false},   // Q
    {0x15, 'R', false},   // R
    {0x16, 'S', false},   // S
    {0x17, 'T', false},   // T
    {0x18, 'U', false},   // U
    {0x19, 'V', false},   // V
    {0x1A, 'W', false},   // W
    {0x1B, 'X', false},   // X
    {0x1C, 'Y', false},   // Y
    {0x1D, 'Z', false},   // Z
    {0x1E, '1', false},   // 1 !
    {0x1F, '2', false},   // 2 @
    {0x20, '3', false},   // 3 #
    {0x21, '4', false},   // 4 $
    {0x22, '5', false},   // 5 %
    {0x23, '6', false},   // 6 ^
    {0x24, '7', false},   // 7 &
    {0x25, '8', false},   // 8 *
    {0x26, '9', false},   // 9 (
    {0x27, '0', false},   // 0 )
    {0x28, 0x0D, false},  // Return
    {0x29, 0x1B, false},  // Escape
    {0x2A, 0x08, false},  // Backspace
    {0x2B, 0x09, false},  // Tab
    {0x2C, 0x20, false},  // Space
    {0x2D, 0xBD, false},  // - _      OEM_MINUS
    {0x2E, 0xBB, false},  // = +      OEM_PLUS
    {0x2F, 0xDB, false},  // [ {      OEM_4
    {0x30, 0xDD, false},  // ] }      OEM_6
    {0x31, 0xDC, false},  // \ |      OEM_5
    {0x32, 0xDC, false},  // ISO # ~ (same place as \ on ISO boards)  OEM_5
    {0x33, 0xBA, false},  // ; :      OEM_1
    {0x34, 0xDE, false},  // ' "      OEM_7
    {0x35, 0xC0, false},  // ` ~      OEM_3
    {0x36, 0xBC, false},  // , <      OEM_COMMA
    {0x37, 0xBE, false},  // . >      OEM_PERIOD
    {0x38, 0xBF, false},  // / ?      OEM_2
    {0x39, 0x14, false},  // Caps Lock
    {0x3A, 0x70, false},  // F1
    {0x3B, 0x71, false},  // F2
    {0x3C, 0x72, false},  // F3
    {0x3D, 0x73, false},  // F4
    {0x3E, 0x74, false},  // F5
    {0x3F, 0x75, false},  // F6
    {0x40, 0x76, false},  // F7
    {0x41, 0x77, false},  // F8
    {0x42, 0x78, false},  // F9
    {0x43, 0x79, false},  // F10
    {0x44, 0x7A, false},  // F11
    {0x45, 0x7B, false},  // F12
    {0x46, 0x2C, true},   // Print Screen   SNAPSHOT
    {0x47, 0x91, false},  // Scroll Lock
    {0x48, 0x13, false},  // Pause
    {0x49, 0x2D, true},   // Insert
    {0x4A, 0x24, true},   // Home
    {0x4B, 0x21, true},   // Page Up        PRIOR
    {0x4C, 0x2E, true},   // Delete
    {0x4D, 0x23, true},   // End
    {0x4E, 0x22, true},   // Page Down      NEXT
    {0x4F, 0x27, true},   // Right
    {0x50, 0x25, true},   // Left
    {0x51, 0x28, true},   // Down
    {0x52, 0x26, true},   // Up
    {0x53, 0x90, true},   // Num Lock
    {0x54, 0x6F, true},   // Keypad /       DIVIDE
    {0x55, 0x6A, false},  // Keypad *       MULTIPLY
    {0x56, 0x6D, false},  // Keypad -       SUBTRACT
    {0x57, 0x6B, false},  // Keypad +       ADD
    {0x58, 0x0D, true},   // Keypad Enter   RETURN
    {0x59, 0x61, false},  // Keypad 1       NUMPAD1 (End without Num Lock)
    {0x5A, 0x62, false},  // Keypad 2       NUMPAD2 (Down)
    {0x5B, 0x63, false},  // Keypad 3       NUMPAD3 (Page Down)
    {0x5C, 0x64, false},  // Keypad 4       NUMPAD4 (Left)
    {0x5D, 0x65, false},  // Keypad 5       NUMPAD5 (Clear)
    {0x5E, 0x66, false},  // Keypad 6       NUMPAD6 (Right)
    {0x5F, 0x67, false},  // Keypad 7       NUMPAD7 (Home)
    {0x60, 0x68, false},  // Keypad 8       NUMPAD8 (Up)
    {0x61, 0x69, false},  // Keypad 9       NUMPAD9 (Page Up)
    {0x62, 0x60, false},  // Keypad 0       NUMPAD0 (Insert)
    {0x63, 0x6E, false},  // Keypad .       DECIMAL (Delete)
    {0x64, 0xE2, false},  // ISO < > \ |    OEM_102
    {0x65, 0x5D, true},   // Menu (Application)  APPS
    {0x68, 0x7C, false},  // F13
    {0x69, 0x7D, false},  // F14
    {0x6A, 0x7E, false},  // F15
    {0x6B, 0x7F, false},  // F16
    {0x6C, 0x80, false},  // F17
    {0x6D, 0x81, false},  // F18
    {0x6E, 0x82, false},  // F19
    {0x6F, 0x83, false},  // F20
    {0x70, 0x84, false},  // F21
    {0x71, 0x85, false},  // F22
    {0x72, 0x86, false},  // F23
    {0x73, 0x87, false},  // F24
    {0x74, 0x2B, false},  // Execute
    {0x75, 0x2F, false},  // Help
    {0x77, 0x29, false},  // Select
    {0x7F, 0xAD, true},   // Mute           VOLUME_MUTE
    {0x80, 0xAF, true},   // Volume Up      VOLUME_UP
    {0x81, 0xAE, true},   // Volume Down    VOLUME_DOWN
    {0x85, 0x6C, false},  // Keypad ,       SEPARATOR
    {0xE0, 0x11, false},  // Left Ctrl      CONTROL
    {0xE1, 0x10, false},  // Left Shift     SHIFT
    {0xE2, 0x12, false},  // Left Alt       MENU
    {0xE3, 0x5B, true},   // Left GUI       LWIN
    {0xE4, 0x11, true},   // Right Ctrl     CONTROL, extended
    {0xE5, 0x10, false},  // Right Shift    SHIFT (the desktop does not mark it extended)
    {0xE6, 0x12, true},   // Right Alt      MENU, extended (AltGr on many layouts)
    {0xE7, 0x5C, true},   // Right GUI      RWIN
};

constexpr std::array<VirtualKey, 256> BuildTable() {
  std::array<VirtualKey, 256> t{};
  for (const KeyEntry& e : kKeyTable) t[static_cast<size_t>(e.usage)] = {e.vk, e.extended};
  return t;
}

constexpr std::array<VirtualKey, 256> kByUsage = BuildTable();

// The keypad's digit and decimal keys without Num Lock, in usage order 0x59 (1) .. 0x63 (.).
constexpr uint8_t kKeypadNavigation[] = {
    0x23,  // 1 End
    0x28,  // 2 Down
    0x22,  // 3 Page Down
    0x25,  // 4 Left
    0x0C,  // 5 Clear
    0x27,  // 6 Right
    0x24,  // 7 Home
    0x26,  // 8 Up
    0x21,  // 9 Page Up
    0x2D,  // 0 Insert
    0x2E,  // . Delete
};

// Virtual key of a US punctuation character, or 0.
constexpr int32_t PunctuationKey(int32_t ch) {
  switch (ch) {
    case ';': return 0xBA;
    case '=': return 0xBB;
    case '+': return 0xBB;  // layouts with + unshifted (German) report the same key
    case ',': return 0xBC;
    case '-': return 0xBD;
    case '.': return 0xBE;
    case '/': return 0xBF;
    case '`': return 0xC0;
    case '[': return 0xDB;
    case '\\': return 0xDC;
    case ']': return 0xDD;
    case '\'': return 0xDE;
    default: return 0;
  }
}

constexpr bool IsNumberRow(int32_t usage) { return usage >= 0x1E && usage <= 0x27; }

// Keys whose character depends on the layout: letters, punctuation and the ISO extra key.
constexpr bool IsCharacterKey(int32_t usage) {
  return (usage >= 0x04 && usage <= 0x1D) || (usage >= 0x2D && usage <= 0x38) || usage == 0x64;
}

constexpr bool AltHeld(uint32_t mods) { return (mods & (kModLeftAlt | kModRightAlt)) != 0; }

}  // namespace

VirtualKey TranslateKey(int32_t scancode, int32_t keycode, uint32_t mods) {
  if (scancode == kScanMode) return {kVkMenu, true};
  if (scancode < 0 || scancode >= 256) return {0, false};
  if (IsCharacterKey(scancode)) {
    if (keycode >= 'a' && keycode <= 'z') return {keycode - 'a' + 'A', false};
    if (keycode >= 'A' && keycode <= 'Z') return {keycode, false};
    if (int32_t vk = PunctuationKey(keycode)) return {vk, false};
  }
  if (IsNumberRow(scancode)) return kByUsage[static_cast<size_t>(scancode)];
  if (scancode >= 0x59 && scancode <= 0x63 && (mods & kModNumLock) == 0)
    return {kKeypadNavigation[scancode - 0x59], false};
  return kByUsage[static_cast<size_t>(scancode)];
}

bool IsSystemKey(int32_t vk, uint32_t mods) {
  if (mods & kModCtrl) return false;
  return AltHeld(mods) || vk == kVkF10;
}

int32_t ControlCharFor(int32_t vk, uint32_t mods) {
  if (AltHeld(mods) || (mods & kModAltGr)) return -1;
  bool ctrl = (mods & kModCtrl) != 0;
  switch (vk) {
    case kVkBack: return ctrl ? 127 : 8;
    case kVkTab: return ctrl ? -1 : 9;
    case kVkReturn: return ctrl ? 10 : 13;
    case kVkEscape: return 27;
    default: break;
  }
  if (ctrl && vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
  return -1;
}

bool TextAllowed(uint32_t mods) {
  bool ctrl = (mods & kModCtrl) != 0;
  return ctrl == AltHeld(mods);
}

}  // namespace renv::win
