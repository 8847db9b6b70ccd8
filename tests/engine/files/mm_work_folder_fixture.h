// Runs each test in a fresh working folder holding the data/ roots, with the
// user folder pointed at its "user/" sub-folder (not created), so tests can
// read and write real files through mm_file_system.
#pragma once

#include "tests/engine/app/mm_silent_sound_fixture.h"
#include "tests/engine/files/mm_temp_folder_fixture.h"
#include "platform/system/mm_user_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <sys/stat.h>

class mm_work_folder_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_work.emplace();
        folder = m_work->path();
        ASSERT_FALSE(folder.empty());
        ASSERT_EQ(0, mkdir("data/rom/script", 0755));
        user_folder = folder + "/user/";
        mm_user_folder_set_override(user_folder.c_str());
    }
    void TearDown() override
    {
        mm_user_folder_set_override(nullptr);
        m_work.reset();
    }

    static void write_file(const std::string& path, const std::string& bytes)
    {
        mm_temp_folder::write(path, bytes.data(), bytes.size());
    }

    // The whole file, or "<missing>" when it cannot be opened.
    static std::string read_file(const std::string& path) { return mm_temp_folder::read(path); }

    mm_silent_sound silent_sound; // contexts made by tests stay off the audio device
    std::string folder;
    std::string user_folder;

private:
    std::optional<mm_temp_folder> m_work;
};
