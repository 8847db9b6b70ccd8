// mm_fnv_hash: the 64-bit FNV-1a hash of the bytes fed to it, in order:
// one number that tells whether what a search reads has changed.
#pragma once

#include <cstddef>
#include <cstdint>

struct mm_fnv_hash {
    static constexpr uint64_t OFFSET = 14695981039346656037ull;
    static constexpr uint64_t PRIME = 1099511628211ull;

    void add_bytes(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * PRIME;
    }
    template <typename T>
    void add(const T& v)
    {
        add_bytes(&v, sizeof v);
    }

    uint64_t value = OFFSET;
};
