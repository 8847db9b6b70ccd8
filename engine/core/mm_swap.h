// Exchanges two records in place as raw bytes.
//
// No constructor, assignment or destructor runs, so the exchange costs two
// copies of the bytes and cannot allocate. Valid for every type the engine's
// containers may move as bytes (records, strings, arrays); not for a type
// holding pointers into itself (mm_map).
#pragma once

#include <cstring>

template <typename T>
inline void mm_swap(T& a, T& b)
{
    alignas(T) unsigned char held[sizeof(T)];
    memcpy(held, static_cast<const void*>(&a), sizeof(T));
    memmove(static_cast<void*>(&a), static_cast<const void*>(&b), sizeof(T));
    memcpy(static_cast<void*>(&b), held, sizeof(T));
}
