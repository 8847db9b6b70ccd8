// The position page driven by clicks, drags, hot keys and its name box:
// markers, linear and horizontal areas made under the typed name, the
// three-way pick and its ties, duplicate, resize and remove, and the
// selection's name.
#include "tests/editor/pages/c_editor_page_fixture.h"

#include "editor/pages/c_editor_substate_position.h"
#include "engine/ui/mm_ui_element_editbox.h"
#include "engine/ui/mm_ui_element_text.h"

#include <gtest/gtest.h>

namespace {

const int KEY_SELECT = 'Q';
const int KEY_CREATE_POSITION = 'W';
const int KEY_CREATE_LINEAR = 'S';
const int KEY_CREATE_HORIZONTAL = 'X';
const int KEY_REMOVE = 'E';
const int KEY_RESIZE = 'D';
const int KEY_BACKSPACE = 259;
const float NEAR = 0.05f;

class c_editor_substate_position_gl : public c_editor_page_test {
protected:
    void SetUp() override
    {
        c_editor_page_test::SetUp();
        if (skipped || HasFatalFailure())
            return;
        click("position");
        page = &editor->position_page;
    }

    c_scene_position& positions() { return editor->view.scene.positions; }

    // The name box given text, the focus then taken away by a click on
    // "duplicate" (which does nothing without a selected marker) or, with
    // one selected, left for the caller's next click.
    void name(const std::string& text)
    {
        mm_ui_element_editbox* box = page->name_box;
        if (!box->focused)
            click(box);
        ASSERT_TRUE(box->focused);
        while (box->value.length())
            key(KEY_BACKSPACE, PRESS);
        type(text);
        click(box);
        ASSERT_FALSE(box->focused);
    }

    void click_with(std::initializer_list<int> keys, const mm_vec3& point)
    {
        for (int k : keys)
            key(k, PRESS);
        click_over(point);
        for (int k : keys)
            key(k, RELEASE);
    }

    std::string shown() const { return page->shown_selection.data(); }

    c_editor_substate_position* page = nullptr;
};

} // namespace

TEST_F(c_editor_substate_position_gl, the_pick_prefers_markers_on_a_tie_and_the_text_names_the_selection)
{
    if (skipped)
        return;
    step();
    EXPECT_EQ("no selection", shown());
    EXPECT_EQ(12, page->selection_text->char_count);

    // One click with both tools on: a marker and a linear area of one name
    // at the same point.
    name("gate");
    click_with({KEY_CREATE_POSITION, KEY_CREATE_LINEAR}, {2.0f, 1.0f, 0.0f});
    ASSERT_EQ(1u, positions().markers.count());
    ASSERT_EQ(1u, positions().linear_areas.count());
    EXPECT_EQ(positions().linear_areas[0], page->selected_linear_area) << "the later creation wins";
    EXPECT_EQ(nullptr, page->selected_marker);
    // Exactly on the area's inner centre, whatever the rounding of its box.
    const c_scene_position_linear_area* area = positions().linear_areas[0];
    positions().markers[0]->transform.position = (area->inner_min + area->inner_max) * 0.5f;
    name("yard");
    click_with({KEY_CREATE_HORIZONTAL}, {-3.0f, -2.0f, 0.0f});
    EXPECT_EQ(positions().horizontal_areas[0], page->selected_horizontal_area);
    EXPECT_EQ(nullptr, page->selected_linear_area);
    step();
    EXPECT_EQ("yard", shown());

    click_with({KEY_SELECT}, {2.5f, 1.0f, 0.0f});
    EXPECT_EQ(positions().markers[0], page->selected_marker);
    EXPECT_EQ(nullptr, page->selected_linear_area);
    EXPECT_EQ(nullptr, page->selected_horizontal_area);
    step();
    EXPECT_EQ("gate", shown());

    // A used marker name creates no marker; an area takes any name, twice.
    name("gate");
    click_with({KEY_CREATE_POSITION}, {4.0f, 3.0f, 0.0f});
    EXPECT_EQ(1u, positions().markers.count());
    EXPECT_EQ(positions().markers[0], page->selected_marker);
    click_with({KEY_CREATE_LINEAR}, {4.0f, 3.0f, 0.0f});
    click_with({KEY_CREATE_LINEAR}, {7.0f, 3.0f, 0.0f});
    EXPECT_EQ(3u, positions().linear_areas.count());
    EXPECT_STREQ("gate", positions().linear_areas[2]->name.data());
    // An empty name makes nothing.
    name("");
    click_with({KEY_CREATE_POSITION, KEY_CREATE_LINEAR, KEY_CREATE_HORIZONTAL}, {0.0f, -3.0f, 0.0f});
    EXPECT_EQ(1u, positions().markers.count());
    EXPECT_EQ(3u, positions().linear_areas.count());
    EXPECT_EQ(1u, positions().horizontal_areas.count());
}

TEST_F(c_editor_substate_position_gl, duplicate_makes_a_marker_one_unit_along_x_under_a_free_name_only)
{
    if (skipped)
        return;
    name("post");
    click_with({KEY_CREATE_POSITION}, {4.0f, 2.0f, 0.0f});
    c_scene_position_marker* post = page->selected_marker;
    ASSERT_NE(nullptr, post);
    post->transform.position = {4.0f, 2.0f, 0.0f};

    name("post");
    click("duplicate");
    EXPECT_EQ(1u, positions().markers.count()) << "a used name";
    name("post 2");
    click("duplicate");
    ASSERT_EQ(2u, positions().markers.count());
    c_scene_position_marker* copy = positions().markers[1];
    EXPECT_EQ(copy, page->selected_marker);
    EXPECT_STREQ("post 2", copy->name.data());
    EXPECT_FLOAT_EQ(5.0f, copy->transform.position.x);
    EXPECT_FLOAT_EQ(2.0f, copy->transform.position.y);
    EXPECT_FLOAT_EQ(0.0f, copy->transform.position.z);
    click("duplicate");
    EXPECT_EQ(2u, positions().markers.count()) << "the copy's name is used now";
}

TEST_F(c_editor_substate_position_gl, resize_raises_a_horizontal_areas_top_and_remove_takes_the_picked_place)
{
    if (skipped)
        return;
    // Remove with no places does nothing.
    click_with({KEY_REMOVE}, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(nullptr, page->selected_marker);

    name("deck");
    click_with({KEY_CREATE_HORIZONTAL}, {0.0f, 0.0f, 0.0f});
    c_scene_position_horizontal_area* deck = page->selected_horizontal_area;
    ASSERT_NE(nullptr, deck);
    const mm_vec3 low = deck->min;
    const mm_vec3 high = deck->max;
    key(KEY_RESIZE, PRESS);
    int x0, y0, x1, y1;
    pixel_of({0.0f, 0.0f, 0.0f}, &x0, &y0);
    pixel_of({0.0f, 3.0f, 0.0f}, &x1, &y1);
    drag(x0, y0, x1, y1);
    key(KEY_RESIZE, RELEASE);
    EXPECT_NEAR(high.z + 3.0f, deck->max.z, NEAR);
    EXPECT_NEAR(low.x, deck->min.x, NEAR);
    EXPECT_NEAR(high.x, deck->max.x, NEAR);
    EXPECT_FLOAT_EQ(low.y, deck->min.y);
    EXPECT_FLOAT_EQ(high.y, deck->max.y);
    EXPECT_FLOAT_EQ(low.z, deck->min.z);

    name("flag");
    click_with({KEY_CREATE_POSITION}, {-3.0f, 2.0f, 0.0f});
    ASSERT_EQ(1u, positions().markers.count());
    click_with({KEY_REMOVE}, {-3.0f, 2.0f, 0.0f});
    EXPECT_EQ(0u, positions().markers.count());
    EXPECT_EQ(1u, positions().horizontal_areas.count());
    EXPECT_EQ(nullptr, page->selected_marker);
    EXPECT_EQ(nullptr, page->selected_horizontal_area);
    step();
    EXPECT_EQ("no selection", shown());
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}
