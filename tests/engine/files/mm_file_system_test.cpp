/*
 * Checks a file system object that resolves a root constant and a path to an entry of rom.zip or a
 * file on disk. The tests run in the fixture's work folder, and those that need an archive create
 * it before constructing mm_file_system, because the archive is opened there and a failure is
 * printed to stdout. ROOT_CONTENT looks in the archive first and then in data/rom, while
 * ROOT_CONTENT_FOLDER goes to the disk even when the archive has the same path. The remaining
 * tests cover folders, empty files, and writing.
 */
#include "engine/files/mm_file_system.h"
#include "tests/engine/files/mm_work_folder_fixture.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class mm_file_system_test : public mm_work_folder_test {
protected:
    void SetUp() override
    {
        mm_work_folder_test::SetUp();
        // mkdir creates only the last level, so data/rom must exist by now, which is why the base
        // SetUp runs first.
        ASSERT_EQ(0, mkdir("data/rom/tnh", 0755));
    }

    // Returns void because gtest's fatal assertions need it. A failed one leaves only this helper,
    // and the calling test goes on.
    static void write_zip(const std::string& path, std::initializer_list<std::pair<const char*, std::string>> entries)
    {
        zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(nullptr, zip);
        for (const auto& entry : entries) {
            ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip64(zip, entry.first, nullptr, nullptr, 0, nullptr, 0, nullptr,
                                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0));
            ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zip, entry.second.data(), unsigned(entry.second.size())));
            ASSERT_EQ(ZIP_OK, zipCloseFileInZip(zip));
        }
        // Closing writes the central directory, without which the file cannot be opened as an
        // archive.
        ASSERT_EQ(ZIP_OK, zipClose(zip, nullptr));
    }

    static std::string text_of(const mm_byte_buffer& b)
    {
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    }

};

TEST_F(mm_file_system_test, archive_comes_before_the_folder_and_is_searched_without_case)
{
    // The same path exists on disk and in the archive with different text, so the text read back
    // tells which source answered.
    write_file("data/rom/tnh/scene.xml", "disk");
    write_zip("rom.zip", {{"TNH/Scene.XML", "archive"}, {"crlf.txt", "a\r\nb\r\n"}});
    testing::internal::CaptureStdout();
    mm_file_system fs;
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    struct read_case {
        uint8_t root;
        const char* path;
        const char* expected; // null: the read fails
    };
    // The archive spells the name TNH/Scene.XML, so the first two rows match only if case is
    // ignored. A backslash works as a separator on disk. Text from the archive keeps its CR LF
    // ends, and the content files cannot be reached through ROOT_SYSTEM.
    const read_case cases[] = {
        {mm_file_system::ROOT_CONTENT, "tnh/scene.xml", "archive"},
        {mm_file_system::ROOT_CONTENT, "tnh/SCENE.xml", "archive"},
        {mm_file_system::ROOT_CONTENT_FOLDER, "tnh/scene.xml", "disk"},
        {mm_file_system::ROOT_CONTENT_FOLDER, "tnh\\scene.xml", "disk"},
        {mm_file_system::ROOT_CONTENT, "crlf.txt", "a\r\nb\r\n"},
        {mm_file_system::ROOT_CONTENT, "missing.xml", nullptr},
        {mm_file_system::ROOT_SYSTEM, "tnh/scene.xml", nullptr},
    };
    for (const read_case& c : cases) {
        mm_string text;
        mm_byte_buffer bytes;
        bool text_ok = fs.read_text(c.root, mm_string(c.path), text);
        bool bytes_ok = fs.read(c.root, mm_string(c.path), bytes);
        if (!c.expected) {
            EXPECT_FALSE(text_ok) << c.path;
            EXPECT_FALSE(bytes_ok) << c.path;
            continue;
        }
        ASSERT_TRUE(text_ok) << c.path;
        ASSERT_TRUE(bytes_ok) << c.path;
        EXPECT_STREQ(c.expected, text.data()) << c.path;
        EXPECT_EQ(c.expected, text_of(bytes)) << c.path;
    }
}

TEST_F(mm_file_system_test, missing_or_broken_archive_falls_back_to_the_folder)
{
    write_file("data/rom/a.txt", "x\r\ny");
    // The first pass has no rom.zip at all; the second has one that begins with a zip signature
    // but contains no archive. Both must give the same message and the same fallback.
    for (bool broken : {false, true}) {
        if (broken)
            write_file("rom.zip", "PK\3\4 this is not a zip archive");
        testing::internal::CaptureStdout();
        mm_file_system fs;
        EXPECT_EQ("mm_file: zip archive init fail/n", testing::internal::GetCapturedStdout());
        mm_string text;
        ASSERT_TRUE(fs.read_text(mm_file_system::ROOT_CONTENT, mm_string("a.txt"), text));
        EXPECT_STREQ("x\ny", text.data()) << "disk text has its CR LF ends turned into LF";
        // The file has four bytes, x, CR, LF and y; dropping the CR leaves three.
        EXPECT_EQ(3u, text.length());
    }
}

TEST_F(mm_file_system_test, folder_entries_of_the_archive_are_not_files)
{
    // As an archiver writes them: a stored, empty entry per folder, marked by a
    // trailing slash and by its attributes (DOS folder bit, Unix folder mode).
    struct zip_entry {
        const char* name;
        uLong external_fa;
        uLong version_made_by;
    };
    // The low byte of the attributes holds the DOS bits, where 0x10 is a folder, and the upper 16
    // bits hold the Unix mode. The high byte of version_made_by names the host system, 3 for Unix
    // and 0 for DOS. The last two names have no trailing slash, so only their attributes mark them
    // as folders.
    const zip_entry entries[] = {
        {"Sub/", 0x10, 0x0314},
        {"Sub/inner.txt", 0x20, 0x0314},
        {"dosfolder", 0x10, 0x0014},
        {"unixfolder", 0040755u << 16, 0x0314},
    };
    zipFile zip = zipOpen64("rom.zip", APPEND_STATUS_CREATE);
    ASSERT_NE(nullptr, zip);
    for (const zip_entry& entry : entries) {
        zip_fileinfo info = {};
        info.external_fa = entry.external_fa;
        // Sub/inner.txt is the one row with 0x20, so it alone gets text and compression.
        bool folder = entry.external_fa != 0x20;
        std::string text = folder ? "" : "inner";
        // This longer call is used because it accepts version_made_by. The negative window size
        // asks for raw deflate data without a zlib header, as the zip format requires.
        ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip4_64(zip, entry.name, &info, nullptr, 0, nullptr, 0, nullptr,
                                                  folder ? 0 : Z_DEFLATED, folder ? 0 : Z_DEFAULT_COMPRESSION, 0,
                                                  -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                                  entry.version_made_by, 0, 0));
        ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zip, text.data(), unsigned(text.size())));
        ASSERT_EQ(ZIP_OK, zipCloseFileInZip(zip));
    }
    ASSERT_EQ(ZIP_OK, zipClose(zip, nullptr));
    // These files share their names with folder entries of the archive. A read must pass over the
    // entry and go on to the disk, instead of returning the entry's empty contents.
    write_file("data/rom/dosfolder", "disk");
    write_file("data/rom/unixfolder", "disk");
    ASSERT_EQ(0, mkdir("data/rom/Sub", 0755));

    testing::internal::CaptureStdout();
    mm_file_system fs;
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    struct read_case {
        const char* path;
        const char* expected; // null: the read fails
    };
    const read_case cases[] = {
        {"Sub/", nullptr},  // the folder entry; on disk a folder
        {"sub/", nullptr},  // without regard to case
        {"Sub", nullptr},   // no such entry; on disk a folder
        {"", nullptr},      // the root itself
        {"dosfolder", "disk"},
        {"unixfolder", "disk"},
        {"Sub/inner.txt", "inner"},
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.path);
        mm_byte_buffer bytes;
        // Both outputs start as "old", so the failing rows also prove that a failed read leaves
        // its output unchanged.
        bytes.allocate(3);
        memcpy(bytes.data(), "old", 3);
        mm_string text("old");
        bool read = fs.read(mm_file_system::ROOT_CONTENT, mm_string(c.path), bytes);
        bool read_text = fs.read_text(mm_file_system::ROOT_CONTENT, mm_string(c.path), text);
        EXPECT_EQ(c.expected != nullptr, read);
        EXPECT_EQ(c.expected != nullptr, read_text);
        EXPECT_EQ(c.expected ? c.expected : "old", text_of(bytes));
        EXPECT_STREQ(c.expected ? c.expected : "old", text.data());
    }
}

TEST_F(mm_file_system_test, reads_refuse_folders_and_accept_empty_files)
{
    testing::internal::CaptureStdout();
    mm_file_system fs;
    testing::internal::GetCapturedStdout();
    write_file("data/ram/empty", "");
    mm_byte_buffer bytes;
    bytes.allocate(4);
    ASSERT_TRUE(fs.read(mm_file_system::ROOT_WRITABLE, mm_string("empty"), bytes));
    // An empty file is a success with a null data() and size 0, and the four bytes allocated
    // before are gone. Callers must therefore judge a read by its return value and not by the
    // pointer.
    EXPECT_EQ(nullptr, bytes.data());
    EXPECT_EQ(0u, bytes.size());
    EXPECT_FALSE(fs.read(mm_file_system::ROOT_CONTENT_FOLDER, mm_string("tnh"), bytes));
    mm_string text;
    EXPECT_FALSE(fs.read_text(mm_file_system::ROOT_CONTENT_FOLDER, mm_string("tnh"), text));
}

TEST_F(mm_file_system_test, write_replaces_the_whole_file_and_create_directories_makes_each_level)
{
    testing::internal::CaptureStdout();
    mm_file_system fs;
    testing::internal::GetCapturedStdout();
    std::string deep = folder + "/user/a/b/data.xml";
    // Only the user level is made here. The folders a and b are still absent, so the first write
    // fails, which shows that write does not create folders itself.
    mkdir((folder + "/user").c_str(), 0755);
    EXPECT_FALSE(fs.write(mm_file_system::ROOT_ABSOLUTE, mm_string(deep.c_str()), mm_string("x")));
    // The path includes the file name, and only the part before it becomes folders. Had data.xml
    // been made a folder too, the next write would fail.
    ASSERT_TRUE(fs.create_directories(mm_file_system::ROOT_ABSOLUTE, mm_string(deep.c_str())));
    ASSERT_TRUE(fs.write(mm_file_system::ROOT_ABSOLUTE, mm_string(deep.c_str()), mm_string("a longer first text")));
    // The second text is shorter on purpose: overwriting in place without truncating would leave
    // "shortger first text".
    ASSERT_TRUE(fs.write(mm_file_system::ROOT_ABSOLUTE, mm_string(deep.c_str()), mm_string("short")));
    mm_string text;
    ASSERT_TRUE(fs.read_text(mm_file_system::ROOT_ABSOLUTE, mm_string(deep.c_str()), text));
    EXPECT_STREQ("short", text.data());

    // A write that cannot land keeps the previous file whole.
    ASSERT_EQ(0, chmod((folder + "/user/a/b").c_str(), 0555));
    // Root is not bound by the folder's mode, so the refusal can be tested only as another user.
    // Mode 0555 stops new names in the folder but not changes to an existing writable file, so the
    // expected failure also means that write needs to create a name there.
    if (geteuid() != 0) {
        EXPECT_FALSE(fs.write(mm_file_system::ROOT_ABSOLUTE, mm_string(deep.c_str()), mm_string("lost")));
        ASSERT_TRUE(fs.read_text(mm_file_system::ROOT_ABSOLUTE, mm_string(deep.c_str()), text));
        EXPECT_STREQ("short", text.data());
    }
    // Restores write permission, without which the file could not be removed from this folder
    // later.
    chmod((folder + "/user/a/b").c_str(), 0755);

    // A path without a folder part makes nothing.
    EXPECT_TRUE(fs.create_directories(mm_file_system::ROOT_WRITABLE, mm_string("plain.xml")));
}

} // namespace
