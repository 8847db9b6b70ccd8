/*
 * Checks a table of translated texts by writing small XML files into a work folder, loading them
 * and looking at the resulting map. Files that the table loads go under data/rom, while output
 * saved to ROOT_WRITABLE turns up under data/ram. The cases move from language codes and the raw
 * file format to loading by language index, lookups with their fallback, and switching language.
 * Standard output is captured around calls whose printed lines are compared or dropped.
 */
#include "game/records/c_local_table.h"

#include "tests/engine/files/mm_work_folder_fixture.h"
#include "engine/files/mm_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
    // The position in this array is the language index, so "en" is 2 and "tr" is 12. Moving a code
    // changes which file an index loads.
    const char* const codes[] = {"ar", "br", "en", "fr", "de", "it", "ja", "kr", "ru", "cn", "tw", "es", "tr"};
    for (uint32_t i = 0; i < 13; ++i)
        EXPECT_STREQ(codes[i], c_local_table::get_language_code(i).data());
    // 13 is the first index past the end and uint32_t(-1) is the largest possible one. Both give
    // an empty code instead of wrapping or clamping to a real language.
    EXPECT_STREQ("", c_local_table::get_language_code(13).data());
    EXPECT_STREQ("", c_local_table::get_language_code(uint32_t(-1)).data());
}

TEST_F(c_local_table_test, load_replaces_the_table_with_the_rows_of_the_file)
{
    // The rows mix the accepted forms: a byte order mark, fields given as attributes or as child
    // elements, an element of another name, a repeated key, a row without a key, and a raw line
    // break inside an attribute. A standard XML parser would turn that line break into a space;
    // here it has to survive.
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
    // Seeds an entry that the file does not have, so a load that merged instead of replacing would
    // be noticed below.
    table.texts.insert(mm_string("LOC_OLD"), mm_string("old"));
    table.load_file(&fs, mm_string("script/loc_en.xml"));
    // Six row elements, of which two share LOC_TWICE, make five entries. The later duplicate wins,
    // and the row without a key is stored under the empty key.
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
    // A position of 0 means the output starts with this text; the rest is not compared here. The
    // empty key sorts first, and LOC_BUTTON_OK now precedes LOC_TITLE_MENU, unlike in the source
    // file.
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
    // This file ends before its closing tags although its row is complete, so a row already read
    // must not stay in the table. The next one is well formed but lacks the rows element, and
    // loc_xx.xml is never written.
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

// A table file with one row per (key, text).
std::string loc_file(const std::vector<std::pair<std::string, std::string>>& rows)
{
    // Keys and texts are pasted in without escaping, so a caller has to pass entities such as &lt;
    // where it wants markup characters.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<loc><rows>\n";
    for (const auto& row : rows)
        text += "<row index=\"" + row.first + "\" value=\"" + row.second + "\"/>\n";
    return text + "</rows></loc>\n";
}

TEST_F(c_local_table_test, the_language_index_names_the_file_that_load_reads)
{
    write_file("data/rom/script/loc_en.xml", loc_file({{"LOC_WHICH", "en"}}));
    write_file("data/rom/script/loc_cn.xml", loc_file({{"LOC_WHICH", "cn"}}));
    // An index without a language has an empty code, which makes the file name "loc_.xml". Having
    // this file present shows that such an index still leads to a read.
    write_file("data/rom/script/loc_.xml", loc_file({{"LOC_WHICH", "none"}}));
    const struct {
        int language;
        const char* text;
    } cases[] = {{2, "en"}, {9, "cn"}, {13, "none"}, {-1, "none"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        c_local_table table;
        // The cast turns -1 into 4294967295, which is out of range just as 13 is.
        table.load(&fs, uint32_t(c.language));
        EXPECT_EQ(c.text, text_of(table, "LOC_WHICH"));
    }
}

TEST_F(c_local_table_test, lookups_give_the_text_or_fall_back_with_one_line)
{
    // Multi-byte text and renderer markup come back byte for byte.
    const std::string arabic = "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9";
    const std::string marked = "<1>\xE4\xB8\xAD\xE6\x96\x87\n<2>\xF0\x9F\x98\x80 end";
    write_file("data/rom/script/loc_ar.xml",
               loc_file({{"LOC_A", arabic},
                         {"LOC_B", "&lt;1&gt;\xE4\xB8\xAD\xE6\x96\x87\n&lt;2&gt;\xF0\x9F\x98\x80 end"}}));
    c_local_table table;
    table.load(&fs, 0);

    const struct {
        const char* key;
        std::string text; // empty: missing
    } cases[] = {{"LOC_A", arabic}, {"LOC_B", marked}, {"LOC_MISSING", ""}, {"loc_a", ""}};
    // "loc_a" differs from "LOC_A" in case alone and has to be missing, so keys are matched
    // case-sensitively.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const bool missing = c.text.empty();
        // A found key expects an empty line, meaning that a successful lookup prints nothing.
        const std::string line = missing ? std::string("c_local_table: LOC string not found: ") + c.key + "\n" : "";

        testing::internal::CaptureStdout();
        const mm_string got = table.get_text(c.key);
        EXPECT_EQ(line, testing::internal::GetCapturedStdout());
        EXPECT_EQ(missing ? std::string(c.key) : c.text, std::string(got.data(), got.length()));

        // On a miss copy_text leaves the target as it was, where get_text returns the key. Both
        // print the same line.
        mm_string target("kept");
        testing::internal::CaptureStdout();
        table.copy_text(c.key, target);
        EXPECT_EQ(line, testing::internal::GetCapturedStdout());
        EXPECT_EQ(missing ? std::string("kept") : c.text, std::string(target.data(), target.length()));
    }
}

TEST_F(c_local_table_test, loading_a_second_language_replaces_every_entry)
{
    write_file("data/rom/script/loc_en.xml", loc_file({{"LOC_BOTH", "Hello"}, {"LOC_ONLY_EN", "Only"}}));
    write_file("data/rom/script/loc_de.xml", loc_file({{"LOC_BOTH", "Hallo"}, {"LOC_ONLY_DE", "Nur"}}));
    c_local_table table;
    // Index 2 loads "en" and 4 loads "de". Merging the two would give three entries, so the count
    // of two proves replacement.
    table.load(&fs, 2);
    table.load(&fs, 4);
    EXPECT_EQ(2u, table.texts.count());
    EXPECT_EQ("Hallo", text_of(table, "LOC_BOTH"));
    EXPECT_EQ("Nur", text_of(table, "LOC_ONLY_DE"));
    testing::internal::CaptureStdout();
    EXPECT_STREQ("LOC_ONLY_EN", table.get_text("LOC_ONLY_EN").data());
    EXPECT_EQ("c_local_table: LOC string not found: LOC_ONLY_EN\n", testing::internal::GetCapturedStdout());
}

} // namespace
