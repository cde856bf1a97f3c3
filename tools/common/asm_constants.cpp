// Built-in constants. The key names follow the desktop's virtual-key names, so that code written
// against its documentation reads the same; the list covers every code the runtime's key
// translation produces (source/window/key_translation.cpp) plus the mouse buttons.
#include "asm_constants.h"

#include <algorithm>
#include <vector>

namespace renv::tools {
namespace {

// Builds the whole table by appending, so entries stay in insertion order rather than sorted by
// name. Names must be unique, because lookup returns the first match; values may repeat, as
// DEFAULT_FONT and T_UNSET are both 0.
std::vector<BuiltinConstant> Build() {
  std::vector<BuiltinConstant> t = {
      {"BACKBUFFER", 65537},
      {"LINE_INPUT_COPY", 65538},
      {"DEFAULT_FONT", 0},
      {"T_UNSET", 0},
      {"T_NUM", 1},
      {"T_STR", 2},
      {"T_LBL", 3},
      {"T_TBL", 4},
      {"VK_LBUTTON", 1},
      {"VK_RBUTTON", 2},
      {"VK_MBUTTON", 4},
      {"VK_BACK", 8},
      {"VK_TAB", 9},
      {"VK_CLEAR", 12},
      {"VK_RETURN", 13},
      {"VK_SHIFT", 16},
      {"VK_CONTROL", 17},
      {"VK_MENU", 18},
      {"VK_PAUSE", 19},
      {"VK_CAPITAL", 20},
      {"VK_ESCAPE", 27},
      {"VK_SPACE", 32},
      {"VK_PRIOR", 33},
      {"VK_NEXT", 34},
      {"VK_END", 35},
      {"VK_HOME", 36},
      {"VK_LEFT", 37},
      {"VK_UP", 38},
      {"VK_RIGHT", 39},
      {"VK_DOWN", 40},
      {"VK_SELECT", 41},
      {"VK_EXECUTE", 43},
      {"VK_SNAPSHOT", 44},
      {"VK_INSERT", 45},
      {"VK_DELETE", 46},
      {"VK_HELP", 47},
  };
  // VK_0 is 48 and VK_9 is 57, the ASCII digits. The base is written 48.0 so that the sum is
  // already a double: braces reject a narrowing conversion from a non-constant int.
  for (int i = 0; i <= 9; ++i) t.push_back({"VK_" + std::to_string(i), 48.0 + i});
  // The value is the capital letter's own character code, from 65 for VK_A to 90 for VK_Z.
  for (char c = 'A'; c <= 'Z'; ++c) t.push_back({std::string("VK_") + c, static_cast<double>(c)});
  t.insert(t.end(), {
                        {"VK_LWIN", 91},
                        {"VK_RWIN", 92},
                        {"VK_APPS", 93},
                    });
  // Gives 96 to 105, ending just below VK_MULTIPLY.
  for (int i = 0; i <= 9; ++i) t.push_back({"VK_NUMPAD" + std::to_string(i), 96.0 + i});
  t.insert(t.end(), {
                        {"VK_MULTIPLY", 106},
                        {"VK_ADD", 107},
                        {"VK_SEPARATOR", 108},
                        {"VK_SUBTRACT", 109},
                        {"VK_DECIMAL", 110},
                        {"VK_DIVIDE", 111},
                    });
  // Counts from 1, so the base is one less than the first key's code: VK_F1 is 112 and VK_F24 is
  // 135.
  for (int i = 1; i <= 24; ++i) t.push_back({"VK_F" + std::to_string(i), 111.0 + i});
  t.insert(t.end(), {
                        {"VK_NUMLOCK", 144},
                        {"VK_SCROLL", 145},
                        {"VK_VOLUME_MUTE", 173},
                        {"VK_VOLUME_DOWN", 174},
                        {"VK_VOLUME_UP", 175},
                        {"VK_OEM_1", 186},
                        {"VK_OEM_PLUS", 187},
                        {"VK_OEM_COMMA", 188},
                        {"VK_OEM_MINUS", 189},
                        {"VK_OEM_PERIOD", 190},
                        {"VK_OEM_2", 191},
                        {"VK_OEM_3", 192},
                        {"VK_OEM_4", 219},
                        {"VK_OEM_5", 220},
                        {"VK_OEM_6", 221},
                        {"VK_OEM_7", 222},
                        {"VK_OEM_102", 226},
                    });
  return t;
}

const std::vector<BuiltinConstant>& Table() {
  // Built on the first call and const from then on, so references and spans into it stay valid
  // until static destruction at exit.
  static const std::vector<BuiltinConstant> table = Build();
  return table;
}

}  // namespace

// The span views the shared table and owns nothing.
std::span<const BuiltinConstant> BuiltinConstants() { return Table(); }

// Linear search for an exact, case-sensitive match. An unknown name gives nullopt rather than 0,
// since 0 is a real value here (T_UNSET).
std::optional<double> FindBuiltinConstant(std::string_view name) {
  const auto& t = Table();
  auto it = std::find_if(t.begin(), t.end(), [&](const BuiltinConstant& c) { return c.name == name; });
  if (it == t.end()) return std::nullopt;
  return it->value;
}

}  // namespace renv::tools
