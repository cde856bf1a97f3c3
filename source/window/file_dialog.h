// The file dialogs' logic: which helper program runs with which arguments, and what its answer
// means. Internal to source/window; desktop_services.cpp runs it with the real helper runner
// (platform_process.h), the tests with a fake one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "window/platform_process.h"

namespace renv::win {

enum class Dialog { kOpen, kSave };

using HelperRunner = HelperResult (*)(const std::vector<std::string>& args);

// Runs zenity, or kdialog when zenity is not installed (a cancelled zenity is the user's answer,
// not a reason to ask again). A non-empty extension (UTF-8, without the full stop, any length)
// filters the list to "*.extension". The result is the path the helper printed, without the line
// break it ends with, in the file system's own bytes; nothing when the dialog was cancelled,
// neither helper is installed, the answer is empty or holds a NUL byte (no C string could carry
// it), or, for the open dialog, when no file has that path (it accepts existing files only,
// whatever was typed into it). The save dialog accepts any name and creates nothing.
std::optional<std::string> ChooseFile(Dialog kind, const std::string& extension,
                                      HelperRunner run);

}  // namespace renv::win
