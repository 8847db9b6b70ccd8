// A growable array of bits: the used-slot marks of mm_map, a chapter's coin
// flags.
//
// Bit i lives in word i / 32 at bit i % 32, least significant first. The word
// storage moves in steps of 4 words; bits gained by growing start clear, and
// only bits below bit_count() take part in find. One thread at a time.
#pragma once

#include <cstdint>

class mm_bit_array {
public:
    mm_bit_array() = default;
    ~mm_bit_array();
    mm_bit_array(const mm_bit_array&) = delete;
    mm_bit_array& operator=(const mm_bit_array&) = delete;

    const uint32_t* words() const { return m_words; }
    uint32_t word_capacity() const { return m_word_capacity; }
    uint32_t bit_count() const { return m_bit_count; }

    // Sizes the word storage for n bits (0 frees it) and sets bit_count().
    void set_bit_count(uint32_t n);

    // Holds the 20 coin flags of a chapter from the low bits of word.
    void assign(uint32_t word);

    bool get(uint32_t i) const;
    void set(uint32_t i);
    void clear(uint32_t i);

    // The first index >= start below bit_count() whose bit equals value.
    // On false, *index is at or past bit_count().
    bool find(uint32_t* index, bool value, uint32_t start) const;

private:
    void set_word_capacity(uint32_t words);

    uint32_t* m_words = nullptr;
    uint32_t m_word_capacity = 0;
    uint32_t m_bit_count = 0;
};
