// A fresh working folder holding the data/ roots, for tests that read files
// through mm_file_system. The folder is made and entered on construction and
// left and removed on destruction; the previous working folder comes back.
#pragma once

#include "engine/files/mm_file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class mm_temp_folder {
public:
    mm_temp_folder()
    {
        char pattern[] = "/tmp/mm_engine_test_XXXXXX";
        if (!mkdtemp(pattern) || !getcwd(m_saved, sizeof m_saved) || chdir(pattern) != 0) {
            ADD_FAILURE() << "cannot make and enter a temporary folder";
            return;
        }
        m_path = pattern;
        for (const char* d : {"data", "data/rom", "data/system", "data/ram"})
            EXPECT_EQ(0, mkdir(d, 0755)) << d;
    }
    ~mm_temp_folder()
    {
        if (m_path.empty())
            return;
        EXPECT_EQ(0, chdir(m_saved));
        // Links inside (to the run folder's content) go, never what they
        // point at.
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
        EXPECT_FALSE(error) << m_path << ": " << error.message();
    }
    mm_temp_folder(const mm_temp_folder&) = delete;
    mm_temp_folder& operator=(const mm_temp_folder&) = delete;

    const std::string& path() const { return m_path; }

    // The whole file, or "<missing>" when it cannot be opened.
    static std::string read(const std::string& path)
    {
        FILE* f = fopen(path.c_str(), "rb");
        if (!f)
            return "<missing>";
        std::string bytes;
        char block[4096];
        size_t n;
        while ((n = fread(block, 1, sizeof block, f)) > 0)
            bytes.append(block, n);
        fclose(f);
        return bytes;
    }

    // Writes bytes to a path relative to the folder.
    static void write(const std::string& path, const void* bytes, size_t size)
    {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, f) << path;
        if (size) {
            ASSERT_EQ(size, fwrite(bytes, 1, size, f)) << path;
        }
        ASSERT_EQ(0, fclose(f)) << path;
    }

private:
    std::string m_path;
    char m_saved[4096] = {};
};

// A temporary working folder with a file system over it, started quietly
// (the file system reports the missing content archive when it starts).
class mm_content_folder {
public:
    mm_content_folder() { testing::internal::GetCapturedStdout(); }

    mm_temp_folder folder; // entered before the file system starts

private:
    struct stdout_capture {
        stdout_capture() { testing::internal::CaptureStdout(); }
    } m_quiet_start;

public:
    mm_file_system files;
};
