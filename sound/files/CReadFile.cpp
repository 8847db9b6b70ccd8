/*
 * Opens the file in the constructor and records failure as a null file pointer, which isOpen
 * reports and createReadFile turns into a null result. Reads and seeks then share the C library's
 * own file position.
 */
#include "sound/files/CReadFile.h"

#include "sound/base/snd_utf8.h"

#include "platform/system/mm_disk_file.h"

#include <climits>

namespace snd_internal {
namespace io {

CReadFile::CReadFile(const char* name) : fileName(name)
{
    if (fileName.size() == 0)
        return;
    // On this system a wide name is the UTF-8 name itself; converting only
    // keeps ill-formed names from opening anything.
    if (utf8ToWideString(fileName.c_str()).size() == 0)
        return;
    file = mm_disk_file_open_read(fileName.c_str());
    if (!file)
        return;
    int64_t size = mm_disk_file_size(file);
    // Sizes and positions are ints here, so a 3 GB file is closed again and counts as not opened.
    if (size < 0 || size > INT_MAX) {
        fclose(file);
        file = nullptr;
        return;
    }
    // Taken once at opening; getSize does not follow later growth.
    fileSize = int(size);
}

CReadFile::~CReadFile()
{
    if (file)
        fclose(file);
}

int CReadFile::read(void* buffer, int bytes)
{
    if (!file || bytes <= 0)
        return 0;
    return int(fread(buffer, 1, size_t(bytes), file));
}

bool CReadFile::seek(int position, bool relative)
{
    if (!file)
        return false;
    // fseek can succeed beyond the end of a file; the next read then returns 0.
    return fseek(file, long(position), relative ? SEEK_CUR : SEEK_SET) == 0;
}

int CReadFile::getSize() const
{
    return fileSize;
}

int CReadFile::getPosition() const
{
    if (!file)
        return 0;
    long position = ftell(file);
    return position < 0 || position > INT_MAX ? -1 : int(position);
}

const char* CReadFile::getFileName() const
{
    return fileName.c_str();
}

snd::IFileReader* createReadFile(const char* name)
{
    CReadFile* reader = new CReadFile(name);
    if (!reader->isOpen()) {
        // Dropping the only reference destroys the reader.
        reader->drop();
        return nullptr;
    }
    return reader;
}

} // namespace io
} // namespace snd_internal
