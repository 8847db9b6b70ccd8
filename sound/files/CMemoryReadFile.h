// A reader over a block of memory, for sources made from memory.
//
// The block is not copied: it must stay valid while the reader lives. When
// deleteMemoryWhenDropped is set the reader owns the block, which must then
// come from new char[], and frees it on destruction. Seeking may reach the
// end of the block exactly, never beyond it or before its start.
#pragma once

#include "sound/interfaces/IFileReader.h"
#include "sound/base/snd_string.h"

namespace snd_internal {
namespace io {

class CMemoryReadFile : public snd::IFileReader {
public:
    CMemoryReadFile(const void* memory, int size, const char* name, bool deleteMemoryWhenDropped);
    ~CMemoryReadFile() override;

    int read(void* buffer, int bytes) override;
    bool seek(int position, bool relative) override;
    int getSize() const override;
    int getPosition() const override;
    const char* getFileName() const override;

private:
    snd::stringc fileName;
    const char* memory;
    int memorySize;
    int position = 0;
    bool deleteMemoryWhenDropped;
};

} // namespace io
} // namespace snd_internal
