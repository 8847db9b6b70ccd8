// The per-user folder that holds data.xml and graphics.xml.
//
// mm_user_folder_path writes "$XDG_DATA_HOME/VanteelOsketh/" (or, when that is
// unset or not absolute, "$HOME/.local/share/VanteelOsketh/") into out,
// always ending in '/'. It returns false, and logs a line, when neither gives
// an absolute path or the result does not fit in out_size bytes; callers then
// skip the read or write, so nothing is ever written at the file-system root.
// Tests point it elsewhere with mm_user_folder_set_override (null restores).
//
// mm_make_folders creates every missing folder of a path ending in '/', like
// "mkdir -p"; it returns false when one cannot be made.
// Main thread only.
#pragma once

#include <cstddef>

bool mm_user_folder_path(char* out, size_t out_size);
void mm_user_folder_set_override(const char* folder);
bool mm_make_folders(const char* path);
