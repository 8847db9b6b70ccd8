// The sound engine's own string, in 8-bit (stringc) and 16-bit (stringw)
// units.
//
// A string owns one zero-terminated block of `allocated` units, of which
// `used` are in use including the terminator, so an empty string has used 1.
// Assigning copies into a block of exactly the new size; appending grows the
// block to exactly what is needed. Texts of the other unit width are taken
// unit by unit: 16-bit units keep only their low byte in an 8-bit string,
// bytes become the units 0..255 in a 16-bit string.
//
// The order of strings (operator <) is the order of the engine's source names:
// units compared as signed values, the first difference decides, and of two
// strings where one is a prefix of the other the shorter comes first.
//
// Plain value type; not shared between threads without the engine's lock.
#pragma once

#include "sound/base/sndAllocator.h"

#include <cassert>
#include <cstring>
#include <type_traits>

namespace snd {

template <typename T>
class string {
public:
    string()
    {
        data = allocator.allocateElements(1);
        data[0] = 0;
    }

    string(const string& other)
    {
        data = allocator.allocateElements(other.used);
        memcpy(data, other.data, size_t(other.used) * sizeof(T));
        allocated = used = other.used;
    }

    template <typename U>
    explicit string(const U* text) : string()
    {
        assign(text);
    }

    ~string() { allocator.deallocate(data); }

    string& operator=(const string& other)
    {
        assign(other);
        return *this;
    }

    // A null text empties the string; the string's own text changes nothing.
    template <typename U>
    void assign(const U* text)
    {
        if (!text) {
            used = 1;
            data[0] = 0;
            return;
        }
        if (static_cast<const void*>(text) == static_cast<const void*>(data))
            return;
        int length = textLength(text);
        // The new block is filled before the old one goes, so a text that
        // points into this string is still readable while it is copied.
        T* block = allocator.allocateElements(length + 1);
        for (int i = 0; i < length; ++i)
            block[i] = convertUnit(text[i]);
        block[length] = 0;
        allocator.deallocate(data);
        data = block;
        allocated = used = length + 1;
    }

    void assign(const string& other)
    {
        if (&other == this)
            return;
        T* block = allocator.allocateElements(other.used);
        memcpy(block, other.data, size_t(other.used) * sizeof(T));
        allocator.deallocate(data);
        data = block;
        allocated = used = other.used;
    }

    void append(const T* text)
    {
        if (text)
            appendUnits(text, textLength(text));
    }

    void append(const string& other) { appendUnits(other.data, other.used - 1); }

    // A block of n units (at least 1); a shorter block cuts the text and keeps
    // it terminated.
    void reallocate(int n)
    {
        assert(n >= 1 && "snd::string::reallocate needs room for the terminator: pass 1 or more");
        T* block = allocator.allocateElements(n);
        int kept = used < n ? used : n;
        memcpy(block, data, size_t(kept) * sizeof(T));
        if (n < used) {
            used = n;
            block[n - 1] = 0;
        }
        allocator.deallocate(data);
        data = block;
        allocated = n;
    }

    // Only 'A' to 'Z' change; every other unit, bytes above 127 included, stays.
    void lowerCase()
    {
        for (int i = 0; i < used - 1; ++i) {
            if (data[i] >= 'A' && data[i] <= 'Z')
                data[i] = T(data[i] + 32);
        }
    }

    // Index of the first occurrence of text, or -1 when text is null, empty
    // or not found.
    int find(const T* text) const
    {
        if (!text || !text[0])
            return -1;
        int length = textLength(text);
        for (int start = 0; start <= used - 1 - length; ++start) {
            int i = 0;
            while (i < length && data[start + i] == text[i])
                ++i;
            if (i == length)
                return start;
        }
        return -1;
    }

    bool operator<(const string& other) const
    {
        using signed_unit = std::make_signed_t<T>;
        for (int i = 0; i < used - 1 && i < other.used - 1; ++i) {
            if (data[i] != other.data[i])
                return signed_unit(data[i]) < signed_unit(other.data[i]);
        }
        return used < other.used;
    }

    bool operator==(const string& other) const { return !(*this < other) && !(other < *this); }
    bool operator!=(const string& other) const { return !(*this == other); }

    const T* c_str() const { return data; }
    // Units in use without the terminator.
    int size() const { return used - 1; }
    int getAllocated() const { return allocated; }

private:
    template <typename U>
    static int textLength(const U* text)
    {
        int length = 0;
        while (text[length])
            ++length;
        return length;
    }

    template <typename U>
    static T convertUnit(U unit)
    {
        if (sizeof(U) > sizeof(T))
            return T(unit & 0xFF);
        return T(std::make_unsigned_t<U>(unit));
    }

    void appendUnits(const T* text, int length)
    {
        int newUsed = used + length;
        if (allocated < newUsed) {
            // Copy before freeing: text may point into this string.
            T* block = allocator.allocateElements(newUsed);
            memcpy(block, data, size_t(used - 1) * sizeof(T));
            memcpy(block + used - 1, text, size_t(length) * sizeof(T));
            allocator.deallocate(data);
            data = block;
            allocated = newUsed;
        } else {
            memmove(data + used - 1, text, size_t(length) * sizeof(T));
        }
        data[newUsed - 1] = 0;
        used = newUsed;
    }

    T* data = nullptr;
    int allocated = 1;
    int used = 1;
    sndAllocator<T> allocator;
};

using stringc = string<char>;
using stringw = string<char16_t>;

} // namespace snd
