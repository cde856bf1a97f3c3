// Desktop services: the clipboard, the open and save file dialogs and the message box.
//
// The clipboard and the message box go through the platform layer, converting between the
// programs' Windows-1252 text and the desktop's UTF-8. The file dialogs are separate programs,
// zenity or else kdialog, started with an argument vector (never through a shell: the extension
// comes from the program) with their standard error silenced; renv's window keeps being pumped
// while one is open, as a modal dialog's own message loop would do.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "window/cp1252.h"
#include "window/platform.h"
#include "window/windowing.h"

extern char** environ;

using namespace renv::win;

namespace {

char* NewCopy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

enum class Dialog { kOpen, kSave };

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

enum class Answer { kNoProgram, kCancelled, kChosen };

// Runs a dialog program, collecting its standard output while pumping the window. kChosen only
// for exit status 0 (a cancelled dialog exits with 1).
Answer RunDialog(const std::vector<std::string>& args, std::string* output) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return Answer::kCancelled;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return spawned == ENOENT ? Answer::kNoProgram : Answer::kCancelled;
  }
  char buffer[4096];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    int ready = poll(&p, 1, 15);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        output->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    WIN_Update();
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // 127: the child could not run the program after all.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return Answer::kNoProgram;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Answer::kChosen : Answer::kCancelled;
}

char* FileDialog(Dialog kind, const char* extension) {
  // The dialogs need a real display; without one there is nobody to answer.
  if (!PlatformStartVideo()) return nullptr;
  std::string ext = Cp1252ToUtf8(extension ? extension : "");
  std::string path;
  Answer answer = RunDialog(ZenityArgs(kind, ext), &path);
  // kdialog only when zenity is not installed: a cancelled zenity is the user's answer.
  if (answer == Answer::kNoProgram) {
    path.clear();
    answer = RunDialog(KdialogArgs(kind, ext), &path);
  }
  if (answer != Answer::kChosen) return nullptr;
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  if (path.empty() || path.find('\0') != std::string::npos) return nullptr;
  // The open dialog accepts existing files only, whatever was typed into it.
  if (kind == Dialog::kOpen && access(path.c_str(), F_OK) != 0) return nullptr;
  // The path stays in the file system's own bytes, so that the file commands can open it.
  return NewCopy(path);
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
