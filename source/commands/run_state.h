// Everything the system commands remember during a run, in one record. Internal to
// source/commands.
//
// None of it may reach the next run in the same process: SYS_Init starts every run with
// SYS_ResetRunState, which closes what an earlier run left open and puts the whole record back to
// the values below. Each group's own reset (SYS_InitInput, SYS_InitFiles, ...) resets its part,
// for the tests that drive one group alone. What a process sets up once -- the pump hooks and the
// file-name gate, both installed before SYS_Init by tests and fuzzers -- is not run state and is
// kept where it is set.
#pragma once

#include <cstdint>
#include <vector>

#include "commands/input_state.h"

struct HashTable;

// pacing.cpp
struct SysPacingState {
  int32_t startSec = 0;       // the clock's origin, whole seconds of the monotonic clock
  int64_t nextFrameTime = 0;  // clock value at which the current frame period ends
  int32_t framesSkipped = 0;  // late pacer calls since the last forced "on time"
};

// input_state.cpp. Invariant: 0 <= inkeyHead, inkeyTail < kInkeyRingSize, and head == tail means
// empty.
struct SysInputState {
  uint8_t keyDown[kKeyCount]{};
  int32_t inkeyBuffer[kInkeyRingSize]{};
  int32_t inkeyHead = 0;
  int32_t inkeyTail = 0;
  int32_t mouseX = 0;
  int32_t mouseY = 0;
  int32_t mouseButton[kMouseButtonCount + 1]{};  // the buttons, then the wheel (kWheelSlot)
  int32_t mouseButtonCache[kMouseButtonCount]{};
};

// files.cpp. The registry owns its records (and their open streams).
struct SysFileState {
  HashTable* files = nullptr;
  // Every id in 0 .. freeIdHint - 1 is in use, so the search for the lowest free id starts here:
  // a program that keeps opening files finds its next id at once instead of rescanning from 0.
  int32_t freeIdHint = 0;
};

// random.cpp: the generator's state; every run draws the same sequence until Randomize.
struct SysRandomState {
  uint32_t next = 1;
};

// window_text.cpp: text goes to the console until SetWindow.
struct SysTextState {
  int32_t hasWindow = 0;
  int32_t justification = -1;
};

// drawing_commands.cpp: the polygon point buffer, x and y alternating. It grows to the largest
// table drawn so far, so that a polygon of any size is drawn whole and nothing is written past it.
struct SysDrawingState {
  std::vector<int32_t> points;
};

struct SysRunState {
  SysPacingState pacing;
  SysInputState input;
  SysFileState files;
  SysRandomState random;
  SysTextState text;
  SysDrawingState drawing;
};

// The module's one instance (run_state.cpp).
extern SysRunState gSys;

// Closes the files an earlier run left open, puts the record back to its initial values, takes
// the clock origin and creates the empty file registry (SYS_Init).
void SYS_ResetRunState();
