/*
 * Opens regular files and replaces whole files through a temporary neighbour.
 */
#include "platform/system/mm_disk_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

FILE* mm_disk_file_open_read(const char* path)
{
    return mm_disk_file_open(path, "rb");
}

FILE* mm_disk_file_open(const char* path, const char* mode)
{
    FILE* file = fopen(path, mode);
    if (!file)
        return nullptr;
    struct stat st;
    // The check uses the open descriptor, so it examines the very file that was opened. On Linux
    // fopen can open a folder for reading, which is refused here.
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(file);
        return nullptr;
    }
    return file;
}

int64_t mm_disk_file_size(FILE* file)
{
    struct stat st;
    if (fstat(fileno(file), &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

bool mm_disk_file_write_replace(const char* path, const void* data, size_t size)
{
    // A neighbour of the target lies in the same folder, since rename cannot cross file systems.
    // mkstemp overwrites the six X in place.
    std::string temp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return false;
    // mkstemp creates the file readable by the owner only; keep the usual rights.
    fchmod(fd, 0644);
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    bool ok = true;
    while (written < size) {
        ssize_t n = write(fd, bytes + written, size - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        written += size_t(n);
    }
    ok = ok && fsync(fd) == 0;
    // close stands first so that the descriptor is released even after an earlier failure.
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp.c_str(), path) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}
