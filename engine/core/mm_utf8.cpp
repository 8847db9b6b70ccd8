/*
 * Chooses the encoded length by range, then packs the code point's bits into a lead byte and
 * continuation bytes of six bits each.
 */
#include "engine/core/mm_utf8.h"

void mm_utf8_encode(uint32_t code_point, unsigned char* bytes, uint32_t* count)
{
    uint32_t cp = code_point;
    if (cp < 0x80) {
        bytes[0] = (unsigned char)cp;
        *count = 1;
    } else if (cp < 0x800) {
        bytes[0] = (unsigned char)(0xC0 | cp >> 6);
        bytes[1] = (unsigned char)(0x80 | (cp & 0x3F));
        *count = 2;
    } else if (cp <= 0xFFFF) {
        // 0x20AC gives E2 82 AC: the top 4 bits, then two groups of 6.
        bytes[0] = (unsigned char)(0xE0 | cp >> 12);
        bytes[1] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
        bytes[2] = (unsigned char)(0x80 | (cp & 0x3F));
        *count = 3;
    } else if (cp <= 0x1FFFFF) {
        bytes[0] = (unsigned char)(0xF0 | cp >> 18);
        bytes[1] = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
        bytes[2] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
        bytes[3] = (unsigned char)(0x80 | (cp & 0x3F));
        *count = 4;
    }
}
