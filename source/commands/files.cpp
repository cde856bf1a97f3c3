// File handles: the registry, opening, writing and the three readers (tokens, bytes, lines).
#include "commands/files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/command_args.h"
#include "commands/run_state.h"
#include "common/allocation.h"
#include "vm/errors.h"

namespace {

struct FileRecord {
  FILE* file;
  uint16_t mode;  // 'w' created for writing, 'r' opened for reading
  uint8_t eof;    // a read met the end of the file
};

SysFileState& sFileState = gSys.files;
// Installed once per process (tests, fuzzers), so not part of the run state.
FileNameGate sFileNameGate;

FILE* OpenStream(const char* name, char mode) {
  const char* path = sFileNameGate ? sFileNameGate(name) : name;
  if (!path) return nullptr;
  return std::fopen(path, mode == 'w' ? "wb" : "rb");
}

// Without memory for the record the file is closed again: the run ends after the command anyway.
void Register(int32_t id, FILE* file, char mode) {
  FileRecord* record = static_cast<FileRecord*>(AllocateOrReport(sizeof(FileRecord)));
  if (!record) {
    std::fclose(file);
    return;
  }
  *record = {file, static_cast<uint16_t>(mode), 0};
  HT_Add(sFileState.files, nullptr, id, record);
}

// Opens a file under the lowest free id.
Variable OpenWithNewId(Variable* nameArg, char mode) {
  FILE* file = OpenStream(TextArg(nameArg), mode);
  if (!file) return UnsetResult();
  int32_t id = sFileState.freeIdHint;
  // Ends: there are fewer open files than ids.
  while (HT_Exists(sFileState.files, nullptr, id)) ++id;
  sFileState.freeIdHint = id + 1;
  Register(id, file, mode);
  return NumberResult(id);
}

Variable OpenWithGivenId(Variable* args, char mode, const char* commandName) {
  int32_t id = IntArg(&args[0]);
  if (HT_Exists(sFileState.files, nullptr, id)) {
    RuntimeError("File %d is already in use (%s)", id, commandName);
    return UnsetResult();
  }
  FILE* file = OpenStream(TextArg(&args[1]), mode);
  if (file) Register(id, file, mode);
  return UnsetResult();
}

// The open file of an id in the mode a command needs, or null after reporting why not.
FileRecord* FileFor(Variable* idArg, char mode, const char* commandName) {
  int32_t id = IntArg(idArg);
  auto* record = static_cast<FileRecord*>(HT_Get(sFileState.files, nullptr, id));
  if (!record) {
    RuntimeError("File %d doesn't exist (%s)", id, commandName);
    return nullptr;
  }
  if (record->mode != mode) {
    RuntimeError(mode == 'r' ? "File %d is write only (%s)" : "File %d is read only (%s)", id,
                 commandName);
    return nullptr;
  }
  return record;
}

// A growing byte buffer for the readers; the result is handed over as a string (which ends at a
// 0 byte read from the file).
// When it cannot grow it stops taking bytes and `full` is set (the out-of-memory flag is up, so
// the run ends after the command).
struct ByteBuffer {
  char* bytes = nullptr;
  size_t length = 0;
  size_t capacity = 0;
  bool full = false;

  // False when the byte could not be stored.
  bool Append(int c) {
    if (length + 1 >= capacity) {
      size_t grown = capacity ? CheckedMultiply(capacity, 2) : 64;
      char* bigger = ResizeStringBuffer(bytes, grown);
      if (!bigger) {
        full = true;
        return false;
      }
      bytes = bigger;
      capacity = grown;
    }
    bytes[length++] = static_cast<char>(c);
    return true;
  }
  // The text as a string, or null when memory ran out.
  char* Release() {
    if (full || !Append('\0')) return nullptr;
    char* out = FinishString(bytes, length - 1);
    bytes = nullptr;
    return out;
  }
  ~ByteBuffer() { FreeStringBuffer(bytes); }
};

Variable TextResult(ByteBuffer& buffer) {
  char* text = buffer.Release();
  return text ? StringResult(text) : UnsetResult();
}

bool IsTokenSpace(int c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

void SYS_InitFiles() {
  if (sFileState.files) SYS_ReleaseFiles();
  sFileState.files = HT_Create(1);
  sFileState.freeIdHint = 0;
}

void SYS_ReleaseFiles() {
  HT_Free(sFileState.files, DeleteFile);
  sFileState.files = nullptr;
}

void DeleteFile(void* data) {
  auto* record = static_cast<FileRecord*>(data);
  if (!record) return;
  std::fclose(record->file);
  std::free(record);
}

void SYS_SetFileNameGate(FileNameGate gate) { sFileNameGate = gate; }

Variable CreateFile(int32_t, Variable* args) { return OpenWithNewId(&args[0], 'w'); }
Variable OpenFile(int32_t, Variable* args) { return OpenWithNewId(&args[0], 'r'); }

Variable CreateFileLegacy(int32_t, Variable* args) {
  return OpenWithGivenId(args, 'w', "SYS_CREATE_FILE_LEGACY");
}
Variable OpenFileLegacy(int32_t, Variable* args) {
  return OpenWithGivenId(args, 'r', "SYS_OPEN_FILE_LEGACY");
}

Variable FreeFile(int32_t, Variable* args) {
  int32_t id = IntArg(&args[0]);
  if (HT_Delete(sFileState.files, nullptr, id, DeleteFile) && id >= 0 &&
      id < sFileState.freeIdHint)
    sFileState.freeIdHint = id;
  return UnsetResult();
}

Variable FileExists(int32_t, Variable* args) {
  return NumberResult(HT_Exists(sFileState.files, nullptr, IntArg(&args[0])));
}

Variable FileWrite(int32_t, Variable* args) {
  FileRecord* record = FileFor(&args[0], 'w', "SYS_FILE_WRITE");
  if (record) std::fputs(TextArg(&args[1]), record->file);
  return UnsetResult();
}

Variable FileWriteLine(int32_t argc, Variable* args) {
  FileRecord* record = FileFor(&args[0], 'w', "SYS_FILE_WRITE_LINE");
  if (!record) return UnsetResult();
  if (argc >= 2) std::fputs(TextArg(&args[1]), record->file);
  std::fputc('\n', record->file);
  return UnsetResult();
}

Variable FileReadChar(int32_t, Variable* args) {
  FileRecord* record = FileFor(&args[0], 'r', "SYS_FILE_READ_CHAR");
  if (!record || record->eof) return UnsetResult();
  int c = std::fgetc(record->file);
  if (c == EOF) {
    record->eof = 1;
    return UnsetResult();
  }
  return NumberResult(c);
}

// The line feed is consumed and not stored; a last line that ends with one is followed by one
// empty line before the reads return UNSET.
Variable FileReadLine(int32_t, Variable* args) {
  FileRecord* record = FileFor(&args[0], 'r', "SYS_FILE_READ_LINE");
  if (!record || record->eof) return UnsetResult();
  ByteBuffer line;
  for (int c; (c = std::fgetc(record->file)) != '\n';) {
    if (c == EOF) {
      record->eof = 1;
      break;
    }
    if (!line.Append(c)) break;  // a line longer than memory: the rest stays unread
  }
  return TextResult(line);
}

// A token is a run of bytes up to a space, tab or line feed, or, when it starts with a double
// quote, the bytes up to the next double quote (no escapes). An empty quoted token reads as UNSET.
Variable FileRead(int32_t, Variable* args) {
  FileRecord* record = FileFor(&args[0], 'r', "SYS_FILE_READ");
  if (!record || record->eof) return UnsetResult();
  FILE* f = record->file;
  int c;
  do {
    c = std::fgetc(f);
  } while (IsTokenSpace(c));
  if (c == EOF) {
    record->eof = 1;
    return UnsetResult();
  }
  ByteBuffer token;
  bool quoted = c == '"';
  if (!quoted && !token.Append(c)) return UnsetResult();
  for (;;) {
    c = std::fgetc(f);
    if (c == EOF) {
      record->eof = 1;
      break;
    }
    if (quoted ? c == '"' : IsTokenSpace(c)) break;
    if (!token.Append(c)) break;
  }
  if (token.length == 0) return UnsetResult();
  return TextResult(token);
}
