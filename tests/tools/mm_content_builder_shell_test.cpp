// The shell's content as the build puts it into the run folder: every file
// the language and menu screens name reads through the game's own readers
// without a message, the thirteen text tables carry the same keys, and the
// builder gives the same bytes on every run.
#include "game/play/c_scene_ui_resources.h"
#include "game/states/c_application_state_lang.h"
#include "game/records/c_local_table.h"
#include "sound/decoders/CAudioStreamWAV.h"
#include "sound/files/CFileSystem.h"
#include "sound/interfaces/IFileReader.h"
#include "tests/sound/fixtures/snd_audio_fixture.h"

#include "engine/files/mm_file_system.h"
#include "engine/ui/mm_font.h"
#include "engine/files/mm_image.h"
#include "engine/core/mm_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Loads the pictures, shared fonts, text tables and music that the screens use through the game's
// own readers, and captures standard output or the sound log so that a message counts as a
// failure. The fixture enters the run folder before it makes the file system and returns to the
// old folder afterwards. The last test works without the fixture: it runs the builder twice in new
// folders and compares the results with each other and with the run folder. It shares the list of
// menu textures with the picture test.
const uint8_t SYSTEM = mm_file_system::ROOT_SYSTEM;
const uint8_t CONTENT = mm_file_system::ROOT_CONTENT;

// Holds only a pointer to the path, so the text must outlive the entry.
struct named_file {
    uint8_t root;
    const char* path;
};

// The textures the menu names beside the flags.
const named_file g_menu_textures[] = {
    {SYSTEM, "arial_0.bmp"},
    {SYSTEM, "dot.bmp"},
    {CONTENT, "fonts/large_0.bmp"},
    {CONTENT, "ui_1.bmp"},
    {CONTENT, "ui_2.bmp"},
    {CONTENT, "ui_4.bmp"},
    {CONTENT, "icons/star.bmp"},
    {CONTENT, "icons/back_arrow.bmp"},
    {CONTENT, "icons/run.bmp"},
    {CONTENT, "icons/ear.bmp"},
    {CONTENT, "icons/coins.bmp"},
    {CONTENT, "icons/bin.bmp"},
    {CONTENT, "icons/cross.bmp"},
    {CONTENT, "icons/glow.bmp"},
    {CONTENT, "characters/portraits/brask_d.bmp"},
    {CONTENT, "characters/portraits/tobel_d.bmp"},
    {CONTENT, "characters/portraits/lirenne_d.bmp"},
    {CONTENT, "icons/cog.bmp"},
    {CONTENT, "icons/fullscreen.bmp"},
    {CONTENT, "icons/windowed.bmp"},
    {CONTENT, "icons/texture_linear.bmp"},
    {CONTENT, "icons/texture_aniso.bmp"},
};

// The game's HUD icons, as "icons/<name>.bmp".
const char* const g_hud_icons[] = {
    "walk",  "run",     "torchoff", "torchon", "dropper", "nextarrow", "nextarrowbloom", "pad_a",
    "pad_a_h", "pad_y", "pad_y_h",  "pad_x",   "pad_x_h", "pad_b",     "pad_b_h",        "resume",
    "restart", "menu",  "menu02",   "checkpoint", "coincollect", "call_lift", "glow",
};
// Breaks the build when a name is added or removed without changing the number. It also catches a
// forgotten comma, which would join two names into one string.
static_assert(sizeof(g_hud_icons) / sizeof(g_hud_icons[0]) == 23, "the HUD's 23 icons");

// Every key the language and menu screens look up.
const char* const g_shell_keys[] = {
    "LOC_BUTTON_PLAY", "LOC_BUTTON_RESUME", "LOC_BUTTON_CHAPTERS", "LOC_BUTTON_PROGRESS", "LOC_BUTTON_DELETE",
    "LOC_BUTTON_CANCEL", "LOC_MESSAGE_RESET", "LOC_TITLE_ACT1", "LOC_TITLE_ACT2", "LOC_TITLE_ACT3",
    "LOC_TITLE_CHAPTER1", "LOC_TITLE_CHAPTER2", "LOC_TITLE_CHAPTER3", "LOC_TITLE_CHAPTER4", "LOC_TITLE_CHAPTER5",
    "LOC_TITLE_CHAPTER6", "LOC_TITLE_CHAPTER7", "LOC_CREDIT_CREATED_BY", "LOC_CREDIT_ARTISTS",
    "LOC_CREDIT_LEAD_ANIMATOR", "LOC_CREDIT_EXECUTIVE_PRODUCERS", "LOC_CREDIT_ARCHITECTURAL_DESIGNER",
    "LOC_CREDIT_WRITER", "LOC_CREDIT_WRITING_EDITOR", "LOC_CREDIT_AUDIO_DESIGNER",
    "LOC_CREDIT_SPECIALIST_PROGRAMMING", "LOC_CREDIT_VOICE_ACTORS", "LOC_CREDIT_VOICE_DIRECTOR",
    "LOC_CREDIT_VOICE_SOUND_ENGINEER", "LOC_CREDIT_CASTING_DIRECTOR", "LOC_CREDIT_VOICE_PRODUCTION",
    "LOC_CREDIT_DESIGN_CONSULTANT", "LOC_CREDIT_ART_DIRECTION_CONSULTANT", "LOC_CREDIT_PRODUCTION_ASSISTANT",
    "LOC_CREDIT_LOCALIZATION", "LOC_CREDIT_SPECIAL_THANKS",
};

// Reads from the run folder through the program's own roots.
class mm_content_builder_shell : public ::testing::Test {
protected:
    // The order matters: the old folder is saved first, then the run folder is entered, then the
    // file system is made. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_NE(nullptr, getcwd(m_saved, sizeof m_saved));
        ASSERT_EQ(0, chdir(MM_RUN_FOLDER));
        testing::internal::CaptureStdout();
        files = new mm_file_system;
        testing::internal::GetCapturedStdout(); // the missing archive
    }
    void TearDown() override
    {
        // Deleting null does nothing, so this also holds when SetUp stopped before it made the
        // file system.
        delete files;
        EXPECT_EQ(0, chdir(m_saved));
    }

    // Owned by the fixture and made anew for each test; the loaders are only lent it.
    mm_file_system* files = nullptr;

private:
    char m_saved[4096];
};

// Lists the keys in the order the table walks them and keeps repeats, so two lists are equal only
// when order and count agree too.
std::vector<std::string> table_keys(const c_local_table& table)
{
    std::vector<std::string> keys;
    for (auto e = table.texts.first(); e; e = table.texts.next(e))
        keys.push_back(e->key.data());
    return keys;
}

// A missing file gives an empty string, the same as an empty file, so callers must check for that
// themselves.
std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(mm_content_builder_shell, every_texture_the_screens_name_reads_as_a_bmp_without_a_message)
{
    std::vector<named_file> textures(std::begin(g_menu_textures), std::end(g_menu_textures));
    for (const char* flag : c_application_state_lang::flag_files)
        textures.push_back({CONTENT, flag});
    // The game's: the HUD's icons and the in-world layer's icons and portraits.
    std::vector<std::string> game_files;
    for (const char* icon : g_hud_icons)
        game_files.push_back(std::string("icons/") + icon + ".bmp");
    for (const char* file : c_scene_ui_resources::material_files)
        game_files.push_back(file);
    // Done only when game_files is complete. Growing that vector can move its strings, and the
    // pointers taken here would then lead nowhere.
    for (const std::string& file : game_files)
        textures.push_back({CONTENT, file.c_str()});
    std::set<std::string> flags_seen;
    for (const named_file& file : textures) {
        SCOPED_TRACE(file.path);
        mm_image image;
        testing::internal::CaptureStdout();
        // EXPECT and not ASSERT, so that the capture is closed on the next line even when the load
        // fails.
        EXPECT_TRUE(image.load_bmp(*files, file.root, mm_string(file.path)));
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        EXPECT_EQ(mm_image::KIND_RGBA8, image.kind);
        EXPECT_GT(image.width, 0);
        EXPECT_GT(image.height, 0);
        // Flags are recognised by "lang_" in their path. The whole pixel buffer goes into the set,
        // so two equal pictures count once and the total falls below 13.
        if (std::string(file.path).find("lang_") != std::string::npos)
            flags_seen.insert(std::string(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size()));
    }
    EXPECT_EQ(13u, flags_seen.size()) << "every flag is a picture of its own";
}

TEST_F(mm_content_builder_shell, the_shared_fonts_read_with_the_title_characters_on_their_one_page)
{
    const struct {
        named_file font;
        const char* page;
    } cases[] = {
        {{SYSTEM, "arial.xml"}, "arial_0.bmp"},
        {{CONTENT, "fonts/large.fnt"}, "fonts/large_0.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font.path);
        mm_font font;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(font.load(files, nullptr, c.font.root, mm_string(c.font.path)));
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        // Must stop the test when there is no page, since the next line reads the first one.
        ASSERT_EQ(1u, font.pages.count());
        EXPECT_STREQ(c.page, font.pages[0].data());
        // Samples both ends of the printable ASCII range, space and '~', and one character beyond
        // ASCII, U+00B7.
        for (uint32_t code : {uint32_t(' '), uint32_t('A'), uint32_t('Z'), uint32_t('a'), uint32_t('~'), 0xb7u})
            EXPECT_NE(nullptr, font.find_glyph(code)) << "U+" << std::hex << code;
    }
}

TEST_F(mm_content_builder_shell, every_table_reads_without_a_message_and_holds_the_same_keys_as_english)
{
    c_local_table english;
    // Index 2 stands for English here, so a change in the order of the languages needs a change of
    // this number.
    english.load(files, 2);
    const std::vector<std::string> english_keys = table_keys(english);
    for (const char* key : g_shell_keys) {
        testing::internal::CaptureStdout();
        // A text equal to its own key is taken as missing.
        EXPECT_STRNE(key, english.get_text(key).data()) << "no text for " << key;
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
    }
    // English is loaded a second time in this loop, because its load above ran without a capture.
    for (uint32_t language = 0; language < 13; ++language) {
        SCOPED_TRACE(c_local_table::get_language_code(language).data());
        c_local_table table;
        testing::internal::CaptureStdout();
        table.load(files, language);
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        EXPECT_EQ(english_keys, table_keys(table));
    }
}

TEST_F(mm_content_builder_shell, the_music_reads_through_the_sound_engine_and_its_loop_meets_its_start)
{
    // Made before the sound objects and read after they are dropped, so messages from opening,
    // reading and closing are all caught.
    snd_log_capture log;
    snd_internal::io::CFileSystem* sound_files = new snd_internal::io::CFileSystem();
    // The path is relative and depends on the fixture having entered the run folder.
    snd::IFileReader* reader = sound_files->open("data/rom/audio/music/jh_music.wav");
    ASSERT_NE(nullptr, reader);
    snd::CAudioStreamWAV* stream = new snd::CAudioStreamWAV(reader);
    reader->drop();
    EXPECT_TRUE(stream->isOpen());
    const snd::AudioStreamFormat format = stream->getFormat();
    std::vector<int16_t> samples;
    // The buffer has one 16-bit value per frame, so frames of another shape would not fit it. When
    // the condition fails, samples stays empty and the length check below reports it.
    if (stream->isOpen() && format.channelCount == 1 && format.sampleFormat == 1 && format.frameCount > 0) {
        samples.resize(size_t(format.frameCount));
        // Cuts the list to the frames really delivered, so a read that ends early shows as a
        // shorter sound.
        samples.resize(size_t(stream->readFrames(samples.data(), format.frameCount)));
    }
    stream->drop();
    sound_files->drop();
    EXPECT_EQ("", log.take());
    EXPECT_EQ(22050, format.sampleRate);
    // That is more than 88200 samples, over four seconds at 22050 a second. It also ensures that
    // the first and last sample exist for the check at the end.
    ASSERT_GT(samples.size(), 22050u * 4u) << "a loop of some seconds";
    int loudest = 0;
    // Widened to int before abs, because 32768 does not fit into 16 bits.
    for (int16_t sample : samples)
        loudest = std::max(loudest, std::abs(int(sample)));
    EXPECT_GT(loudest, 4000);
    // The last sample leads into the first as neighbours do.
    EXPECT_LT(std::abs(int(samples.back()) - int(samples.front())), 200);
}

TEST(mm_content_builder_shell_runs, two_runs_write_the_same_bytes_as_the_build)
{
    std::vector<std::string> runs;
    for (int run = 0; run < 2; ++run) {
        // mkdtemp writes the final name over the X characters, so each run needs a fresh, writable
        // array.
        char pattern[] = "/tmp/mm_shell_content_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        runs.push_back(pattern);
        // The builder starts inside the new folder, where the three data roots must already exist.
        // The steps are joined by &&, so a failure in one gives a status other than 0. Error
        // output stays visible.
        const std::string command = "cd '" + runs.back() + "' && mkdir -p data/system data/rom data/ram && '" +
                                    MM_CONTENT_BUILDER_FILE + "' shell '" + MM_FACE_REGULAR + "' '" +
                                    MM_FACE_BOLD + "' >/dev/null";
        ASSERT_EQ(0, std::system(command.c_str()));
    }
    std::vector<std::string> paths;
    for (const named_file& file : g_menu_textures)
        paths.push_back(std::string(file.root == SYSTEM ? "data/system/" : "data/rom/") + file.path);
    for (const char* flag : c_application_state_lang::flag_files)
        paths.push_back(std::string("data/rom/") + flag);
    paths.push_back("data/system/arial.xml");
    paths.push_back("data/rom/fonts/large.fnt");
    paths.push_back("data/rom/audio/music/jh_music.wav");
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string first = file_bytes(runs[0] + "/" + path);
        // Without this a file missing from all three places would compare as equal.
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, file_bytes(runs[1] + "/" + path));
        // The third copy was written by the build itself, so output that depends on the folder or
        // on the time of the run would differ here.
        EXPECT_EQ(first, file_bytes(std::string(MM_RUN_FOLDER) + "/" + path));
    }
    for (const std::string& run : runs)
        EXPECT_EQ(0, std::system(("rm -rf '" + run + "'").c_str()));
}
