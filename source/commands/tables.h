// Table commands 21-27: membership, deleting keys and values, clearing, inserting.
//
// Array-like tables keep values under consecutive integer keys; TblFreeKey, TblFreeValue and
// TblInsert keep such runs unbroken by shifting values between keys. A key argument selects the
// key kind by its own type: NUM is an integer key (truncated), STR a string key, anything else no
// key. Commands that free entries refuse a table an iterator is walking (lockCount != 0) with
// "Table is locked (...)", so a running loop never sees a freed entry.
#pragma once

#include <cstdint>

#include "vm/value.h"

Variable TblHasKey(int32_t argc, Variable* args);    // (table, key) -> 1/0
// (table, value) -> 1/0; on a non-table the equality of the two arguments.
Variable TblHasValue(int32_t argc, Variable* args);
Variable TblFreeKey(int32_t argc, Variable* args);   // (table, key)
Variable TblFreeValue(int32_t argc, Variable* args); // (table, value)
Variable TblClear(int32_t argc, Variable* args);     // (table)
// (table, index, value), exactly three arguments. When the run of keys from index reaches key
// 2147483647 there is no key to shift into: the table is left unchanged.
Variable TblInsert(int32_t argc, Variable* args);

