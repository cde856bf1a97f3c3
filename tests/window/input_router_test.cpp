// The keyboard half of the window procedure, with the event sinks replaced by a recorder.
#include "window/input_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/key_translation.h"

using namespace renv::win;

namespace {

// The sinks are plain functions without a context argument, so they share this global log, and one
// list keeps the order between key and character events.
std::vector<std::string> sLog;

void Down(int32_t k) { sLog.push_back("down " + std::to_string(k)); }
void Up(int32_t k) { sLog.push_back("up " + std::to_string(k)); }
void Char(int32_t c) { sLog.push_back("char " + std::to_string(c)); }

// The sinks are positional: key down, key up and character come first, and the six left null are
// not needed by the keyboard routing tested here.
const WIN_EventSinks kSinks{Down, Up, Char, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Combined with a scancode, this forms the keycode of a key that has no character, for example
// 0x400000E0 for the left Ctrl key.
constexpr int32_t kNonChar = 0x40000000;
constexpr int32_t kA = 0x04, kQ = 0x14, kX = 0x1B, kReturn = 0x28, kBackspace = 0x2A;
constexpr int32_t kDelete = 0x4C, kLCtrl = 0xE0, kLAlt = 0xE2;

using Events = std::vector<std::string>;

class InputRouter : public testing::Test {
 protected:
  void SetUp() override {
    sLog.clear();
    // Routing state lives outside the fixture, so it is reset along with the log; otherwise keys
    // pressed in one test could affect the next.
    ResetKeyRouting();
  }
  Events Log() const { return sLog; }
};

// The log holds virtual-key codes, not scancodes: 46 is 0x2E, Delete. ControlCharFor yields no
// character for that key, so the routing has to supply the 127 itself, between the down and the
// up.
TEST_F(InputRouter, DeleteGivesKeyAndCharacter127) {
  RouteKeyDown(kSinks, kDelete, 0x7F, 0);
  RouteKeyUp(kSinks, kDelete, 0x7F, 0);
  EXPECT_EQ(Log(), (Events{"down 46", "char 127", "up 46"}));
}

// No RouteText call is made here, so the characters come from the key-downs alone. Ctrl+A gives
// 'A' - 64 = 1 after its "down 65", while Ctrl itself gives only "down 17".
TEST_F(InputRouter, ControlCharactersFollowTheirKeyDown) {
  RouteKeyDown(kSinks, kBackspace, '\b', 0);
  RouteKeyDown(kSinks, kReturn, '\r', 0);
  RouteKeyDown(kSinks, kLCtrl, kNonChar | kLCtrl, kModCtrl);
  RouteKeyDown(kSinks, kA, 'a', kModCtrl);
  EXPECT_EQ(Log(), (Events{"down 8", "char 8", "down 13", "char 13", "down 17", "down 65",
                        "char 1"}));
}

// Two downs are matched by a single up, and no "char" appears because a plain letter's character
// arrives through RouteText.
TEST_F(InputRouter, RepeatsAreMoreKeyDowns) {
  RouteKeyDown(kSinks, kA, 'a', 0);
  RouteKeyDown(kSinks, kA, 'a', 0);
  RouteKeyUp(kSinks, kA, 'a', 0);
  EXPECT_EQ(Log(), (Events{"down 65", "down 65", "up 65"}));
}

TEST_F(InputRouter, AltGrIsNoKeyPressAndCancelsAPrecedingCtrl) {
  // The system's synthesised Ctrl, then AltGr, then Q typing @.
  RouteKeyDown(kSinks, kLCtrl, kNonChar | kLCtrl, kModCtrl);
  // This key-down logs no "down 18"; instead it releases the Ctrl already reported, hence "up 17".
  // Q then passes as an ordinary key and its text is allowed, because Ctrl and right Alt are held
  // together.
  RouteKeyDown(kSinks, kScanRightAlt, kNonChar | kScanRightAlt, kModCtrl | kModRightAlt);
  RouteKeyDown(kSinks, kQ, 'q', kModCtrl | kModRightAlt);
  RouteText(kSinks, "@", kModCtrl | kModRightAlt);
  EXPECT_EQ(Log(), (Events{"down 17", "up 17", "down 81", "char 64"}));
}

// With no Ctrl reported beforehand there is nothing to cancel, so no "up 17" appears. The AltGr
// press is swallowed, yet its release still comes through as "up 18".
TEST_F(InputRouter, LevelThreeShiftAltGrWithoutCtrl) {
  RouteKeyDown(kSinks, kScanMode, kNonChar | kScanMode, kModAltGr);
  RouteKeyDown(kSinks, kQ, 'q', kModAltGr);
  RouteText(kSinks, "@", kModAltGr);
  RouteKeyUp(kSinks, kScanMode, kNonChar | kScanMode, 0);
  EXPECT_EQ(Log(), (Events{"down 81", "char 64", "up 18"}));
}

TEST_F(InputRouter, AltCombinationsAreSystemKeys) {
  RouteKeyDown(kSinks, kLAlt, kNonChar | kLAlt, kModLeftAlt);
  RouteKeyDown(kSinks, kX, 'x', kModLeftAlt);
  RouteText(kSinks, "x", kModLeftAlt);
  RouteKeyUp(kSinks, kX, 'x', kModLeftAlt);
  RouteKeyUp(kSinks, kLAlt, kNonChar | kLAlt, 0);
  // Key-ups always pass, so nothing can stay stuck down.
  EXPECT_EQ(Log(), (Events{"up 88", "up 18"}));
}

TEST_F(InputRouter, TextBecomesWindows1252Bytes) {
  // The input is UTF-8 and each character becomes one byte: U+00E9 keeps its value 233, the euro
  // sign U+20AC maps to 128, and a character without a Windows-1252 code produces no event.
  RouteText(kSinks, "a\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD", 0);  // a, e-acute, euro, CJK (dropped)
  RouteText(kSinks, "\r\x7F", 0);  // control characters come from key-downs only
  RouteText(kSinks, "z", kModCtrl);  // Ctrl alone types nothing
  RouteText(kSinks, nullptr, 0);
  EXPECT_EQ(Log(), (Events{"char 97", "char 233", "char 128"}));
}

TEST_F(InputRouter, NullSinksAreSkipped) {
  const WIN_EventSinks none{};
  // Delete is used because it reaches the down and character sinks from one key-down, so both null
  // checks are exercised.
  RouteKeyDown(none, kDelete, 0x7F, 0);
  RouteKeyUp(none, kDelete, 0x7F, 0);
  RouteText(none, "abc", 0);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
