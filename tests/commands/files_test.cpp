// File commands: id allocation, the three readers over exact byte contents, writers, every error
// text, and the file-name gate.
#include "commands/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_call.h"
#include "vm/renv.h"

namespace {

using cmdtest::Arg;
using cmdtest::Call;
using cmdtest::Result;

// Runs the file commands against real files and checks results, bytes on disk and error texts.
// Each test gets a new temporary directory and a newly initialised file table, and both go away in
// TearDown. Commands are called through Call with ids and paths as script values, while input
// files are written and output files read back with plain streams, so a command is not checked by
// another command's idea of the bytes. Ids start at 0 in each test, which is why many expectations
// name them outright.
class FileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to
    // a literal.
    char pattern[] = "/tmp/renv-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    SYS_InitFiles();
  }
  void TearDown() override {
    // Open files are closed before their directory is deleted. The gate is process-wide state and
    // would otherwise still be in force for the next test.
    SYS_ReleaseFiles();
    SYS_SetFileNameGate(nullptr);
    std::string cleanup = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
  }

  // Returns a temporary: `Path(x).c_str()` is valid only to the end of the full expression. That
  // is enough inside a Call, which copies the text into its slot, but a pointer kept longer needs
  // a named string.
  std::string Path(const char* name) const { return dir_ + "/" + name; }

  void WriteBytes(const char* name, const std::string& bytes) const {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a command opens it.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadBytes(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  double Open(const char* name) {
    Result r(Call(OpenFile, {Path(name).c_str()}));
    EXPECT_EQ(r.v.type, NUM);
    return r.Number();
  }
  double Create(const char* name) {
    Result r(Call(CreateFile, {Path(name).c_str()}));
    EXPECT_EQ(r.v.type, NUM);
    return r.Number();
  }

  // Every result of `reader` on a file of `bytes` until it returns UNSET (at most 20), as text;
  // numbers are written in decimal.
  std::vector<std::string> ReadAll(SystemCommand reader, const std::string& bytes) {
    WriteBytes("in", bytes);
    double id = Open("in");
    std::vector<std::string> out;
    // The bound keeps a reader that never reports the end from hanging the test; the extra read
    // after the loop then fails the expectation.
    for (int i = 0; i < 20; ++i) {
      Result r(Call(reader, {id}));
      // UNSET ends the list whatever its cause, so an empty quoted token looks like the end of the
      // file here.
      if (r.IsUnset()) break;
      out.push_back(r.v.type == NUM ? std::to_string(static_cast<int>(r.v.number)) : r.Text());
    }
    Result again(Call(reader, {id}));  // exhausted stays exhausted
    EXPECT_TRUE(again.IsUnset());
    // Giving the id back lets one test call ReadAll many times without piling up open files.
    Result freed(Call(FreeFile, {id}));
    return out;
  }

  std::string dir_;
};

using Lines = std::vector<std::string>;

// In the `"line\nbreak"x` case the newline inside the quotes is kept, and the closing quote ends
// the token by itself, so `x` follows without a blank between them.
TEST_F(FileCommandsTest, TokensSkipBlanksAndHonourQuotes) {
  struct Case {
    std::string bytes;
    Lines tokens;
  };
  const Case cases[] = {
      {"  abc \"d e\" 12", {"abc", "d e", "12"}},
      {"a\"b", {"a\"b"}},                       // a quote opens a token only as its first byte
      {"x\r\ny", {"x\r", "y"}},                 // carriage return is part of a token
      {"\t\n one\ttwo\nthree\n\n", {"one", "two", "three"}},
      {"\"\"", {}},                             // an empty quoted token reads as UNSET
      {"a \"", {"a"}},                          // a quote as the last byte: UNSET
      {"\"open to the end", {"open to the end"}},
      {"\"line\nbreak\"x", {"line\nbreak", "x"}},
      {"", {}},
      {"   \n\t", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(FileRead, c.bytes), c.tokens) << c.bytes;
}

TEST_F(FileCommandsTest, EmptyQuotedTokenIsUnsetButNotTheEnd) {
  WriteBytes("in", "\"\" after");
  double id = Open("in");
  // This UNSET and the one after "after" are the same value; only reading on tells an empty token
  // from the end.
  EXPECT_TRUE(Result(Call(FileRead, {id})).IsUnset());
  EXPECT_EQ(Result(Call(FileRead, {id})).Text(), "after");
  EXPECT_TRUE(Result(Call(FileRead, {id})).IsUnset());
}

TEST_F(FileCommandsTest, LinesAndBytes) {
  EXPECT_EQ(ReadAll(FileReadLine, "x\ny"), (Lines{"x", "y"}));
  // A final newline is followed by one more, empty line, and an empty file likewise gives one
  // empty line before UNSET.
  EXPECT_EQ(ReadAll(FileReadLine, "x\n"), (Lines{"x", ""}));
  EXPECT_EQ(ReadAll(FileReadLine, ""), (Lines{""}));
  EXPECT_EQ(ReadAll(FileReadLine, "a\r\n\nb"), (Lines{"a\r", "", "b"}));  // bytes as they are
  // The explicit length keeps the zero byte in the string. Bytes come back as 0 to 255, so 0xFF is
  // 255 and cannot be taken for an end marker.
  EXPECT_EQ(ReadAll(FileReadChar, std::string("\xFF\0A", 3)), (Lines{"255", "0", "65"}));
  EXPECT_EQ(ReadAll(FileReadChar, ""), Lines{});
  std::string longLine(100000, 'q');
  EXPECT_EQ(ReadAll(FileReadLine, longLine + "\nz"), (Lines{longLine, "z"}));
}

TEST_F(FileCommandsTest, WritersWriteTextFormsWithoutTranslation) {
  double id = Create("out");
  Result a(Call(FileWrite, {id, 1.5}));
  Result b(Call(FileWrite, {id, 3}));
  Result c(Call(FileWriteLine, {id, "\r\ntext"}));
  // Here argc is 1 and only the newline is written. The next call passes an UNSET value with argc
  // 2 and writes "Unset"; the slots look alike, so only the count separates them.
  Result d(Call(FileWriteLine, {id}));
  Result e(Call(FileWriteLine, {id, Arg()}));
  Result f(Call(FreeFile, {id}));
  EXPECT_EQ(ReadBytes("out"), "1.53\r\ntext\n\nUnset\n");
}

TEST_F(FileCommandsTest, IdsAreTheLowestFreeAndLegacyIdsAreTaken) {
  EXPECT_EQ(Create("a"), 0);
  Result r(Call(FreeFile, {0}));
  WriteBytes("b", "b");
  EXPECT_EQ(Open("b"), 0);  // reused
  // Legacy calls choose their own id and return UNSET even on success, so FileExists, which asks
  // about ids and not names, shows the outcome. With 0 and 1 taken, the next Create gets 2.
  Result legacy(Call(CreateFileLegacy, {1, Path("c").c_str()}));
  EXPECT_TRUE(legacy.IsUnset());
  EXPECT_EQ(Create("d"), 2);
  Result negative(Call(OpenFileLegacy, {-7, Path("b").c_str()}));
  EXPECT_TRUE(Result(Call(FileExists, {-7})).IsNumber(1));
  EXPECT_TRUE(Result(Call(FileExists, {3})).IsNumber(0));
  EXPECT_TRUE(Result(Call(FileExists, {1.9})).IsNumber(1));
  EXPECT_TRUE(Result(Call(FileExists, {})).IsNumber(1));  // missing id reads as 0, which is open
  Result unknown(Call(FreeFile, {99}));
  EXPECT_TRUE(unknown.IsUnset());
}

TEST_F(FileCommandsTest, FreedIdsBelowTheNewestAreFoundAgain) {
  for (double expected : {0, 1, 2, 3}) EXPECT_EQ(Create("f"), expected);
  // Freed out of order: 0 is handed out first although 2 was released earlier.
  Result a(Call(FreeFile, {2}));
  Result b(Call(FreeFile, {0}));
  EXPECT_EQ(Create("f"), 0);
  Result legacy(Call(CreateFileLegacy, {4, Path("g").c_str()}));
  EXPECT_EQ(Create("f"), 2);
  EXPECT_EQ(Create("f"), 5);  // 3 and 4 are taken
  Result c(Call(FreeFile, {-1}));  // unknown ids change nothing
  Result d(Call(FreeFile, {1}));
  // Freeing 1 twice must not offer it twice: the next two ids are 1 and then 6, as 0 to 5 are in
  // use by then.
  Result e(Call(FreeFile, {1}));
  EXPECT_EQ(Create("f"), 1);
  EXPECT_EQ(Create("f"), 6);
}

TEST_F(FileCommandsTest, FailuresToOpenAreSilent) {
  EXPECT_TRUE(Result(Call(OpenFile, {Path("missing").c_str()})).IsUnset());
  EXPECT_TRUE(Result(Call(CreateFile, {Path("no/such/dir").c_str()})).IsUnset());
  Result legacy(Call(OpenFileLegacy, {4, Path("missing").c_str()}));
  EXPECT_TRUE(Result(Call(FileExists, {4})).IsNumber(0));
  EXPECT_STREQ(RENV_Error(), "");
}

TEST_F(FileCommandsTest, ErrorTextsNameTheIdAndTheCommand) {
  double w = Create("w");
  WriteBytes("r", "data");
  double r = Open("r");
  // The table below hard-codes 0 as the write-only file and 1 as the read-only one, so other ids
  // would make its messages meaningless.
  ASSERT_EQ(w, 0);
  ASSERT_EQ(r, 1);
  struct Case {
    SystemCommand command;
    std::vector<Arg> args;
    const char* message;
  };
  // Named because the cases keep its pointer until the loop is done.
  const std::string name = Path("other");
  const Case cases[] = {
      {FileRead, {5}, "File 5 doesn't exist (SYS_FILE_READ)"},
      {FileReadChar, {-2}, "File -2 doesn't exist (SYS_FILE_READ_CHAR)"},
      {FileReadLine, {1e300}, "File 2147483647 doesn't exist (SYS_FILE_READ_LINE)"},
      {FileRead, {0}, "File 0 is write only (SYS_FILE_READ)"},
      {FileReadChar, {0}, "File 0 is write only (SYS_FILE_READ_CHAR)"},
      {FileReadLine, {0}, "File 0 is write only (SYS_FILE_READ_LINE)"},
      {FileWrite, {7, "x"}, "File 7 doesn't exist (SYS_FILE_WRITE)"},
      {FileWriteLine, {7}, "File 7 doesn't exist (SYS_FILE_WRITE_LINE)"},
      {FileWrite, {1, "x"}, "File 1 is read only (SYS_FILE_WRITE)"},
      {FileWriteLine, {1, "x"}, "File 1 is read only (SYS_FILE_WRITE_LINE)"},
      {CreateFileLegacy, {0, name.c_str()}, "File 0 is already in use (SYS_CREATE_FILE_LEGACY)"},
      {OpenFileLegacy, {1, name.c_str()}, "File 1 is already in use (SYS_OPEN_FILE_LEGACY)"},
  };
  for (const Case& c : cases) {
    Result result(Call(c.command, c.args));
    EXPECT_TRUE(result.IsUnset());
    // No two cases share a message, so one left over from the previous case cannot pass.
    EXPECT_EQ(std::string(RENV_Error()), std::string(":0: runtime error: ") + c.message);
  }
  // The refused legacy calls left the open files alone and created nothing.
  EXPECT_EQ(access(name.c_str(), F_OK), -1);
  Result token(Call(FileRead, {1}));
  EXPECT_EQ(token.Text(), "data");
}

TEST_F(FileCommandsTest, ReleaseClosesAndFlushesOpenFiles) {
  double id = Create("late");
  Result r(Call(FileWriteLine, {id, "kept"}));
  // The id was never freed, so the line reaches the disk through the release alone.
  SYS_ReleaseFiles();
  EXPECT_EQ(ReadBytes("late"), "kept\n");
  // A new table is needed before FileExists can be asked, and it must not remember the old id.
  SYS_InitFiles();
  EXPECT_TRUE(Result(Call(FileExists, {id})).IsNumber(0));
}

TEST_F(FileCommandsTest, TheNameGateRefusesBeforeOpening) {
  // Refuses names holding "bad"; sends "alias" to the file "good".
  static std::string sTarget;
  // Static because a lambda converted to a function pointer cannot capture, and because the
  // returned pointer must stay valid after the gate returns.
  sTarget = Path("good");
  SYS_SetFileNameGate([](const char* name) -> const char* {
    if (std::strstr(name, "bad")) return nullptr;
    if (std::strcmp(name, "alias") == 0) return sTarget.c_str();
    return name;
  });
  EXPECT_TRUE(Result(Call(CreateFile, {Path("bad").c_str()})).IsUnset());
  Result legacy(Call(CreateFileLegacy, {3, Path("bad2").c_str()}));
  EXPECT_EQ(access(Path("bad").c_str(), F_OK), -1);
  EXPECT_EQ(access(Path("bad2").c_str(), F_OK), -1);
  Result alias(Call(CreateFile, {"alias"}));
  // The refused creations used up no id, so the first accepted one gets 0.
  EXPECT_TRUE(alias.IsNumber(0));
  Result written(Call(FileWrite, {0, "via alias"}));
  Result freed(Call(FreeFile, {0}));
  EXPECT_EQ(ReadBytes("good"), "via alias");
  EXPECT_EQ(access("alias", F_OK), -1);
}

}  // namespace
