#pragma once
#include "vdrive/read_cache.h"

// What a damaged sector looks like when read: some of its bytes changed,
// others each time, with the C2 pointer bit of every changed byte set.
namespace vdrive {

// Changes the block as the given read of it (1, 2, ...) meets the damage
// and sets the C2 bit of each byte it changed.
void damageRead(ReadBlock& block, int lba, long long readNumber);

// Every 97th byte inverted: the same wrong bytes at every read, as an error
// the drive's correction missed (no C2 pointers).
void miscorrect(ReadBlock& block);

} // namespace vdrive
