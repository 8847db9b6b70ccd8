// What the engine's three audio stream loaders share: the engine's file
// system, grabbed for the loader's life, and a name test that accepts a name
// containing any of the loader's name parts (case-sensitive).
//
// A derived loader gives its name parts (a null-terminated table that lives
// as long as the program) and opens its stream in openStream; a stream that
// did not open is dropped there and null returned.
#pragma once

#include "sound/interfaces/IAudioStreamLoader.h"

namespace snd_internal {
namespace io {
class IFileSystem;
} // namespace io
} // namespace snd_internal

namespace snd {

class CAudioStreamLoader : public IAudioStreamLoader {
public:
    bool acceptsFileName(const char* name) const override;
    IAudioStream* createAudioStream(IFileReader* reader) override;

protected:
    CAudioStreamLoader(snd_internal::io::IFileSystem* fileSystem, const char* const* nameParts);
    ~CAudioStreamLoader() override;

    virtual IAudioStream* openStream(IFileReader* reader) = 0;

    // The stream when it opened, else null (the stream dropped).
    template <typename Stream>
    static IAudioStream* keepIfOpen(Stream* stream)
    {
        if (stream->isOpen())
            return stream;
        stream->drop();
        return nullptr;
    }

private:
    snd_internal::io::IFileSystem* fileSystem;
    const char* const* nameParts;
};

} // namespace snd
