#include "sound/files/CFileSystem.h"

#include "sound/files/CFileList.h"
#include "sound/files/CReadFile.h"
#include "sound/interfaces/IFileFactory.h"
#include "sound/base/snd_utf8.h"

#include "platform/system/mm_directory.h"
#include "platform/system/mm_disk_file.h"

namespace snd_internal {
namespace io {

CFileSystem::~CFileSystem()
{
    for (int i = 0; i < fileFactories.size(); ++i)
        fileFactories[i]->drop();
}

snd::IFileReader* CFileSystem::open(const char* name)
{
    for (int i = 0; i < fileFactories.size(); ++i) {
        if (snd::IFileReader* reader = fileFactories[i]->createFileReader(name))
            return reader;
    }
    return createReadFile(name);
}

snd::stringc CFileSystem::getDirectory(const char* path) const
{
    snd::stringc directory(path);
    // Cutting the block keeps the text up to and with the last separator.
    directory.reallocate(int(mm_path_file_name_start(path)) + 1);
    return directory;
}

snd::stringc CFileSystem::getFileName(const char* path) const
{
    if (!path)
        return snd::stringc();
    return snd::stringc(path + mm_path_file_name_start(path));
}

const char* CFileSystem::getWorkingDirectory()
{
    mm_directory_get_working(workingDirectory, sizeof workingDirectory);
    return workingDirectory;
}

bool CFileSystem::changeWorkingDirectory(const char* path)
{
    return mm_directory_set_working(path);
}

bool CFileSystem::makeDirectory(const char* path)
{
    return mm_directory_make(path);
}

bool CFileSystem::fileExists(const char* name) const
{
    // Opened and closed directly: a reader would also refuse files too large
    // for its int positions, which exist all the same.
    if (utf8ToWideString(name).size() == 0)
        return false;
    FILE* file = mm_disk_file_open_read(name);
    if (!file)
        return false;
    fclose(file);
    return true;
}

void CFileSystem::addFileFactory(snd::IFileFactory* factory)
{
    if (!factory)
        return;
    factory->grab();
    fileFactories.push_back(factory);
}

IFileList* CFileSystem::createFileList()
{
    return new CFileList();
}

} // namespace io
} // namespace snd_internal
