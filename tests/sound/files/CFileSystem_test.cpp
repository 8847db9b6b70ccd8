/*
 * Checks how names become readers, folders and listings, using real files in temporary folders and
 * blocks held in memory. The file system asks its factories before it turns to the disk, and the
 * tests follow a name along that path, including names that must open nothing. File systems,
 * factories, readers and lists are reference counted and go back with drop. The working folder
 * belongs to the whole process, so a test that changes it holds a working_folder_guard.
 */
#include "sound/files/CFileList.h"
#include "sound/files/CFileSystem.h"
#include "sound/files/CMemoryReadFile.h"
#include "sound/files/CReadFile.h"
#include "sound/interfaces/IFileFactory.h"
#include "sound/base/snd_utf8.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

using snd_internal::io::CFileSystem;
using snd_internal::io::CMemoryReadFile;
using snd_internal::io::IFileList;

namespace {

std::u16string wide_of(const char* name)
{
    // The length comes from size() and not from a terminator, so a wrong size or a stray zero
    // inside the text fails the comparison too.
    snd::stringw wide = snd_internal::io::utf8ToWideString(name);
    return std::u16string(wide.c_str(), size_t(wide.size()));
}

// Serves one name from memory and counts what it was asked.
class memory_factory : public snd::IFileFactory {
public:
    memory_factory(const char* served, const byte_vector& bytes) : served(served), bytes(bytes) {}

    snd::IFileReader* createFileReader(const char* name) override
    {
        // Noted before the name is compared, so refused names are recorded as well and a test can
        // see who was asked.
        asked.push_back(name);
        if (served != name)
            return nullptr;
        return memory_reader(bytes, name);
    }

    std::string served;
    // Only a reference is kept, so the vector must outlive the factory.
    const byte_vector& bytes;
    std::vector<std::string> asked;
};

} // namespace

TEST(utf8ToWideString, converts_well_formed_names_and_refuses_broken_ones)
{
    struct utf8_case {
        const char* name;
        std::u16string expected;
    };
    // One broken sequence anywhere empties the whole result; nothing is cut off or replaced.
    // Characters above U+FFFF take two units: F0 9F 8E B5 is U+1F3B5, stored as D83C DFB5.
    const utf8_case cases[] = {
        {"data/rom/x.wav", u"data/rom/x.wav"},
        {"caf\xC3\xA9.ogg", u"caf\u00E9.ogg"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x8E\xB5.xm", u"\U0001F3B5.xm"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"", u""},
        {"a\xFF" "b.wav", u""},      // a byte that starts nothing, mid-name
        {"\xFF", u""},
        {"a\xC3", u""},              // cut sequence at the end
        {"a\xE2\x82", u""},
        {"\xC3(", u""},              // lead without its continuation
        {"\xC0\x80", u""},           // overlong
        {"\xE0\x80\xAF", u""},       // overlong
        {"\xED\xA0\x80", u""},       // encoded surrogate
        {"\xF4\x90\x80\x80", u""},   // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", u""}, // five-byte form
        {"\x80", u""},               // continuation without a lead
    };
    for (const utf8_case& c : cases)
        EXPECT_EQ(c.expected, wide_of(c.name)) << c.name;
    // Null reads as an empty name.
    EXPECT_EQ(u"", wide_of(nullptr));
}

TEST(CFileSystem, file_factories_are_asked_in_order_before_the_disk)
{
    byte_vector first_bytes{1, 2, 3};
    byte_vector second_bytes{4, 5};
    memory_factory* first = new memory_factory("virtual/one.wav", first_bytes);
    memory_factory* second = new memory_factory("virtual/two.wav", second_bytes);
    CFileSystem* files = new CFileSystem();
    files->addFileFactory(first);
    // A null factory in the middle must not end the search, since second still has to be reached.
    files->addFileFactory(nullptr);
    files->addFileFactory(second);
    // One reference is the test's own from new, the other was taken by the file system.
    EXPECT_EQ(2, first->getReferenceCount());

    snd::IFileReader* reader = files->open("virtual/two.wav");
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(2, reader->getSize());
    reader->drop();
    // The first factory is asked and refuses, which passes the same name on to the second.
    EXPECT_EQ(std::vector<std::string>{"virtual/two.wav"}, first->asked);
    EXPECT_EQ(std::vector<std::string>{"virtual/two.wav"}, second->asked);

    // With both factories refusing and no such file on disk the result is null, and second's list
    // has grown to two names.
    EXPECT_EQ(nullptr, files->open("virtual/none.wav"));
    EXPECT_EQ(2u, second->asked.size());

    files->drop();
    // Dropping the file system releases its hold on the factories. The test's own reference keeps
    // first alive to be counted here.
    EXPECT_EQ(1, first->getReferenceCount());
    first->drop();
    second->drop();
}

TEST(CFileSystem, disk_reader_reads_seeks_and_refuses_what_is_no_file)
{
    temp_folder folder;
    folder.write("ten.bin", byte_vector{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    CFileSystem* files = new CFileSystem();

    snd::IFileReader* reader = files->open(folder.file("ten.bin").c_str());
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(folder.file("ten.bin"), reader->getFileName());
    EXPECT_EQ(10, reader->getSize());
    unsigned char bytes[16] = {};
    // Negative and zero counts must leave the position at 0, otherwise the three bytes read next
    // would not end with the value 2.
    EXPECT_EQ(0, reader->read(bytes, -5));
    EXPECT_EQ(0, reader->read(bytes, 0));
    EXPECT_EQ(3, reader->read(bytes, 3));
    EXPECT_EQ(2, bytes[2]);
    // A relative seek counts from the current position: 3 + 2 gives 5.
    EXPECT_TRUE(reader->seek(2, true));
    EXPECT_EQ(5, reader->getPosition());
    // Five bytes are left, so a request for 16 comes back short, and the next one gives 0 at the
    // end of the file.
    EXPECT_EQ(5, reader->read(bytes, 16));
    EXPECT_EQ(5, bytes[0]);
    EXPECT_EQ(0, reader->read(bytes, 16));
    EXPECT_TRUE(reader->seek(1, false));
    EXPECT_EQ(1, reader->getPosition());
    EXPECT_FALSE(reader->seek(-4, false));
    reader->drop();

    EXPECT_TRUE(files->fileExists(folder.file("ten.bin").c_str()));
    // Too large for a reader's int positions: no reader, but the file exists.
    folder.write("large.bin", std::string());
    // 3 << 30 is 3221225472 bytes, above the int limit of 2147483647. The cast to off_t keeps the
    // shift itself from overflowing, and truncate extends the empty file without writing its
    // content.
    ASSERT_EQ(0, truncate(folder.file("large.bin").c_str(), off_t(3) << 30));
    EXPECT_EQ(nullptr, files->open(folder.file("large.bin").c_str()));
    EXPECT_TRUE(files->fileExists(folder.file("large.bin").c_str()));
    // A folder exists on disk but is not a file, so both calls must refuse it just as they refuse
    // a missing or empty name.
    for (const std::string& name : {folder.file("missing.bin"), folder.path(), std::string()}) {
        EXPECT_EQ(nullptr, files->open(name.c_str())) << name;
        EXPECT_FALSE(files->fileExists(name.c_str())) << name;
    }
    files->drop();
}

TEST(CFileSystem, utf8_names_open_their_file_and_broken_names_open_nothing)
{
    temp_folder folder;
    folder.write("caf\xC3\xA9.wav", std::string("accented"));
    folder.write("a", std::string("prefix"));
    CFileSystem* files = new CFileSystem();

    snd::IFileReader* reader = files->open(folder.file("caf\xC3\xA9.wav").c_str());
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(8, reader->getSize());
    reader->drop();
    // Cutting the name at the bad byte would open "a".
    EXPECT_EQ(nullptr, files->open(folder.file("a\xFF.wav").c_str()));
    EXPECT_FALSE(files->fileExists(folder.file("a\xFF").c_str()));
    files->drop();
}

TEST(CFileSystem, paths_split_into_folder_and_file_name)
{
    struct split_case {
        const char* path;
        const char* directory;
        const char* file_name;
    };
    // The cut falls behind the last slash, which stays with the folder, so the two parts joined
    // give the path back. A dot in a folder name plays no part: "a.b/c" gives "a.b/" and "c".
    const split_case cases[] = {
        {"data/rom/x.wav", "data/rom/", "x.wav"},
        {"x.wav", "", "x.wav"},
        {"/usr/bin/game", "/usr/bin/", "game"},
        {"folder/", "folder/", ""},
        {"/", "/", ""},
        {"", "", ""},
        {"a.b/c", "a.b/", "c"},
    };
    CFileSystem* files = new CFileSystem();
    for (const split_case& c : cases) {
        EXPECT_STREQ(c.directory, files->getDirectory(c.path).c_str()) << c.path;
        EXPECT_STREQ(c.file_name, files->getFileName(c.path).c_str()) << c.path;
    }
    files->drop();
}

TEST(CFileSystem, working_folder_changes_only_into_existing_folders)
{
    // Declared before the temporary folder and so destroyed after it: the folder is removed first,
    // then the process returns to where it was.
    working_folder_guard guard;
    temp_folder folder;
    CFileSystem* files = new CFileSystem();
    ASSERT_TRUE(files->changeWorkingDirectory(folder.path().c_str()));
    EXPECT_EQ(folder.path(), files->getWorkingDirectory());
    EXPECT_FALSE(files->changeWorkingDirectory("no/such/folder"));
    EXPECT_FALSE(files->changeWorkingDirectory(nullptr));
    // The two failed changes must leave the working folder as it was.
    EXPECT_EQ(folder.path(), files->getWorkingDirectory());

    EXPECT_TRUE(files->makeDirectory("made"));
    // Making a folder that is already there counts as success.
    EXPECT_TRUE(files->makeDirectory("made"));
    // Missing parents are not made along the way.
    EXPECT_FALSE(files->makeDirectory("missing/child"));
    EXPECT_TRUE(files->changeWorkingDirectory("made"));
    EXPECT_EQ(folder.file("made"), files->getWorkingDirectory());
    files->drop();
}

TEST(CMemoryReadFile, reads_and_seeks_within_the_block_and_up_to_its_end)
{
    const unsigned char ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    CMemoryReadFile* reader = new CMemoryReadFile(ten, 10, "memory.wav", false);
    EXPECT_STREQ("memory.wav", reader->getFileName());
    EXPECT_EQ(10, reader->getSize());
    unsigned char out[16] = {};
    EXPECT_EQ(0, reader->read(out, -1));
    EXPECT_EQ(4, reader->read(out, 4));
    EXPECT_TRUE(reader->seek(3, true));
    EXPECT_EQ(7, reader->getPosition());
    // Three bytes remain from position 7, so the count is cut to 3 and the first byte read is 7.
    EXPECT_EQ(3, reader->read(out, 16));
    EXPECT_EQ(7, out[0]);

    struct seek_case {
        int start;
        int target;
        bool relative;
        bool ok;
        int position;
    };
    // Position 10, just behind the last byte, is a valid target; 11 and -1 are not, and a refused
    // seek leaves the position alone. In the last case 5 + 0x7FFFFFFF does not fit in an int, so
    // the range check must not be fooled by a wrapped sum.
    const seek_case cases[] = {
        {0, 10, false, true, 10}, {0, 11, false, false, 0}, {0, -1, false, false, 0},
        {5, 5, true, true, 10},   {5, 6, true, false, 5},   {5, -5, true, true, 0},
        {5, -6, true, false, 5},  {5, 0x7FFFFFFF, true, false, 5},
    };
    for (const seek_case& c : cases) {
        // Sets the start position anew, so no case depends on the one before it.
        ASSERT_TRUE(reader->seek(c.start, false));
        EXPECT_EQ(c.ok, reader->seek(c.target, c.relative)) << c.start << " " << c.target;
        EXPECT_EQ(c.position, reader->getPosition()) << c.start << " " << c.target;
    }
    ASSERT_TRUE(reader->seek(10, false));
    EXPECT_EQ(0, reader->read(out, 4));
    reader->drop();

    // An owned block goes with the reader (the leak checker would see it).
    char* owned = new char[3]{'a', 'b', 'c'};
    CMemoryReadFile* owner = new CMemoryReadFile(owned, 3, "owned", true);
    EXPECT_EQ(3, owner->read(out, 3));
    owner->drop();
}

TEST(CFileList, lists_every_entry_with_dot_entries_and_full_names)
{
    working_folder_guard guard;
    temp_folder folder;
    folder.write("sepa.dll", std::string("12345"));
    ASSERT_EQ(0, mkdir(folder.file("sub").c_str(), 0755));
    // createFileList takes no path and lists the working folder, so the test has to move there
    // first.
    ASSERT_EQ(0, chdir(folder.path().c_str()));

    CFileSystem* files = new CFileSystem();
    IFileList* list = files->createFileList();
    // The file, the subfolder, "." and ".." make four.
    ASSERT_EQ(4, list->getFileCount());
    // Entries are looked up by name, because a folder's listing order is not fixed.
    std::map<std::string, int> index_of;
    for (int i = 0; i < list->getFileCount(); ++i)
        index_of[list->getFileName(i)] = i;
    ASSERT_EQ(1u, index_of.count("."));
    ASSERT_EQ(1u, index_of.count(".."));
    ASSERT_EQ(1u, index_of.count("sub"));
    int plugin = index_of.at("sepa.dll");
    EXPECT_TRUE(list->isDirectory(index_of.at(".")));
    EXPECT_TRUE(list->isDirectory(index_of.at("sub")));
    EXPECT_FALSE(list->isDirectory(plugin));
    EXPECT_EQ(folder.file("sepa.dll"), list->getFullFileName(plugin));
    // Asked a second time because building the full name must not change what the list holds.
    EXPECT_EQ(folder.file("sepa.dll"), list->getFullFileName(plugin));

    // With four entries the last valid index is 3, so 4 is the first one out of range.
    for (int bad : {-1, 4, 1000}) {
        EXPECT_EQ(nullptr, list->getFileName(bad));
        EXPECT_EQ(nullptr, list->getFullFileName(bad));
        EXPECT_FALSE(list->isDirectory(bad));
    }
    list->drop();

    // The root's path already ends in its separator.
    ASSERT_EQ(0, chdir("/"));
    list = files->createFileList();
    ASSERT_GT(list->getFileCount(), 2);
    for (int i = 0; i < list->getFileCount(); ++i)
        EXPECT_EQ(std::string("/") + list->getFileName(i), list->getFullFileName(i));
    list->drop();
    files->drop();
}

TEST(CFileSystem, a_working_folder_too_long_for_its_buffer_reads_as_empty)
{
    working_folder_guard guard;
    temp_folder folder;
    ASSERT_EQ(0, chdir(folder.path().c_str()));
    const std::string level(200, 'd');
    // Each level adds 200 letters and a slash, so six add 1206 characters to the path. Entering
    // level by level keeps every name passed to the system short, even though the whole path grows
    // long.
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(0, mkdir(level.c_str(), 0755));
        ASSERT_EQ(0, chdir(level.c_str()));
    }
    CFileSystem* files = new CFileSystem();
    // The failure is reported as an empty string and not as null.
    EXPECT_STREQ("", files->getWorkingDirectory());
    // A list object still comes back when the folder cannot be named; it holds no entries, not
    // even the dot ones, and is dropped as usual.
    IFileList* list = files->createFileList();
    EXPECT_EQ(0, list->getFileCount());
    list->drop();
    files->drop();
}
