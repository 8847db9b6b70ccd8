/*
 * Copies out of a block at a moving position, which read and seek both keep between 0 and
 * memorySize.
 */
#include "sound/files/CMemoryReadFile.h"

#include <cstdint>
#include <cstring>

namespace snd_internal {
namespace io {

// A null block or negative size gives an empty file, whose reads return 0.
CMemoryReadFile::CMemoryReadFile(const void* memory, int size, const char* name, bool deleteMemoryWhenDropped)
    : fileName(name)
    , memory(static_cast<const char*>(memory))
    , memorySize(size > 0 && memory ? size : 0)
    , deleteMemoryWhenDropped(deleteMemoryWhenDropped)
{
}

CMemoryReadFile::~CMemoryReadFile()
{
    if (deleteMemoryWhenDropped)
        delete[] memory;
}

int CMemoryReadFile::read(void* buffer, int bytes)
{
    int left = memorySize - position;
    // With 10 bytes and position 8, a request for 5 copies 2.
    if (bytes > left)
        bytes = left;
    if (bytes <= 0)
        return 0;
    memcpy(buffer, memory + position, size_t(bytes));
    position += bytes;
    return bytes;
}

bool CMemoryReadFile::seek(int target, bool relative)
{
    // Summed in 64 bits so a large relative move cannot overflow before the range check; a refused
    // seek leaves position unchanged.
    int64_t destination = int64_t(target) + (relative ? position : 0);
    if (destination < 0 || destination > memorySize)
        return false;
    position = int(destination);
    return true;
}

int CMemoryReadFile::getSize() const
{
    return memorySize;
}

int CMemoryReadFile::getPosition() const
{
    return position;
}

const char* CMemoryReadFile::getFileName() const
{
    return fileName.c_str();
}

} // namespace io
} // namespace snd_internal
