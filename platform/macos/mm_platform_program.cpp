// The executable-relative program's set: every file and sound lies beside
// the executable, each full path is printed as it is opened, there is no
// content archive, data.xml lies beside the executable too, and the usage
// queues are stepped while the program runs.
#include "platform/system/mm_platform_program.h"

#include "platform/system/mm_directory.h"
#include "platform/system/mm_disk_file.h"
#include "engine/net/mm_http_message_queue.h"

// The size of every path this program builds.
static const size_t k_path_size = 1024;

// folder + "/" + relative into out, printed; refused when either the folder
// or the joined path does not fit.
static bool mm_platform_join(const char* relative_path, char* out)
{
    char folder[k_path_size];
    if (!mm_program_folder(folder, sizeof folder)) {
        printf("mm_platform_open_file: path too long: %s\n", relative_path);
        return false;
    }
    int length = snprintf(out, k_path_size, "%s/%s", folder, relative_path);
    if (length < 0 || size_t(length) >= k_path_size) {
        printf("mm_platform_open_file: path too long: %s/%s\n", folder, relative_path);
        return false;
    }
    printf("%s\n", out);
    return true;
}

FILE* mm_platform_open_file(const char* relative_path, const char* mode)
{
    char full_path[k_path_size];
    if (!mm_platform_join(relative_path, full_path))
        return nullptr;
    return mm_disk_file_open(full_path, mode);
}

bool mm_platform_write_file(const char* relative_path, const void* data, size_t size)
{
    char full_path[k_path_size];
    if (!mm_platform_join(relative_path, full_path))
        return false;
    return mm_disk_file_write_replace(full_path, data, size);
}

void mm_platform_report_short_read()
{
    printf("mm_file_system: cannot read whole file");
}

bool mm_platform_get_sound_path(const char* sound_name, char* out, size_t out_size)
{
    char folder[k_path_size];
    int length = -1;
    if (mm_program_folder(folder, sizeof folder))
        length = snprintf(out, out_size, "%s/data/rom/%s", folder, sound_name);
    if (length < 0 || size_t(length) >= out_size) {
        printf("mm_platform_get_sound_path: path too long: %s\n", sound_name);
        if (out_size > 0)
            out[0] = '\0';
        return false;
    }
    printf("%s\n", out);
    return true;
}

const char* mm_platform_content_archive_name()
{
    return "";
}

bool mm_platform_user_folder(char* out, size_t out_size)
{
    if (out_size == 0)
        return false;
    out[0] = '\0';
    return true;
}

const char* mm_platform_get_platform_id()
{
    return "2";
}

void mm_platform_tend_message_queue(mm_http_message_queue* queue)
{
    queue->step();
}
