// The silent driver: an engine with every core operation and no output.
// Its sounds are never made, so every play returns null, while sources can
// still be added, found, prepared and asked for their format.
#pragma once

#include "sound/core/CSoundEngine.h"

namespace snd {

class CNULLSoundEngine : public CSoundEngine {
public:
    CNULLSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options);
    ~CNULLSoundEngine() override;

    const char* getDriverName() override;
};

} // namespace snd
