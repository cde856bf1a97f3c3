// Drawing commands: arguments in, WIN_ drawing wrappers out.
#include "commands/drawing_commands.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "commands/command_args.h"
#include "commands/run_state.h"
#include "vm/collector.h"
#include "vm/errors.h"
#include "window/windowing.h"

namespace {

// The polygon point buffer (run_state.h).
std::vector<int32_t>& sPoints = gSys.drawing.points;

// A colour component: truncated, then clamped to 0-255.
int32_t ChannelArg(Variable* arg) { return std::clamp(IntArg(arg), 0, 255); }

// Reads the point table into sPoints; returns the number of (x, y) pairs.
int32_t ReadPoints(const HashTable* table) {
  sPoints.clear();
  // Keys 0, 1, 2, ... are consecutive, so there are never more values than entries.
  sPoints.reserve(static_cast<size_t>(std::max(HT_EntryCount(table), 0)));
  for (int32_t key = 0; key < std::numeric_limits<int32_t>::max(); ++key) {
    const HashEntry* entry = HT_Find(table, nullptr, key);
    if (!entry) break;
    sPoints.push_back(renv::ToInt32(NumberOf(TableValue(entry))));  // the table itself is left as it is
  }
  return static_cast<int32_t>(sPoints.size() / 2);
}

}  // namespace

// ---- Target, colour and clipping ---------------------------------------------------------------

Variable SetImage(int32_t, Variable* args) {
  if (!WIN_SetImage(IntArg(&args[0]))) RuntimeError("Image does not exist (SYS_SET_IMAGE)");
  return UnsetResult();
}

Variable SetImageClipRect(int32_t, Variable* args) {
  WIN_SetClipRect(WIN_CurrentImage(), IntArg(&args[0]), IntArg(&args[1]), IntArg(&args[2]),
                  IntArg(&args[3]));
  return UnsetResult();
}

Variable ClearImageClipRect(int32_t, Variable*) {
  WIN_ClearClipRect(WIN_CurrentImage());
  return UnsetResult();
}

Variable SetColor(int32_t argc, Variable* args) {
  int32_t r = ChannelArg(&args[0]);
  int32_t g = ChannelArg(&args[1]);
  int32_t b = ChannelArg(&args[2]);
  int32_t a = argc >= 4 ? ChannelArg(&args[3]) : 255;
  WIN_SetColor(r, g, b, a);
  return UnsetResult();
}

Variable Cls(int32_t, Variable*) {
  WIN_Cls();
  return UnsetResult();
}

// ---- Pixels and shapes ---------------------------------------------------------------------------

Variable SetPixel(int32_t, Variable* args) {
  WIN_SetPixel(IntArg(&args[0]), IntArg(&args[1]));
  return UnsetResult();
}

// The same command as SetPixel: the colour is stored, not blended.
Variable DrawPixel(int32_t argc, Variable* args) { return SetPixel(argc, args); }

Variable GetPixel(int32_t, Variable* args) {
  uint8_t r, g, b, a;
  if (!WIN_GetPixel(IntArg(&args[0]), IntArg(&args[1]), &r, &g, &b, &a)) return UnsetResult();
  HashTable* table = NewHashTable(4);
  if (!table) return UnsetResult();  // out of memory: the run stops after the command
  AddNumberEntry(table, nullptr, 0, r);
  AddNumberEntry(table, nullptr, 1, g);
  AddNumberEntry(table, nullptr, 2, b);
  AddNumberEntry(table, nullptr, 3, a);
  return TableResult(table);
}

Variable DrawLine(int32_t, Variable* args) {
  WIN_DrawLine(IntArg(&args[0]), IntArg(&args[1]), IntArg(&args[2]), IntArg(&args[3]));
  return UnsetResult();
}

Variable DrawRect(int32_t argc, Variable* args) {
  int32_t x = IntArg(&args[0]);
  int32_t y = IntArg(&args[1]);
  int32_t w = IntArg(&args[2]);
  int32_t h = IntArg(&args[3]);
  if (argc >= 5 && IntArg(&args[4]) != 0)
    WIN_FillRect(x, y, w, h);
  else
    WIN_DrawRect(x, y, w, h);
  return UnsetResult();
}

Variable DrawEllipse(int32_t, Variable*) { return UnsetResult(); }

Variable DrawPolygon(int32_t argc, Variable* args) {
  if (args[0].type != TBL) return UnsetResult();
  int32_t count = ReadPoints(args[0].table);
  // A negative count draws nothing, like an empty table.
  if (argc >= 3) count = std::clamp(IntArg(&args[2]), 0, count);
  bool fill = argc >= 2 && IntArg(&args[1]) != 0;
  if (fill)
    WIN_FillPolygon(count, sPoints.data());
  else
    WIN_DrawPolygon(count, sPoints.data());
  return UnsetResult();
}

Variable DrawVRaster(int32_t, Variable* args) {
  WIN_DrawVRaster(IntArg(&args[0]), IntArg(&args[1]), IntArg(&args[2]), IntArg(&args[3]),
                  FloatArg(&args[4]), FloatArg(&args[5]), FloatArg(&args[6]), FloatArg(&args[7]));
  return UnsetResult();
}

Variable DrawHRaster(int32_t, Variable* args) {
  WIN_DrawHRaster(IntArg(&args[0]), IntArg(&args[1]), IntArg(&args[2]), IntArg(&args[3]),
                  FloatArg(&args[4]), FloatArg(&args[5]), FloatArg(&args[6]), FloatArg(&args[7]));
  return UnsetResult();
}

// ---- Images -----------------------------------------------------------------------------------------

Variable DrawImage(int32_t argc, Variable* args) {
  int32_t id = IntArg(&args[0]);
  int32_t x = IntArg(&args[1]);
  int32_t y = IntArg(&args[2]);
  if (argc == 3) {
    WIN_DrawImage(id, x, y);
  } else if (argc == 4) {
    WIN_DrawImageCel(id, x, y, IntArg(&args[3]));
  } else {
    WIN_DrawImageRect(id, x, y, IntArg(&args[3]), IntArg(&args[4]), IntArg(&args[5]),
                      IntArg(&args[6]));
  }
  return UnsetResult();
}
