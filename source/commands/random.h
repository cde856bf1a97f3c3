// The seeded pseudo-random generator: Rnd (7) and Randomize (8).
//
// A 32-bit linear congruential generator (state * 1103515245 + 12345 mod 2^32) that yields 15-bit
// draws (state >> 16 & 32767). Every run starts from state 1, so a program without Randomize sees
// the same sequence each time.
#pragma once

#include <cstdint>

#include "vm/value.h"

// Back to state 1 (SYS_Init: every run starts the same sequence).
void SYS_ResetRandom();
// Advances the generator and returns the draw, 0 to 32767.
int32_t SYS_NextRandom();

// Rnd(): a fraction 0 <= x < 1 in steps of 1/32768. Rnd(n): 0..n-1 for n > 0, n+1..0 for n < 0,
// 0 for n = 0 (n floored). Rnd(a, b): floor(min) .. floor(max) inclusive. Bounds are floored into
// 64 bits (saturating), so ranges of any width are defined; from a range wider than 32768 values
// only its lowest 32768 can occur.
Variable Rnd(int32_t argc, Variable* args);
// Randomize(seed): the state becomes floor(seed) as a 64-bit integer reduced to its low 32 bits.
Variable Randomize(int32_t argc, Variable* args);
