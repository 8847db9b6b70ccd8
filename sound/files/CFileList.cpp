/*
 * Takes a snapshot of a folder in the constructor: the platform's lister hands entries to
 * addFileEntry, which appends them to the array passed as its user pointer. Later lookups read
 * only that array, so changes on disk do not show.
 */
#include "sound/files/CFileList.h"

#include "platform/system/mm_directory.h"

#include <climits>

namespace snd_internal {
namespace io {

static void addFileEntry(const mm_directory_entry& found, void* user)
{
    CFileList::FileEntry entry;
    entry.name.assign(found.name);
    // A 3 GB file is recorded as 2147483647 instead of wrapping to a negative size.
    entry.size = found.size > INT_MAX ? INT_MAX : int(found.size);
    entry.isDirectory = found.is_directory;
    static_cast<snd::array<CFileList::FileEntry>*>(user)->push_back(entry);
}

CFileList::CFileList()
{
    char workingDirectory[1024];
    if (!mm_directory_get_working(workingDirectory, sizeof workingDirectory))
        return;
    path.assign(workingDirectory);
    mm_directory_list(workingDirectory, addFileEntry, &files);
}

int CFileList::getFileCount() const
{
    return files.size();
}

const char* CFileList::getFileName(int index) const
{
    return isIndexValid(index) ? files[index].name.c_str() : nullptr;
}

const char* CFileList::getFullFileName(int index)
{
    if (!isIndexValid(index))
        return nullptr;
    FileEntry& entry = files[index];
    // A finished full name ends with the name, so being shorter means it is not built yet.
    if (entry.fullName.size() < entry.name.size()) {
        entry.fullName = path;
        // The size test comes first so that an empty path is not read at index -1.
        if (path.size() == 0 || !mm_path_is_separator(path.c_str()[path.size() - 1]))
            entry.fullName.append("/");
        entry.fullName.append(entry.name);
    }
    return entry.fullName.c_str();
}

bool CFileList::isDirectory(int index) const
{
    return isIndexValid(index) && files[index].isDirectory;
}

} // namespace io
} // namespace snd_internal
