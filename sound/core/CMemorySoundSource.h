// A sound source over an encoded file held in memory (a WAV, Ogg or module
// file's bytes), buffered by default.
//
// With copyMemory the source keeps its own copy of the bytes and frees it
// when it goes; otherwise it reads the caller's memory, which must outlive
// the source and every sound it makes.
#pragma once

#include "sound/core/CSoundSource.h"

namespace snd {

class CMemorySoundSource : public CSoundSource {
public:
    CMemorySoundSource(const void* memory, int memorySize, const char* name, CSoundEngine* engine, bool copyMemory);
    ~CMemorySoundSource() override;

    // A reader over the bytes that leaves them alone when it goes.
    IFileReader* passNameTo(snd_internal::io::IFileSystem* fileSystem) override;

private:
    const char* memory;
    int memorySize;
    bool ownsCopy;
};

} // namespace snd
