/*
 * Checks the UI tree from its root down: placing children by anchor, handing them input and draw
 * calls, collecting buttons, fitting the root and its camera to the window, and freeing the tree.
 * Probes sit in the tree as leaves and write the calls that reach them, with positions, into one
 * shared log, so a test compares both the order of the calls and the converted coordinates. The
 * pixel test sets the window size and fits the root before it sends input.
 */
#include "engine/gpu/mm_material.h"
#include "engine/math/mm_transform.h"
#include "engine/ui/mm_ui.h"
#include "engine/ui/mm_ui_button_position.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using call_log = std::vector<std::string>;

// Both values arrive as doubles, so floats and ints alike suit %g, which keeps six significant
// digits: 16 / 9 is logged as 1.77778. Text past 95 characters is cut.
std::string fmt(const char* format, double a, double b)
{
    char text[96];
    snprintf(text, sizeof text, format, a, b);
    return text;
}

// Records every call with the position it got; press and release post id and
// report handled as told; collect_buttons appends a record like a button.
struct probe : mm_ui_element {
    probe(const char* name, call_log* log, float x = 0, float y = 0, int anchor = 4)
        : name(name), log(log)
    {
        this->x = x;
        this->y = y;
        this->anchor = anchor;
    }
    ~probe() override
    {
        // The counter is optional. A tree deletes the probes added to it, and this is how a test
        // sees that it did.
        if (deleted)
            ++*deleted;
    }
    void note(const std::string& what) { log->push_back(name + " " + what); }

    void update(mm_context*, uintptr_t) override { note("update"); }
    void draw(mm_context*, mm_transform& t) override { note(fmt("draw %g %g", t.position.x, t.position.y)); }
    bool on_mouse_press(mm_context*, mm_paged_array<int>* events, float x, float y) override
    {
        note(fmt("press %g %g", x, y));
        // The id is posted whether or not the press counts as handled, so a test can tell the two
        // apart.
        events->add(id);
        return handles;
    }
    bool on_mouse_release(mm_context*, mm_paged_array<int>*, float x, float y) override
    {
        note(fmt("release %g %g", x, y));
        return handles;
    }
    bool on_mouse_move(mm_context*, mm_paged_array<int>*, float x, float y, float dx, float dy) override
    {
        note(fmt("move %g %g", x, y) + fmt(" by %g %g", dx, dy));
        return handles;
    }
    bool on_key(mm_context*, mm_paged_array<int>*, int key, int action) override
    {
        note(fmt("key %g %g", key, action));
        return handles;
    }
    void on_char(mm_context*, mm_paged_array<int>*, uint32_t character) override
    {
        note("char " + std::to_string(character));
    }
    void collect_buttons(float x, float y, float lx, float ly, mm_paged_array<mm_ui_button_position*>* list,
                         mm_ui_element_composite*) override
    {
        list->add(new mm_ui_button_position{this, x, y, lx, ly});
    }
    void gamepad_press(mm_context*, mm_paged_array<int>*) override { note("pad press"); }

    std::string name;
    call_log* log;
    int id = 0;
    bool handles = false;
    int* deleted = nullptr;
};

mm_ui_element_composite* panel(float x, float y, float width, float height, int anchor = 4)
{
    mm_ui_element_composite* p = new mm_ui_element_composite;
    p->x = x;
    p->y = y;
    p->width = width;
    p->height = height;
    p->anchor = anchor;
    return p;
}

struct logged_material : mm_material {
    explicit logged_material(call_log* log) : log(log) {}
    void unbind() override { log->push_back("material unbind"); }
    call_log* log;
};

class mm_ui_test : public ::testing::Test {
protected:
    mm_unit_context unit;
    mm_context& context = unit.context;
    call_log log;
};

} // namespace

// Anchors 0 to 8 number a 3 x 3 grid by rows from the top left, with y pointing up: the column is
// anchor % 3, the row anchor / 3. In a parent of 2 x 1, anchor 5 is column 2, row 1, which gives
// (1, 0). Numbers outside the grid give the centre.
TEST(mm_ui_element, anchor_cells_measure_from_the_parent_centre)
{
    const struct {
        int anchor;
        float x, y;
    } cases[] = {
        {0, -1, 0.5f}, {1, 0, 0.5f}, {2, 1, 0.5f},   {3, -1, 0},     {4, 0, 0},  {5, 1, 0},
        {6, -1, -0.5f}, {7, 0, -0.5f}, {8, 1, -0.5f}, {9, 0, 0}, {100, 0, 0}, {-1, 0, 0},
    };
    for (const auto& c : cases) {
        // Both start at 7, which no row expects, so an offset left unwritten shows up even where 0
        // is expected.
        float ox = 7, oy = 7;
        mm_ui_element::anchor_offset(c.anchor, 2.0f, 1.0f, &ox, &oy);
        EXPECT_FLOAT_EQ(c.x, ox) << "anchor " << c.anchor;
        EXPECT_FLOAT_EQ(c.y, oy) << "anchor " << c.anchor;
    }

    mm_ui_element plain;
    EXPECT_EQ(4, plain.anchor);
    EXPECT_TRUE(plain.visible);
}

TEST_F(mm_ui_test, a_child_is_placed_at_its_anchor_plus_its_position)
{
    // Anchor 0 of a 2 x 1 box lies at (-1, 0.5); adding the child's (0.1, -0.1) and the box's (10,
    // 20) gives (9.1, 20.4). Anchor 9 adds no offset, which gives (10.1, 19.9).
    mm_ui_element_composite* box = panel(0, 0, 2.0f, 1.0f);
    box->add_child(new probe("top_left", &log, 0.1f, -0.1f, 0));
    box->add_child(new probe("no_anchor", &log, 0.1f, -0.1f, 9));
    mm_transform at;
    at.position = {10, 20, 0};
    box->draw(&context, at);
    EXPECT_EQ((call_log{"top_left draw 9.1 20.4", "no_anchor draw 10.1 19.9"}), log);
    EXPECT_FLOAT_EQ(10.0f, at.position.x) << "the transform is given back";
    EXPECT_FLOAT_EQ(20.0f, at.position.y);
    delete box;
}

TEST_F(mm_ui_test, forwarding_rules_for_visible_and_invisible_children)
{
    // The children have the centre anchor, so a child's own position is all that is subtracted
    // from the point: (0.5, 0.25) becomes (0, 0) in a and (-0.5, 0.25) in the box at (1, 0).
    mm_ui ui;
    probe* a = static_cast<probe*>(ui.add_child(new probe("a", &log, 0.5f, 0.25f)));
    probe* b = static_cast<probe*>(ui.add_child(new probe("b", &log)));
    probe* hidden = static_cast<probe*>(ui.add_child(new probe("hidden", &log)));
    mm_ui_element_composite* box = static_cast<mm_ui_element_composite*>(ui.add_child(panel(1, 0, 1, 1)));
    box->add_child(new probe("in_box", &log));
    a->id = 11;
    b->id = 22;
    hidden->visible = false;

    // Overlapping buttons both see a press and both post, first added first.
    a->handles = true;
    // The result is true because a handles the call, yet b and in_box still get it: a mouse call
    // goes on past a child that handles it.
    EXPECT_TRUE(ui.on_mouse_press(&context, &ui.events, 0.5f, 0.25f));
    EXPECT_TRUE(ui.on_mouse_release(&context, &ui.events, 0.5f, 0.25f));
    EXPECT_TRUE(ui.on_mouse_move(&context, &ui.events, 0.5f, 0.25f, 0.125f, -2));
    EXPECT_EQ((call_log{"a press 0 0", "b press 0.5 0.25", "in_box press -0.5 0.25", "a release 0 0",
                        "b release 0.5 0.25", "in_box release -0.5 0.25", "a move 0 0 by 0.125 -2",
                        "b move 0.5 0.25 by 0.125 -2", "in_box move -0.5 0.25 by 0.125 -2"}),
              log);
    ASSERT_EQ(3u, ui.events.count());
    EXPECT_EQ(11, ui.events[0]);
    EXPECT_EQ(22, ui.events[1]);
    EXPECT_EQ(0, ui.events[2]) << "an id left at its default posts 0";

    // A key stops at the first child that handles it.
    log.clear();
    a->handles = false;
    b->handles = true;
    EXPECT_TRUE(ui.on_key(&context, &ui.events, 65, 1));
    EXPECT_EQ((call_log{"a key 65 1", "b key 65 1"}), log);
    log.clear();
    b->handles = false;
    EXPECT_FALSE(ui.on_key(&context, &ui.events, 65, 0));
    EXPECT_EQ((call_log{"a key 65 0", "b key 65 0", "in_box key 65 0"}), log) << "nobody handled it";

    // Update reaches the invisible; characters, gamepad and a hidden panel's subtree do not.
    log.clear();
    box->visible = false;
    ui.update(&context, 0);
    ui.on_char(&context, &ui.events, 0x263A);
    // No probe logs this call, not even the visible a and b.
    ui.gamepad_press(&context, &ui.events);
    mm_transform origin;
    // The qualified name turns off virtual dispatch, so the composite's own draw runs with the
    // given transform.
    ui.mm_ui_element_composite::draw(&context, origin);
    EXPECT_EQ((call_log{"a update", "b update", "hidden update", "in_box update", "a char 9786", "b char 9786",
                        "a draw 0.5 0.25", "b draw 0 0"}),
              log);
}

// The shorter side becomes 2 units and the longer one keeps the window's ratio: 1280 x 720 gives 2
// * 1280 / 720 = 3.5555556 by 2. The camera's bounds lie evenly around 0.
TEST_F(mm_ui_test, the_root_fits_the_shorter_window_side_to_two_units)
{
    const struct {
        uint32_t w, h;
        float width, height;
    } cases[] = {
        {64, 64, 2.0f, 2.0f},
        {1280, 720, 3.5555556f, 2.0f},
        {720, 1280, 2.0f, 3.5555556f},
        // A side of 0 keeps the last fit.
        {0, 720, 2.0f, 3.5555556f},
        {1280, 0, 2.0f, 3.5555556f},
    };
    // One root goes through the rows in order, since the last two expect the fit of the 720 x 1280
    // row to remain.
    mm_ui ui;
    EXPECT_EQ(2.0f, ui.width);
    EXPECT_EQ(2.0f, ui.height);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        context.window_width = c.w;
        context.window_height = c.h;
        ui.fit(&context);
        EXPECT_FLOAT_EQ(c.width, ui.width);
        EXPECT_FLOAT_EQ(c.height, ui.height);
        EXPECT_FLOAT_EQ(-c.width / 2, ui.camera.left);
        EXPECT_FLOAT_EQ(c.width / 2, ui.camera.right);
        EXPECT_FLOAT_EQ(-c.height / 2, ui.camera.bottom);
        EXPECT_FLOAT_EQ(c.height / 2, ui.camera.top);
    }

    mm_ui fresh;
    context.window_width = 0;
    context.window_height = 0;
    fresh.fit(&context);
    EXPECT_EQ(2.0f, fresh.width) << "2 x 2 before any fit";
    EXPECT_EQ(2.0f, fresh.height);
}

TEST_F(mm_ui_test, fitting_makes_the_camera_current_and_unbinds_a_material_bound_against_another)
{
    mm_ui ui;
    logged_material material(&log);
    mm_camera other;
    context.window_width = 200;
    context.window_height = 100;
    context.aspect = 2.0f;
    context.current_camera = &other;
    context.current_material = &material;
    // A 200 x 100 window gives a root of 4 x 2, hence the matrix entries -2 / 4 = -0.5 and 2 / 2 =
    // 1 below.
    ui.fit(&context);
    EXPECT_EQ(&ui.camera, context.current_camera);
    EXPECT_EQ(nullptr, context.current_material);
    EXPECT_EQ((call_log{"material unbind"}), log);
    EXPECT_FLOAT_EQ(-4.0f, ui.camera.position.z);
    // The projection is that of the fitted bounds: x scale 2 / width, mirrored.
    EXPECT_FLOAT_EQ(-0.5f, ui.camera.projection.m[0]);
    EXPECT_FLOAT_EQ(1.0f, ui.camera.projection.m[5]);

    // Already current: the binding is left alone.
    context.current_material = &material;
    ui.fit(&context);
    EXPECT_EQ(&material, context.current_material);
    EXPECT_EQ(1u, log.size());
}

// Window pixels place the cursor whatever the frame buffer's size: a
// high-density screen's buffer twice the window's gives the same root units.
TEST_F(mm_ui_test, clicks_and_moves_in_window_pixels_arrive_in_root_units)
{
    for (uint32_t scale : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "frame buffer x" << scale);
        log.clear();
        mm_ui ui;
        ui.add_child(new probe("p", &log));
        context.window_width = 1280;
        context.window_height = 720;
        context.framebuffer_width = 1280 * scale;
        context.framebuffer_height = 720 * scale;
        ui.fit(&context);
        // Pixel (1280, 0) is the top right corner: x = 1280 * 2 / 720 - 1.77778 = 1.77778 and y =
        // 1. Action 1 is a press and 0 a release; 2 and -1 are dropped.
        EXPECT_FALSE(ui.on_mouse_button(&context, 1, 1280, 0));
        EXPECT_FALSE(ui.on_mouse_button(&context, 0, 640, 720));
        EXPECT_FALSE(ui.on_mouse_button(&context, 2, 0, 0));
        EXPECT_FALSE(ui.on_mouse_button(&context, -1, 0, 0));
        // The movement comes first, then the position. The point (320, 180) becomes (-0.888889,
        // -0.5), so y counts upwards here, while in a click y 0 is the top. The movement is
        // divided by the shorter side: 72 / 720 = 0.1.
        EXPECT_FALSE(ui.on_cursor_move(&context, 72, -36, 320, 180));
        EXPECT_EQ((call_log{"p press 1.77778 1", "p release 0 -1", "p move -0.888889 -0.5 by 0.1 -0.05"}), log)
            << "other actions reach no element";
        EXPECT_EQ(1u, ui.events.count());
    }
}

// x and y are summed from the start of the walk. The local pair is measured from the root
// composite if the walk passes through it, and otherwise equals x and y.
TEST_F(mm_ui_test, collect_buttons_gives_positions_from_the_start_and_from_the_root_composite)
{
    mm_ui ui;
    ui.add_child(new probe("top", &log, 0.5f, 0));
    mm_ui_element_composite* outer = static_cast<mm_ui_element_composite*>(ui.add_child(panel(1, 0, 2, 2)));
    mm_ui_element_composite* inner = static_cast<mm_ui_element_composite*>(outer->add_child(panel(0, 0.5f, 1, 1, 2)));
    probe* deep = static_cast<probe*>(inner->add_child(new probe("deep", &log, 0.25f, 0, 3)));
    probe* hidden = static_cast<probe*>(inner->add_child(new probe("hidden", &log)));
    hidden->visible = false;

    struct expected {
        mm_ui_element* element;
        float x, y, lx, ly;
    };
    // deep: inner at (1 + 1, 0 + 1 + 0.5) from the root; deep at (-0.5 + 0.25, 0) in inner.
    const struct {
        const char* name;
        mm_ui_element_composite* root_composite;
        expected deep_record;
    } cases[] = {
        {"root is the UI", &ui, {deep, 1.75f, 1.5f, 1.75f, 1.5f}},
        {"root is the inner panel", inner, {deep, 1.75f, 1.5f, -0.25f, 0}},
        {"root outside the tree", panel(0, 0, 1, 1), {deep, 1.75f, 1.5f, 1.75f, 1.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mm_paged_array<mm_ui_button_position*> list;
        ui.collect_buttons(&list, c.root_composite);
        // The records are those of top and deep; the invisible probe adds none. ASSERT ends the
        // test on a wrong count, since both entries are dereferenced below.
        ASSERT_EQ(2u, list.count());
        EXPECT_EQ(ui.children.head()->payload, list[0]->element);
        EXPECT_FLOAT_EQ(0.5f, list[0]->x);
        const mm_ui_button_position& d = *list[1];
        EXPECT_EQ(c.deep_record.element, d.element);
        EXPECT_FLOAT_EQ(c.deep_record.x, d.x);
        EXPECT_FLOAT_EQ(c.deep_record.y, d.y);
        EXPECT_FLOAT_EQ(c.deep_record.lx, d.local_x);
        EXPECT_FLOAT_EQ(c.deep_record.ly, d.local_y);
        // The list holds plain pointers, so the records the probes allocated have to be freed
        // before it goes.
        list.delete_all();
    }
    // This panel was not added to a tree, so nothing else frees it; the index depends on the order
    // of the rows.
    delete cases[2].root_composite;
}

TEST_F(mm_ui_test, the_root_deletes_its_whole_tree)
{
    // Declared outside the block so that it can be read after the root's destructor has run. b
    // sits inside the panel, so a count of 2 needs the deletion to reach the second level.
    int deleted = 0;
    {
        mm_ui ui;
        static_cast<probe*>(ui.add_child(new probe("a", &log)))->deleted = &deleted;
        mm_ui_element_composite* box = static_cast<mm_ui_element_composite*>(ui.add_child(panel(0, 0, 1, 1)));
        static_cast<probe*>(box->add_child(new probe("b", &log)))->deleted = &deleted;
        ui.events.add(5);
    }
    EXPECT_EQ(2, deleted);
}
