/*
 * Checks that an XML archive turns records into text and back through one bind routine, and how it
 * treats odd, missing or broken input. A record's bind names its values; mm_xml_save runs it
 * against a writing archive and mm_xml_load against a reading one. Tests that need finer control
 * construct an archive, load text, fetch the root with bind_root and call the binders themselves.
 * Files go through the writable root, which the fixture's own file helpers reach as data/ram. Load
 * and save complaints arrive on standard output, so the tests about them start capturing before
 * the call.
 */
#include "engine/files/mm_xml_archive.h"

#include "engine/files/mm_file_system.h"
#include "engine/math/mm_transform_angle.h"
#include "engine/math/mm_vec2.h"
#include "engine/math/mm_vec3.h"
#include "tests/engine/files/mm_work_folder_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef mm_xml_archive::node node;

// A record with one value of every binder, bound the same way both ways.
struct every_value {
    uint16_t u16 = 0;
    int16_t s16 = 0;
    int32_t i32 = 0;
    int64_t i64 = 0;
    float f = 0.0f;
    // Ten digits before the point, more than a float can hold in general. The value used,
    // 1234567936, is a multiple of 128, the float spacing at that size, so it survives the trip
    // exactly.
    float wide = 0.0f;
    mm_string text;
    bool yes = false;
    // Starts as the opposite of the value the test stores, so a read that leaves it alone is
    // noticed.
    bool no = true;
    mm_vec2 v2;
    mm_vec3 v3;
    float bounds[4] = {};
    mm_transform frame;
    mm_transform_angle turn;
    mm_array<int32_t> empty;
    mm_array<int32_t> numbers;

    // Serves both directions: the archive's mode decides whether the fields are read or written.
    // When writing, the order of these calls is the order of attributes and child elements in the
    // file, so moving a line here changes the golden text.
    void bind(mm_xml_archive& a, node* e)
    {
        a.bind_u16(e, "u16", &u16);
        a.bind_s16(e, "s16", &s16);
        a.bind_int(e, "i32", &i32);
        a.bind_int64(e, "i64", &i64);
        a.bind_float(e, "f", &f);
        a.bind_float(e, "wide", &wide);
        a.bind_string(e, "text", &text);
        a.bind_bool(e, "yes", &yes);
        a.bind_bool(e, "no", &no);
        a.bind_vec2(e, "v2", &v2);
        a.bind_vec3(e, "v3", &v3);
        // The name "extent" does not reach the file: the golden text has a "bounds" element here,
        // and a later test shows reading ignores the name too.
        a.bind_bounds(e, "extent", bounds);
        a.bind_transform(e, "frame", &frame);
        a.bind_transform_angle(e, "turn", &turn);
        // Binds one list item, whose value sits in an attribute of the item's own element. It
        // captures nothing, so both lists can share it.
        auto bind_number = [](mm_xml_archive& archive, node* item, int32_t& n) { archive.bind_int(item, "n", &n); };
        // A list without items still writes its plural element, seen as <empties/> in the golden
        // text.
        a.bind_list(e, "empties", "empty", &empty, bind_number);
        a.bind_list(e, "numbers", "number", &numbers, bind_number);
    }
};

// The exact bytes expected from bind. Floats carry six decimals, tabs mark the depth, and the text
// value is wrapped in single quotes because it contains double ones. Frame keys are row then
// column: 01="1.000000" is rows[0].y. The turn element stores a position and an angle but no
// matrix, so a reader has to rebuild the rotation.
const char* const every_value_golden =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<scene u16=\"65535\" s16=\"-2\" i32=\"-7\" i64=\"12884901893\" f=\"1.500000\" wide=\"1234567936.000000\" "
    "text='a&lt;b &amp; \"c\"' yes=\"true\" no=\"false\">\n"
    "\t<v2 x=\"1.000000\" y=\"-2.000000\"/>\n"
    "\t<v3 x=\"0.250000\" y=\"0.500000\" z=\"0.750000\"/>\n"
    "\t<bounds x=\"1.000000\" y=\"2.000000\" z=\"3.000000\" w=\"4.000000\"/>\n"
    "\t<frame 00=\"0.000000\" 01=\"1.000000\" 02=\"0.000000\" 10=\"-1.000000\" 11=\"0.000000\" 12=\"0.000000\" "
    "20=\"0.000000\" 21=\"0.000000\" 22=\"1.000000\" x=\"5.000000\" y=\"6.000000\" z=\"7.000000\"/>\n"
    "\t<turn x=\"1.000000\" y=\"2.000000\" z=\"3.000000\" rotation=\"0.500000\"/>\n"
    "\t<empties/>\n"
    "\t<numbers>\n"
    "\t\t<number n=\"3\"/>\n"
    "\t\t<number n=\"-4\"/>\n"
    "\t</numbers>\n"
    "</scene>\n"
    "\n"; // the printer ends the document node with a line end of its own

// Gives each test a file system object next to the work folder helpers write_file and read_file
// from the base class.
class mm_xml_archive_test : public mm_work_folder_test {
protected:
    // Loads text from data/ram/<name> into a reading archive.
    void load_text(mm_xml_archive& archive, const std::string& text, const char* name = "in.xml")
    {
        // The file has to be on disk before load runs. The helper writes by a path from the work
        // folder, while load takes the name relative to the writable root; both reach the same
        // file.
        write_file(std::string("data/ram/") + name, text);
        archive.load(&fs, mm_file_system::ROOT_WRITABLE, mm_string(name));
    }

    mm_file_system fs;
};

TEST_F(mm_xml_archive_test, writes_every_value_form_byte_for_byte_and_reads_it_back)
{
    // The two int32 extremes are left to the scalar test; here the values are chosen so that a
    // wrong width, sign or escape changes the text.
    every_value out;
    out.u16 = 65535;
    out.s16 = -2;
    out.i32 = -7;
    // The sum is 12884901893, with 3 in the upper half and 5 in the lower, so losing or swapping a
    // half shows up.
    out.i64 = 3 * 4294967296LL + 5; // needs all 64 bits
    out.f = 1.5f;
    out.wide = 1234567936.0f;
    out.text.assign("a<b & \"c\"");
    out.yes = true;
    out.no = false;
    out.v2 = {1.0f, -2.0f};
    out.v3 = {0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 4; ++i)
        out.bounds[i] = float(i + 1);
    // Rows 0 and 1 describe a quarter turn about z. Row 2 keeps its default, which the golden text
    // shows as 0, 0, 1.
    out.frame.rotation.rows[0] = {0.0f, 1.0f, 0.0f};
    out.frame.rotation.rows[1] = {-1.0f, 0.0f, 0.0f};
    out.frame.position = {5.0f, 6.0f, 7.0f};
    out.turn.position = {1.0f, 2.0f, 3.0f};
    // Just the angle is set, not the matrix beside it, since the angle is what gets written.
    out.turn.angle = 0.5f;
    *out.numbers.add() = 3;
    *out.numbers.add() = -4;
    mm_xml_save(&fs, mm_file_system::ROOT_WRITABLE, mm_string("every.xml"), &out, "scene");
    const std::string written = read_file("data/ram/every.xml");
    EXPECT_EQ(every_value_golden, written);

    // A fresh record is needed because bind_list appends: loading into out would leave four
    // numbers instead of two.
    every_value in;
    mm_xml_load(&fs, mm_file_system::ROOT_WRITABLE, mm_string("every.xml"), &in, "scene");
    EXPECT_EQ(65535, in.u16);
    EXPECT_EQ(-2, in.s16);
    EXPECT_EQ(-7, in.i32);
    EXPECT_EQ(out.i64, in.i64);
    // Exact comparison is fair here: 1.5 and the other fractions used have short binary forms, so
    // six decimals lose nothing.
    EXPECT_EQ(1.5f, in.f);
    EXPECT_EQ(1234567936.0f, in.wide);
    EXPECT_STREQ("a<b & \"c\"", in.text.data());
    EXPECT_TRUE(in.yes);
    EXPECT_FALSE(in.no);
    EXPECT_EQ(-2.0f, in.v2.y);
    EXPECT_EQ(0.75f, in.v3.z);
    EXPECT_EQ(4.0f, in.bounds[3]);
    EXPECT_EQ(-1.0f, in.frame.rotation.rows[1].x);
    EXPECT_EQ(7.0f, in.frame.position.z);
    EXPECT_EQ(0.5f, in.turn.angle);
    EXPECT_EQ(0u, in.empty.count());
    ASSERT_EQ(2u, in.numbers.count());
    EXPECT_EQ(-4, in.numbers[1]);

    // Save, load, save again: the same bytes.
    mm_xml_save(&fs, mm_file_system::ROOT_WRITABLE, mm_string("again.xml"), &in, "scene");
    // Comparing with the first file also covers fields not checked one by one above, such as the
    // rest of the frame.
    EXPECT_EQ(written, read_file("data/ram/again.xml"));
}

TEST_F(mm_xml_archive_test, archives_alive_together_keep_their_documents_whatever_order_they_end_in)
{
    // Values far larger than a pool block, and many small ones, in archives
    // that overlap and end out of order.
    struct long_text {
        mm_string text;
        mm_array<int32_t> numbers;
        void bind(mm_xml_archive& a, node* e)
        {
            a.bind_string(e, "text", &text);
            a.bind_list(e, "numbers", "number", &numbers,
                        [](mm_xml_archive& archive, node* item, int32_t& n) { archive.bind_int(item, "n", &n); });
        }
    };
    long_text out;
    // One value of 300000 characters asks for a single large piece of memory, while the 5000
    // numbers below ask for many small ones.
    out.text.assign(std::string(300000, 'x').c_str());
    for (int i = 0; i < 5000; ++i)
        *out.numbers.add() = i;
    mm_xml_save(&fs, mm_file_system::ROOT_WRITABLE, mm_string("long.xml"), &out, "long");

    // The flag picks the direction: false reads, true writes. The archives live on the heap so
    // that they can be destroyed in an order that scopes would not allow.
    auto* first = new mm_xml_archive(false);
    first->load(&fs, mm_file_system::ROOT_WRITABLE, mm_string("long.xml"));
    auto* writing = new mm_xml_archive(true);
    // Fills the writing document between the two loads but does not save it yet, so its contents
    // must stay intact while other archives come and go.
    out.bind(*writing, writing->bind_root("long"));
    auto* second = new mm_xml_archive(false);
    second->load(&fs, mm_file_system::ROOT_WRITABLE, mm_string("long.xml"));
    // The oldest archive ends first, with the other two still in use. If they shared its memory,
    // the bind from second or the later save would show damage.
    delete first;
    long_text in;
    // Reads the whole document after first is gone. The record is checked further down when second
    // has been deleted as well, so its values must outlive the archive they came from.
    in.bind(*second, second->bind_root("long"));
    delete second;
    // Saved last, after both readers have ended, from a document built before second existed.
    writing->save(&fs, mm_file_system::ROOT_WRITABLE, mm_string("again.xml"));
    delete writing;
    EXPECT_EQ(300000u, in.text.length());
    ASSERT_EQ(5000u, in.numbers.count());
    EXPECT_EQ(4999, in.numbers[4999]);
    // One file came from mm_xml_save and the other from driving the archive by hand, so this also
    // shows that the two routes write the same bytes.
    EXPECT_EQ(read_file("data/ram/long.xml"), read_file("data/ram/again.xml"));
}

// Runs a table of texts through six binders and then compares the float and the 64-bit results
// with atof and strtoll.
TEST_F(mm_xml_archive_test, scalar_text_converts_like_the_c_library_held_to_each_range)
{
    // The expected result of one text in each type. The 16-bit columns are the 32-bit result cut
    // to its low 16 bits, not a clamp to 16 bits: "70000" gives 70000 - 65536 = 4464, and "40000"
    // as signed gives 40000 - 65536 = -25536. A text past 32 bits is first held at INT32_MAX,
    // whose low 16 bits are all ones, hence 65535 and -1; INT32_MIN ends in zeros, hence 0.
    struct scalar_case {
        const char* text;
        int32_t as_int;
        uint16_t as_u16;
        int16_t as_s16;
        int64_t as_int64;
        float as_float;
        bool as_bool;
    };
    // Numbers stop at the first character that does not fit, so "12abc" is 12 and "abc" is 0.
    // Integers are read in base 10 and floats are not so limited: "0x10" is 0 as an integer and 16
    // as a float, and "1e3" is 1 and 1000. A bool is true for the exact text "true" alone; a
    // capital letter, a trailing space or "1" makes it false.
    const scalar_case cases[] = {
        {"12abc", 12, 12, 12, 12, 12.0f, false},
        {"abc", 0, 0, 0, 0, 0.0f, false},
        {"", 0, 0, 0, 0, 0.0f, false},
        {" -7", -7, 65529, -7, -7, -7.0f, false},
        {"70000", 70000, 4464, 4464, 70000, 70000.0f, false},
        {"40000", 40000, 40000, -25536, 40000, 40000.0f, false},
        // Past 32 bits: held at the ends of the range, never wrapped.
        {"99999999999", INT32_MAX, 65535, -1, 99999999999LL, 99999999999.0f, false},
        {"-99999999999", INT32_MIN, 0, 0, -99999999999LL, -99999999999.0f, false},
        {"4294967296", INT32_MAX, 65535, -1, 4294967296LL, 4294967296.0f, false},
        {"99999999999999999999", INT32_MAX, 65535, -1, INT64_MAX, 1e20f, false},
        {"2.5", 2, 2, 2, 2, 2.5f, false},
        {"true", 0, 0, 0, 0, 0.0f, true},
        {"True", 0, 0, 0, 0, 0.0f, false},
        {"TRUE", 0, 0, 0, 0, 0.0f, false},
        {"1", 1, 1, 1, 1, 1.0f, false},
        {"yes", 0, 0, 0, 0, 0.0f, false},
        {"true ", 0, 0, 0, 0, 0.0f, false},
        // Forms on either side of the plain decimals the archive writes.
        {"+3", 3, 3, 3, 3, 3.0f, false},
        {"\t4.5", 4, 4, 4, 4, 4.5f, false},
        {"0x10", 0, 0, 0, 0, 16.0f, false},
        {"-0X1p1", 0, 0, 0, 0, -2.0f, false},
        {"1e3", 1, 1, 1, 1, 1000.0f, false},
        {"-.5", 0, 0, 0, 0, -0.5f, false},
        {".", 0, 0, 0, 0, 0.0f, false},
        {"-", 0, 0, 0, 0, 0.0f, false},
        {"inf", 0, 0, 0, 0, INFINITY, false},
        {"1e400", 1, 1, 1, 1, INFINITY, false},
        {"1e-50", 1, 1, 1, 1, 0.0f, false},
        {"0.1", 0, 0, 0, 0, 0.1f, false},
        {"-123.456001", -123, 65413, -123, -123, -123.456001f, false},
        {"9223372036854775807", INT32_MAX, 65535, -1, INT64_MAX, 9.223372e18f, false},
        {"-9223372036854775809", INT32_MIN, 0, 0, INT64_MIN, -9.223372e18f, false},
        // Halfway between two floats once rounded to double first.
        {"1.00000005960464477539062500001", 1, 1, 1, 1, 1.0f, false},
        // The form the archive writes, and near misses of it.
        {"12345678.500000", 12345678, 24910, 24910, 12345678, 12345678.5f, false},
        {"123456789.500000", 123456789, 52501, -13035, 123456789, 123456789.5f, false},
        {"0.000001", 0, 0, 0, 0, 1e-6f, false},
        {"-0.000000", 0, 0, 0, 0, -0.0f, false},
        {"0.333333", 0, 0, 0, 0, 0.333333f, false},
        {"1.5000a0", 1, 1, 1, 1, 1.5f, false},
        {"1a3.500000", 1, 1, 1, 1, 1.0f, false},
        {"-.500000", 0, 0, 0, 0, -0.5f, false},
        {"1 2.500000", 1, 1, 1, 1, 1.0f, false},
    };
    for (const scalar_case& c : cases) {
        SCOPED_TRACE(c.text);
        mm_xml_archive archive(false);
        // Room before the value, as in a written file.
        load_text(archive, std::string("<r before=\"01234567\" v=\"") + c.text + "\"/>");
        node* r = archive.bind_root("r");
        ASSERT_NE(nullptr, r);
        // No case expects -1, so an int that bind_int failed to set cannot pass by accident.
        int32_t i = -1;
        uint16_t u = 1;
        int16_t s = 1;
        int64_t l = 1;
        float f = 1.0f;
        // Starts as the wrong answer, so bind_bool has to write the result in both the true and
        // the false cases.
        bool b = !c.as_bool;
        // The same attribute is read six times as different types, so a read must not use up or
        // alter the text it converts.
        archive.bind_int(r, "v", &i);
        archive.bind_u16(r, "v", &u);
        archive.bind_s16(r, "v", &s);
        archive.bind_int64(r, "v", &l);
        archive.bind_float(r, "v", &f);
        archive.bind_bool(r, "v", &b);
        EXPECT_EQ(c.as_int, i);
        EXPECT_EQ(c.as_u16, u);
        EXPECT_EQ(c.as_s16, s);
        EXPECT_EQ(c.as_int64, l);
        // Allows a few units in the last place, because the table's literals are rounded by hand;
        // the comparison of bytes below is the strict one.
        EXPECT_FLOAT_EQ(c.as_float, f);
        EXPECT_EQ(c.as_bool, b);
        // Exactly the C library's conversions, to the last bit.
        float c_float = float(atof(c.text));
        // Comparing bytes tells -0.0 from 0.0, which == does not. The reference rounds twice, to
        // double and then to float, and the archive must do the same: the text just above
        // 1.0000000596 becomes an exact tie as a double and then falls to 1.0, while rounding
        // straight to float would give the next float up.
        EXPECT_EQ(0, memcmp(&c_float, &f, sizeof f)) << c_float << " " << f;
        // strtoll holds overflow at the ends of its range, so twenty nines must give INT64_MAX.
        EXPECT_EQ(strtoll(c.text, nullptr, 10), l);
    }
}

TEST_F(mm_xml_archive_test, written_floats_read_back_as_the_c_library_reads_their_text)
{
    // Floats of every scale the archive writes, as it writes them.
    std::string text = "<r>";
    std::vector<std::string> written;
    // A fixed seed gives the same 3000 values on each run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int i = 0; i < 3000; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition, which this generator relies on.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits, which a float holds exactly, become a fraction from 0 up to but not
        // including 1. The exponent then runs from -30 to 29, so magnitudes stay below 2^29, or
        // 536870912.
        float magnitude = std::ldexp(float(state >> 8) / float(1 << 24), int(state % 60) - 30);
        // The longest text is a sign, nine digits, a point and six decimals, 17 characters and a
        // terminator, so 64 is ample.
        char value[64];
        // Odd rounds are negative. The smallest magnitudes print as 0.000000 or -0.000000, which
        // brings in zeros of both signs.
        snprintf(value, sizeof value, "%f", double(i % 2 ? -magnitude : magnitude));
        written.push_back(value);
        text += std::string("<f v=\"") + value + "\"/>";
    }
    text += "</r>";
    mm_xml_archive archive(false);
    load_text(archive, text);
    // The elements were added in the order of the vector, so walking siblings with find_next keeps
    // item level with value.
    node* item = mm_xml_archive::find_child(archive.bind_root("r"), "f");
    for (const std::string& value : written) {
        ASSERT_NE(nullptr, item);
        float read = 1.0f;
        archive.bind_float(item, "v", &read);
        float c_float = float(atof(value.c_str()));
        // Stops at the first mismatch instead of reporting thousands that probably share a cause.
        ASSERT_EQ(0, memcmp(&c_float, &read, sizeof read)) << value;
        item = mm_xml_archive::find_next(item, "f");
    }
}

TEST_F(mm_xml_archive_test, a_value_comes_from_the_attribute_else_a_child_element_else_the_default)
{
    mm_xml_archive archive(false);
    // Three boxes for three situations: a mass in both places, values in child elements alone, and
    // nothing at all. The line breaks and spaces between them must not count as elements.
    load_text(archive, "<r>\n"
                       "  <box mass=\"2\"><mass>9</mass></box>\n"
                       "  <box><mass>2</mass><name>crate &amp; lid</name></box>\n"
                       "  <box/>\n"
                       "</r>\n");
    // The presets differ from the zero, empty text and false that a missing scalar yields, so the
    // last box shows which members were overwritten and which were kept.
    struct box {
        float mass = -1.0f;
        mm_string name = mm_string("preset");
        int32_t count = 5;
        bool open = true;
        mm_vec3 size = {1.0f, 2.0f, 3.0f};
    };
    mm_array<box> boxes;
    node* r = archive.bind_root("r");
    for (node* e = mm_xml_archive::find_child(r, "box"); e; e = mm_xml_archive::find_next(e, "box")) {
        box* b = boxes.add();
        archive.bind_float(e, "mass", &b->mass);
        archive.bind_string(e, "name", &b->name);
        archive.bind_int(e, "count", &b->count);
        archive.bind_bool(e, "open", &b->open);
        archive.bind_vec3(e, "size", &b->size);
    }
    ASSERT_EQ(3u, boxes.count());
    EXPECT_EQ(2.0f, boxes[0].mass); // the attribute wins over the element
    EXPECT_EQ(2.0f, boxes[1].mass);
    EXPECT_STREQ("crate & lid", boxes[1].name.data());
    // Missing scalars take the type's default; a missing vector keeps its value.
    EXPECT_EQ(0.0f, boxes[2].mass);
    EXPECT_STREQ("", boxes[2].name.data());
    EXPECT_EQ(0, boxes[2].count);
    EXPECT_FALSE(boxes[2].open);
    // None of the boxes has a size, so the preset 3 is still there.
    EXPECT_EQ(3.0f, boxes[2].size.z);
}

// Checks that the result of a look-up depends on the name alone, not on what was looked up before
// it.
TEST_F(mm_xml_archive_test, attributes_bound_in_any_order_read_the_first_of_their_name)
{
    struct order_case {
        const char* what;
        const char* attributes;
        std::vector<const char*> names; // bound in this order
        std::vector<int32_t> values;
    };
    // In "a name twice", once b has been read the next attribute in the file is the second a, with
    // value 3. A search that simply carried on from there would return 3, but the first a must
    // win, so 1 is expected. A name that is absent reads as 0, the int default.
    const order_case cases[] = {
        {"in file order", "a=\"1\" b=\"2\" c=\"3\"", {"a", "b", "c"}, {1, 2, 3}},
        {"backwards", "a=\"1\" b=\"2\" c=\"3\"", {"c", "b", "a"}, {3, 2, 1}},
        {"one skipped, then gone back for", "a=\"1\" b=\"2\" c=\"3\"", {"a", "c", "b", "c"}, {1, 3, 2, 3}},
        {"a missing name between", "a=\"1\" c=\"3\"", {"a", "b", "c"}, {1, 0, 3}},
        {"a name twice: the first counts", "a=\"1\" b=\"2\" a=\"3\"", {"a", "b", "a", "a"}, {1, 2, 1, 1}},
        {"a repeated name found past the cursor", "b=\"2\" a=\"1\" a=\"3\"", {"b", "a", "b", "a"}, {2, 1, 2, 1}},
        {"names sharing a first letter and length", "ab=\"1\" ax=\"2\" ab=\"3\"", {"ax", "ab", "ab"}, {2, 1, 1}},
        {"a prefix of another name", "ab=\"1\" a=\"2\"", {"a", "ab", "a"}, {2, 1, 2}},
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.what);
        mm_xml_archive archive(false);
        // Both elements have an a and a b with different values, so a look-up that strayed into
        // the wrong element would return 7 or 8.
        load_text(archive, std::string("<r><e ") + c.attributes + "/><f a=\"7\" b=\"8\"/></r>");
        node* r = archive.bind_root("r");
        node* e = archive.bind_element(r, "e");
        node* f = archive.bind_element(r, "f");
        ASSERT_TRUE(e && f);
        // Alone, then with another element's look-up between two of its own.
        for (bool interleaved : {false, true}) {
            std::vector<int32_t> read;
            for (const char* name : c.names) {
                // Set apart from 0, which is what a missing name must produce.
                int32_t value = -1;
                archive.bind_int(e, name, &value);
                read.push_back(value);
                if (interleaved) {
                    int32_t other = -1;
                    // This look-up belongs to another element. Any position the archive remembers
                    // between calls must not carry over from f to e or back.
                    archive.bind_int(f, "b", &other);
                    EXPECT_EQ(8, other);
                }
            }
            EXPECT_EQ(c.values, read) << (interleaved ? "interleaved" : "alone");
        }
    }
}

TEST_F(mm_xml_archive_test, vectors_and_frames_read_missing_parts_as_zero_and_rebuild_the_turn)
{
    mm_xml_archive archive(false);
    // "other" is a decoy full of ones for the bounds check, and the remaining elements leave out
    // parts on purpose.
    load_text(archive, "<r><v x=\"3\"/><other x=\"1\" y=\"1\" z=\"1\" w=\"1\"/><bounds y=\"5\"/>"
                       "<frame 11=\"2\" y=\"4\"/><turn x=\"1\" rotation=\"1.5707964\"/><flat/></r>");
    node* r = archive.bind_root("r");
    // The nines show that an element which is present replaces the whole vector: x becomes 3, and
    // y and z drop to 0 rather than staying 9.
    mm_vec3 v = {9.0f, 9.0f, 9.0f};
    archive.bind_vec3(r, "v", &v);
    EXPECT_EQ(3.0f, v.x);
    EXPECT_EQ(0.0f, v.y);
    EXPECT_EQ(0.0f, v.z);

    float bounds[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    archive.bind_bounds(r, "other", bounds); // always the "bounds" element
    EXPECT_EQ(0.0f, bounds[0]);
    EXPECT_EQ(5.0f, bounds[1]);

    mm_transform frame;
    archive.bind_transform(r, "frame", &frame);
    // The default rotation has 1 here, so 0 proves that missing matrix entries are written as zero
    // and not left as the identity.
    EXPECT_EQ(0.0f, frame.rotation.rows[0].x);
    EXPECT_EQ(2.0f, frame.rotation.rows[1].y);
    EXPECT_EQ(4.0f, frame.position.y);

    mm_transform_angle turn;
    archive.bind_transform_angle(r, "turn", &turn);
    // An angle a gives row 0 as (cos a, sin a, 0) and row 1 as (-sin a, cos a, 0). The float
    // nearest to half of pi has a cosine that is tiny but not zero, hence the tolerance.
    EXPECT_NEAR(0.0f, turn.rotation.rows[0].x, 1e-6f);
    EXPECT_NEAR(1.0f, turn.rotation.rows[0].y, 1e-6f);
    EXPECT_NEAR(-1.0f, turn.rotation.rows[1].x, 1e-6f);
    EXPECT_NEAR(0.0f, turn.rotation.rows[1].y, 1e-6f);
    EXPECT_EQ(1.0f, turn.rotation.rows[2].z);
    EXPECT_EQ(1.0f, turn.position.x);

    mm_transform_angle flat;
    // Stale values on purpose: the load must reset the angle and also rebuild the matrix from it.
    flat.angle = 2.0f;
    flat.rotation.rows[0] = {5.0f, 5.0f, 5.0f};
    archive.bind_transform_angle(r, "flat", &flat); // no "rotation": the identity
    EXPECT_EQ(0.0f, flat.angle);
    EXPECT_EQ(1.0f, flat.rotation.rows[0].x);
    EXPECT_EQ(0.0f, flat.rotation.rows[0].y);

    // Unlike <flat/>, which exists but has no attributes, this element is absent altogether, and
    // then the vector is left as it was.
    mm_vec2 kept = {4.0f, 5.0f};
    archive.bind_vec2(r, "missing", &kept);
    EXPECT_EQ(4.0f, kept.x);
    EXPECT_EQ(5.0f, kept.y);
}

TEST_F(mm_xml_archive_test, lists_append_their_own_items_and_pass_over_the_rest)
{
    // One document and the list it must leave behind. The preset item proves that reading appends
    // to the list instead of clearing it first, even when the plural element is empty or absent.
    struct list_case {
        const char* xml;
        std::vector<int32_t> expected; // after the preset item 100
    };
    const list_case cases[] = {
        {"<r><items><item n=\"1\"/><other n=\"9\"/><item n=\"2\"/></items></r>", {100, 1, 2}},
        {"<r><items/></r>", {100}},
        {"<r/>", {100}},
        {"<r><items><other n=\"9\"/></items></r>", {100}},
        // A nested plural of the same name is just another child.
        {"<r><items><items><item n=\"8\"/></items><item n=\"3\"/></items></r>", {100, 3}},
        // Only the first plural element is read.
        {"<r><items><item n=\"4\"/></items><items><item n=\"5\"/></items></r>", {100, 4}},
    };
    for (const list_case& c : cases) {
        SCOPED_TRACE(c.xml);
        mm_xml_archive archive(false);
        load_text(archive, c.xml);
        mm_array<int32_t> items;
        *items.add() = 100;
        archive.bind_list(archive.bind_root("r"), "items", "item", &items,
                          [](mm_xml_archive& a, node* e, int32_t& n) { a.bind_int(e, "n", &n); });
        // Copied into a std::vector so that the whole list is compared at once and a failure
        // prints both sides.
        std::vector<int32_t> got(items.data(), items.data() + items.count());
        EXPECT_EQ(c.expected, got);
    }
}

TEST_F(mm_xml_archive_test, a_byte_order_mark_is_skipped)
{
    mm_xml_archive archive(false);
    // Capture begins before the load, since that is when a complaint would be printed. Silence
    // matters here as much as the value does.
    testing::internal::CaptureStdout();
    load_text(archive, "\xEF\xBB\xBF<data v=\"5\"/>");
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    int32_t v = 0;
    archive.bind_int(archive.bind_root("data"), "v", &v);
    EXPECT_EQ(5, v);
}

TEST_F(mm_xml_archive_test, a_missing_file_leaves_an_empty_document_without_a_message)
{
    mm_xml_archive archive(false);
    testing::internal::CaptureStdout();
    archive.load(&fs, mm_file_system::ROOT_WRITABLE, mm_string("absent.xml"));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    // With no file there is no root, and bind_root reports that with null, so callers need a check
    // before they bind.
    EXPECT_EQ(nullptr, archive.bind_root("data"));
}

// Keeps its value unless the file holds a good "data" root.
struct kept_record {
    int32_t v = 42;
    void bind(mm_xml_archive& a, node* e) { a.bind_int(e, "v", &v); }
};

TEST_F(mm_xml_archive_test, broken_documents_are_refused_with_a_line_and_leave_records_alone)
{
    struct corrupt_case {
        const char* what;
        std::string text;
        const char* message; // follows "rapidxml: "
    };
    // The elements are never closed, yet the expected message is about depth and not about the end
    // of data. The nesting limit must therefore be enforced before the parser gets to the end of
    // the text.
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";
    // The case with a leading zero byte passes its length, 14, because a std::string made from the
    // bare literal would stop at the zero and be empty. The three blank or marked cases show that
    // text without an element is an error, unlike a file that does not exist.
    const corrupt_case cases[] = {
        {"truncated", "<?xml version=\"1.0\"?>\n<data v=\"1\"><list><item", "expected >"},
        {"truncated inside a value", "<data v=\"1", "expected ' or \""},
        {"garbage", "\x01\x02garbage\xff\xfe", "expected <"},
        {"unclosed quote", "<data v=\"1/>\n<x/>", "expected ' or \""},
        {"empty", "", "no root element"},
        {"byte-order mark only", "\xEF\xBB\xBF", "no root element"},
        {"blank", " \n\t\n", "no root element"},
        {"leading zero byte", std::string("\0<data v=\"1\"/>", 14), "no root element"},
        {"unclosed element", "<data v=\"1\"><a></data>", "unexpected end of data"},
        {"unclosed comment", "<data v=\"1\"><!-- note", "unexpected end of data"},
        {"bad character reference", "<data v=\"&#xFFFFFFFF;\"/>", "invalid numeric character entity"},
        {"deep nesting", nested, "elements nested too deep"},
    };
    for (const corrupt_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("data/ram/broken.xml", c.text);
        kept_record record;
        testing::internal::CaptureStdout();
        mm_xml_load(&fs, mm_file_system::ROOT_WRITABLE, mm_string("broken.xml"), &record, "data");
        const std::string log = testing::internal::GetCapturedStdout();
        // Position 0 means that the message opens the output, with nothing printed ahead of it.
        // Printing is cut to 200 characters to keep a failure readable.
        EXPECT_EQ(0u, log.find(std::string("rapidxml: ") + c.message)) << log.substr(0, 200);
        // The guard keeps back() from being called on an empty string, and a missing message then
        // fails as 0 against a newline.
        EXPECT_EQ('\n', log.empty() ? 0 : log.back());
        // Some of these texts contain v="1" before the damage, and a missing value would read as
        // 0, so 42 shows that bind was not run on a partial document.
        EXPECT_EQ(42, record.v);
    }
}

TEST_F(mm_xml_archive_test, nesting_is_measured_by_elements_not_by_markup)
{
    // Wraps inner in depth elements: nest(2, "x") gives <a><a>x</a></a>. A custom open tag must
    // still be an a element, because the closing tags are fixed.
    auto nest = [](int depth, const char* inner, const char* open = "<a>") {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += inner;
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };
    std::string many_opens;
    std::string many_closed;
    std::string many_closed_double;
    std::string many_closed_mixed;
    // The closed forms put a slash inside quotes, an empty value right before the end of the tag,
    // and one kind of quote inside the other. Misreading any of these could make a closed element
    // look open and add up to 2000 false levels.
    for (int i = 0; i < 2000; ++i) {
        many_opens += "<b>";
        many_closed += "<b x='/'/>";
        many_closed_double += "<b x=\"/\" y=\"\"/>";
        many_closed_mixed += "<b x=\"it's\" y='say \"hi\"'/>";
    }
    struct depth_case {
        const char* what;
        std::string text;
        bool accepted;
    };
    // The value "/>" is the reverse trap: the tag only looks closed, so such elements must still
    // count as levels. They are therefore tried both at the limit and one past it.
    const depth_case cases[] = {
        {"at the limit", nest(MM_XML_NESTING_MAX, ""), true},
        {"one past the limit", nest(MM_XML_NESTING_MAX + 1, ""), false},
        {"self-closing elements", nest(8, many_closed.c_str()), true},
        {"opens inside a comment", nest(8, ("<!--" + many_opens + "-->").c_str()), true},
        {"opens inside CDATA", nest(8, ("<![CDATA[" + many_opens + "]]>").c_str()), true},
        {"opens inside a quoted value", nest(8, ("<c v='" + many_opens + "'/>").c_str()), true},
        {"self-closing elements, double quotes", nest(8, many_closed_double.c_str()), true},
        {"self-closing elements, mixed quotes", nest(8, many_closed_mixed.c_str()), true},
        {"opens inside a double-quoted value", nest(8, ("<c v=\"" + many_opens + "\"/>").c_str()), true},
        {"a value holding '/>' leaves its tag open", nest(MM_XML_NESTING_MAX + 1, "", "<a v=\"/>\">"), false},
        {"a value holding '/>' at the limit", nest(MM_XML_NESTING_MAX, "", "<a v=\"/>\">"), true},
        {"opens after the root element", nest(8, "") + many_opens, false},
    };
    for (const depth_case& c : cases) {
        SCOPED_TRACE(c.what);
        mm_xml_archive archive(false);
        testing::internal::CaptureStdout();
        load_text(archive, c.text);
        const std::string log = testing::internal::GetCapturedStdout();
        // The root is an a element in each case, so null here means that the document was refused.
        EXPECT_EQ(c.accepted, archive.bind_root("a") != nullptr);
        // An accepted document prints nothing and a refused one has to say something.
        EXPECT_EQ(c.accepted, log.empty()) << log.substr(0, 120);
    }
}

TEST_F(mm_xml_archive_test, a_failed_write_prints_a_line)
{
    kept_record record;
    testing::internal::CaptureStdout();
    // The folder does not exist: nothing can be written there.
    mm_xml_save(&fs, mm_file_system::ROOT_WRITABLE, mm_string("no/such/folder.xml"), &record, "data");
    const std::string log = testing::internal::GetCapturedStdout();
    // The message may stand anywhere in the output, and it names the path as the caller gave it,
    // relative to the root.
    EXPECT_NE(std::string::npos, log.find("mm_xml_archive: unable to write no/such/folder.xml\n")) << log;
}

} // namespace
