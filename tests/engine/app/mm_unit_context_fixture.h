// An engine context over a fresh temporary working folder, for unit tests of
// the drawing blocks, models and UI that queue GPU objects but never draw:
// no window, no GL and no sound engine. The file system starts quietly; at the end the
// context is told GL is gone, so its queues delete what they hold without a
// GL call.
#pragma once

#include "engine/app/mm_context.h"
#include "tests/engine/app/mm_silent_sound_fixture.h"
#include "tests/engine/files/mm_temp_folder_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

class mm_unit_context {
public:
    mm_unit_context() { testing::internal::GetCapturedStdout(); }
    ~mm_unit_context() { context.window_terminated = true; }
    mm_unit_context(const mm_unit_context&) = delete;
    mm_unit_context& operator=(const mm_unit_context&) = delete;

    // Writes text to a path below data/rom/ (the content folder), making the
    // folders on the way.
    static void write_content(const std::string& path, const std::string& text)
    {
        std::string full = "data/rom/" + path;
        for (size_t slash = full.find('/'); slash != std::string::npos; slash = full.find('/', slash + 1))
            mkdir(full.substr(0, slash).c_str(), 0755);
        mm_temp_folder::write(full, text.data(), text.size());
    }

    // Copies every file of the repository's data/rom/<folder>/ (shaders and
    // other committed content) into the content folder; false when the folder
    // or one of its files cannot be read.
    static bool copy_committed_content(const std::string& folder)
    {
        const std::string path = std::string(MM_SOURCE_DIR) + "/data/rom/" + folder + "/";
        DIR* dir = opendir(path.c_str());
        if (!dir)
            return false;
        bool whole = true;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name[0] == '.')
                continue;
            FILE* f = fopen((path + name).c_str(), "rb");
            if (!f) {
                whole = false;
                continue;
            }
            std::string text;
            char block[4096];
            size_t n;
            while ((n = fread(block, 1, sizeof block, f)) > 0)
                text.append(block, n);
            fclose(f);
            write_content(folder + "/" + name, text);
        }
        closedir(dir);
        return whole;
    }

    mm_silent_sound silent_sound; // the context's sound device starts without an engine
    mm_temp_folder folder; // entered before the context's file system starts

private:
    struct stdout_capture {
        stdout_capture() { testing::internal::CaptureStdout(); }
    } m_quiet_start;

public:
    mm_context context;
};
