// A readable file of the sound engine: a file on disk, a block of memory or
// whatever a file factory serves.
//
// Positions and sizes are in bytes. read returns the bytes read (0 at the end,
// for a count of 0 or less, and on failure); seek moves from the start, or
// from the current position when relative is set, and returns false (the
// position kept) when the target cannot be reached. The reader belongs to
// whoever holds a reference; it is used under the engine's lock.
#pragma once

#include "sound/interfaces/IRefCounted.h"

namespace snd {

class IFileReader : public virtual IRefCounted {
public:
    virtual int read(void* buffer, int bytes) = 0;
    virtual bool seek(int position, bool relative) = 0;
    virtual int getSize() const = 0;
    virtual int getPosition() const = 0;
    virtual const char* getFileName() const = 0;
};

} // namespace snd
