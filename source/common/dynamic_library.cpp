#include "common/dynamic_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace renv {
namespace {

constexpr int kMaxRefused = 4;
const char* sRefused[kMaxRefused] = {};

bool Refused(const char* soname) {
  for (const char* name : sRefused)
    if (name && std::strcmp(name, soname) == 0) return true;
  return false;
}

}  // namespace

void* TryOpenLibrary(const char* soname, std::span<const LibrarySymbol> symbols, std::string* reason) {
  for (const LibrarySymbol& symbol : symbols) *symbol.address = nullptr;
  if (Refused(soname)) {
    *reason = std::string(soname) + ": refused for testing";
    return nullptr;
  }
  // RTLD_LOCAL: the library's symbols serve only these pointers, never another library's lookups.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    *reason = why ? why : soname;
    return nullptr;
  }
  for (const LibrarySymbol& symbol : symbols) {
    dlerror();
    void* address = dlsym(library, symbol.name);
    if (!address) {
      *reason = std::string(soname) + " lacks " + symbol.name;
      for (const LibrarySymbol& s : symbols) *s.address = nullptr;
      dlclose(library);
      return nullptr;
    }
    *symbol.address = address;
  }
  // The library stays open for the rest of the run: its functions may be called until exit, and
  // some (display, audio) start threads that must not lose their code.
  return library;
}

void ReportMissingLibrary(const std::string& reason, const char* consequence) {
  std::fprintf(stderr, "renv: %s; %s\n", reason.c_str(), consequence);
}

void* OpenLibrary(const char* soname, std::span<const LibrarySymbol> symbols, const char* consequence) {
  std::string reason;
  void* library = TryOpenLibrary(soname, symbols, &reason);
  if (!library) ReportMissingLibrary(reason, consequence);
  return library;
}

void RefuseLibraryForTesting(const char* soname) {
  if (!soname) {
    for (const char*& name : sRefused) name = nullptr;
    return;
  }
  for (const char*& name : sRefused) {
    if (!name) {
      name = soname;
      return;
    }
  }
}

}  // namespace renv
