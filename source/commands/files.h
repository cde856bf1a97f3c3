// File commands 30-40: text files through numbered handles, kept in a registry of open files.
//
// CreateFile and OpenFile take the lowest free id >= 0; the legacy forms take the id from the
// program (any 32-bit value). Files are opened in binary mode: bytes go in and out unchanged. A
// record's eof flag is set once a read meets the end of the file and never clears: reads then
// return UNSET without touching the stream.
#pragma once

#include <cstdint>

#include "vm/value.h"

// Creates the empty registry (SYS_Init).
void SYS_InitFiles();
// Closes every file still open and frees the registry (SYS_Release).
void SYS_ReleaseFiles();
// The registry's release callback: closes the stream and frees the record.
void DeleteFile(void* record);

// A gate every file name passes before it is opened: it returns the path to open (which must stay
// valid until the next call), or null to refuse the name as if the file could not be opened. With
// no gate (the default) every name is opened as given. The fuzzer installs one that keeps programs
// inside its scratch directory.
using FileNameGate = const char* (*)(const char* name);
void SYS_SetFileNameGate(FileNameGate gate);

Variable CreateFile(int32_t argc, Variable* args);        // (name) -> id or UNSET
Variable CreateFileLegacy(int32_t argc, Variable* args);  // (id, name)
Variable OpenFile(int32_t argc, Variable* args);          // (name) -> id or UNSET
Variable OpenFileLegacy(int32_t argc, Variable* args);    // (id, name)
Variable FreeFile(int32_t argc, Variable* args);          // (id)
Variable FileExists(int32_t argc, Variable* args);        // (id) -> 1/0: is the id open
Variable FileWrite(int32_t argc, Variable* args);         // (id, value)
Variable FileWriteLine(int32_t argc, Variable* args);     // (id[, value])
Variable FileRead(int32_t argc, Variable* args);          // (id) -> token or UNSET
Variable FileReadChar(int32_t argc, Variable* args);      // (id) -> byte 0-255 or UNSET
Variable FileReadLine(int32_t argc, Variable* args);      // (id) -> line or UNSET
