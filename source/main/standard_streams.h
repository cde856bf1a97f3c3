// The console runner's standard descriptors: kept out of the program's files, and checked at the
// end of the run.
#pragma once

// A standard descriptor (0, 1, 2) that the process was started without is taken by /dev/null, so
// that the first file the program opens cannot become its standard output. Standard output gets a
// read-only /dev/null: writing to it fails, and the run ends as for any lost output; standard input
// reads as empty, standard error swallows what is written.
void ReserveStandardDescriptors();

// Flushes standard output; false when anything written there during the process was lost.
bool StandardOutputIntact();
