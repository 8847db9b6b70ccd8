// The engine's byte string: every name, path and text of the program.
//
// The string owns one 16-byte aligned buffer; the text is always followed by
// a NUL. The buffer's capacity follows one rule after every operation: for a
// need of n bytes (length + 1) it is 32 when n <= 32, else the smallest
// 32 x 2^k >= n. Capacities therefore shrink as well as grow, and an empty
// string still owns 32 bytes. A need above 2^31 bytes ends the program like a
// failed allocation.
//
// Copies are deep. Texts handed to append, assign and operator+= may point
// into the receiver's own buffer. Comparison is bytewise, as unsigned
// characters (mm_string_compare). One thread at a time per string.
#pragma once

#include <cstdint>

class mm_string {
public:
    mm_string();
    mm_string(const char* text);
    mm_string(const mm_string& other);
    ~mm_string();

    mm_string& operator=(const mm_string& other);
    void assign(const char* text);

    char* data() { return m_data; }
    const char* data() const { return m_data; }
    uint32_t length() const { return m_length; }
    uint32_t capacity() const { return m_capacity; }

    void push_back(char c);
    // Does nothing on an empty string.
    void pop_back();

    mm_string operator+(const mm_string& other) const;
    mm_string& operator+=(const mm_string& other);
    void append(const char* text);
    // Appends n bytes, which may include NULs.
    void append(const char* bytes, uint32_t n);
    // Appends the UTF-8 bytes of code_point; nothing above 0x1FFFFF.
    void append_utf8(uint32_t code_point);

    // Sets the length to n and writes a NUL there; bytes gained by growing are
    // left as the buffer held them, for the caller to fill.
    void resize(uint32_t n);

    // The highest index <= position - n at which the n bytes of text occur, or
    // -1. A position past the length counts as the length.
    int32_t rfind(const char* text, uint32_t position, uint32_t n) const;

    // The first n characters; a negative n or one past the length means all.
    mm_string substr(int32_t n) const;

    // The text as a decimal number (the C library's atof); 0 when empty.
    float to_float() const;

private:
    void set_capacity_for(uint64_t need);
    void append_bytes(const char* bytes, uint32_t n);

    char* m_data;
    uint32_t m_length;
    uint32_t m_capacity;
};

// Bytewise order of two NUL-terminated texts as unsigned characters:
// negative, 0 or positive.
int mm_string_compare(const char* a, const char* b);
