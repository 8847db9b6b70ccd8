/*
 * Checks where the graphics choices are stored, how the different forms of that file are read, and
 * what saving writes. The fullscreen choice lives in the settings object, while aniso is a global
 * that load and save use without being handed it. Each test therefore sets aniso itself, and the
 * fixture puts it back to false on both sides of a test.
 */
#include "engine/files/mm_graphics_settings.h"

#include "engine/files/mm_file_system.h"
#include "tests/engine/files/mm_work_folder_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

class mm_graphics_settings_test : public mm_work_folder_test {
protected:
    void SetUp() override
    {
        mm_work_folder_test::SetUp();
        aniso = false;
    }
    void TearDown() override
    {
        aniso = false;
        mm_work_folder_test::TearDown();
    }

    // Built together with the fixture object, so before SetUp enters the temporary folder. The
    // settings file is still found there because its location is an absolute path.
    mm_file_system fs;
};

TEST_F(mm_graphics_settings_test, the_location_is_graphics_xml_in_the_user_folder)
{
    uint8_t root = 0;
    mm_string path;
    ASSERT_TRUE(mm_graphics_settings::get_location(&root, &path));
    EXPECT_EQ(mm_file_system::ROOT_ABSOLUTE, root);
    EXPECT_EQ(user_folder + "graphics.xml", path.data());
}

TEST_F(mm_graphics_settings_test, reads_each_form_of_the_file)
{
    struct file_case {
        const char* what;
        const char* text; // null: no file
        bool fullscreen;
        bool aniso;
    };
    // Every case starts from fullscreen on and anisotropic filtering on.
    const file_case cases[] = {
        {"no file keeps the values", nullptr, true, true},
        {"both false", "<data fullscreen=\"false\" aniso=\"false\"/>", false, false},
        {"both true", "<data fullscreen=\"true\" aniso=\"true\"/>", true, true},
        {"child elements", "<data><fullscreen>false</fullscreen><aniso>true</aniso></data>", false, true},
        {"capitals are not true", "<data fullscreen=\"TRUE\" aniso=\"True\"/>", false, false},
        {"missing attributes turn off", "<data/>", false, false},
        {"another root keeps the values", "<settings fullscreen=\"false\" aniso=\"false\"/>", true, true},
        {"a broken file keeps the values", "<data fullscreen=\"false\" aniso=\"false\"", true, true},
    };
    // The base fixture only names the user folder, so it has to be made before a file can be
    // written into it.
    ASSERT_EQ(0, mkdir(user_folder.c_str(), 0755));
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file of the case before. On the first round there is none, and the result is
        // ignored.
        remove((user_folder + "graphics.xml").c_str());
        if (c.text)
            write_file(user_folder + "graphics.xml", c.text);
        mm_graphics_settings settings;
        aniso = true;
        testing::internal::CaptureStdout();
        mm_graphics_settings::load(&settings, &fs);
        // Ends the capture and drops the text, since what load prints is not part of this check.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.fullscreen, settings.fullscreen);
        EXPECT_EQ(c.aniso, aniso);
    }
}

TEST_F(mm_graphics_settings_test, save_creates_the_folder_and_writes_both_choices)
{
    mm_graphics_settings settings;
    EXPECT_TRUE(settings.fullscreen);
    settings.fullscreen = false;
    aniso = true;
    mm_graphics_settings::save(&settings, &fs);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<data fullscreen=\"false\" aniso=\"true\"/>\n"
              "\n",
              read_file(user_folder + "graphics.xml"));

    mm_graphics_settings loaded;
    // Both values now start opposite to the saved ones, fullscreen by its default of true, so only
    // the file can bring them back.
    aniso = false;
    mm_graphics_settings::load(&loaded, &fs);
    EXPECT_FALSE(loaded.fullscreen);
    EXPECT_TRUE(aniso);
}

} // namespace
