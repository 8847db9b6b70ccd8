// Runs each test in a fresh working folder holding the data/ roots, with the
// user folder pointed at its "user/" sub-folder (not created), so tests can
// read and write real files through mm_file_system.
#pragma once

#include "mm_user_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class mm_work_folder_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/mm_work_folder_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        ASSERT_NE(nullptr, getcwd(saved_cwd, sizeof saved_cwd));
        ASSERT_EQ(0, chdir(folder.c_str()));
        for (const char* d : {"data", "data/rom", "data/rom/script", "data/system", "data/ram"})
            ASSERT_EQ(0, mkdir(d, 0755));
        user_folder = folder + "/user/";
        mm_user_folder_set_override(user_folder.c_str());
    }
    void TearDown() override
    {
        mm_user_folder_set_override(nullptr);
        ASSERT_EQ(0, chdir(saved_cwd));
        ASSERT_EQ(0, system(("rm -rf " + folder).c_str()));
    }

    static void write_file(const std::string& path, const std::string& bytes)
    {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        ASSERT_EQ(bytes.size(), fwrite(bytes.data(), 1, bytes.size(), f));
        ASSERT_EQ(0, fclose(f));
    }

    // The whole file, or "<missing>" when it cannot be opened.
    static std::string read_file(const std::string& path)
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

    std::string folder;
    std::string user_folder;
    char saved_cwd[4096];
};
