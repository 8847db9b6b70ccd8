// A snapshot of the entries of one folder, in the order the system gave them,
// "." and ".." included.
//
// An index outside 0 .. getFileCount() - 1 gives null or false.
#pragma once

#include "sound/interfaces/IRefCounted.h"

namespace snd_internal {
namespace io {

class IFileList : public virtual snd::IRefCounted {
public:
    virtual int getFileCount() const = 0;
    virtual const char* getFileName(int index) const = 0;
    // The folder's path, a separator and the entry's name.
    virtual const char* getFullFileName(int index) = 0;
    virtual bool isDirectory(int index) const = 0;
};

} // namespace io
} // namespace snd_internal
