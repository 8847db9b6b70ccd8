// A pretend executable's folder for the executable-relative program: a fresh
// run folder under /tmp that mm_program_folder reports, while the working
// folder is another fresh folder (with data/ roots of its own, which nothing
// should read). Both are removed afterwards and the real folders come back.
#pragma once

#include "platform/system/mm_directory.h"
#include "tests/engine/files/mm_temp_folder_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class mm_run_folder_test : public ::testing::Test {
public:
    // The whole file, or "<missing>".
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

protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/mm_run_folder_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        run_folder = pattern;
        mm_program_folder_set_override(run_folder.c_str());
        m_work.emplace();
        ASSERT_FALSE(m_work->path().empty());
        ASSERT_NE(run_folder, m_work->path());
    }
    void TearDown() override
    {
        m_work.reset();
        mm_program_folder_set_override(nullptr);
        if (!run_folder.empty()) {
            EXPECT_EQ(0, system(("rm -rf '" + run_folder + "'").c_str()));
        }
    }

    // Writes bytes to a path below the run folder, making the folders on the way.
    void write_run_file(const std::string& path, const std::string& bytes)
    {
        std::string full = run_folder + "/" + path;
        for (size_t slash = full.find('/', run_folder.size() + 1); slash != std::string::npos;
             slash = full.find('/', slash + 1))
            mkdir(full.substr(0, slash).c_str(), 0755);
        mm_temp_folder::write(full, bytes.data(), bytes.size());
    }

    std::string run_folder;

private:
    std::optional<mm_temp_folder> m_work;
};
