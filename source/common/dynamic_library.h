// Platform libraries opened on first use instead of by the program loader.
//
// A console program never needs the display, audio or font libraries, and a machine may lack them:
// linked normally they would cost most of renv's start-up and stop it from starting at all where
// one is missing. Each platform file instead lists the functions it calls and opens its library
// the first time it is needed; when that fails the caller goes on without the library, the way it
// goes on without a device.
#pragma once

#include <span>
#include <string>

namespace renv {

// One function of a library and the pointer to fill with its address.
struct LibrarySymbol {
  const char* name;
  void** address;
};

// Opens `soname` and resolves every symbol. The library's handle (for dlsym on it and its own
// dependencies) when all are there; otherwise null, every address is set to null, the library is
// closed again and one line goes to standard error:
//   "renv: <the loader's reason>; <consequence>"
// (the reason names the library and, if it opened, the missing function). Call it once per library
// and keep the answer: each call opens the library anew.
void* OpenLibrary(const char* soname, std::span<const LibrarySymbol> symbols, const char* consequence);

// As OpenLibrary, but silent: for a library that has a stand-in, whose absence is worth a line
// only when the stand-in fails too. On failure *reason gets what OpenLibrary would have printed
// before the "; ".
void* TryOpenLibrary(const char* soname, std::span<const LibrarySymbol> symbols, std::string* reason);
// Prints the line OpenLibrary prints on failure: "renv: <reason>; <consequence>".
void ReportMissingLibrary(const std::string& reason, const char* consequence);

// Test seam: OpenLibrary and TryOpenLibrary then fail for `soname` as if the machine lacked it.
// Calls add up (a few names at most); nullptr forgets them all.
void RefuseLibraryForTesting(const char* soname);

}  // namespace renv
