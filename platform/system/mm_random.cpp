/*
 * Provides a repeatable generator with one shared state, and separate system entropy that ignores
 * the seed.
 */
#include "platform/system/mm_random.h"

#include <errno.h>
#include <string.h>
#include <sys/random.h>

static uint32_t g_rand_state = 1;

int mm_rand()
{
    // Unsigned overflow wraps modulo 2^32, as the sequence requires. From state 1 the next state
    // is 2745024, which returns 41.
    g_rand_state = g_rand_state * 214013u + 2531011u;
    return int((g_rand_state >> 16) & 0x7FFFu);
}

void mm_srand(uint32_t seed)
{
    g_rand_state = seed;
}

bool mm_random_bytes(uint8_t out[16])
{
    size_t filled = 0;
    while (filled < 16) {
        ssize_t got = getrandom(out + filled, 16 - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            memset(out, 0, 16);
            return false;
        }
        filled += size_t(got);
    }
    return true;
}
