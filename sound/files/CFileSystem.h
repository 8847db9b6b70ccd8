// The sound engine's own file system over the process's working folder
// (IFileSystem.h), with the user's file factories asked before the disk.
//
// Owns one reference of every factory added, dropped when the file system
// goes. getWorkingDirectory fills a 1024-byte buffer of the file system, so
// its text is valid until the next call.
#pragma once

#include "sound/interfaces/IFileSystem.h"
#include "sound/base/snd_array.h"

namespace snd_internal {
namespace io {

class CFileSystem : public IFileSystem {
public:
    ~CFileSystem() override;

    snd::IFileReader* open(const char* name) override;
    snd::stringc getDirectory(const char* path) const override;
    snd::stringc getFileName(const char* path) const override;
    const char* getWorkingDirectory() override;
    bool changeWorkingDirectory(const char* path) override;
    bool makeDirectory(const char* path) override;
    bool fileExists(const char* name) const override;
    void addFileFactory(snd::IFileFactory* factory) override;
    IFileList* createFileList() override;

private:
    snd::array<snd::IFileFactory*> fileFactories;
    char workingDirectory[1024] = {};
};

} // namespace io
} // namespace snd_internal
