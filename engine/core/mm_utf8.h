// UTF-8 encoding of one code point.
//
// mm_utf8_encode writes the usual 1- to 4-byte form of code_point into bytes
// (room for 4) and sets *count to the number written. Surrogates are encoded
// like any other value. Above 0x1FFFFF nothing is written and *count is left
// as it was, so callers start it at 0.
#pragma once

#include <cstdint>

void mm_utf8_encode(uint32_t code_point, unsigned char* bytes, uint32_t* count);
