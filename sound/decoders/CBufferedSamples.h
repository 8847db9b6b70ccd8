// Audio decoded completely into memory, shared by a buffered source and
// every sound that plays it.
//
// The data holds frameCount x bytes-per-frame bytes of the format, or is
// null when that size is 0 or less, above the 32-bit range, or could not be
// allocated (isComplete tells the last two apart from an empty block). The
// samples own their data, except when made over borrowed memory, which they
// never free. The count is atomic (IRefCounted): a sound may still hold the
// samples on the worker's thread after its source has let them go.
#pragma once

#include "sound/interfaces/AudioStreamFormat.h"
#include "sound/interfaces/IRefCounted.h"

#include <cstdint>

namespace snd {

class CBufferedSamples : public virtual IRefCounted {
public:
    // Copies the bytes from copyFrom, or zero-fills them when it is null.
    CBufferedSamples(const AudioStreamFormat& format, const void* copyFrom);
    ~CBufferedSamples() override;

    // Samples whose data is the caller's memory, neither copied nor ever
    // freed nor written; the memory must outlive the samples.
    static CBufferedSamples* createOverBorrowedMemory(const AudioStreamFormat& format, const void* memory);

    // frameCount x bytes per frame in 64-bit arithmetic (0 or less: empty).
    static int64_t getByteSize(const AudioStreamFormat& format);

    const AudioStreamFormat& getFormat() const { return format; }
    void* getData() const { return data; }
    // False when the data should exist but could not be allocated.
    bool isComplete() const { return data || getByteSize(format) <= 0; }
    // A decoder that delivered fewer frames than it announced shortens the
    // samples; the count never grows past the data.
    void shortenTo(int frameCount);

private:
    CBufferedSamples(unsigned char* borrowed, const AudioStreamFormat& format);

    AudioStreamFormat format;
    unsigned char* data = nullptr;
    bool ownsData = true;
};

} // namespace snd
