#include "platform/system/mm_memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The C library's allocator already hands out blocks aligned for max_align_t,
// which is 16 bytes on every target this program builds for; realloc then
// keeps the alignment without an extra copy.
static_assert(alignof(std::max_align_t) >= MM_ALIGNMENT, "malloc alignment below 16 bytes: write an aligned allocator here");

static void* mm_checked(void* block, size_t size)
{
    if (!block && size) {
        fprintf(stderr, "mm_memory: out of memory (%zu bytes)\n", size);
        abort();
    }
    return block;
}

void* mm_aligned_alloc(size_t size)
{
    if (!size)
        return nullptr;
    return mm_checked(malloc(size), size);
}

void* mm_aligned_realloc(void* block, size_t size)
{
    if (!size) {
        free(block);
        return nullptr;
    }
    return mm_checked(realloc(block, size), size);
}

void mm_aligned_free(void* block)
{
    free(block);
}
