#include "vm/marker.h"

#include "vm/instruction.h"

bool RENV_FindImage(FILE* file) {
  unsigned char window[kMarkerLength] = {};
  int c;
  while ((c = std::getc(file)) != EOF) {
    for (int i = 0; i + 1 < kMarkerLength; ++i) window[i] = window[i + 1];
    window[kMarkerLength - 1] = static_cast<unsigned char>(c);
    if (window[0] == kMarker0 && window[1] == kMarker1 && window[2] == kMarker2 && window[3] == kMarker3 &&
        window[4] == kMarker4 && window[5] == kMarker5 && window[6] == kMarker6) {
      return true;
    }
  }
  return false;
}
