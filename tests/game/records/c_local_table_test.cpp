#include "c_local_table.h"

#include "engine/files/mm_work_folder_fixture.h"
#include "mm_file_system.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class c_local_table_test : public mm_work_folder_test {
protected:
    static std::string text_of(const c_local_table& table, const char* key)
    {
        const mm_map<mm_string, mm_string>::entry* e = table.texts.find(key);
        return e ? e->value.data() : "<none>";
    }

    mm_file_system fs;
};

TEST_F(c_local_table_test, language_codes_follow_the_index_and_nothing_else)
{
    const char* const codes[] = {"ar", "br", "en", "fr", "de", "it", "ja", "kr", "ru", "cn", "tw", "es", "tr"};
    for (uint32_t i = 0; i < 13; ++i)
        EXPECT_STREQ(codes[i], c_local_table::get_language_code(i).data());
    EXPECT_STREQ("", c_local_table::get_language_code(13).data());
    EXPECT_STREQ("", c_local_table::get_language_code(uint32_t(-1)).data());
}

TEST_F(c_local_table_test, load_replaces_the_table_with_the_rows_of_the_file)
{
    write_file("data/rom/script/loc_en.xml",
               "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<loc>\n"
               "  <rows>\n"
               "    <row index=\"LOC_TITLE_MENU\" value=\"Main menu\"/>\n"
               "    <row><index>LOC_BUTTON_OK</index><value>OK &amp; go</value></row>\n"
               "    <comment index=\"LOC_SKIPPED\" value=\"x\"/>\n"
               "    <row index=\"LOC_TWICE\" value=\"first\"/>\n"
               "    <row index=\"LOC_TWICE\" value=\"second\"/>\n"
               "    <row value=\"no key\"/>\n"
               "    <row index=\"speaker_1\" value=\"\xD0\x9F\xD1\x91\xD1\x82\xD1\x80 :\n<1>line\"/>\n"
               "  </rows>\n"
               "</loc>\n");
    c_local_table table;
    table.texts.insert(mm_string("LOC_OLD"), mm_string("old"));
    table.load_file(&fs, mm_string("script/loc_en.xml"));
    EXPECT_EQ(5u, table.texts.count());
    EXPECT_EQ("Main menu", text_of(table, "LOC_TITLE_MENU"));
    EXPECT_EQ("OK & go", text_of(table, "LOC_BUTTON_OK"));
    EXPECT_EQ("second", text_of(table, "LOC_TWICE"));
    EXPECT_EQ("no key", text_of(table, ""));
    EXPECT_EQ("\xD0\x9F\xD1\x91\xD1\x82\xD1\x80 :\n<1>line", text_of(table, "speaker_1"));
    EXPECT_EQ("<none>", text_of(table, "LOC_OLD"));
    EXPECT_EQ("<none>", text_of(table, "LOC_SKIPPED"));

    // Writing gives one row per entry in key order; reading that back gives
    // the same table.
    mm_xml_save(&fs, mm_file_system::ROOT_WRITABLE, mm_string("loc.xml"), &table, "loc");
    const std::string written = read_file("data/ram/loc.xml");
    EXPECT_EQ(0u, written.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<loc>\n"
                               "\t<rows>\n"
                               "\t\t<row index=\"\" value=\"no key\"/>\n"
                               "\t\t<row index=\"LOC_BUTTON_OK\" value=\"OK &amp; go\"/>\n"))
        << written;
    c_local_table again;
    mm_xml_load(&fs, mm_file_system::ROOT_WRITABLE, mm_string("loc.xml"), &again, "loc");
    EXPECT_EQ(5u, again.texts.count());
    EXPECT_EQ("\xD0\x9F\xD1\x91\xD1\x82\xD1\x80 :\n<1>line", text_of(again, "speaker_1"));
}

TEST_F(c_local_table_test, a_missing_or_broken_file_leaves_the_table_empty)
{
    write_file("data/rom/script/loc_fr.xml", "<loc><rows><row index=\"A\" value=\"a\"/>");
    write_file("data/rom/script/loc_de.xml", "<loc><row index=\"A\" value=\"a\"/></loc>");
    for (const char* name : {"script/loc_xx.xml", "script/loc_fr.xml", "script/loc_de.xml"}) {
        SCOPED_TRACE(name);
        c_local_table table;
        table.texts.insert(mm_string("LOC_OLD"), mm_string("old"));
        testing::internal::CaptureStdout();
        table.load_file(&fs, mm_string(name));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(0u, table.texts.count());
    }
}

} // namespace
