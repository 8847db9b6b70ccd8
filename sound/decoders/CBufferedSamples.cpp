/*
 * Makes, fills and frees one block of decoded audio whose size follows from its format. The
 * allocating constructor leaves the data null when the size is unusable or memory runs out, and
 * callers learn this from isComplete. The borrowed path allocates nothing and clears the ownership
 * flag that the destructor looks at.
 */
#include "sound/decoders/CBufferedSamples.h"

#include <climits>
#include <cstring>
#include <new>

namespace snd {

CBufferedSamples::CBufferedSamples(const AudioStreamFormat& format, const void* copyFrom) : format(format)
{
    int64_t size = getByteSize(format);
    // Four bytes per frame and 600,000,000 frames make 2,400,000,000 bytes, which is over the
    // limit and leaves the data null.
    if (size <= 0 || size > INT_MAX)
        return;
    data = new (std::nothrow) unsigned char[size_t(size)];
    if (!data)
        return;
    if (copyFrom)
        memcpy(data, copyFrom, size_t(size));
    else
        memset(data, 0, size_t(size));
}

CBufferedSamples::CBufferedSamples(unsigned char* borrowed, const AudioStreamFormat& format)
    : format(format)
    , data(borrowed)
    , ownsData(false)
{
}

CBufferedSamples* CBufferedSamples::createOverBorrowedMemory(const AudioStreamFormat& format, const void* memory)
{
    // Borrowed samples exist complete from the start, so nothing decodes
    // into them: the const is only set aside, never broken.
    return new CBufferedSamples(static_cast<unsigned char*>(const_cast<void*>(memory)), format);
}

CBufferedSamples::~CBufferedSamples()
{
    if (ownsData)
        delete[] data;
}

int64_t CBufferedSamples::getByteSize(const AudioStreamFormat& format)
{
    return int64_t(format.getBytesPerFrame()) * format.frameCount;
}

void CBufferedSamples::shortenTo(int frameCount)
{
    // Only the format changes; the block keeps its allocated size.
    if (frameCount >= 0 && frameCount < format.frameCount)
        format.frameCount = frameCount;
}

} // namespace snd
