#include "engine/files/mm_file_system.h"

#include "platform/system/mm_disk_file.h"
#include "platform/system/mm_platform_program.h"
#include "engine/core/mm_swap.h"

#include <minizip/unzip.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// Entries are held in one block with a 32-bit size; anything larger is a
// broken archive, not content.
static const uint64_t MM_ZIP_ENTRY_MAX = 0x7FFFFFFFu;

static const char* const g_root_folders[mm_file_system::ROOT_COUNT] = {
    "data/system/", "data/rom/", "data/ram/", "data/rom/", ""};

static mm_string mm_file_root_path(const mm_string_pair& root, const mm_string& path)
{
    mm_string full = root.second + path;
    for (uint32_t i = 0; i < full.length(); ++i)
        if (full.data()[i] == '\\')
            full.data()[i] = '/';
    return full;
}

// A name that ends in a slash (or is empty) names a folder, never a file.
static bool mm_zip_name_is_folder(const char* name, uint32_t length)
{
    return length == 0 || name[length - 1] == '/' || name[length - 1] == '\\';
}

// Whether an entry's attributes mark a folder: the DOS folder bit, or a Unix
// folder mode from a tool that records Unix attributes. (Its name, located by
// one without a trailing slash, has none either.)
static bool mm_zip_entry_is_folder(const unz_file_info64& info)
{
    const uint32_t MM_ZIP_DOS_FOLDER = 0x10;
    const uint32_t MM_ZIP_HOST_UNIX = 3;
    if (info.external_fa & MM_ZIP_DOS_FOLDER)
        return true;
    return (info.version >> 8) == MM_ZIP_HOST_UNIX && S_ISDIR(mode_t(info.external_fa >> 16));
}

// Finds the file `name` in the open archive and extracts it into a new block
// owned by `out` (a zero-length entry leaves `out` empty). `out` keeps its old
// contents when the entry is missing, a folder or broken.
static bool mm_zip_extract(unzFile zip, const mm_string& name, mm_byte_buffer& out)
{
    if (!zip || mm_zip_name_is_folder(name.data(), name.length()) || unzLocateFile(zip, name.data(), 2) != UNZ_OK)
        return false;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (mm_zip_entry_is_folder(info))
        return false;
    if (info.uncompressed_size > MM_ZIP_ENTRY_MAX) {
        printf("mm_file_system: zip entry too large: %s\n", name.data());
        return false;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    uint32_t size = uint32_t(info.uncompressed_size);
    mm_byte_buffer block;
    block.allocate(size);
    uint32_t got = 0;
    bool ok = true;
    while (got < size) {
        int n = unzReadCurrentFile(zip, block.data() + got, size - got);
        if (n <= 0) {
            ok = false;
            break;
        }
        got += uint32_t(n);
    }
    // Closing checks the entry's CRC once everything was read.
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        ok = false;
    if (!ok) {
        printf("mm_file_system: broken zip entry: %s\n", name.data());
        return false;
    }
    mm_swap(out, block);
    return true;
}

// Opens a regular file for a whole read and measures it; null when it cannot
// be opened or is too large to hold in one block.
static FILE* mm_disk_file_open_whole(const mm_string& path, uint32_t* size)
{
    FILE* file = mm_platform_open_file(path.data(), "rb");
    if (!file)
        return nullptr;
    int64_t measured = mm_disk_file_size(file);
    if (measured < 0 || uint64_t(measured) > MM_ZIP_ENTRY_MAX) {
        mm_platform_report_short_read();
        fclose(file);
        return nullptr;
    }
    *size = uint32_t(measured);
    return file;
}

// Reads size bytes into block and closes the file; a short read is a failure.
static bool mm_disk_file_read_whole(FILE* file, void* block, uint32_t size)
{
    bool ok = size == 0 || fread(block, 1, size, file) == size;
    fclose(file);
    if (!ok)
        mm_platform_report_short_read();
    return ok;
}

// Reads a whole regular file. A short read is a failure: the buffer is then
// left empty.
static bool mm_read_disk_file(const mm_string& path, mm_byte_buffer& out)
{
    uint32_t size = 0;
    FILE* file = mm_disk_file_open_whole(path, &size);
    if (!file)
        return false;
    out.allocate(size);
    if (!mm_disk_file_read_whole(file, out.data(), size)) {
        out.allocate(0);
        return false;
    }
    return true;
}

mm_file_system::mm_file_system()
    : archive(nullptr)
{
    for (int i = 0; i < ROOT_COUNT; ++i)
        roots[i].second.assign(g_root_folders[i]);
    roots[ROOT_CONTENT].first.assign(mm_platform_content_archive_name());
    if (roots[ROOT_CONTENT].first.length()) {
        archive = unzOpen64(roots[ROOT_CONTENT].first.data());
        if (!archive)
            printf("mm_file: zip archive init fail/n");
    }
}

mm_file_system::~mm_file_system()
{
    if (archive)
        unzClose(static_cast<unzFile>(archive));
}

bool mm_file_system::read(uint8_t root, const mm_string& path, mm_byte_buffer& out)
{
    assert(root < ROOT_COUNT && "mm_file_system: root index out of range");
    if (roots[root].first.length() && mm_zip_extract(static_cast<unzFile>(archive), path, out))
        return true;
    return mm_read_disk_file(mm_file_root_path(roots[root], path), out);
}

bool mm_file_system::read_text(uint8_t root, const mm_string& path, mm_string& out)
{
    assert(root < ROOT_COUNT && "mm_file_system: root index out of range");
    mm_byte_buffer bytes;
    if (roots[root].first.length()) {
        // Text reads open their own reader on the archive for the call.
        unzFile zip = unzOpen64(roots[root].first.data());
        bool found = mm_zip_extract(zip, path, bytes);
        if (zip)
            unzClose(zip);
        if (found) {
            // Archive text is taken byte for byte, carriage returns included.
            out.resize(bytes.size());
            if (bytes.size())
                memcpy(out.data(), bytes.data(), bytes.size());
            return true;
        }
    }
    // Read straight into a new string, which replaces out only once whole.
    uint32_t size = 0;
    FILE* file = mm_disk_file_open_whole(mm_file_root_path(roots[root], path), &size);
    if (!file)
        return false;
    mm_string text;
    text.resize(size);
    if (!mm_disk_file_read_whole(file, text.data(), size))
        return false;
    // Text read from disk has its CR LF line ends turned into LF, in place:
    // the text only shrinks. Most files have no CR at all.
    char* bytes_in = text.data();
    const char* cr = static_cast<const char*>(memchr(bytes_in, '\r', size));
    if (cr) {
        uint32_t kept = uint32_t(cr - bytes_in);
        for (uint32_t i = kept; i < size; ++i) {
            if (bytes_in[i] == '\r' && i + 1 < size && bytes_in[i + 1] == '\n')
                continue;
            bytes_in[kept++] = bytes_in[i];
        }
        text.resize(kept);
    }
    mm_swap(out, text);
    return true;
}

bool mm_file_system::write(uint8_t root, const mm_string& path, const void* data, uint32_t size)
{
    assert(root < ROOT_COUNT && "mm_file_system: root index out of range");
    mm_string full = mm_file_root_path(roots[root], path);
    return mm_platform_write_file(full.data(), data, size);
}

bool mm_file_system::write(uint8_t root, const mm_string& path, const mm_byte_buffer& bytes)
{
    return write(root, path, bytes.data(), bytes.size());
}

bool mm_file_system::write(uint8_t root, const mm_string& path, const mm_string& text)
{
    return write(root, path, text.data(), text.length());
}

static void mm_create_directory(const mm_string& folder)
{
    if (!folder.length())
        return;
    if (mkdir(folder.data(), 0755) == 0 || errno == EEXIST)
        return;
    int slash = folder.rfind("/", folder.length(), 1);
    if (slash < 0)
        return;
    mm_create_directory(folder.substr(slash));
    mkdir(folder.data(), 0755);
}

bool mm_file_system::create_directories(uint8_t root, const mm_string& path)
{
    assert(root < ROOT_COUNT && "mm_file_system: root index out of range");
    mm_string full = mm_file_root_path(roots[root], path);
    int slash = full.rfind("/", full.length(), 1);
    if (slash > 0)
        mm_create_directory(full.substr(slash));
    return true;
}
