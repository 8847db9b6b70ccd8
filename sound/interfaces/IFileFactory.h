// A source of file readers that the engine's user puts in front of the
// engine's file system, to serve names from somewhere other than the disk.
//
// createFileReader returns a new reader (count 1, owned by the caller) for a
// name it serves, or null to let the next factory, and finally the disk, try.
#pragma once

#include "sound/interfaces/IRefCounted.h"

namespace snd {

class IFileReader;

class IFileFactory : public virtual IRefCounted {
public:
    virtual IFileReader* createFileReader(const char* name) = 0;
};

} // namespace snd
