/*
 * Checks the folder, path, library loading and debug output functions against the real file system
 * and the running program. Tests that need files use a fixture that makes a fresh folder and
 * remembers the working folder, which some of them change. The program folder override and the
 * debug sink outlast the call that sets them, so the tests using them take them back before they
 * end. Calls that fail on a small buffer are also checked for leaving an empty string in it.
 */
#include "platform/system/mm_debug_output.h"
#include "platform/system/mm_directory.h"
#include "platform/system/mm_dynamic_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A fresh folder under /tmp that is removed afterwards, with the working
// folder put back.
class platform_folder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X letters.
        char name[] = "/tmp/mm_platform_io_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(name));
        folder = name;
        ASSERT_NE(nullptr, getcwd(saved, sizeof saved));
    }

    void TearDown() override
    {
        // Going back comes first, since a test may have made the folder to be removed its working
        // folder.
        ASSERT_EQ(0, chdir(saved));
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(0, system(command.c_str()));
    }

    // A failed assertion in here leaves only this helper, and the test itself runs on. The close
    // is checked as well because buffered bytes may reach the disk only then.
    void write_file(const std::string& name, const std::string& bytes)
    {
        FILE* file = fopen((folder + "/" + name).c_str(), "wb");
        ASSERT_NE(nullptr, file);
        ASSERT_EQ(bytes.size(), fwrite(bytes.data(), 1, bytes.size(), file));
        ASSERT_EQ(0, fclose(file));
    }

    std::string folder;
    char saved[4096] = {};
};

// Holds the name in a string of its own, so the entries can be sorted and read once the listing is
// over. The order is by name alone.
struct listed_entry {
    std::string name;
    int64_t size;
    bool is_directory;
    bool operator<(const listed_entry& other) const { return name < other.name; }
};

// user must point to a vector of listed_entry, as the cast cannot check it.
void collect_entry(const mm_directory_entry& entry, void* user)
{
    static_cast<std::vector<listed_entry>*>(user)->push_back({entry.name, entry.size, entry.is_directory});
}

} // namespace

TEST_F(platform_folder, working_folder_follows_changes_and_refuses_missing_folders)
{
    ASSERT_TRUE(mm_directory_set_working(folder.c_str()));
    char path[4096];
    ASSERT_TRUE(mm_directory_get_working(path, sizeof path));
    EXPECT_EQ(folder, path);
    EXPECT_FALSE(mm_directory_set_working("missing"));
    EXPECT_FALSE(mm_directory_set_working(nullptr));
    // The refused changes must have left the working folder as it was.
    ASSERT_TRUE(mm_directory_get_working(path, sizeof path));
    EXPECT_EQ(folder, path);

    // Filled with letters and no terminator, so the empty string below can only come from the
    // failed call.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(mm_directory_get_working(small, sizeof small));
    EXPECT_STREQ("", small);
}

TEST_F(platform_folder, make_folder_accepts_an_existing_name_and_needs_the_parent)
{
    std::string made = folder + "/made";
    EXPECT_TRUE(mm_directory_make(made.c_str()));
    // The second call finds the folder in place and still succeeds.
    EXPECT_TRUE(mm_directory_make(made.c_str()));
    // Only the last folder of a path is made, so a missing parent is a failure.
    EXPECT_FALSE(mm_directory_make((folder + "/no/parent").c_str()));
    EXPECT_FALSE(mm_directory_make(nullptr));
    struct stat st;
    ASSERT_EQ(0, stat(made.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(platform_folder, listing_gives_every_entry_with_dot_entries_sizes_and_kinds)
{
    write_file("five.bin", "12345");
    ASSERT_EQ(0, mkdir((folder + "/sub").c_str(), 0755));
    // The target is relative to the folder that holds the link, so it leads to the sub made above.
    ASSERT_EQ(0, symlink("sub", (folder + "/link").c_str()));
    std::vector<listed_entry> entries;
    ASSERT_TRUE(mm_directory_list(folder.c_str(), collect_entry, &entries));
    // A folder lists its entries in no fixed order. Sorted by name the dot entries come first,
    // because '.' is lower than any letter.
    std::sort(entries.begin(), entries.end());
    ASSERT_EQ(5u, entries.size());
    EXPECT_EQ(".", entries[0].name);
    EXPECT_TRUE(entries[0].is_directory);
    EXPECT_EQ("..", entries[1].name);
    EXPECT_EQ("five.bin", entries[2].name);
    EXPECT_EQ(5, entries[2].size);
    EXPECT_FALSE(entries[2].is_directory);
    EXPECT_EQ("link", entries[3].name);
    // The kind is that of the link's target, not of the link itself.
    EXPECT_TRUE(entries[3].is_directory);
    EXPECT_EQ("sub", entries[4].name);
    EXPECT_TRUE(entries[4].is_directory);

    EXPECT_FALSE(mm_directory_list((folder + "/missing").c_str(), collect_entry, &entries));
    EXPECT_FALSE(mm_directory_list((folder + "/five.bin").c_str(), collect_entry, &entries));
    // Neither a missing folder nor a plain file may call back, so the five entries from before are
    // all there is.
    EXPECT_EQ(5u, entries.size());
}

TEST(mm_directory, program_file_path_names_this_test_program)
{
    char path[4096];
    ASSERT_TRUE(mm_program_file_path(path, sizeof path));
    EXPECT_EQ('/', path[0]);
    // The function returns an offset, which is added to path to reach the name. The test depends
    // on the program being built under this name.
    EXPECT_STREQ("platform_tests", path + mm_path_file_name_start(path));
    char small[4];
    EXPECT_FALSE(mm_program_file_path(small, sizeof small));
    EXPECT_STREQ("", small);
}

TEST(mm_directory, program_folder_is_the_program_path_cut_before_its_name_unless_overridden)
{
    char path[4096];
    char folder[4096];
    ASSERT_TRUE(mm_program_file_path(path, sizeof path));
    ASSERT_TRUE(mm_program_folder(folder, sizeof folder));
    // The 1 taken off drops the separator: for "/a/b" the name starts at 3, and the first 2
    // characters give "/a".
    EXPECT_EQ(std::string(path, mm_path_file_name_start(path) - 1), folder);

    mm_program_folder_set_override("/tmp/run");
    EXPECT_TRUE(mm_program_folder(folder, sizeof folder));
    EXPECT_STREQ("/tmp/run", folder);
    // "/tmp/run" has 8 characters and needs a ninth byte for the terminator, so this is one byte
    // short.
    char small[8];
    EXPECT_FALSE(mm_program_folder(small, sizeof small)) << "\"/tmp/run\" needs 9 bytes";
    EXPECT_STREQ("", small);
    // Null brings the real folder back, for the check below and for later tests in the same
    // program.
    mm_program_folder_set_override(nullptr);
    EXPECT_TRUE(mm_program_folder(folder, sizeof folder));
    EXPECT_EQ(std::string(path, mm_path_file_name_start(path) - 1), folder);
}

TEST(mm_directory, file_name_starts_behind_the_last_separator)
{
    struct split_case {
        const char* path;
        size_t start;
    };
    // In "data/rom/x.wav" the last slash is at 8, so the name starts at 9. A path ending in a
    // slash has an empty name at its end, and null counts as an empty path.
    const split_case cases[] = {{"data/rom/x.wav", 9}, {"x.wav", 0}, {"/x", 1}, {"a/", 2}, {"", 0}, {nullptr, 0}};
    for (const split_case& c : cases)
        EXPECT_EQ(c.start, mm_path_file_name_start(c.path)) << (c.path ? c.path : "null");
    EXPECT_TRUE(mm_path_is_separator('/'));
    EXPECT_FALSE(mm_path_is_separator('\\'));
}

TEST_F(platform_folder, bare_library_names_are_looked_for_in_the_working_folder_only)
{
    // Any shared library will do: take the one that holds cos.
    Dl_info info;
    // cos is overloaded, so the cast picks the double version before its address is taken. dladdr
    // then tells which file it was loaded from.
    ASSERT_NE(0, dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(std::cos)), &info));
    FILE* from = fopen(info.dli_fname, "rb");
    ASSERT_NE(nullptr, from);
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, from)) > 0;)
        bytes.append(buffer, n);
    fclose(from);
    write_file("copy.lib", bytes);
    write_file("text.lib", "not a library");

    // The copy exists but not in the working folder yet, so the bare name must fail here and
    // succeed after the chdir.
    EXPECT_EQ(nullptr, mm_dynamic_library_load("copy.lib"));
    ASSERT_EQ(0, chdir(folder.c_str()));
    void* library = mm_dynamic_library_load("copy.lib");
    ASSERT_NE(nullptr, library);
    EXPECT_NE(nullptr, mm_dynamic_library_symbol(library, "cos"));
    EXPECT_EQ(nullptr, mm_dynamic_library_symbol(library, "no_such_symbol_here"));
    EXPECT_EQ(nullptr, mm_dynamic_library_symbol(nullptr, "cos"));
    // This file is there but is no library, unlike the next name, which is not there at all.
    EXPECT_EQ(nullptr, mm_dynamic_library_load("text.lib"));
    EXPECT_EQ(nullptr, mm_dynamic_library_load("missing.lib"));
    EXPECT_EQ(nullptr, mm_dynamic_library_load(""));
    // A name without a folder never reaches the system's search path.
    EXPECT_EQ(nullptr, mm_dynamic_library_load(strrchr(info.dli_fname, '/') + 1));
    // With a folder in front the path is used as given.
    EXPECT_NE(nullptr, mm_dynamic_library_load((folder + "/copy.lib").c_str()));
}

TEST(mm_debug_output, is_silent_until_a_sink_captures_it)
{
    mm_debug_output_write("nobody hears this\n");
    std::string captured;
    // The lambda captures nothing, so it can be passed as a plain function, and the string reaches
    // it through user.
    mm_debug_output_set_sink([](const char* text, void* user) { *static_cast<std::string*>(user) += text; }, &captured);
    mm_debug_output_write("first\n");
    // The text is passed on as it stands; were it taken as a format, the missing arguments would
    // be read.
    mm_debug_output_write("%s%d\n");
    // Null must not reach the sink, which would append it to the string.
    mm_debug_output_write(nullptr);
    // Removed while captured still exists, since the sink would otherwise keep a pointer to a
    // string that is gone.
    mm_debug_output_set_sink(nullptr, nullptr);
    mm_debug_output_write("after\n");
    EXPECT_EQ("first\n%s%d\n", captured);
}
