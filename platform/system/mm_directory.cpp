/*
 * Wraps the system's folder calls and reports failure as false, without the error's cause. The
 * program's folder is found by reading the program's own path into the caller's buffer, finding
 * where its file name starts and cutting the text there in place. An override kept in two
 * file-level variables bypasses that path entirely.
 */
#include "platform/system/mm_directory.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

static void mm_directory_clear(char* out, size_t out_size)
{
    if (out && out_size > 0)
        out[0] = '\0';
}

bool mm_directory_get_working(char* out, size_t out_size)
{
    if (!out || out_size == 0)
        return false;
    if (!getcwd(out, out_size)) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool mm_directory_set_working(const char* path)
{
    return path && chdir(path) == 0;
}

bool mm_directory_make(const char* path)
{
    if (!path)
        return false;
    return mkdir(path, 0755) == 0 || errno == EEXIST;
}

bool mm_directory_list(const char* path, mm_directory_visitor visit, void* user)
{
    DIR* folder = path ? opendir(path) : nullptr;
    if (!folder)
        return false;
    int folder_fd = dirfd(folder);
    while (dirent* found = readdir(folder)) {
        // The name lives in the directory stream's storage, so a visitor that wants to keep it
        // must copy it. A dangling link keeps these first values: size 0 and no folder.
        mm_directory_entry entry = {found->d_name, 0, found->d_type == DT_DIR};
        struct stat st;
        // Looking the name up relative to the open folder keeps the result independent of the
        // working folder.
        if (fstatat(folder_fd, found->d_name, &st, 0) == 0) {
            entry.size = int64_t(st.st_size);
            entry.is_directory = S_ISDIR(st.st_mode);
        }
        visit(entry, user);
    }
    closedir(folder);
    return true;
}

bool mm_program_file_path(char* out, size_t out_size)
{
    if (!out || out_size == 0)
        return false;
    ssize_t length = readlink("/proc/self/exe", out, out_size);
    // A result that fills the whole buffer may have been cut.
    if (length <= 0 || size_t(length) >= out_size) {
        mm_directory_clear(out, out_size);
        return false;
    }
    // readlink writes no terminator; the check above left room for this one.
    out[length] = '\0';
    return true;
}

static std::string g_program_folder_override;
// A separate flag lets an empty string count as an override too.
static bool g_program_folder_overridden = false;

bool mm_program_folder(char* out, size_t out_size)
{
    if (!out || out_size == 0)
        return false;
    if (g_program_folder_overridden) {
        if (g_program_folder_override.size() >= out_size) {
            out[0] = '\0';
            return false;
        }
        memcpy(out, g_program_folder_override.c_str(), g_program_folder_override.size() + 1);
        return true;
    }
    // The buffer must hold the whole program path, not just the folder that remains.
    if (!mm_program_file_path(out, out_size))
        return false;
    // For "/opt/game/app" the name starts at 10, so the cut at 9 leaves "/opt/game".
    size_t name_start = mm_path_file_name_start(out);
    // /proc/self/exe always gives an absolute path, so a separator precedes the name.
    out[name_start > 0 ? name_start - 1 : 0] = '\0';
    return true;
}

void mm_program_folder_set_override(const char* folder)
{
    g_program_folder_overridden = folder != nullptr;
    g_program_folder_override = folder ? folder : "";
}

bool mm_path_is_separator(char c)
{
    return c == '/';
}

size_t mm_path_file_name_start(const char* path)
{
    size_t start = 0;
    for (size_t i = 0; path && path[i]; ++i) {
        if (mm_path_is_separator(path[i]))
            start = i + 1;
    }
    return start;
}
