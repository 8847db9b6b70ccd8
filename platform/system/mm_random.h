// Random numbers.
//
// mm_rand/mm_srand are the classic runtime generator, kept bit-exact because
// the order and values of the world's draws are part of its behaviour:
// state starts at 1; each draw does state = state * 214013 + 2531011 and
// returns (state >> 16) & 0x7FFF, so results lie in 0..MM_RAND_MAX.
// The state is process-wide and only the main thread draws from it.
//
// mm_random_bytes fills 16 bytes from the system's entropy source for the
// install identifier; it returns false (and leaves the bytes zero) when the
// source fails.
#pragma once

#include <cstdint>

constexpr int MM_RAND_MAX = 0x7FFF;

int mm_rand();
void mm_srand(uint32_t seed);

bool mm_random_bytes(uint8_t out[16]);
