// A decoder factory: recognises the file names it can decode and opens
// streams over readers.
//
// acceptsFileName is a case-sensitive test; the engine lowers a name's case
// before asking. createAudioStream returns a new stream (count 1, owned by
// the caller; it holds its own reference of the reader) or null when the
// data is not of the loader's format.
#pragma once

#include "sound/interfaces/IRefCounted.h"

namespace snd {

class IAudioStream;
class IFileReader;

class IAudioStreamLoader : public virtual IRefCounted {
public:
    virtual bool acceptsFileName(const char* name) const = 0;
    virtual IAudioStream* createAudioStream(IFileReader* reader) = 0;
};

} // namespace snd
