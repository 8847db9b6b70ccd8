/*
 * Keeps one block of encoded bytes and gives out a new reader straight over it at each request, so
 * a source with its own copy must outlive those readers.
 */
#include "sound/core/CMemorySoundSource.h"

#include "sound/files/CMemoryReadFile.h"

#include <cstring>
#include <new>

namespace snd {

CMemorySoundSource::CMemorySoundSource(const void* memory, int memorySize, const char* name, CSoundEngine* engine,
                                       bool copyMemory)
    : CSoundSource(name, STREAM_MODE_BUFFERED, engine)
    , memory(static_cast<const char*>(memory))
    , memorySize(memory && memorySize > 0 ? memorySize : 0)
    , ownsCopy(copyMemory && memory)
{
    if (!ownsCopy)
        return;
    char* copy = new (std::nothrow) char[size_t(this->memorySize)];
    // If the allocation fails, the source stays usable but empty, with a null block and size 0,
    // and the destructor's delete[] accepts that null.
    if (copy)
        memcpy(copy, memory, size_t(this->memorySize));
    else
        this->memorySize = 0;
    this->memory = copy;
}

CMemorySoundSource::~CMemorySoundSource()
{
    if (ownsCopy)
        delete[] memory;
}

IFileReader* CMemorySoundSource::passNameTo(snd_internal::io::IFileSystem*)
{
    return new snd_internal::io::CMemoryReadFile(memory, memorySize, name.c_str(), false);
}

} // namespace snd
