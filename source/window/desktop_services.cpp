// Desktop services: the clipboard, the open and save file dialogs and the message box.
//
// The clipboard and the message box go through the platform layer, converting between the
// programs' Windows-1252 text and the desktop's UTF-8. The file dialogs are separate programs
// (file_dialog.h decides which and what their answer means), run through the platform's helper
// runner with an argument vector, never through a shell, since the extension comes from the
// program.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "window/cp1252.h"
#include "window/file_dialog.h"
#include "window/platform.h"
#include "window/platform_process.h"
#include "window/windowing.h"

using namespace renv::win;

namespace {

char* NewCopy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The dialogs pump renv's window while they wait, as a modal dialog's own message loop would.
HelperResult RunWhilePumping(const std::vector<std::string>& args) {
  return PlatformRunHelper(args, WIN_Update);
}

char* FileDialog(Dialog kind, const char* extension) {
  // The dialogs need a real display; without one there is nobody to answer.
  if (!PlatformStartVideo()) return nullptr;
  std::optional<std::string> path =
      ChooseFile(kind, Cp1252ToUtf8(extension ? extension : ""), RunWhilePumping);
  // The path stays in the file system's own bytes, so that the file commands can open it.
  return path ? NewCopy(*path) : nullptr;
}

}  // namespace

void WIN_SetClipboardText(const char* text) {
  if (!text || !*text) return;
  PlatformSetClipboard(Cp1252ToUtf8(text));
}

char* WIN_GetClipboardText() {
  std::string utf8;
  if (!PlatformGetClipboard(&utf8)) return nullptr;
  return NewCopy(Utf8ToCp1252(utf8));
}

char* WIN_OpenFileDialog(const char* extension) { return FileDialog(Dialog::kOpen, extension); }

char* WIN_SaveFileDialog(const char* extension) { return FileDialog(Dialog::kSave, extension); }

int32_t WIN_MessageBox(const char* caption, const char* text) {
  PlatformMessageBox(Cp1252ToUtf8(caption ? caption : ""), Cp1252ToUtf8(text ? text : ""));
  return 0;
}
