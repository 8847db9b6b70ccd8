/*
 * Pins down how dialogue scripts are stored and queried. The file tests build a script in memory
 * or as literal XML, pass it through the XML save and load functions, and compare either the bytes
 * or the fields. Saves land under data/ram and content is read from data/rom, so a round trip has
 * to copy the file across between the two steps. The remaining tests cover lookup by sequence
 * name, line access by index and the count of replies, including what each gives when nothing
 * matches.
 */
#include "game/records/c_dialogue_script.h"

#include "tests/engine/app/mm_unit_context_fixture.h"
#include "tests/engine/files/mm_work_folder_fixture.h"
#include "engine/files/mm_file_system.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class c_dialogue_script_test : public mm_work_folder_test {
protected:
    // Appends to the sequence and fills every field, so no value in the golden text depends on a
    // default. The line stays owned by the sequence; the returned pointer is only a view of it.
    static c_dialogue_line* add_line(c_dialogue_sequence* sequence, const char* speaker, const char* text,
                                     const char* audio, int32_t portrait, int32_t r1, int32_t r2, int32_t r3,
                                     int32_t jump)
    {
        c_dialogue_line* line = sequence->messages.add();
        line->character_name.assign(speaker);
        line->dialogue.assign(text);
        line->audio.assign(audio);
        line->portrait = portrait;
        line->r1 = r1;
        line->r2 = r2;
        line->r3 = r3;
        line->jump = jump;
        return line;
    }

    mm_file_system fs;
};

// The exact bytes expected from a save: tab indents, attributes in this order, an empty audio
// still written as an attribute, an empty list collapsed to one tag, and a blank line after the
// root. Any change to field order or formatting in the writer breaks the comparison.
const char* const script_golden =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<script>\n"
    "\t<sequences>\n"
    "\t\t<sequence name=\"bartender1\">\n"
    "\t\t\t<messages>\n"
    "\t\t\t\t<message character_name=\"LOC_CHARACTER_NAME_BARTENDER\" dialogue=\"LOC_BAR_1\" "
    "audio=\"bar_01.ogg\" portrait=\"3\" r1=\"1\" r2=\"2\" r3=\"-1\" jump=\"-1\"/>\n"
    "\t\t\t\t<message character_name=\"narrator\" dialogue=\"LOC_BAR_2\" audio=\"\" portrait=\"0\" "
    "r1=\"-1\" r2=\"-1\" r3=\"-1\" jump=\"5\"/>\n"
    "\t\t\t</messages>\n"
    "\t\t</sequence>\n"
    "\t\t<sequence name=\"empty\">\n"
    "\t\t\t<messages/>\n"
    "\t\t</sequence>\n"
    "\t</sequences>\n"
    "</script>\n"
    "\n";

TEST_F(c_dialogue_script_test, a_chapter_script_is_written_byte_for_byte_and_reads_back_whole)
{
    c_dialogue_script out;
    c_dialogue_sequence* bar = out.sequences.add();
    bar->name.assign("bartender1");
    add_line(bar, "LOC_CHARACTER_NAME_BARTENDER", "LOC_BAR_1", "bar_01.ogg", 3, 1, 2, -1, -1);
    // The jump of 5 points past this two-line sequence on purpose or not, yet saving and loading
    // keep it as it is: targets are not checked against the line count.
    add_line(bar, "narrator", "LOC_BAR_2", "", 0, -1, -1, -1, 5);
    out.sequences.add()->name.assign("empty");
    mm_xml_save(&fs, mm_file_system::ROOT_WRITABLE, mm_string("ch1.xml"), &out, "script");
    const std::string written = read_file("data/ram/ch1.xml");
    EXPECT_EQ(script_golden, written);

    // Chapters read their script from the content root.
    write_file("data/rom/script/ch1.xml", written);
    c_dialogue_script in;
    mm_xml_load(&fs, mm_file_system::ROOT_CONTENT, mm_string("script/ch1.xml"), &in, "script");
    ASSERT_EQ(2u, in.sequences.count());
    EXPECT_STREQ("bartender1", in.sequences[0].name.data());
    ASSERT_EQ(2u, in.sequences[0].messages.count());
    const c_dialogue_line& first = in.sequences[0].messages[0];
    EXPECT_STREQ("LOC_CHARACTER_NAME_BARTENDER", first.character_name.data());
    EXPECT_STREQ("bar_01.ogg", first.audio.data());
    EXPECT_EQ(3, first.portrait);
    EXPECT_EQ(2, first.r2);
    EXPECT_EQ(-1, first.jump);
    EXPECT_EQ(5, in.sequences[0].messages[1].jump);
    EXPECT_EQ(0u, in.sequences[1].messages.count());

    // Saving the loaded script again covers the fields not checked one by one above, such as
    // dialogue, r1 and r3: a value lost in loading would change the bytes.
    mm_xml_save(&fs, mm_file_system::ROOT_WRITABLE, mm_string("again.xml"), &in, "script");
    EXPECT_EQ(written, read_file("data/ram/again.xml"));
}

TEST_F(c_dialogue_script_test, lines_read_from_attributes_or_child_elements_and_missing_values_are_zero)
{
    // The first two messages hold the same values, once as attributes and once as child elements,
    // and the third holds none. The last sequence has no name, and its list holds an element that
    // is not a message, which must not be counted as one.
    write_file("data/rom/script/ch2.xml",
               "<script><sequences>\n"
               "  <sequence name=\"a\"><messages>\n"
               "    <message character_name=\"narrator\" dialogue=\"LOC_A\" r1=\"-1\" jump=\"2\"/>\n"
               "    <message><character_name>narrator</character_name><dialogue>LOC_A</dialogue>"
               "<r1>-1</r1><jump>2</jump></message>\n"
               "    <message/>\n"
               "  </messages></sequence>\n"
               "  <sequence name=\"no messages\"/>\n"
               "  <sequence><messages><line dialogue=\"skipped\"/></messages></sequence>\n"
               "</sequences></script>\n");
    c_dialogue_script script;
    mm_xml_load(&fs, mm_file_system::ROOT_CONTENT, mm_string("script/ch2.xml"), &script, "script");
    ASSERT_EQ(3u, script.sequences.count());
    ASSERT_EQ(3u, script.sequences[0].messages.count());
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const c_dialogue_line& line = script.sequences[0].messages[i];
        EXPECT_STREQ("narrator", line.character_name.data());
        EXPECT_STREQ("LOC_A", line.dialogue.data());
        EXPECT_STREQ("", line.audio.data());
        EXPECT_EQ(-1, line.r1);
        // r2 is absent from both forms and reads as 0, not as the -1 that stands for no line.
        // Script files therefore have to write -1 out where they mean it.
        EXPECT_EQ(0, line.r2);
        EXPECT_EQ(2, line.jump);
    }
    EXPECT_EQ(0, script.sequences[0].messages[2].jump);
    EXPECT_EQ(0u, script.sequences[1].messages.count());
    EXPECT_STREQ("", script.sequences[2].name.data());
    EXPECT_EQ(0u, script.sequences[2].messages.count());
}

TEST(c_dialogue_script, load_reads_the_content_root_and_a_missing_file_leaves_the_script_empty)
{
    mm_unit_context unit;
    unit.write_content("script/ch3.xml",
                       "<script><sequences>"
                       "<sequence name=\"intro\"><messages><message dialogue=\"LOC_A\"/></messages></sequence>"
                       "<sequence name=\"Intro\"/>"
                       "<sequence name=\"intro\"/>"
                       "</sequences></script>");
    c_dialogue_script missing;
    // Output from the failed load is captured and dropped, so its wording is not part of the test;
    // only the empty result is.
    testing::internal::CaptureStdout();
    missing.load(&unit.context, mm_string("script/none.xml"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, missing.sequences.count());

    c_dialogue_script script;
    script.load(&unit.context, mm_string("script/ch3.xml"));
    ASSERT_EQ(3u, script.sequences.count());

    // The first of two equal names; case matters.
    EXPECT_EQ(&script.sequences[0], script.find_sequence("intro"));
    EXPECT_EQ(&script.sequences[1], script.find_sequence("Intro"));
    // The empty script must answer a failed lookup just as the filled one does. Capture restarts
    // on each pass, so each message is compared alone.
    for (c_dialogue_script* s : {&script, &missing}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(nullptr, s->find_sequence("INTRO"));
        EXPECT_EQ("script: unable to find sequence: INTRO\n", testing::internal::GetCapturedStdout());
    }
}

TEST(c_dialogue_script, get_line_gives_null_outside_the_sequence)
{
    c_dialogue_sequence sequence;
    sequence.messages.add();
    sequence.messages.add();
    // Addresses are compared, so get_line must hand out the stored element and not a copy.
    EXPECT_EQ(&sequence.messages[0], sequence.get_line(0));
    EXPECT_EQ(&sequence.messages[1], sequence.get_line(1));
    // With two lines the valid indices are 0 and 1, so 2 is the first one past the end. The
    // negative values make sure a signed index is rejected before it is used as an unsigned
    // position.
    for (int32_t index : {-1, 2, 5, INT32_MIN}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(nullptr, sequence.get_line(index));
    }
}

// A negative r2 gives 0 replies whatever r1 and r3 hold. Otherwise r3 decides between two and
// three: 1, 2, -1 gives 2, and 1, 2, 3 gives 3.
TEST(c_dialogue_script, replies_are_offered_only_through_r2)
{
    const struct {
        int32_t r1, r2, r3;
        int32_t replies;
    } cases[] = {
        {-1, -1, -1, 0}, {1, -1, -1, 0}, {1, 2, -1, 2}, {1, 2, 3, 3},
        // r3 without r2 is no choice: Next goes on by jump.
        {1, -1, 3, 0},
        // A missing value reads as line 0, which is a reply.
        {0, 0, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r1 << " " << c.r2 << " " << c.r3);
        c_dialogue_line line;
        line.r1 = c.r1;
        line.r2 = c.r2;
        line.r3 = c.r3;
        EXPECT_EQ(c.replies, line.reply_count());
    }
}

} // namespace
