// The run folder's content, seen from a fresh working folder: data/system and
// data/rom hold links to every entry the build put into the run folder, so
// tests read the assembled content through the program's own file system
// while anything they write (below a new folder) stays in the temporary
// folder. Holds an engine context over it without sound or window.
#pragma once

#include "engine/app/mm_context.h"
#include "tests/engine/app/mm_silent_sound_fixture.h"
#include "tests/engine/files/mm_temp_folder_fixture.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <unistd.h>

// The run folder's path of a path relative to it.
inline std::string mm_run_path(const std::string& path)
{
    return std::string(MM_RUN_FOLDER) + "/" + path;
}

// Links every entry of the run folder's data/system and data/rom into those
// folders of the working folder, which must exist.
inline void mm_link_run_content()
{
    for (const char* root : {"data/system", "data/rom"}) {
        DIR* dir = opendir(mm_run_path(root).c_str());
        if (!dir) {
            ADD_FAILURE() << "no run folder " << mm_run_path(root);
            continue;
        }
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string target = mm_run_path(std::string(root) + "/" + name);
            EXPECT_EQ(0, symlink(target.c_str(), (std::string(root) + "/" + name).c_str())) << target;
        }
        closedir(dir);
    }
}

class mm_run_content {
public:
    mm_run_content() { testing::internal::GetCapturedStdout(); }
    ~mm_run_content() { context.window_terminated = true; }
    mm_run_content(const mm_run_content&) = delete;
    mm_run_content& operator=(const mm_run_content&) = delete;

    static std::string run_path(const std::string& path) { return mm_run_path(path); }

    mm_silent_sound silent_sound;
    mm_temp_folder folder;

private:
    struct linked_content {
        linked_content()
        {
            mm_link_run_content();
            testing::internal::CaptureStdout();
        }
    } m_links;

public:
    mm_context context;
};
