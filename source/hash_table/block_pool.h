// Recycled small blocks: the allocator behind hash entries, tables, small bucket arrays and the
// heap Variables of table values.
//
// Program tables are created and dropped by the thousand (objects, temporaries, the collector's
// sweeps), so their small pieces go through per-thread free lists of three block sizes instead of
// straight back to malloc. Every block is an ordinary malloc block: a full list simply frees, a
// block may be given back on another thread, and a block from plain malloc may be given to the
// pool (or a pool block to free()) as long as its size class is right. Under AddressSanitizer
// nothing is kept, so a use after free is still caught.
#pragma once

#include <cstddef>

enum class BlockSize : unsigned char {
  k16 = 0,  // a Variable
  k32 = 1,  // a HashEntry, a HashTable, bucket arrays of up to 4 heads
  k64 = 2,  // a HashEntry with its key inline, bucket arrays of up to 8 heads
};

constexpr size_t BlockBytes(BlockSize s) { return size_t{16} << static_cast<unsigned>(s); }

// A block of at least BlockBytes(s) bytes, uninitialised. Never null: running out of memory raises
// the flag of common/allocation.h (see AllocateOrExit there).
void* PoolTake(BlockSize s);
// Gives a block of size class s back (null is ignored).
void PoolGive(BlockSize s, void* block);
