/*
 * Checks a saved-game record: its exact XML form, the rules for reading it, its new-install
 * values, and how it treats data.xml in the user folder. The format tests call mm_xml_save and
 * mm_xml_load directly, while the later ones go through the record's own load and save with an
 * mm_context. Load decides whether the file is usable and corrects single values; when it is not
 * usable, the next save first moves the old bytes to data.xml.bad. Load also sets the global
 * right_to_left, so tests that check it set it back to false.
 */
#include "game/records/c_save_data.h"

#include "tests/engine/files/mm_work_folder_fixture.h"
#include "platform/system/mm_clock.h"
#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"
#include "engine/core/mm_globals.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <string>

namespace {

class c_save_data_test : public mm_work_folder_test {
protected:
    static void add_message(c_save_data& save, const char* host, const char* address,
                            std::initializer_list<std::pair<const char*, const char*>> params)
    {
        // Allocated with new because the pending list holds a pointer, which is still followed
        // after this helper has returned.
        mm_http_message* message = new mm_http_message(mm_string(host), mm_string(address));
        for (const auto& p : params) {
            // add() returns a new slot that is filled in place. The parameters are a list of pairs
            // and not a map, so a repeated name keeps both values in the order they were added.
            mm_string_pair* pair = message->params.add();
            pair->first.assign(p.first);
            pair->second.assign(p.second);
        }
        save.messages.pending.add(message);
    }

    static void add_character(c_save_data& save, bool is_dead, mm_vec3 position, int32_t waypoint, bool is_torch)
    {
        c_checkpoint_character* c = save.checkpoint_character_data.add();
        c->is_dead = is_dead;
        c->position = position;
        c->waypoint = waypoint;
        c->is_torch = is_torch;
    }

    mm_file_system fs;
};

// The expected file, to the byte. Plain values are attributes of the root in a fixed order, lists
// and positions are child elements, and floats have six decimals. Fields that are zero or false
// are written too, and the file ends with an empty line. Renaming or reordering a field changes
// this text and so the format of saves.
const char* const filled_golden =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<data format_version=\"1\" uuid=\"0123ABCD-4567-89EF-0123-456789ABCDEF\" install_time=\"1700000000\" "
    "save_time=\"2300000000\" event_index=\"7\" coins_ch1=\"5\" coins_ch2=\"0\" coins_ch3=\"0\" coins_ch4=\"0\" "
    "coins_ch5=\"0\" coins_ch6=\"0\" coins_ch7=\"1048575\" completed_levels=\"2\" current_level=\"3\" "
    "current_checkpoint=\"1\" coins_unspent=\"3\" upg_speed_0=\"1\" upg_sneak_0=\"2\" upg_speed_1=\"3\" "
    "upg_sneak_1=\"4\" upg_speed_2=\"5\" upg_sneak_2=\"0\" lang=\"3\" is_lang_set=\"true\" "
    "force_forward_render=\"false\" jump_to_game=\"true\" jump_level=\"4\" jump_checkpoint=\"2\" "
    "stats_guards_choked=\"10\" stats_doors_peeked=\"20\" stats_doors_lockpicked=\"30\">\n"
    "\t<messages>\n"
    "\t\t<messages>\n"
    "\t\t\t<message host=\"collect.example\" address=\"http://collect.example/e\">\n"
    "\t\t\t\t<params>\n"
    "\t\t\t\t\t<param name=\"event\" value=\"start\"/>\n"
    "\t\t\t\t\t<param name=\"index\" value=\"0\"/>\n"
    "\t\t\t\t</params>\n"
    "\t\t\t</message>\n"
    "\t\t\t<message host=\"collect.example\" address=\"http://collect.example/e\">\n"
    "\t\t\t\t<params>\n"
    "\t\t\t\t\t<param name=\"event\" value=\"save\"/>\n"
    "\t\t\t\t\t<param name=\"event\" value=\"a &amp; b &lt;c&gt;\"/>\n"
    "\t\t\t\t</params>\n"
    "\t\t\t</message>\n"
    "\t\t</messages>\n"
    "\t</messages>\n"
    "\t<checkpoint_shroud_data>\n"
    "\t\t<shroud value=\"true\"/>\n"
    "\t\t<shroud value=\"false\"/>\n"
    "\t</checkpoint_shroud_data>\n"
    "\t<checkpoint_character_data>\n"
    "\t\t<character is_dead=\"false\" waypoint=\"4\" is_torch=\"true\">\n"
    "\t\t\t<position x=\"1.000000\" y=\"2.000000\" z=\"3.000000\"/>\n"
    "\t\t</character>\n"
    "\t\t<character is_dead=\"true\" waypoint=\"-1\" is_torch=\"false\">\n"
    "\t\t\t<position x=\"-1.500000\" y=\"0.000000\" z=\"0.250000\"/>\n"
    "\t\t</character>\n"
    "\t</checkpoint_character_data>\n"
    "\t<checkpoint_lift_data>\n"
    "\t\t<lift value=\"0\"/>\n"
    "\t\t<lift value=\"2\"/>\n"
    "\t</checkpoint_lift_data>\n"
    "</data>\n"
    "\n";

TEST_F(c_save_data_test, data_xml_is_written_byte_for_byte_and_reads_back_whole)
{
    // Reset is not called, so fields left alone below, such as coins_ch2 and force_forward_render,
    // show the constructor's 0 and false in the expected text.
    c_save_data out;
    out.format_version = 1;
    out.uuid.assign("0123ABCD-4567-89EF-0123-456789ABCDEF");
    out.install_time = 1700000000;
    out.save_time = 2300000000LL; // after January 2038: needs more than 32 bits
    out.event_index = 7;
    out.coins_ch1 = 5;
    // Written in decimal as 1048575, the largest value that twenty bits can hold.
    out.coins_ch7 = 0xFFFFF;
    out.completed_levels = 2;
    out.current_level = 3;
    out.current_checkpoint = 1;
    add_message(out, "collect.example", "http://collect.example/e", {{"event", "start"}, {"index", "0"}});
    // Repeats the name "event" and carries characters that XML reserves. The file must hold them
    // as entities, and reading must give back the plain text.
    add_message(out, "collect.example", "http://collect.example/e", {{"event", "save"}, {"event", "a & b <c>"}});
    *out.checkpoint_shroud_data.add() = true;
    *out.checkpoint_shroud_data.add() = false;
    add_character(out, false, {1.0f, 2.0f, 3.0f}, 4, true);
    // Covers negative numbers. -1.5 and 0.25 are exact both in binary and in six decimals, so the
    // read value can be compared with == below.
    add_character(out, true, {-1.5f, 0.0f, 0.25f}, -1, false);
    *out.checkpoint_lift_data.add() = 0;
    *out.checkpoint_lift_data.add() = 2;
    out.coins_unspent = 3;
    out.upg_speed_0 = 1;
    out.upg_sneak_0 = 2;
    out.upg_speed_1 = 3;
    out.upg_sneak_1 = 4;
    out.upg_speed_2 = 5;
    out.lang = 3;
    out.is_lang_set = true;
    out.jump_to_game = true;
    out.jump_level = 4;
    out.jump_checkpoint = 2;
    out.stats_guards_choked = 10;
    out.stats_doors_peeked = 20;
    out.stats_doors_lockpicked = 30;

    const mm_string path((user_folder + "data.xml").c_str());
    // Takes the path of the file itself and creates the folders leading to it. It has to come
    // first, because mm_xml_save writes into that folder next.
    ASSERT_TRUE(fs.create_directories(mm_file_system::ROOT_ABSOLUTE, path));
    mm_xml_save(&fs, mm_file_system::ROOT_ABSOLUTE, path, &out, "data");
    const std::string written = read_file(path.data());
    EXPECT_EQ(filled_golden, written);

    // A new record is needed because reading appends to lists: loading back into the first one
    // would leave four messages instead of two.
    c_save_data in;
    mm_xml_load(&fs, mm_file_system::ROOT_ABSOLUTE, path, &in, "data");
    EXPECT_EQ(1, in.format_version);
    EXPECT_STREQ(out.uuid.data(), in.uuid.data());
    EXPECT_EQ(1700000000, in.install_time);
    EXPECT_EQ(2300000000LL, in.save_time);
    EXPECT_EQ(0xFFFFF, in.coins_ch7);
    EXPECT_EQ(1, in.current_checkpoint);
    EXPECT_EQ(5, in.upg_speed_2);
    EXPECT_TRUE(in.jump_to_game);
    EXPECT_EQ(30, in.stats_doors_lockpicked);
    // Both messages, in order, each with its own parameters.
    ASSERT_EQ(2u, in.messages.pending.count());
    const mm_http_message* second = in.messages.pending.tail()->payload;
    EXPECT_STREQ("http://collect.example/e", second->address.data());
    ASSERT_EQ(2u, second->params.count());
    EXPECT_STREQ("a & b <c>", second->params[1].second.data());
    EXPECT_STREQ("start", in.messages.pending.head()->payload->params[0].second.data());
    ASSERT_EQ(2u, in.checkpoint_shroud_data.count());
    EXPECT_TRUE(in.checkpoint_shroud_data[0]);
    ASSERT_EQ(2u, in.checkpoint_character_data.count());
    EXPECT_TRUE(in.checkpoint_character_data[1].is_dead);
    EXPECT_EQ(-1.5f, in.checkpoint_character_data[1].position.x);
    EXPECT_EQ(-1, in.checkpoint_character_data[1].waypoint);
    ASSERT_EQ(2u, in.checkpoint_lift_data.count());
    EXPECT_EQ(2, in.checkpoint_lift_data[1]);

    // Saving the record just read must give the same bytes, which also covers the fields that are
    // not checked one by one above.
    mm_xml_save(&fs, mm_file_system::ROOT_ABSOLUTE, path, &in, "data");
    EXPECT_EQ(written, read_file(path.data()));
}

TEST_F(c_save_data_test, empty_lists_are_still_written)
{
    c_save_data save;
    save.reset();
    mm_xml_save(&fs, mm_file_system::ROOT_WRITABLE, mm_string("data.xml"), &save, "data");
    const std::string written = read_file("data/ram/data.xml");
    // The identifier and install time differ from run to run, so the search starts at the end of
    // the root's attributes. An empty list is a self-closed element and not left out; the outer
    // messages element stays open because it holds the pending list.
    EXPECT_NE(std::string::npos, written.find("\">\n"
                                              "\t<messages>\n"
                                              "\t\t<messages/>\n"
                                              "\t</messages>\n"
                                              "\t<checkpoint_shroud_data/>\n"
                                              "\t<checkpoint_character_data/>\n"
                                              "\t<checkpoint_lift_data/>\n"
                                              "</data>\n"))
        << written;
}

TEST_F(c_save_data_test, reading_follows_the_value_rules_and_keeps_upgrades_at_zero_or_more)
{
    // Mixes a negative time, a boolean that is not "true", negative upgrades, a value given as a
    // child element, and list items that are incomplete or have the wrong name.
    write_file("data/ram/data.xml",
               "<data format_version=\"1\" install_time=\"-5\" is_lang_set=\"1\" force_forward_render=\"true\""
               " upg_speed_0=\"-3\" upg_sneak_2=\"-2147483648\" upg_speed_1=\"7\">\n"
               "  <lang>2</lang>\n"
               "  <messages><messages><message host=\"h\"/></messages></messages>\n"
               "  <checkpoint_character_data><character waypoint=\"2\"/></checkpoint_character_data>\n"
               "  <checkpoint_lift_data><lift value=\"1\"/><shroud value=\"9\"/><lift/></checkpoint_lift_data>\n"
               "</data>\n");
    c_save_data save;
    // Reset puts 10 in coins_unspent and 1 in current_level, so the zeros expected below prove
    // that a missing field is overwritten and not left alone.
    save.reset();
    add_message(save, "kept", "kept", {});
    // This reads the XML without the record's own load, so the level is not clamped: a missing
    // current_level stays 0 here, where load would make it 1.
    mm_xml_load(&fs, mm_file_system::ROOT_WRITABLE, mm_string("data.xml"), &save, "data");
    EXPECT_EQ(-5, save.install_time);
    EXPECT_EQ(0, save.save_time);
    EXPECT_FALSE(save.is_lang_set); // only the exact text "true" is true
    EXPECT_TRUE(save.force_forward_render);
    EXPECT_EQ(2, save.lang);        // from the child element
    EXPECT_EQ(0, save.coins_unspent); // missing: 0, not the new-install 10
    EXPECT_EQ(0, save.current_level);  // missing: 0, not the new-install 1
    // -3 and -2147483648 both become 0 while 7 passes unchanged. The floor belongs to the upgrades
    // and not to numbers in general, since install_time keeps its -5.
    EXPECT_EQ(0, save.upg_speed_0);
    EXPECT_EQ(0, save.upg_sneak_2);
    EXPECT_EQ(7, save.upg_speed_1);
    // Reading appends after what the lists held.
    ASSERT_EQ(2u, save.messages.pending.count());
    EXPECT_STREQ("h", save.messages.pending.tail()->payload->host.data());
    EXPECT_STREQ("", save.messages.pending.tail()->payload->address.data());
    EXPECT_EQ(0u, save.messages.pending.tail()->payload->params.count());
    // Only waypoint was given, so the character's other fields must come out as false and zero.
    ASSERT_EQ(1u, save.checkpoint_character_data.count());
    const c_checkpoint_character& c = save.checkpoint_character_data[0];
    EXPECT_FALSE(c.is_dead);
    EXPECT_EQ(0.0f, c.position.x);
    EXPECT_EQ(0.0f, c.position.y);
    EXPECT_EQ(0.0f, c.position.z);
    EXPECT_EQ(2, c.waypoint);
    // Of the three children, the shroud element is skipped and the lift without a value counts as
    // 0. That leaves 1 and 0, and nothing strays into the shroud list.
    ASSERT_EQ(2u, save.checkpoint_lift_data.count());
    EXPECT_EQ(1, save.checkpoint_lift_data[0]);
    EXPECT_EQ(0, save.checkpoint_lift_data[1]);
    EXPECT_EQ(0u, save.checkpoint_shroud_data.count());
}

TEST_F(c_save_data_test, reset_gives_new_install_values_and_keeps_the_checkpoint_and_messages)
{
    c_save_data save;
    // The constructor alone gives no install time and no identifier; those come from reset.
    EXPECT_EQ(0, save.install_time);
    EXPECT_EQ(0u, save.uuid.length());
    // Of the values set here, reset puts current_checkpoint back to 0 but leaves save_time, the
    // messages and the lift list. Emptying the checkpoint lists is the work of clear_checkpoint.
    save.save_time = 123;
    save.current_checkpoint = 4;
    add_message(save, "h", "a", {});
    *save.checkpoint_lift_data.add() = 3;
    // Taken before reset so that the install time can be equal or later; an exact comparison could
    // fail when the second changes in between.
    const int64_t before = int64_t(time(nullptr));
    save.reset();
    EXPECT_EQ(1, save.format_version);
    EXPECT_GE(save.install_time, before);
    EXPECT_EQ(10, save.coins_unspent);
    EXPECT_EQ(1, save.current_level);
    EXPECT_EQ(0, save.current_checkpoint);
    EXPECT_EQ(2, save.lang);
    EXPECT_FALSE(save.is_lang_set);
    EXPECT_EQ(123, save.save_time);
    EXPECT_EQ(1u, save.messages.pending.count());
    EXPECT_EQ(1u, save.checkpoint_lift_data.count());

    // 8-4-4-4-12 upper-case hexadecimal digits, new on every reset.
    const std::string uuid = save.uuid.data();
    ASSERT_EQ(36u, uuid.size());
    for (size_t i = 0; i < uuid.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ('-', uuid[i]);
        else
            EXPECT_TRUE(isxdigit(uuid[i]) && !islower(uuid[i])) << uuid;
    }
    // A second reset must give another identifier, which a fixed but well-formed one would fail.
    save.reset();
    EXPECT_NE(uuid, save.uuid.data());
}

// A context over the test's working folder; the file system's start-up line
// (no content archive) is swallowed.
struct quiet_context {
    // Members are built in the order they are declared, before this body runs: quiet_start begins
    // the capture, the context prints its line, and then the body ends the capture.
    quiet_context() { testing::internal::GetCapturedStdout(); }
    // The body of a destructor runs before its members are destroyed, so the flag is already set
    // when the context goes away.
    ~quiet_context() { context.window_terminated = true; }
    struct stdout_capture {
        stdout_capture() { testing::internal::CaptureStdout(); }
    } quiet_start;
    // Has to stay declared after quiet_start. In the other order it would be built, and would
    // print, before the capture began.
    mm_context context;
};

// One data.xml and the state that load must leave. The name is shown by SCOPED_TRACE when a check
// fails.
struct load_case {
    const char* name;
    const char* file; // null: no data.xml
    int32_t lang;
    int32_t coins_unspent;
    int32_t current_level;
    uint32_t messages; // read from the file, kept even by a second reset
    uint32_t lifts;
};

// Walking through the version 2 case: lang 5, coins 3 and level 5 are read, then replaced by 2, 10
// and 1, while the one message and two lifts stay. For the level, 0 becomes 1, but -1 goes to the
// upper end, 7, just as 9 does. The malformed file has complete attributes but its tag never
// closes, so none of them may count.
const load_case load_cases[] = {
    {"missing lang is language 0", "<data format_version=\"1\" current_level=\"4\"/>", 0, 0, 4, 0, 0},
    {"version 2 resets the values but keeps the lists read",
     "<data format_version=\"2\" lang=\"5\" coins_unspent=\"3\" current_level=\"5\">"
     "<messages><messages><message host=\"h\"/></messages></messages>"
     "<checkpoint_lift_data><lift value=\"1\"/><lift value=\"2\"/></checkpoint_lift_data></data>",
     2, 10, 1, 1, 2},
    {"missing version resets", "<data lang=\"5\" current_level=\"5\"/>", 2, 10, 1, 0, 0},
    {"level 0 becomes 1", "<data format_version=\"1\" lang=\"2\" current_level=\"0\"/>", 2, 0, 1, 0, 0},
    {"level 9 becomes 7", "<data format_version=\"1\" lang=\"2\" current_level=\"9\"/>", 2, 0, 7, 0, 0},
    {"level -1 becomes 7", "<data format_version=\"1\" lang=\"2\" current_level=\"-1\"/>", 2, 0, 7, 0, 0},
    {"level 4 stays", "<data format_version=\"1\" lang=\"2\" current_level=\"4\"/>", 2, 0, 4, 0, 0},
    {"malformed file", "<data format_version=\"1\" lang=\"0\" current_level=\"4\"", 2, 10, 1, 0, 0},
    {"no data element", "<save format_version=\"1\" lang=\"0\"/>", 2, 10, 1, 0, 0},
    {"no file", nullptr, 2, 10, 1, 0, 0},
};

TEST_F(c_save_data_test, load_gives_new_install_values_for_bad_files_and_clamps_the_level)
{
    // A result of 0 also shows that the folder did not exist yet, so no older data.xml can be in
    // it.
    ASSERT_EQ(0, mkdir(user_folder.c_str(), 0755));
    for (const load_case& c : load_cases) {
        SCOPED_TRACE(c.name);
        // Clears the file of the previous case, without which "no file" would read that one. The
        // result is ignored because the first round has nothing to remove.
        remove((user_folder + "data.xml").c_str());
        if (c.file)
            write_file(user_folder + "data.xml", c.file);
        quiet_context q;
        c_save_data save;
        // Starts the flag at the opposite of the expected value: for lang 0 it is false here and
        // must be true after load. A load that never touched it would fail.
        right_to_left = c.lang != 0;
        // Only one capture of standard output can be active at a time, so the context's own
        // capture must have ended by now.
        testing::internal::CaptureStdout();
        save.load(&q.context);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(1, save.format_version);
        EXPECT_EQ(c.lang, save.lang);
        EXPECT_EQ(c.lang == 0, right_to_left);
        EXPECT_EQ(c.coins_unspent, save.coins_unspent);
        EXPECT_EQ(c.current_level, save.current_level);
        EXPECT_EQ(c.messages, save.messages.pending.count());
        EXPECT_EQ(c.lifts, save.checkpoint_lift_data.count());
    }
    // The flag is global and outlives this test, so it is put back for those that follow.
    right_to_left = false;
}

TEST_F(c_save_data_test, a_lang_outside_the_languages_reads_as_none_chosen)
{
    ASSERT_EQ(0, mkdir(user_folder.c_str(), 0755));
    // The languages run from 0 to 12, so 12 is the last good value and 13 the first bad one. The
    // value is kept as text because the same digits go into the file and into the expected
    // message.
    const struct {
        const char* lang;
        int32_t read_lang;
        bool read_set;
    } cases[] = {
        {"99", 2, false}, {"-1", 2, false}, {"13", 2, false}, {"2147483647", 2, false},
        {"12", 12, true}, {"0", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        // is_lang_set is true in each file, so finding it false afterwards shows that load cleared
        // it along with the bad lang.
        write_file(user_folder + "data.xml", std::string("<data format_version=\"1\" lang=\"") + c.lang +
                                                  "\" is_lang_set=\"true\" current_level=\"3\"/>");
        quiet_context q;
        c_save_data save;
        testing::internal::CaptureStdout();
        save.load(&q.context);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.read_lang, save.lang);
        EXPECT_EQ(c.read_set, save.is_lang_set);
        EXPECT_EQ(c.read_lang == 0, right_to_left);
        EXPECT_EQ(3, save.current_level); // the rest of the file still counts
        // The line has to appear exactly when the lang was refused; a good lang must not print it.
        const std::string line = std::string("c_save_data: lang ") + c.lang + " is not a language";
        EXPECT_EQ(!c.read_set, printed.find(line) != std::string::npos) << printed;
    }
    // Needed because the last case loads language 0, which leaves the flag true.
    right_to_left = false;
}

// What the user folder held before a start, and what a start that could not
// use it must leave beside the new data.xml.
struct kept_case {
    const char* name;
    // A std::string and not a C string, because the random bytes include a NUL and must be
    // compared to their full length.
    std::string bytes;
};

std::string random_bytes()
{
    std::string bytes;
    // A fixed start value gives the same bytes on every run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int i = 0; i < 3000; ++i) {
        // The multiplication wraps at 32 bits, which unsigned arithmetic defines. The byte is
        // taken from the top of the state because the low bits of such a generator repeat after
        // short periods.
        state = state * 1103515245u + 12345u;
        bytes.push_back(char(state >> 24));
    }
    // Line ends and a NUL that a text read would change or stop at.
    return bytes + std::string("\r\n\0<data", 8);
}

TEST_F(c_save_data_test, an_unusable_data_xml_is_kept_byte_for_byte_before_the_first_save)
{
    ASSERT_EQ(0, mkdir(user_folder.c_str(), 0755));
    const std::string data_xml = user_folder + "data.xml";
    const std::string kept_xml = data_xml + ".bad";
    // Lang 4, a chosen language and level 5 all differ from the new-install values, so anything
    // taken over from an unusable file would show.
    const std::string whole = "<data format_version=\"1\" lang=\"4\" is_lang_set=\"true\" current_level=\"5\"/>\n";
    const kept_case cases[] = {
        {"random bytes", random_bytes()},
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"empty", ""},
        {"version 2", "<data format_version=\"2\" lang=\"4\" is_lang_set=\"true\" current_level=\"5\""
                      " future_field=\"x\">\r\n  <checkpoint_lift_data/>\r\n</data>\r\n"},
        {"no version", "<data lang=\"4\" is_lang_set=\"true\"/>"},
        {"no data element", "<save format_version=\"1\" lang=\"4\"/>"},
    };
    for (const kept_case& c : cases) {
        SCOPED_TRACE(c.name);
        // An older copy is replaced: one copy, the latest.
        write_file(kept_xml, "an older copy");
        write_file(data_xml, c.bytes);
        quiet_context q;
        c_save_data save;
        testing::internal::CaptureStdout();
        save.load(&q.context);
        const std::string loaded = testing::internal::GetCapturedStdout();
        EXPECT_EQ(2, save.lang); // the new-install values
        EXPECT_FALSE(save.is_lang_set);
        // Load only finds out that the file is unusable and says so; keeping the copy is left to
        // save. A run that never saves leaves the folder as it was.
        EXPECT_EQ(c.bytes, read_file(data_xml)) << "loading alone changes nothing";
        EXPECT_NE(std::string::npos, loaded.find("c_save_data: " + data_xml)) << loaded;

        testing::internal::CaptureStdout();
        // Must be the same record that loaded, since it is the one that found the old file
        // unusable. The copy is made before the new data.xml is written, or the old bytes would be
        // lost.
        save.save(&q.context);
        const std::string saved = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.bytes, read_file(kept_xml));
        EXPECT_NE(std::string::npos,
                  saved.find("c_save_data: kept the old " + data_xml + " as " + kept_xml + " before replacing it\n"))
            << saved;
        // None of the old contents starts with an XML declaration, so finding it at position 0
        // means the file was really replaced.
        EXPECT_EQ(0u, read_file(data_xml).find("<?xml")) << "the new data.xml is written";

        // The new file is used; later saves keep nothing more.
        write_file(kept_xml, "kept");
        c_save_data again;
        testing::internal::CaptureStdout();
        again.load(&q.context);
        again.save(&q.context);
        // The first record had met the unusable file. It must have dropped that after its first
        // save, or it would now copy the good data.xml over the marker.
        save.save(&q.context);
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        EXPECT_EQ("kept", read_file(kept_xml));
    }
}

TEST_F(c_save_data_test, a_usable_or_missing_data_xml_leaves_no_copy)
{
    ASSERT_EQ(0, mkdir(user_folder.c_str(), 0755));
    const std::string data_xml = user_folder + "data.xml";
    // A bad lang and level 0 are corrected value by value and do not make the file unusable, so no
    // copy is due. The cast gives both list items the same type, which the deduced list needs.
    for (const char* file : {"<data format_version=\"1\" lang=\"99\" current_level=\"0\"/>", (const char*)nullptr}) {
        SCOPED_TRACE(file ? file : "no file");
        remove(data_xml.c_str());
        if (file)
            write_file(data_xml, file);
        quiet_context q;
        c_save_data save;
        testing::internal::CaptureStdout();
        save.load(&q.context);
        save.save(&q.context);
        testing::internal::GetCapturedStdout();
        // read_file gives "<missing>" when there is no file, which tells that apart from an empty
        // copy.
        EXPECT_EQ("<missing>", read_file(data_xml + ".bad"));
    }
}

TEST_F(c_save_data_test, an_unusable_data_xml_that_cannot_be_kept_is_not_replaced)
{
    ASSERT_EQ(0, mkdir(user_folder.c_str(), 0755));
    const std::string data_xml = user_folder + "data.xml";
    const std::string newer = "<data format_version=\"2\" lang=\"4\"/>";
    write_file(data_xml, newer);
    // A folder where the copy would go: the copy cannot be renamed into place.
    ASSERT_EQ(0, mkdir((data_xml + ".bad").c_str(), 0755));
    quiet_context q;
    c_save_data save;
    testing::internal::CaptureStdout();
    save.load(&q.context);
    // With the copy impossible, save must write nothing: replacing the file would destroy the sole
    // copy of a save in a newer format.
    save.save(&q.context);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(newer, read_file(data_xml));
    EXPECT_NE(std::string::npos, printed.find("c_save_data: cannot keep " + data_xml + " as " + data_xml +
                                              ".bad; it is not replaced\n"))
        << printed;

    // Once the way is clear, the next save keeps it and writes.
    ASSERT_EQ(0, rmdir((data_xml + ".bad").c_str()));
    testing::internal::CaptureStdout();
    // There is no second load here. The record must still remember after the failed attempt that
    // the old file has to be kept, and then finish both steps.
    save.save(&q.context);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(newer, read_file(data_xml + ".bad"));
    EXPECT_EQ(0u, read_file(data_xml).find("<?xml"));
}

TEST_F(c_save_data_test, each_load_without_a_file_makes_a_new_identifier)
{
    quiet_context q;
    c_save_data first;
    c_save_data second;
    // Neither record is saved, so the second load finds no file either and has to make its own
    // identifier. Load must not write data.xml by itself.
    first.load(&q.context);
    second.load(&q.context);
    EXPECT_STRNE(first.uuid.data(), second.uuid.data());
    EXPECT_EQ("<missing>", read_file(user_folder + "data.xml"));
}

TEST_F(c_save_data_test, save_creates_the_user_folder_and_stamps_the_save_time)
{
    // Fixes the clock before load, because without a file load takes the install time from it. The
    // value does not fit in a signed 32-bit integer, so a narrower field along the way would show
    // up.
    mm_time_set_source([]() -> int64_t { return 2300000001LL; });
    quiet_context q;
    c_save_data save;
    // The user folder has not been made in this test, so load must cope without it and save has to
    // create it.
    save.load(&q.context);
    save.current_level = 5;
    save.save(&q.context);
    // Removes the fixed clock once both times are stamped. The second record below gets its time
    // from the file and not from the clock.
    mm_time_set_source(nullptr);
    EXPECT_EQ(2300000001LL, save.save_time);
    EXPECT_EQ(2300000001LL, save.install_time);

    c_save_data again;
    again.load(&q.context);
    EXPECT_EQ(2300000001LL, again.save_time);
    EXPECT_EQ(5, again.current_level);
    EXPECT_STREQ(save.uuid.data(), again.uuid.data());
}

TEST_F(c_save_data_test, clear_checkpoint_goes_back_to_the_chapter_start)
{
    c_save_data save;
    save.reset();
    // A level other than the new-install 1, so that a clear which went through reset would be
    // noticed.
    save.current_level = 4;
    save.current_checkpoint = 3;
    *save.checkpoint_shroud_data.add() = true;
    add_character(save, true, {1.0f, 2.0f, 3.0f}, 2, false);
    *save.checkpoint_lift_data.add() = 1;
    add_message(save, "h", "a", {});
    // Unlike reset, this empties the three checkpoint lists as well as setting the checkpoint to
    // 0. The level and the waiting messages are not part of a checkpoint and have to remain.
    save.clear_checkpoint();
    EXPECT_EQ(0, save.current_checkpoint);
    EXPECT_EQ(4, save.current_level);
    EXPECT_EQ(0u, save.checkpoint_shroud_data.count());
    EXPECT_EQ(0u, save.checkpoint_character_data.count());
    EXPECT_EQ(0u, save.checkpoint_lift_data.count());
    EXPECT_EQ(1u, save.messages.pending.count());
}

} // namespace
