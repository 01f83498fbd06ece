// The digests of our extended type's outcomes on the fixed stream of pairs,
// recorded from the x87 unit: of all of them, and of each block of
// digest_block pairs in order.
#pragma once

#include <cstddef>
#include <cstdint>

const uint64_t recorded_digest = 6197697263537786361u;
const std::size_t digest_block = 256;
extern const std::size_t recorded_block_count;
extern const uint64_t recorded_blocks[];
