#include "common/dynamic_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace renv {
namespace {

const char* sRefused = nullptr;

void Report(const char* reason, const char* consequence) {
  std::fprintf(stderr, "renv: %s; %s\n", reason, consequence);
}

}  // namespace

void* OpenLibrary(const char* soname, std::span<const LibrarySymbol> symbols, const char* consequence) {
  for (const LibrarySymbol& symbol : symbols) *symbol.address = nullptr;
  if (sRefused && std::strcmp(sRefused, soname) == 0) {
    char reason[256];
    std::snprintf(reason, sizeof reason, "%s: refused for testing", soname);
    Report(reason, consequence);
    return nullptr;
  }
  // RTLD_LOCAL: the library's symbols serve only these pointers, never another library's lookups.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    Report(reason ? reason : soname, consequence);
    return nullptr;
  }
  for (const LibrarySymbol& symbol : symbols) {
    dlerror();
    void* address = dlsym(library, symbol.name);
    if (!address) {
      char reason[256];
      std::snprintf(reason, sizeof reason, "%s lacks %s", soname, symbol.name);
      for (const LibrarySymbol& s : symbols) *s.address = nullptr;
      dlclose(library);
      Report(reason, consequence);
      return nullptr;
    }
    *symbol.address = address;
  }
  // The library stays open for the rest of the run: its functions may be called until exit, and
  // some (display, audio) start threads that must not lose their code.
  return library;
}

void RefuseLibraryForTesting(const char* soname) { sRefused = soname; }

}  // namespace renv
