/*
 * Checks UTF-8 and converts it to UTF-16. Conversion is all or nothing: the units gather in a
 * scratch buffer and reach the result only after the last byte has passed.
 */
#include "sound/base/snd_utf8.h"

#include <memory>

namespace snd_internal {
namespace io {

// Bytes in the sequence that starts with lead, 0 for a byte that starts none.
static int utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms, and leads above F4 would pass U+10FFFF, so both
    // fall through to 0, as do continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The length must equal the one the lead byte announces, and that many bytes must be readable.
bool isLegalUtf8Sequence(const unsigned char* bytes, int length)
{
    if (length < 1 || length > 4 || utf8SequenceLength(bytes[0]) != length)
        return false;
    for (int i = 1; i < length; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF)
            return false;
    }
    // The second byte's range narrows after the leads that could otherwise
    // start an overlong form, a surrogate or a code point above U+10FFFF.
    if (length >= 3) {
        unsigned char second = bytes[1];
        switch (bytes[0]) {
        case 0xE0: return second >= 0xA0;
        case 0xED: return second <= 0x9F;
        case 0xF0: return second >= 0x90;
        case 0xF4: return second <= 0x8F;
        default: break;
        }
    }
    return true;
}

// Null, empty and malformed names all give an empty string, so a caller cannot tell them apart by
// the result.
snd::stringw utf8ToWideString(const char* name)
{
    snd::stringw result;
    if (!name)
        return result;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
    int length = 0;
    while (bytes[length])
        ++length;
    std::unique_ptr<char16_t[]> units(new char16_t[size_t(length) * 2 + 1]);
    int unitCount = 0;
    for (int i = 0; i < length;) {
        int sequence = utf8SequenceLength(bytes[i]);
        // The bounds test comes before the legality check, which would otherwise read past the end
        // of a cut-off sequence.
        if (sequence == 0 || i + sequence > length || !isLegalUtf8Sequence(bytes + i, sequence))
            return result;
        // The mask keeps the lead's payload bits. For E2 82 AC it is 0x0F, giving 2; the next
        // bytes add six bits each, making 0x82 and then 0x20AC.
        unsigned long codePoint = sequence == 1 ? bytes[i] : bytes[i] & (0xFF >> (sequence + 1));
        for (int k = 1; k < sequence; ++k)
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        i += sequence;
        if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
            units[unitCount++] = 0xFFFD;
        } else if (codePoint > 0xFFFF) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give D83D and
            // lower ten bits DE00.
            codePoint -= 0x10000;
            units[unitCount++] = char16_t(0xD800 + (codePoint >> 10));
            units[unitCount++] = char16_t(0xDC00 + (codePoint & 0x3FF));
        } else {
            units[unitCount++] = char16_t(codePoint);
        }
    }
    units[unitCount] = 0;
    if (unitCount > 0)
        result.assign(units.get());
    return result;
}

} // namespace io
} // namespace snd_internal
