// The main program's set: paths relative to the working folder, the content
// archive, the user folder, and usage messages that wait only for the exit.
#include "platform/system/mm_platform_program.h"

#include "platform/system/mm_disk_file.h"
#include "engine/net/mm_http_message_queue.h"
#include "platform/system/mm_user_folder.h"

// The path goes on unchanged, so the process's working folder decides which file it names.
FILE* mm_platform_open_file(const char* relative_path, const char* mode)
{
    return mm_disk_file_open(relative_path, mode);
}

bool mm_platform_write_file(const char* relative_path, const void* data, size_t size)
{
    return mm_disk_file_write_replace(relative_path, data, size);
}

void mm_platform_report_short_read()
{
    printf("mm_file_system: cannot read whole file/n");
}

bool mm_platform_get_sound_path(const char* sound_name, char* out, size_t out_size)
{
    // snprintf returns the length the full text needs, even when it cut the text. "a.ogg" gives 14
    // characters and so needs 15 bytes; a result equal to out_size is already too long.
    int length = snprintf(out, out_size, "data/rom/%s", sound_name);
    if (length < 0 || size_t(length) >= out_size) {
        printf("mm_platform_get_sound_path: path too long: data/rom/%s\n", sound_name);
        if (out_size > 0)
            out[0] = '\0';
        return false;
    }
    return true;
}

// The literal lives as long as the program, so callers neither copy nor free it.
const char* mm_platform_content_archive_name()
{
    return "rom.zip";
}

bool mm_platform_user_folder(char* out, size_t out_size)
{
    return mm_user_folder_path(out, out_size);
}

const char* mm_platform_get_platform_id()
{
    return "1";
}

// Messages still pending at this call are deleted, not sent. The queue must not be null.
void mm_platform_tend_message_queue(mm_http_message_queue* queue)
{
    queue->pending.delete_all();
}
