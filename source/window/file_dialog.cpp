// The file dialogs' logic; see file_dialog.h.
#include "window/file_dialog.h"

#include <unistd.h>

namespace renv::win {

namespace {

// The argument vectors of the dialog programs. An extension of any length is accepted: the
// filter is built as a string, not in a fixed buffer.
std::vector<std::string> ZenityArgs(Dialog kind, const std::string& ext) {
  std::vector<std::string> args{"zenity", "--file-selection"};
  if (kind == Dialog::kSave) args.emplace_back("--save");
  if (!ext.empty()) args.push_back("--file-filter=" + ext + " | *." + ext);
  return args;
}

std::vector<std::string> KdialogArgs(Dialog kind, const std::string& ext) {
  std::vector<std::string> args{"kdialog",
                                kind == Dialog::kOpen ? "--getopenfilename" : "--getsavefilename",
                                "."};
  if (!ext.empty()) args.push_back("*." + ext + "|" + ext);
  return args;
}

}  // namespace

std::optional<std::string> ChooseFile(Dialog kind, const std::string& extension,
                                      HelperRunner run) {
  HelperResult answer = run(ZenityArgs(kind, extension));
  if (answer.exit == HelperExit::kNotFound) answer = run(KdialogArgs(kind, extension));
  if (answer.exit != HelperExit::kSucceeded) return std::nullopt;
  std::string path = std::move(answer.output);
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  if (kind == Dialog::kOpen && access(path.c_str(), F_OK) != 0) return std::nullopt;
  return path;
}

}  // namespace renv::win
