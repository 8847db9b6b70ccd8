// A file on disk read through the C library.
//
// The name is UTF-8, relative to the working folder or absolute; only a
// well-formed name (snd_utf8.h) of a regular file whose size fits in an int
// opens. createReadFile hands out only readers whose file opened, so the
// closed-file answers (0 bytes, false) are a safety net. The reader owns its
// file and closes it when the last reference goes.
#pragma once

#include "sound/interfaces/IFileReader.h"
#include "sound/base/snd_string.h"

#include <cstdio>

namespace snd_internal {
namespace io {

class CReadFile : public snd::IFileReader {
public:
    explicit CReadFile(const char* name);
    ~CReadFile() override;

    int read(void* buffer, int bytes) override;
    bool seek(int position, bool relative) override;
    int getSize() const override;
    int getPosition() const override;
    const char* getFileName() const override;

    bool isOpen() const { return file != nullptr; }

private:
    snd::stringc fileName;
    FILE* file = nullptr;
    int fileSize = 0;
};

// A new reader of the named file (count 1, owned by the caller) or null.
snd::IFileReader* createReadFile(const char* name);

} // namespace io
} // namespace snd_internal
