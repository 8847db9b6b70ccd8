// 16-byte aligned heap blocks for every engine string, container and pool.
//
// mm_aligned_alloc(0) returns null. mm_aligned_realloc keeps the contents up
// to the smaller of the two sizes; a null block acts as an allocation and a
// size of 0 frees and returns null. Allocation failure ends the program:
// no caller handles it. Thread-safe.
#pragma once

#include <cstddef>

constexpr size_t MM_ALIGNMENT = 16;

void* mm_aligned_alloc(size_t size);
void* mm_aligned_realloc(void* block, size_t size);
void mm_aligned_free(void* block);
