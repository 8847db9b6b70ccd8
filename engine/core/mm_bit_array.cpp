#include "engine/core/mm_bit_array.h"

#include "engine/core/mm_array.h"
#include "platform/system/mm_memory.h"

#include <cassert>
#include <cstring>

static const uint32_t MM_BIT_ARRAY_WORD_STEP = 4;
static const uint32_t MM_COIN_FLAG_COUNT = 20;

mm_bit_array::~mm_bit_array()
{
    set_word_capacity(0);
    m_bit_count = 0;
}

void mm_bit_array::set_word_capacity(uint32_t words)
{
    uint32_t capacity = mm_capacity_for(words, MM_BIT_ARRAY_WORD_STEP);
    if (capacity == m_word_capacity)
        return;
    m_words = static_cast<uint32_t*>(mm_aligned_realloc(m_words, size_t(capacity) * sizeof(uint32_t)));
    if (capacity > m_word_capacity)
        memset(m_words + m_word_capacity, 0, size_t(capacity - m_word_capacity) * sizeof(uint32_t));
    m_word_capacity = capacity;
}

void mm_bit_array::set_bit_count(uint32_t n)
{
    set_word_capacity(uint32_t((uint64_t(n) + 31) / 32));
    // Words kept from before may still hold marks above the old count (after
    // a shrink or an assign); a grown array must read them as clear.
    for (uint32_t i = m_bit_count; i < n; ++i) {
        if (!(i & 31) && n - i >= 32) {
            m_words[i >> 5] = 0;
            i += 31;
        } else {
            m_words[i >> 5] &= ~(1u << (i & 31));
        }
    }
    m_bit_count = n;
}

void mm_bit_array::assign(uint32_t word)
{
    set_word_capacity(1);
    m_bit_count = MM_COIN_FLAG_COUNT;
    m_words[0] = word;
}

bool mm_bit_array::get(uint32_t i) const
{
    assert(i < m_bit_count && "mm_bit_array: bit index past bit_count()");
    return (m_words[i >> 5] >> (i & 31)) & 1;
}

void mm_bit_array::set(uint32_t i)
{
    assert(i < m_bit_count && "mm_bit_array: bit index past bit_count()");
    m_words[i >> 5] |= 1u << (i & 31);
}

void mm_bit_array::clear(uint32_t i)
{
    assert(i < m_bit_count && "mm_bit_array: bit index past bit_count()");
    m_words[i >> 5] &= ~(1u << (i & 31));
}

bool mm_bit_array::find(uint32_t* index, bool value, uint32_t start) const
{
    // A word whose bits all differ from value turns to 0 below and is passed
    // over whole; otherwise the lowest matching bit at or after i is taken.
    const uint32_t flip = value ? 0u : ~0u;
    uint64_t i = start;
    while (i < m_bit_count) {
        uint32_t matches = (m_words[i >> 5] ^ flip) & (~0u << (i & 31));
        if (matches) {
            i = (i & ~uint64_t(31)) + uint32_t(__builtin_ctz(matches));
            *index = i < m_bit_count ? uint32_t(i) : m_bit_count;
            return i < m_bit_count;
        }
        i = (i & ~uint64_t(31)) + 32;
    }
    *index = m_bit_count;
    return false;
}
