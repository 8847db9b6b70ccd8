// Folders: the working folder, making a folder, listing a folder, the running
// program's own file, and where the file name starts in a path.
//
// mm_directory_get_working writes the process's current folder into out (no
// trailing '/' except for the root "/"). It returns false, with out set to ""
// when out_size allows, when the path does not fit or the system cannot tell.
// mm_directory_set_working makes path the current folder; false (nothing
// changed) when it cannot be entered or path is null.
// mm_directory_make makes one folder whose parent exists; true when it was made
// and also when something of that name exists already, false otherwise.
// mm_directory_list calls visit once for every entry of a folder, in the order
// the system gives them, "." and ".." included; size is in bytes (0 when the
// entry cannot be examined) and is_directory follows symbolic links. It
// returns false, without calling visit, when the folder cannot be opened.
// mm_program_file_path writes the full path of the running program (from
// /proc/self/exe) into out; false and "" when unknown or too long.
// mm_program_folder writes the folder of the running program, its full path
// cut before the last '/' (so "" for a program at the root), into out; false
// and "" when unknown or too long. Tests name another folder with
// mm_program_folder_set_override (null restores the program's own); the
// override is process-wide, set it before other threads look.
// mm_path_is_separator tells whether c separates folders in a path ('/').
// mm_path_file_name_start gives the offset of a path's file-name part: just
// behind its last separator, 0 when it has none.
//
// The working folder is process-wide: a caller that changes it must not race
// with other threads that use relative paths.
#pragma once

#include <cstddef>
#include <cstdint>

struct mm_directory_entry {
    const char* name;
    int64_t size;
    bool is_directory;
};

using mm_directory_visitor = void (*)(const mm_directory_entry& entry, void* user);

bool mm_directory_get_working(char* out, size_t out_size);
bool mm_directory_set_working(const char* path);
bool mm_directory_make(const char* path);
bool mm_directory_list(const char* path, mm_directory_visitor visit, void* user);
bool mm_program_file_path(char* out, size_t out_size);
bool mm_program_folder(char* out, size_t out_size);
void mm_program_folder_set_override(const char* folder);
bool mm_path_is_separator(char c);
size_t mm_path_file_name_start(const char* path);
