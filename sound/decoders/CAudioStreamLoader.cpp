/*
 * Tests names against a table of parts and hands a non-null reader to the derived loader's
 * openStream.
 */
#include "sound/decoders/CAudioStreamLoader.h"

#include "sound/interfaces/IFileSystem.h"

#include <cstring>

namespace snd {

CAudioStreamLoader::CAudioStreamLoader(snd_internal::io::IFileSystem* fileSystem, const char* const* nameParts)
    : fileSystem(fileSystem)
    , nameParts(nameParts)
{
    if (fileSystem)
        fileSystem->grab();
}

CAudioStreamLoader::~CAudioStreamLoader()
{
    if (fileSystem)
        fileSystem->drop();
}

bool CAudioStreamLoader::acceptsFileName(const char* name) const
{
    if (!name)
        return false;
    // With ".ogg", "a.ogg.bak" passes and "A.OGG" does not. The table's closing null ends the
    // loop.
    for (const char* const* part = nameParts; *part; ++part) {
        if (strstr(name, *part))
            return true;
    }
    return false;
}

IAudioStream* CAudioStreamLoader::createAudioStream(IFileReader* reader)
{
    return reader ? openStream(reader) : nullptr;
}

} // namespace snd
