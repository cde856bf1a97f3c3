// Allocation of hash entries, private to the hash table module.
//
// Inserting into a table is on the interpreter's hot path (object fields, array elements), so
// entries are recycled through small per-thread free lists instead of going to malloc every time.
// A string key of up to kInlineKeyBytes bytes (terminator included) lives in the same block as its
// entry; longer keys get a block of their own. Every block is a malloc block, so a list that is
// full simply frees. Under AddressSanitizer nothing is recycled, so that a use of a deleted entry
// is still caught.
#pragma once

#include <cstdint>

#include "hash_table/hash_table.h"

constexpr uint32_t kInlineKeyBytes = 32;

// A new entry with a copy of str (null for an integer key); next is null.
HashEntry* AllocateEntry(const char* str, int32_t key, void* data);
// Frees an entry made by AllocateEntry and its key.
void ReleaseEntry(HashEntry* entry);
