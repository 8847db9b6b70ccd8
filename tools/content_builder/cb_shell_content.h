// cb_shell_content: the files the language and menu screens and the editor
// read that no level makes: the thirteen language flags, the UI panels,
// icons and portraits, the system folder's dot, and the two fonts that are
// the same in every language ("arial.xml" in the system folder and
// "fonts/large.fnt" in the content folder), and the menu's looping music.
//
// Everything is drawn or played from code; the flags are lettered with their codes in
// the bold face. The output is the same bytes on every run. Main thread.
#pragma once

#include <cstdint>

class mm_file_system;

// Writes every file; false, with a printed line, when one cannot be made.
// count grows by the number of files written.
bool cb_build_shell_content(mm_file_system& files, const char* regular_face, const char* bold_face, uint32_t* count);
