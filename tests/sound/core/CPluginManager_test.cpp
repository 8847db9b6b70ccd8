/*
 * Runs real plugin libraries through CPluginManager and checks which file names it tries, what it
 * logs and that the working folder ends where it was. A plugin that starts calls
 * snd_test_plugin_record in this program, which fills the global plugin_probe. The tests read
 * successful starts from the probe and both successes and failures from the captured log. The
 * probe is reset before each test, so its call count covers one test only.
 */
#include "sound/files/CFileSystem.h"
#include "sound/core/CPluginManager.h"

#include "tests/sound/fixtures/snd_audio_fixture.h"
#include "tests/sound/core/snd_plugin_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The test plugin's side channel (snd_plugin_probe.h): every plugin entry
// called in this program lands here.
snd_plugin_probe plugin_probe;

// C linkage and default visibility keep the name plain and exported, so a library loaded at run
// time can find this function in the program.
extern "C" __attribute__((visibility("default"))) void snd_test_plugin_record(const void* engine,
                                                                               const char* version)
{
    ++plugin_probe.calls;
    // The bound keeps the last byte out of the copy, because strncpy writes no terminator when the
    // text fills its limit. The reset probe has to hold a zero there.
    strncpy(plugin_probe.version, version, sizeof plugin_probe.version - 1);
    plugin_probe.engine = engine;
}

namespace {

std::string current_folder()
{
    char path[4096];
    // A failed getcwd gives an empty string, since a null pointer must not reach std::string.
    return getcwd(path, sizeof path) ? path : "";
}

std::string folder_of(const std::string& path)
{
    // Without a slash rfind returns npos and the whole path comes back.
    return path.substr(0, path.rfind('/'));
}

// Used where one scan logs several names: the order in which a folder lists its files is not
// fixed, so both sides are sorted before they are compared.
std::vector<std::string> sorted_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A plugin scan with a stand-in for the engine (never used: the plugin only
// reports it), the log captured and the working folder put back afterwards.
class CPluginManager_scan : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = new snd_internal::io::CFileSystem();
        plugin_probe = snd_plugin_probe();
    }
    void TearDown() override { files->drop(); }

    // The caller owns the manager and must drop it; the file system stays with the fixture, which
    // drops it in TearDown.
    snd::CPluginManager* new_manager() { return new snd::CPluginManager(engine, files); }

    // Writes the bytes of a built library into the temporary folder under another name, so that
    // one plugin can stand for many files.
    void copy_plugin(const std::string& from, const std::string& name) const
    {
        std::string bytes = read_whole_file(from);
        folder.write(name, byte_vector(bytes.begin(), bytes.end()));
    }

    working_folder_guard guard;
    temp_folder folder;
    snd_log_capture log;
    snd_plugin_probe& probe = plugin_probe;
    char engine_marker = 0;
    // Only the address counts. The start-up test compares it with the pointer the plugin passed
    // back, and it must not be dereferenced, as there is just one char behind it.
    snd::ISoundEngine* engine = reinterpret_cast<snd::ISoundEngine*>(&engine_marker);
    snd_internal::io::CFileSystem* files = nullptr;
    const std::string plugin = SND_TEST_PLUGIN_FILE;
    const std::string program_folder = folder_of(SND_TEST_PLUGIN_FILE);
};

} // namespace

TEST_F(CPluginManager_scan, start_up_loads_a_plugin_once_when_program_and_working_folder_are_one)
{
    // Both folders scanned at start-up are now the same, so septest.dll is met twice but must be
    // started and logged once.
    ASSERT_EQ(0, chdir(program_folder.c_str()));
    snd::CPluginManager* manager = new_manager();
    manager->loadPluginsAtStart();
    manager->drop();
    EXPECT_EQ(1, probe.calls);
    EXPECT_STREQ("1.5.0", probe.version);
    EXPECT_EQ(static_cast<const void*>(engine), probe.engine);
    EXPECT_EQ("Loaded plugin: septest.dll\n", log.take());
    EXPECT_EQ(program_folder, current_folder());
}

TEST_F(CPluginManager_scan, start_up_scans_the_program_folder_then_the_working_folder)
{
    // The copy gets its own name because a manager does not try the same name twice. With
    // septest.dll only in the program folder and sepcopy.dll only in the working folder, the log
    // order shows which was scanned first.
    copy_plugin(plugin, "sepcopy.dll");
    ASSERT_EQ(0, chdir(folder.path().c_str()));
    snd::CPluginManager* manager = new_manager();
    manager->loadPluginsAtStart();
    manager->drop();
    EXPECT_EQ(2, probe.calls);
    EXPECT_EQ("Loaded plugin: septest.dll\nLoaded plugin: sepcopy.dll\n", log.take());
    EXPECT_EQ(folder.path(), current_folder());
}

TEST_F(CPluginManager_scan, names_are_lowered_and_tried_only_with_the_prefix_and_dll_in_them)
{
    copy_plugin(plugin, "sep.dll");        // 7 characters: ignored
    copy_plugin(plugin, "sepa.dll");       // 8 characters: loaded
    copy_plugin(plugin, "mysep.dll");      // prefix not at the start: ignored
    copy_plugin(plugin, "sepfoo.dll.bak"); // contains ".dll": loaded
    copy_plugin(plugin, "SEPUPPER.DLL");   // tried by its lowered name, which no file has here
    // This library loads but has no sndPluginInit, so it is reported with a different message from
    // files that cannot be loaded at all.
    copy_plugin(SND_TEST_PLUGIN_WITHOUT_ENTRY_FILE, "sepnoentry.dll");
    folder.write("sepbroken.dll", std::string("not a library"));
    folder.write("readme.txt", std::string("text"));
    // A folder passes the name check like a file and fails only when it is loaded.
    ASSERT_EQ(0, mkdir(folder.file("sepdir.dll").c_str(), 0755));

    const std::string before = current_folder();
    snd::CPluginManager* manager = new_manager();
    EXPECT_TRUE(manager->loadPluginsFromFolder(folder.path().c_str()));
    // Six names are tried, but only sepa.dll and sepfoo.dll.bak reach their entry function.
    EXPECT_EQ(2, probe.calls);
    const std::vector<std::string> expected = sorted_lines("Loaded plugin: sepa.dll\n"
                                                           "Loaded plugin: sepfoo.dll.bak\n"
                                                           "Could not load plugin: sepupper.dll\n"
                                                           "Could not load plugin: sepbroken.dll\n"
                                                           "Could not load plugin: sepdir.dll\n"
                                                           "Could not find function 'sndPluginInit' in plugin: sepnoentry.dll\n");
    EXPECT_EQ(expected, sorted_lines(log.take()));
    EXPECT_EQ(before, current_folder());

    // Within one manager every name is tried once, failures included.
    EXPECT_TRUE(manager->loadPluginsFromFolder(folder.path().c_str()));
    EXPECT_EQ(2, probe.calls);
    // The first take() emptied the log, so this shows that the second scan did not even report the
    // failures again.
    EXPECT_EQ("", log.take());
    manager->drop();

    // A new manager loads them again.
    manager = new_manager();
    EXPECT_TRUE(manager->loadPluginsFromFolder(folder.path().c_str()));
    // Both working plugins start again, taking the count from 2 to 4: the record of tried names
    // belongs to the manager, not to the process.
    EXPECT_EQ(4, probe.calls);
    manager->drop();
}

TEST_F(CPluginManager_scan, a_folder_that_cannot_be_entered_scans_nothing)
{
    const std::string before = current_folder();
    snd::CPluginManager* manager = new_manager();
    EXPECT_FALSE(manager->loadPluginsFromFolder(folder.file("missing").c_str()));
    EXPECT_FALSE(manager->loadPluginsFromFolder(nullptr));
    EXPECT_EQ(before, current_folder());
    // The folder exists but is empty. True means that it could be scanned, not that a plugin was
    // found.
    EXPECT_TRUE(manager->loadPluginsFromFolder(folder.path().c_str()));
    EXPECT_EQ(before, current_folder());
    manager->drop();
    EXPECT_EQ(0, probe.calls);
    EXPECT_EQ("", log.take());

    // Without a file system the manager cannot list a folder: start-up does nothing and a folder
    // scan returns false, even for a folder that exists.
    snd::CPluginManager* without_files = new snd::CPluginManager(nullptr, nullptr);
    without_files->loadPluginsAtStart();
    EXPECT_FALSE(without_files->loadPluginsFromFolder(folder.path().c_str()));
    without_files->drop();
    EXPECT_EQ(before, current_folder());
}
