// The characters and routes page driven by clicks, drags, hot keys and its
// boxes: stubs made, picked, typed and bound to routes; routes made,
// extended, shortened and removed; waits typed; drags kept apart from
// clicks.
#include "tests/editor/pages/c_editor_page_fixture.h"

#include "editor/pages/c_editor_substate_ai.h"
#include "engine/ui/mm_ui_element_editbox.h"
#include "engine/ui/mm_ui_element_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Plays the ai page as a user would: held keys choose the tools, and a click or drag at a
// projected ground point applies them. Each test builds its own stubs and routes, then reads the
// scene's containers along with the page's selections and boxes. Creating a stub or route also
// selects it, and later steps lean on that: the route key binds the stub just made, and added
// points go onto the route just made.
const int KEY_SELECT_STUB = 'Q';
const int KEY_CREATE_STUB = 'W';
const int KEY_SET_ROUTE = 'Y';
const int KEY_MOVE_STUB_XY = 'R';
const int KEY_SELECT_ROUTE = 'A';
const int KEY_CREATE_ROUTE = 'S';
const int KEY_REMOVE_ROUTE = 'D';
const int KEY_MOVE_POINT_XY = 'F';
const int KEY_ADD_POINT = 'H';
const int KEY_REMOVE_POINT = 'J';
const int KEY_BACKSPACE = 259;
// Ground units a rounded projection may miss its point by.
const float NEAR = 0.05f;

// Fixture that opens the ai tab and keeps a shortcut to its page.
class c_editor_substate_ai_gl : public c_editor_page_test {
protected:
    void SetUp() override
    {
        c_editor_page_test::SetUp();
        // Without a working editor there is no tab to click and no page to point at.
        if (skipped || HasFatalFailure())
            return;
        click("ai");
        page = &editor->ai_page;
    }

    c_scene& scene() { return editor->view.scene; }

    // A short click with the tools' keys held.
    void click_with(std::initializer_list<int> keys, const mm_vec3& point)
    {
        for (int k : keys)
            key(k, PRESS);
        click_over(point);
        for (int k : keys)
            key(k, RELEASE);
    }

    // The box focused, emptied and given text; the next click elsewhere
    // takes the focus away.
    void fill(mm_ui_element_editbox* box, const std::string& text)
    {
        if (!box->focused)
            click(box);
        ASSERT_TRUE(box->focused);
        // Needs the focus asserted above: if the presses went elsewhere, the text would never
        // shrink and the loop would not end.
        while (box->value.length())
            key(KEY_BACKSPACE, PRESS);
        type(text);
    }

    // Points into the editor and owns nothing. It stays null when set-up stops early, so tests
    // check the skipped flag before using it.
    c_editor_substate_ai* page = nullptr;
};

} // namespace

TEST_F(c_editor_substate_ai_gl, one_click_creates_and_selects_and_the_type_buttons_wrap)
{
    if (skipped)
        return;
    // The create key alone also selects the new stub, with no select key held.
    click_with({KEY_CREATE_STUB}, {-3.0f, 0.0f, 0.0f});
    c_scene_character_stub* first = page->selected_stub;
    ASSERT_NE(nullptr, first);
    // Create and select in one click: the new stub, nearest to the ray.
    click_with({KEY_CREATE_STUB, KEY_SELECT_STUB}, {2.0f, 1.0f, 0.0f});
    ASSERT_EQ(2u, scene().characters.stubs.count());
    // New stubs go on at the end of the list, so the tail is the second one.
    c_scene_character_stub* second = scene().characters.stubs.tail()->payload;
    EXPECT_EQ(second, page->selected_stub);
    EXPECT_NEAR(2.0f, second->position.x, NEAR);
    EXPECT_NEAR(1.0f, second->position.y, NEAR);

    struct type_case {
        int32_t from;
        const char* button;
        int32_t to;
        const char* shown;
    };
    // Stepping down from 0 gives 12 and up from 12 gives 0, so there are 13 types. From 40 the
    // result is 0, not the 2 that a plain remainder of 41 by 13 would give.
    const type_case cases[] = {
        {0, "t-", 12, "steel worker"},
        {12, "t+", 0, "guard"},
        {5, "t+", 6, "kovrin"},
        {40, "t+", 0, "guard"}, // a value from a file past the table
    };
    for (const type_case& c : cases) {
        SCOPED_TRACE(c.button + std::string(" from ") + std::to_string(c.from));
        // Written straight into the stub so that each case starts from its own value, whatever the
        // case before left.
        second->type = c.from;
        click(c.button);
        EXPECT_EQ(c.to, second->type);
        EXPECT_STREQ(c.shown, c_editor_substate_ai::type_name(second->type));
        // The text on the page is checked by its length alone; the wording is checked through
        // type_name above.
        EXPECT_EQ(int(strlen(c.shown)), page->stub_type_text->char_count);
    }

    // "set name" takes the box's text; a selection shows the stub's name.
    fill(page->stub_name, "gate guard");
    click("set name");
    EXPECT_STREQ("gate guard", second->name.data());
    click_with({KEY_SELECT_STUB}, {-3.0f, 0.0f, 0.0f});
    EXPECT_EQ(first, page->selected_stub);
    // The first stub was never named, so selecting it must clear the other stub's name from the
    // box.
    EXPECT_STREQ("", page->stub_name->value.data());
    EXPECT_EQ(int(strlen("guard")), page->stub_type_text->char_count);
}

TEST_F(c_editor_substate_ai_gl, removing_a_route_frees_its_walkers_and_a_save_writes_no_route)
{
    if (skipped)
        return;
    const mm_vec3 route_a = {-3.0f, 0.0f, 0.0f};
    const mm_vec3 route_b = {3.0f, 0.0f, 0.0f};
    click_with({KEY_CREATE_ROUTE}, route_a);
    click_with({KEY_CREATE_ROUTE}, route_b);
    ASSERT_EQ(2u, scene().routes.routes.count());
    c_scene_route_object* a = scene().routes.routes.head()->payload;
    c_scene_route_object* b = scene().routes.routes.tail()->payload;

    click_with({KEY_CREATE_STUB}, {-3.0f, -3.0f, 0.0f});
    // Taken before the next stub is made, since that one replaces it as the selection.
    c_scene_character_stub* walker_a = page->selected_stub;
    click_with({KEY_SET_ROUTE}, route_a);
    click_with({KEY_CREATE_STUB}, {3.0f, -3.0f, 0.0f});
    c_scene_character_stub* walker_b = page->selected_stub;
    click_with({KEY_SET_ROUTE}, route_b);
    ASSERT_EQ(a, walker_a->route);
    ASSERT_EQ(b, walker_b->route);

    // The selected stub is walker_b, yet it is walker_a that must lose its route: removal has to
    // look through the stubs, not just at the selection.
    click_with({KEY_REMOVE_ROUTE}, route_a);
    ASSERT_EQ(1u, scene().routes.routes.count());
    EXPECT_EQ(nullptr, walker_a->route);
    EXPECT_EQ(b, walker_b->route);
    EXPECT_EQ(nullptr, page->selected_route);
    EXPECT_EQ(nullptr, page->selected_point);

    // The freed stub is written with the index of no route: the count.
    save_level("routes.xml");
    const std::string saved = read_file("data/rom/routes.xml");
    // One route is left. walker_a, with no route, is written as 1, the count, while walker_b's
    // route has moved from index 1 to 0.
    EXPECT_EQ(1, count_of(saved, "route_index=\"1\"")) << saved;
    EXPECT_EQ(1, count_of(saved, "route_index=\"0\"")) << saved;
}

TEST_F(c_editor_substate_ai_gl, points_are_added_removed_from_the_end_and_wait_as_typed)
{
    if (skipped)
        return;
    click_with({KEY_CREATE_ROUTE}, {0.0f, 0.0f, 0.0f});
    c_scene_route_object* route = page->selected_route;
    ASSERT_NE(nullptr, route);
    // A new route starts with one point, already selected, with a wait of 0 shown to six decimals.
    EXPECT_EQ(&route->points[0], page->selected_point);
    EXPECT_STREQ("0.000000", page->point_wait->value.data());

    // The last point of a route stays.
    click_with({KEY_REMOVE_POINT}, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(1u, route->points.count());
    // The refused removal keeps the point but still drops the selection, so the point is picked
    // again before a wait is typed.
    EXPECT_EQ(nullptr, page->selected_point);
    EXPECT_STREQ("", page->point_wait->value.data());

    // The click lands 0.2 beside the point and still picks it, since picking takes the nearest
    // one.
    click_with({KEY_SELECT_ROUTE}, {0.2f, 0.0f, 0.0f});
    ASSERT_EQ(&route->points[0], page->selected_point);
    fill(page->point_wait, "2.5");
    click("apply wait");
    EXPECT_FLOAT_EQ(2.5f, route->points[0].wait);
    // Selecting the point again refills the box from the stored wait, hence the six decimals in
    // place of the typed "2.5".
    click_with({KEY_SELECT_ROUTE}, {0.0f, 0.0f, 0.0f});
    EXPECT_STREQ("2.500000", page->point_wait->value.data());
    fill(page->point_wait, "soon");
    click("apply wait");
    // Text that is not a number sets the wait to 0 and does not keep the earlier 2.5.
    EXPECT_FLOAT_EQ(0.0f, route->points[0].wait);

    // Points go on at the end and come off the end, whichever is selected.
    click_with({KEY_ADD_POINT}, {2.0f, 0.0f, 0.0f});
    click_with({KEY_ADD_POINT}, {2.0f, 2.0f, 0.0f});
    ASSERT_EQ(3u, route->points.count());
    EXPECT_EQ(&route->points[2], page->selected_point);
    click_with({KEY_SELECT_ROUTE}, {0.0f, 0.0f, 0.0f});
    click_with({KEY_REMOVE_POINT}, {0.0f, 0.0f, 0.0f});
    // The first point was selected, yet (2, 2) went. Point 1 is still the one at (2, 0).
    ASSERT_EQ(2u, route->points.count());
    EXPECT_NEAR(2.0f, route->points[1].position.x, NEAR);
    EXPECT_NEAR(0.0f, route->points[1].position.y, NEAR);
}

TEST_F(c_editor_substate_ai_gl, more_than_fifteen_pixels_of_motion_make_a_drag_not_a_click)
{
    if (skipped)
        return;
    struct motion_case {
        int dx;
        int dy;
        uint32_t stubs_after;
    };
    // The two distances are added: 10 + 5 is 15 and still a click, while 10 + 10 is 20 and a drag,
    // though its straight length is only about 14. The stub count therefore stays at 1 until the
    // last case, a move of 3, makes a second.
    const motion_case cases[] = {{10, 5, 1}, {10, 10, 1}, {20, 0, 1}, {3, 0, 2}};
    key(KEY_CREATE_STUB, PRESS);
    for (const motion_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        press_over({float(c.dx) * 0.1f, -2.0f, 0.0f});
        move_by(c.dx, c.dy);
        release();
        EXPECT_EQ(c.stubs_after, scene().characters.stubs.count());
    }
    key(KEY_CREATE_STUB, RELEASE);
}

TEST_F(c_editor_substate_ai_gl, a_point_added_past_the_arrays_room_is_the_one_a_drag_moves)
{
    if (skipped)
        return;
    click_with({KEY_CREATE_ROUTE}, {-4.0f, -2.0f, 0.0f});
    c_scene_route_object* route = page->selected_route;
    ASSERT_NE(nullptr, route);
    key(KEY_ADD_POINT, PRESS);
    // Fifteen more points, from x = -3.5 to 3.5, join the first to make sixteen.
    for (int i = 1; i < 16; ++i)
        click_over({-4.0f + 0.5f * float(i), -2.0f, 0.0f});
    ASSERT_EQ(16u, route->points.count());
    click_over({0.0f, 2.0f, 0.0f});
    key(KEY_ADD_POINT, RELEASE);
    ASSERT_EQ(17u, route->points.count());
    // Growing an array may move its elements, so the selection must be the present address of
    // point 16, not one from before the growth.
    ASSERT_EQ(&route->points[16], page->selected_point);

    // A stub moves with the point in the same drag.
    click_with({KEY_CREATE_STUB}, {2.0f, 2.0f, 0.0f});
    c_scene_character_stub* stub = page->selected_stub;
    const mm_vec3 stub_at = stub->position;
    // Both move keys are held, so a single drag of (1, 1) has to shift the point and the stub by
    // the same offset.
    key(KEY_MOVE_POINT_XY, PRESS);
    key(KEY_MOVE_STUB_XY, PRESS);
    int x0, y0, x1, y1;
    pixel_of({0.0f, 2.0f, 0.0f}, &x0, &y0);
    pixel_of({1.0f, 3.0f, 0.0f}, &x1, &y1);
    drag(x0, y0, x1, y1);
    key(KEY_MOVE_STUB_XY, RELEASE);
    key(KEY_MOVE_POINT_XY, RELEASE);
    EXPECT_NEAR(1.0f, route->points[16].position.x, NEAR);
    EXPECT_NEAR(3.0f, route->points[16].position.y, NEAR);
    EXPECT_NEAR(stub_at.x + 1.0f, stub->position.x, NEAR);
    EXPECT_NEAR(stub_at.y + 1.0f, stub->position.y, NEAR);
    step();
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}
