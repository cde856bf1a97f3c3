// Finding the program image appended to an executable.
#pragma once

#include <cstdio>

// Reads `file` from its current position to the first occurrence of the marker "Q2XBW8j". True
// with the file positioned on the first byte behind it (the image); false at the end of the file.
// The result is that of a byte-by-byte scan with a seven-byte sliding window, including a marker
// whose first bytes follow a partial marker. This code compares against the packed marker and
// never holds it as one contiguous string (the scan takes the first occurrence in the file).
bool RENV_FindImage(FILE* file);
