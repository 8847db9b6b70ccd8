// The entries of the working folder at the time the list was made.
//
// Entries keep the system's order, "." and ".." included. A full name is
// built on first request as the listed folder's path, "/" unless that path
// already ends in a separator, and the entry's name. When the working folder
// cannot be read the list is empty.
#pragma once

#include "sound/interfaces/IFileList.h"
#include "sound/base/snd_array.h"
#include "sound/base/snd_string.h"

namespace snd_internal {
namespace io {

class CFileList : public IFileList {
public:
    struct FileEntry {
        snd::stringc name;
        snd::stringc fullName;
        int size = 0;
        bool isDirectory = false;
    };

    CFileList();

    int getFileCount() const override;
    const char* getFileName(int index) const override;
    const char* getFullFileName(int index) override;
    bool isDirectory(int index) const override;

private:
    bool isIndexValid(int index) const { return index >= 0 && index < files.size(); }

    snd::stringc path;
    snd::array<FileEntry> files;
};

} // namespace io
} // namespace snd_internal
