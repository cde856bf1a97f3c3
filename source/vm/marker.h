// Finding the program image appended to an executable.
#pragma once

#include <cstdio>

// Reads `file` from its current position one byte at a time, keeping the last seven bytes in a
// window that starts as seven zero bytes, until the window equals the marker "Q2XBW8j" (oldest byte
// first). True with the file positioned on the first byte of the image; false at the end of the
// file. The marker is compared byte by byte against separate constants, so this code never holds
// it as one contiguous string (the scan takes the first occurrence in the file).
bool RENV_FindImage(FILE* file);
