// renv-docgen: the part of the command reference that must never drift from the command table.
//
//   renv-docgen                prints the skeleton: group headings, and for every command its
//                              number, function name, upper-case name and argument counts
//   renv-docgen --check FILE   exit status 1, with the first difference, when FILE's headings and
//                              count lines below its marker line differ from the skeleton
//   renv-docgen --check-idioms FILE
//                              exit status 1 when an ```asm block of FILE is not taken from the
//                              program it quotes: the last link to a .asm file before the block
//                              names it (relative to FILE), and the block's lines, except those
//                              that start with "...", must appear in that program in order
//
// The prose between the skeleton's lines is written by hand and not checked.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "contract/command_list.h"

namespace {

struct Group {
  std::string_view title;
  std::vector<int> commands;  // in the order the reference lists them
};

// The command groups, as the command modules divide the work.
const std::vector<Group> kGroups = {
    {"Console text and strings", {0, 93, 94, 1, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    {"Time, pacing and random numbers", {2, 3, 4, 5, 6, 7, 8}},
    {"Tables", {21, 22, 24, 25, 26, 27}},
    {"Files, clipboard and dialogs",
     {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 28, 29, 41, 42}},
    {"Window and input", {43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53}},
    {"Drawing and images", {54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70,
                            71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82}},
    {"Fonts and window text", {83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 95, 96, 97}},
    {"Sound and music", {98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
};

// The line below which the document is checked.
constexpr std::string_view kMarker =
    "<!-- renv-docgen: the headings and argument lines below come from the command table -->";

std::string CountLine(const renv::CommandInfo& c) {
  std::string counts;
  if (c.maxArgs == 0)
    counts = "none";
  else if (c.minArgs == c.maxArgs)
    counts = std::to_string(c.minArgs);
  else
    counts = std::to_string(c.minArgs) + " to " + std::to_string(c.maxArgs);
  return "`" + std::string(c.name) + "` · arguments: " + counts;
}

// Every installed command in exactly one group, and nothing else.
bool GroupsCoverTable() {
  std::vector<int> seen(renv::kCommandCount, 0);
  for (const Group& g : kGroups)
    for (int n : g.commands) {
      if (!renv::IsInstalledCommand(n)) {
        std::fprintf(stderr, "renv-docgen: group \"%.*s\" lists %d, which is no command\n",
                     static_cast<int>(g.title.size()), g.title.data(), n);
        return false;
      }
      ++seen[n];
    }
  for (int n = 0; n < renv::kCommandCount; ++n)
    if (renv::IsInstalledCommand(n) && seen[n] != 1) {
      std::fprintf(stderr, "renv-docgen: command %d is in %d groups\n", n, seen[n]);
      return false;
    }
  return true;
}

std::vector<std::string> Skeleton() {
  std::vector<std::string> lines;
  for (const Group& g : kGroups) {
    lines.push_back("## " + std::string(g.title));
    for (int n : g.commands) {
      const renv::CommandInfo& c = renv::kCommands[n];
      lines.push_back("### " + std::to_string(n) + " " + std::string(c.function));
      lines.push_back(CountLine(c));
    }
  }
  return lines;
}

void PrintSkeleton() {
  std::printf("%.*s\n", static_cast<int>(kMarker.size()), kMarker.data());
  for (const std::string& line : Skeleton()) {
    bool heading = line.starts_with("#");
    std::printf("%s%s\n%s", heading && line.starts_with("## ") ? "\n" : "", line.c_str(),
                heading ? "" : "\n");
    if (heading) std::printf("\n");
  }
}

struct DocLine {
  int number;
  std::string text;
};

// The checked lines of the document: below the marker, every "## " and "### " heading, and the
// first non-empty line after each "### " heading.
bool ReadCheckedLines(const char* path, std::vector<DocLine>* out) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "renv-docgen: cannot read %s\n", path);
    return false;
  }
  bool below = false;
  bool wantCountLine = false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!below) {
      below = line.starts_with(kMarker);
      continue;
    }
    if (wantCountLine && !line.empty()) {
      out->push_back({number, line});
      wantCountLine = false;
    } else if (line.starts_with("## ") || line.starts_with("### ")) {
      out->push_back({number, line});
      wantCountLine = line.starts_with("### ");
    }
  }
  if (!below) std::fprintf(stderr, "renv-docgen: %s has no marker line\n", path);
  return below;
}

int Check(const char* path) {
  std::vector<DocLine> doc;
  if (!ReadCheckedLines(path, &doc)) return 1;
  const std::vector<std::string> want = Skeleton();
  for (size_t i = 0; i < want.size(); ++i) {
    if (i >= doc.size()) {
      std::fprintf(stderr, "%s: ends before \"%s\"\n", path, want[i].c_str());
      return 1;
    }
    if (doc[i].text != want[i]) {
      std::fprintf(stderr, "%s:%d: \"%s\" where the command table gives \"%s\"\n", path,
                   doc[i].number, doc[i].text.c_str(), want[i].c_str());
      return 1;
    }
  }
  if (doc.size() > want.size()) {
    std::fprintf(stderr, "%s:%d: \"%s\" after the last command\n", path,
                 doc[want.size()].number, doc[want.size()].text.c_str());
    return 1;
  }
  return 0;
}

std::string WithoutTrailingSpace(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.pop_back();
  return line;
}

bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) lines->push_back(WithoutTrailingSpace(line));
  return true;
}

// The quoted program: the target of the last "](....asm)" link on the line, or "".
std::string LinkedProgram(const std::string& line) {
  std::string found;
  for (size_t end = line.find(".asm)"); end != std::string::npos; end = line.find(".asm)", end + 1)) {
    size_t open = line.rfind("](", end);
    if (open != std::string::npos) found = line.substr(open + 2, end + 4 - (open + 2));
  }
  return found;
}

int CheckIdioms(const char* path) {
  std::vector<std::string> doc;
  if (!ReadLines(path, &doc)) {
    std::fprintf(stderr, "renv-docgen: cannot read %s\n", path);
    return 1;
  }
  const std::string dir = [&] {
    std::string p = path;
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
  }();
  std::string program;
  int blocks = 0;
  for (size_t i = 0; i < doc.size(); ++i) {
    if (std::string linked = LinkedProgram(doc[i]); !linked.empty()) program = linked;
    if (doc[i] != "```asm") continue;
    const int blockLine = static_cast<int>(i) + 1;
    if (program.empty()) {
      std::fprintf(stderr, "%s:%d: asm block without a link to its program before it\n", path,
                   blockLine);
      return 1;
    }
    std::vector<std::string> source;
    if (!ReadLines(dir + "/" + program, &source)) {
      std::fprintf(stderr, "%s:%d: cannot read %s\n", path, blockLine, program.c_str());
      return 1;
    }
    size_t at = 0;  // the next program line that may match
    for (++i; i < doc.size() && doc[i] != "```"; ++i) {
      const std::string& line = doc[i];
      if (line.find_first_not_of(' ') != std::string::npos &&
          line.compare(line.find_first_not_of(' '), 3, "...") == 0)
        continue;
      while (at < source.size() && source[at] != line) ++at;
      if (at == source.size()) {
        std::fprintf(stderr, "%s:%zu: not in %s (in this order): \"%s\"\n", path, i + 1,
                     program.c_str(), line.c_str());
        return 1;
      }
      ++at;
    }
    ++blocks;
  }
  if (blocks == 0) {
    std::fprintf(stderr, "renv-docgen: %s has no asm block\n", path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!GroupsCoverTable()) return 1;
  if (argc == 1) {
    PrintSkeleton();
    return 0;
  }
  if (argc == 3 && std::string_view(argv[1]) == "--check") return Check(argv[2]);
  if (argc == 3 && std::string_view(argv[1]) == "--check-idioms") return CheckIdioms(argv[2]);
  std::fprintf(stderr, "usage: renv-docgen [--check FILE | --check-idioms FILE]\n");
  return 2;
}
