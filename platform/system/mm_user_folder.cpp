/*
 * Works out the per-user folder as text and, separately, creates the folders of a path. An
 * override wins over the environment, and XDG_DATA_HOME wins over HOME. Both routes end in one
 * bounded copy, and asking for the path creates nothing on disk.
 */
#include "platform/system/mm_user_folder.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/stat.h>

static std::string g_user_folder_override;
static bool g_user_folder_overridden = false;

static bool mm_user_folder_write(char* out, size_t out_size, const std::string& folder)
{
    // The extra 1 is the terminator: a 31-character folder needs 32 bytes. On refusal out stays as
    // it was.
    if (folder.size() + 1 > out_size) {
        printf("mm_user_folder: path too long: %s\n", folder.c_str());
        return false;
    }
    memcpy(out, folder.c_str(), folder.size() + 1);
    return true;
}

bool mm_user_folder_path(char* out, size_t out_size)
{
    if (g_user_folder_overridden) {
        std::string folder = g_user_folder_override;
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        return mm_user_folder_write(out, out_size, folder);
    }
    const char* data_home = getenv("XDG_DATA_HOME");
    std::string base;
    if (data_home && data_home[0] == '/') {
        base = data_home;
    } else {
        const char* home = getenv("HOME");
        // A HOME of "/" alone is refused as well, which keeps the data out of the root folder.
        if (!home || home[0] != '/' || home[1] == '\0') {
            printf("mm_user_folder: no user folder (neither XDG_DATA_HOME nor HOME is an absolute path)\n");
            return false;
        }
        base = std::string(home) + "/.local/share";
    }
    if (base.back() != '/')
        base += '/';
    return mm_user_folder_write(out, out_size, base + "VanteelOsketh/");
}

void mm_user_folder_set_override(const char* folder)
{
    g_user_folder_overridden = folder != nullptr;
    g_user_folder_override = folder ? folder : "";
}

// Grows the path one character at a time and makes a folder at each '/': "/a/b/" makes "/a/" and
// then "/a/b/". Text after the last '/' is not created, and a leading "/" is skipped.
bool mm_make_folders(const char* path)
{
    std::string partial;
    for (const char* c = path; *c; ++c) {
        partial += *c;
        if (*c != '/' || partial.size() == 1)
            continue;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            printf("mm_user_folder: cannot create folder %s: %s\n", partial.c_str(), strerror(errno));
            return false;
        }
    }
    return true;
}
