/*
 * Keeps text in one heap buffer whose size follows the text. Constructors and edits work out the
 * bytes needed, NUL included, and hand that to set_capacity_for, which alone allocates or moves
 * the buffer; then they write the bytes, the length and the NUL. Since the buffer can move when
 * text gets shorter too, a pointer taken from data() may not outlive an edit.
 */
#include "engine/core/mm_string.h"

#include "engine/core/mm_array.h"
#include "platform/system/mm_memory.h"
#include "engine/core/mm_utf8.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

static const uint32_t MM_STRING_MIN_CAPACITY = 32;
// Keeps lengths at 2^31 - 1 or less, so the index rfind returns fits an int32_t.
static const uint64_t MM_STRING_MAX_CAPACITY = uint64_t(1) << 31;

static uint32_t mm_string_capacity_for(uint64_t need)
{
    if (need > MM_STRING_MAX_CAPACITY)
        mm_capacity_overflow("mm_string");
    if (need <= MM_STRING_MIN_CAPACITY)
        return MM_STRING_MIN_CAPACITY;
    // Using need - 1 lets an exact power map to itself: 64 gives 64 (63 has 58 leading zeros, so 1
    // << 6), while 65 gives 128. The floor above keeps the argument off 0, for which the builtin
    // is undefined.
    return uint32_t(uint64_t(1) << (64 - __builtin_clzll(need - 1)));
}

// Where text lies in [data, data + capacity), its offset; else -1. Callers use
// it to find the text again after a reallocation has moved the buffer.
static int64_t mm_string_offset_in(const char* data, uint32_t capacity, const char* text)
{
    uintptr_t begin = reinterpret_cast<uintptr_t>(data);
    uintptr_t at = reinterpret_cast<uintptr_t>(text);
    if (at < begin || at >= begin + capacity)
        return -1;
    return int64_t(at - begin);
}

mm_string::mm_string()
    : m_data(nullptr), m_length(0), m_capacity(0)
{
    // With the capacity still 0 this cannot return early, so a buffer exists before the NUL is
    // written.
    set_capacity_for(1);
    m_data[0] = 0;
}

mm_string::mm_string(const char* text)
    : m_data(nullptr), m_length(0), m_capacity(0)
{
    assert(text && "mm_string: constructed from a null text; pass \"\" for an empty string");
    size_t length = strlen(text);
    set_capacity_for(uint64_t(length) + 1);
    memcpy(m_data, text, length + 1);
    m_length = uint32_t(length);
}

mm_string::mm_string(const mm_string& other)
    : m_data(nullptr), m_length(0), m_capacity(0)
{
    set_capacity_for(uint64_t(other.m_length) + 1);
    memcpy(m_data, other.m_data, size_t(other.m_length) + 1);
    m_length = other.m_length;
}

mm_string::~mm_string()
{
    mm_aligned_free(m_data);
    m_data = nullptr;
    m_length = 0;
    m_capacity = 0;
}

mm_string& mm_string::operator=(const mm_string& other)
{
    if (this == &other)
        return *this;
    // Asks for the other string's capacity, which already follows the rule for its length, so both
    // end up equal in size.
    set_capacity_for(other.m_capacity);
    memcpy(m_data, other.m_data, size_t(other.m_length) + 1);
    m_length = other.m_length;
    return *this;
}

void mm_string::assign(const char* text)
{
    assert(text && "mm_string::assign: null text; pass \"\" to empty the string");
    size_t length = strlen(text);
    if (mm_string_offset_in(m_data, m_capacity, text) >= 0) {
        // The text is our own tail: bring it to the front before a shrinking
        // reallocation can cut it off.
        memmove(m_data, text, length + 1);
        set_capacity_for(uint64_t(length) + 1);
    } else {
        set_capacity_for(uint64_t(length) + 1);
        memcpy(m_data, text, length + 1);
    }
    m_length = uint32_t(length);
}

void mm_string::push_back(char c)
{
    // One byte for c and one for the NUL: at length 31 the need is 33 and the buffer grows from 32
    // to 64.
    set_capacity_for(uint64_t(m_length) + 2);
    m_data[m_length] = c;
    ++m_length;
    m_data[m_length] = 0;
}

void mm_string::pop_back()
{
    if (!m_length)
        return;
    --m_length;
    // Going from length 32 to 31 makes the need 32, so a 64-byte buffer drops to 32 and the NUL
    // lands in its last byte, over the removed character.
    set_capacity_for(uint64_t(m_length) + 1);
    m_data[m_length] = 0;
}

mm_string mm_string::operator+(const mm_string& other) const
{
    mm_string sum;
    sum.set_capacity_for(uint64_t(m_length) + other.m_length + 1);
    memcpy(sum.m_data, m_data, m_length);
    memcpy(sum.m_data + m_length, other.m_data, size_t(other.m_length) + 1);
    sum.m_length = m_length + other.m_length;
    return sum;
}

mm_string& mm_string::operator+=(const mm_string& other)
{
    append_bytes(other.m_data, other.m_length);
    return *this;
}

void mm_string::append(const char* text)
{
    assert(text && "mm_string::append: null text");
    size_t length = strlen(text);
    if (length > UINT32_MAX)
        mm_capacity_overflow("mm_string");
    append_bytes(text, uint32_t(length));
}

void mm_string::append(const char* bytes, uint32_t n)
{
    assert((bytes || !n) && "mm_string::append: null bytes");
    if (n)
        append_bytes(bytes, n);
}

void mm_string::append_utf8(uint32_t code_point)
{
    unsigned char bytes[4];
    uint32_t count = 0;
    mm_utf8_encode(code_point, bytes, &count);
    for (uint32_t i = 0; i < count; ++i)
        push_back(char(bytes[i]));
}

void mm_string::resize(uint32_t n)
{
    set_capacity_for(uint64_t(n) + 1);
    m_length = n;
    m_data[n] = 0;
}

int32_t mm_string::rfind(const char* text, uint32_t position, uint32_t n) const
{
    if (position > m_length)
        position = m_length;
    if (position < n)
        return -1;
    // A match must end by position, so i runs from position - n down to 0; the check above keeps
    // the subtraction from wrapping. In "a/b/c" with position 5, "/" (n = 1) is tried at 4, then
    // found at 3. With n = 0 the result is position itself.
    for (uint32_t i = position - n + 1; i-- > 0;) {
        if (!memcmp(m_data + i, text, n))
            return int32_t(i);
    }
    return -1;
}

mm_string mm_string::substr(int32_t n) const
{
    uint32_t length = (n < 0 || uint32_t(n) > m_length) ? m_length : uint32_t(n);
    mm_string part;
    part.set_capacity_for(uint64_t(length) + 1);
    memcpy(part.m_data, m_data, length);
    part.m_data[length] = 0;
    part.m_length = length;
    return part;
}

float mm_string::to_float() const
{
    if (!m_length)
        return 0.0f;
    return float(atof(m_data));
}

void mm_string::set_capacity_for(uint64_t need)
{
    // The common case of appends: the need still falls in the buffer's own
    // band of the rule, (capacity / 2, capacity], or under the 32-byte floor.
    if (need <= m_capacity && (need > m_capacity / 2 || m_capacity == MM_STRING_MIN_CAPACITY))
        return;
    uint32_t capacity = mm_string_capacity_for(need);
    if (capacity == m_capacity)
        return;
    m_data = static_cast<char*>(mm_aligned_realloc(m_data, capacity));
    m_capacity = capacity;
}

void mm_string::append_bytes(const char* bytes, uint32_t n)
{
    // Must come before the resize: once the buffer has moved, bytes no longer points at the text
    // and only the offset can locate it.
    int64_t offset = mm_string_offset_in(m_data, m_capacity, bytes);
    set_capacity_for(uint64_t(m_length) + n + 1);
    if (offset >= 0)
        bytes = m_data + offset;
    // The source may lie in this same buffer and, when n runs past the old length, overlap the
    // destination.
    memmove(m_data + m_length, bytes, n);
    m_length += n;
    m_data[m_length] = 0;
}

int mm_string_compare(const char* a, const char* b)
{
    // The C library compares as unsigned characters, which is the order wanted.
    return strcmp(a, b);
}
