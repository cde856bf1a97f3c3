// The file dialogs' logic with a fake helper runner: which programs run with which arguments, and
// what their answers become.
#include "window/file_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace renv::win;

namespace {

// The fake: answers from a script, one per call, and records every argument vector it was given.
struct FakeHelpers {
  // Static members because Run is passed to ChooseFile as a plain function, with no object to
  // carry the script. They therefore outlive each case, and Script has to be called before every
  // ChooseFile whose calls are compared.
  static inline std::vector<HelperResult> answers;
  static inline std::vector<std::vector<std::string>> calls;

  // The call is recorded before the script is consulted, so calls.size() is the one-based number
  // of the current call and its answer sits at calls.size() - 1. With one scripted answer, a
  // second call makes the size 2, exceeds the script and reports kNotFound instead of reading past
  // the end.
  static HelperResult Run(const std::vector<std::string>& args) {
    calls.push_back(args);
    if (calls.size() > answers.size()) return {HelperExit::kNotFound, {}};
    return answers[calls.size() - 1];
  }
  static void Script(std::vector<HelperResult> script) {
    answers = std::move(script);
    // Clearing the record also rewinds the script, since Run takes its position from calls.size().
    calls.clear();
  }
};

using Args = std::vector<std::string>;

TEST(FileDialog, ZenityFirstKdialogOnlyWhenZenityIsMissing) {
  const struct {
    const char* what;
    Dialog kind;
    std::string extension;
    std::vector<HelperResult> script;
    std::vector<Args> calls;
    std::optional<std::string> result;
  } cases[] = {
      {"zenity answers", Dialog::kSave, "dat", {{HelperExit::kSucceeded, "/tmp/new file.dat\n"}},
       {{"zenity", "--file-selection", "--save", "--file-filter=dat | *.dat"}},
       "/tmp/new file.dat"},
      {"a cancelled zenity is the answer", Dialog::kSave, "", {{HelperExit::kFailed, ""}},
       {{"zenity", "--file-selection", "--save"}}, std::nullopt},
      {"kdialog when zenity is missing", Dialog::kSave, "png",
       {{HelperExit::kNotFound, ""}, {HelperExit::kSucceeded, "/tmp/x.png\r\n"}},
       {{"zenity", "--file-selection", "--save", "--file-filter=png | *.png"},
        {"kdialog", "--getsavefilename", ".", "*.png|png"}},
       "/tmp/x.png"},
      {"kdialog's open form", Dialog::kOpen, "",
       {{HelperExit::kNotFound, ""}, {HelperExit::kFailed, ""}},
       {{"zenity", "--file-selection"}, {"kdialog", "--getopenfilename", "."}}, std::nullopt},
      {"neither installed", Dialog::kOpen, "txt",
       {{HelperExit::kNotFound, ""}, {HelperExit::kNotFound, ""}},
       {{"zenity", "--file-selection", "--file-filter=txt | *.txt"},
        {"kdialog", "--getopenfilename", ".", "*.txt|txt"}},
       std::nullopt},
      // The extension is one argument whatever it holds: nothing splits or interprets it.
      {"an extension with spaces and quotes", Dialog::kSave, "a b'$(x)",
       {{HelperExit::kSucceeded, "/tmp/y\n"}},
       {{"zenity", "--file-selection", "--save", "--file-filter=a b'$(x) | *.a b'$(x)"}},
       "/tmp/y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHelpers::Script(c.script);
    EXPECT_EQ(ChooseFile(c.kind, c.extension, FakeHelpers::Run), c.result);
    // Comparing the whole list also proves which helpers were not run: after a cancelled zenity
    // (kFailed) a kdialog attempt would appear as a second entry and fail the case.
    EXPECT_EQ(FakeHelpers::calls, c.calls);
  }
}

TEST(FileDialog, AnswersThatCannotBeAPathAreNothing) {
  const struct {
    const char* what;
    // A std::string with an explicit length, because the NUL case would otherwise end at its sixth
    // character; the 9 counts "/tmp/a", the NUL, "b" and the line break.
    std::string output;
  } cases[] = {
      {"empty", ""},
      {"only line breaks", "\n\r\n"},
      {"a NUL byte inside", std::string("/tmp/a\0b\n", 9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHelpers::Script({{HelperExit::kSucceeded, c.output}});
    EXPECT_EQ(ChooseFile(Dialog::kSave, "", FakeHelpers::Run), std::nullopt);
  }
}

TEST(FileDialog, TheOpenDialogAcceptsExistingFilesOnly) {
  // A writable array, since mkstemp replaces the X characters in place; it also creates the file,
  // which is what the open dialog's check needs.
  char path[] = "/tmp/renv_open_dialog_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // Built on the unique name mkstemp has just claimed, so no other file is likely to have it.
  const std::string missing = std::string(path) + ".missing";

  FakeHelpers::Script({{HelperExit::kSucceeded, std::string(path) + "\n"}});
  EXPECT_EQ(ChooseFile(Dialog::kOpen, "", FakeHelpers::Run), std::string(path));
  FakeHelpers::Script({{HelperExit::kSucceeded, missing + "\n"}});
  EXPECT_EQ(ChooseFile(Dialog::kOpen, "", FakeHelpers::Run), std::nullopt);
  // The save dialog takes the new name as typed.
  FakeHelpers::Script({{HelperExit::kSucceeded, missing + "\n"}});
  EXPECT_EQ(ChooseFile(Dialog::kSave, "", FakeHelpers::Run), missing);
  // The name returned by the save dialog must still not exist: choosing a file does not create it.
  EXPECT_NE(access(missing.c_str(), F_OK), 0);
  std::remove(path);
}

}  // namespace
