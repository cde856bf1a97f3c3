// The constants every assembly source knows without defining them: the special image and font
// ids, the value types and the virtual-key codes that KeyDown and Inkey use.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace renv::tools {

struct BuiltinConstant {
  std::string name;
  double value;
};

// All built-in constants, in the order docs/assembly.md lists them.
std::span<const BuiltinConstant> BuiltinConstants();

// The value of a built-in constant (exact name, upper case); nothing when there is none.
std::optional<double> FindBuiltinConstant(std::string_view name);

}  // namespace renv::tools
