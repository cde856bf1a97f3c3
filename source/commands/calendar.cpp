// DateTime and Time over localtime_r and mktime.
#include "commands/calendar.h"

#include <climits>
#include <ctime>

#include "commands/command_args.h"
#include "vm/collector.h"

namespace {

// A broken-down field from an argument: the value minus the field's origin (1900 for the year, 1
// for the month), saturated into int so that no program number overflows the conversion.
int FieldArg(Variable* arg, int64_t origin) {
  int64_t v = Int64Arg(arg);
  if (v < INT_MIN) v = INT_MIN;  // also keeps the subtraction below from overflowing
  v -= origin;
  if (v < INT_MIN) return INT_MIN;
  if (v > INT_MAX) return INT_MAX;
  return static_cast<int>(v);
}


}  // namespace

Variable DateTime(int32_t argc, Variable* args) {
  time_t t;
  if (argc >= 1) {
    t = static_cast<time_t>(Int64Arg(&args[0]));
  } else {
    t = time(nullptr);
  }
  tm local{};
  // Times the platform cannot represent (years beyond int) give no broken-down time: the command
  // then returns UNSET rather than a table of garbage.
  if (!localtime_r(&t, &local)) return UnsetResult();

  HashTable* table = NewHashTable(8);
  if (!table) return UnsetResult();  // out of memory: the run stops after the command
  AddNumberEntry(table, "year", 0, local.tm_year + 1900);
  AddNumberEntry(table, "month", 0, local.tm_mon + 1);
  AddNumberEntry(table, "day", 0, local.tm_mday);
  AddNumberEntry(table, "hour", 0, local.tm_hour);
  AddNumberEntry(table, "minute", 0, local.tm_min);
  AddNumberEntry(table, "second", 0, local.tm_sec);
  AddNumberEntry(table, "wday", 0, local.tm_wday == 0 ? 7 : local.tm_wday);
  AddNumberEntry(table, "yday", 0, local.tm_yday + 1);
  return TableResult(table);
}

Variable Time(int32_t argc, Variable* args) {
  if (argc == 0) return NumberResult(static_cast<double>(time(nullptr)));
  tm local{};
  local.tm_year = FieldArg(&args[0], 1900);
  local.tm_mon = argc >= 2 ? FieldArg(&args[1], 1) : 0;
  local.tm_mday = argc >= 3 ? FieldArg(&args[2], 0) : 1;
  local.tm_hour = argc >= 4 ? FieldArg(&args[3], 0) : 0;
  local.tm_min = argc >= 5 ? FieldArg(&args[4], 0) : 0;
  local.tm_sec = argc >= 6 ? FieldArg(&args[5], 0) : 0;
  local.tm_isdst = -1;  // not known: the platform decides
  return NumberResult(static_cast<double>(mktime(&local)));
}
