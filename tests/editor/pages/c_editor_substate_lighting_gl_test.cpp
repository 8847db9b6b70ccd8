// The lighting page driven by clicks, drags, hot keys and its sliders:
// lights made under the cursor, the tools' limits, duplicate, volume and
// remove, and the colour composites against the scene's values.
#include "tests/editor/pages/c_editor_page_fixture.h"

#include "editor/pages/c_editor_substate_lighting.h"
#include "engine/math/mm_mat3.h"
#include "engine/ui/mm_ui_element_slider.h"
#include "engine/ui/mm_ui_element_slider_color.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const int KEY_SPOT = 'Q';
const int KEY_OMNI = 'W';
const int KEY_BOUND_LEFT = 'Z';
const int KEY_RANGE = 'I';
const int KEY_FOV = 'O';

// Starts each test with the lighting page open. The tests reach the page's state through page and
// the scene's through lights(), so what the page shows can be compared with what the scene holds.
class c_editor_substate_lighting_gl : public c_editor_page_test {
protected:
    void SetUp() override
    {
        c_editor_page_test::SetUp();
        // After a skipped or failed base set-up the editor is not touched and page stays null,
        // which is why each test returns on skipped before using it.
        if (skipped || HasFatalFailure())
            return;
        click("lighting");
        page = &editor->lighting_page;
    }

    c_scene_light& lights() { return editor->view.scene.lights; }

    // A short click with the creating tool's key held.
    void create_at(int tool_key, const mm_vec3& point)
    {
        // The key goes down before the click and up after it, so that the tool is on for both the
        // press and the release.
        key(tool_key, PRESS);
        click_over(point);
        key(tool_key, RELEASE);
    }

    // Drags across most of the window with a tool's key held, `times` over;
    // up moves the ground point toward +y, right toward +x.
    void drag_with(int tool_key, bool up, int times)
    {
        key(tool_key, PRESS);
        for (int i = 0; i < times; ++i) {
            // Window y grows downwards, so 650 to 50 is a drag of 600 pixels up; the other runs
            // 690 pixels to the right.
            if (up)
                drag(900, 650, 900, 50);
            else
                drag(560, 400, 1250, 400);
        }
        key(tool_key, RELEASE);
        // One tick after the last drag, before the caller reads the light.
        step();
    }

    c_editor_substate_lighting* page = nullptr;
};

} // namespace

TEST_F(c_editor_substate_lighting_gl, a_short_click_with_spot_on_makes_a_spot_under_the_cursor_and_selects_it)
{
    if (skipped)
        return;
    create_at(KEY_SPOT, {2.0f, 1.0f, 0.0f});
    ASSERT_EQ(1u, lights().spots.count());
    c_scene_light_spot* spot = lights().spots.head()->payload;
    EXPECT_EQ(spot, page->selected_spot);
    EXPECT_EQ(nullptr, page->selected_omni);
    // The cursor stands on whole pixels, so x and y come back only roughly; z is held tighter
    // because the light must lie on the ground plane.
    EXPECT_NEAR(2.0f, spot->camera.position.x, 0.02f);
    EXPECT_NEAR(1.0f, spot->camera.position.y, 0.02f);
    EXPECT_NEAR(0.0f, spot->camera.position.z, 1e-4f);
    EXPECT_FLOAT_EQ(1.0f, spot->camera.fov);
    EXPECT_FLOAT_EQ(16.0f, spot->range);
    EXPECT_FLOAT_EQ(1.0f, spot->camera.near);
    EXPECT_FLOAT_EQ(20.0f, spot->camera.far);
    // A quarter turn about x. Only the y and z columns are compared, so the test leaves the x
    // column open.
    const mm_mat3 down = mm_mat3_rotation_x(1.5707964f);
    for (int row = 0; row < 3; ++row) {
        EXPECT_FLOAT_EQ(down.rows[row].y, spot->camera.rotation.rows[row].y);
        EXPECT_FLOAT_EQ(down.rows[row].z, spot->camera.rotation.rows[row].z);
    }
    // The composite shows the new light: white at intensity 8.
    EXPECT_FLOAT_EQ(1.0f, page->selected_light_sliders->red->value);
    // The knob is the square root of intensity over 10: sqrt(8 / 10) = 0.8944.
    EXPECT_NEAR(0.8944272f, page->selected_light_sliders->intensity->value, 1e-6f);

    // A short click elsewhere picks the nearest light, an omni made later
    // included; spots are measured first.
    create_at(KEY_OMNI, {-3.0f, 0.0f, 0.0f});
    ASSERT_EQ(1u, lights().omnis.count());
    EXPECT_EQ(lights().omnis.head()->payload, page->selected_omni);
    EXPECT_EQ(nullptr, page->selected_spot);
    // Half a unit from the spot at (2, 1) and about 4.6 from the omni at (-3, 0), so the selection
    // must change back to the spot.
    click_over({1.5f, 1.0f, 0.0f});
    EXPECT_EQ(spot, page->selected_spot);
    EXPECT_EQ(nullptr, page->selected_omni);
}

TEST_F(c_editor_substate_lighting_gl, each_tool_stops_at_its_limit)
{
    if (skipped)
        return;
    // One row of the table: the light to create, the tool and drags to apply, then two readers run
    // on the page after the drags. A reader dereferences the selected spot or omni unchecked, so
    // it must match create_key.
    struct limit_case {
        const char* name;
        int create_key;
        int tool_key;
        bool up;
        int drags;
        std::function<float(c_editor_substate_lighting*)> value;
        std::function<float(c_editor_substate_lighting*)> limit;
    };
    const auto spot_range = [](c_editor_substate_lighting* p) { return p->selected_spot->range; };
    const auto spot_fov = [](c_editor_substate_lighting* p) { return p->selected_spot->camera.fov; };
    const auto omni_range = [](c_editor_substate_lighting* p) { return p->selected_omni->range; };
    // Wraps a fixed number as a reader, so that a limit can be a constant or, as for the bounds,
    // another value of the same light.
    const auto constant = [](float v) { return [v](c_editor_substate_lighting*) { return v; }; };
    // The drags must be long enough to run past the limit, or the value would stop short of it. A
    // new spot's range is 16, so its case ends lower than it began, at 10.
    const limit_case cases[] = {
        {"omni range up", KEY_OMNI, KEY_RANGE, true, 5, omni_range, constant(20.0f)},
        {"spot range up", KEY_SPOT, KEY_RANGE, true, 1, spot_range, constant(10.0f)},
        {"spot field of view up", KEY_SPOT, KEY_FOV, true, 2, spot_fov, constant(2.5f)},
        {"b left past the right bound", KEY_OMNI, KEY_BOUND_LEFT, false, 3,
         [](c_editor_substate_lighting* p) { return p->selected_omni->bounds[0]; },
         [](c_editor_substate_lighting* p) { return p->selected_omni->bounds[1]; }},
    };
    // Each case's light apart from the others, so that its click picks it.
    float x = -6.0f;
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.name);
        create_at(c.create_key, {x, 0.0f, 0.0f});
        // The lights stand at x = -6, -2, 2 and 6.
        x += 4.0f;
        ASSERT_TRUE(page->selected_spot || page->selected_omni);
        drag_with(c.tool_key, c.up, c.drags);
        EXPECT_FLOAT_EQ(c.limit(page), c.value(page));
    }
    // The field of view dragged down stops at 0.2.
    create_at(KEY_SPOT, {0.0f, -3.0f, 0.0f});
    // Played by hand because drag_with only goes up or right.
    key(KEY_FOV, PRESS);
    for (int i = 0; i < 2; ++i)
        drag(900, 50, 900, 650);
    key(KEY_FOV, RELEASE);
    EXPECT_FLOAT_EQ(0.2f, page->selected_spot->camera.fov);
    // Draws with the lights left at their limits, to show that such values raise no GL error.
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

TEST_F(c_editor_substate_lighting_gl, duplicate_volume_and_remove_act_on_the_selection)
{
    if (skipped)
        return;
    // Nothing is selected yet, so each button has to cope with two null selections.
    click("duplicate");
    click("volume");
    click("remove");
    EXPECT_EQ(0u, lights().spots.count()) << "nothing happens without a selection";

    create_at(KEY_SPOT, {1.0f, 2.0f, 0.0f});
    c_scene_light_spot* spot = page->selected_spot;
    ASSERT_NE(nullptr, spot);
    // Values unlike a new spot's, so that the checks below tell what is copied from what starts
    // afresh: range 6 and the colour carry over, while the field of view is back at 1 and
    // max_range is 16.
    spot->camera.fov = 0.4f;
    spot->range = 6.0f;
    spot->color = {0.5f, 0.25f, 1.0f};
    click("duplicate");
    ASSERT_EQ(2u, lights().spots.count());
    c_scene_light_spot* copy = page->selected_spot;
    ASSERT_NE(spot, copy);
    EXPECT_FLOAT_EQ(spot->camera.position.x + 1.0f, copy->camera.position.x);
    EXPECT_FLOAT_EQ(spot->camera.position.y, copy->camera.position.y);
    EXPECT_FLOAT_EQ(1.0f, copy->camera.fov);
    EXPECT_FLOAT_EQ(6.0f, copy->range);
    EXPECT_FLOAT_EQ(16.0f, copy->max_range);
    EXPECT_FLOAT_EQ(0.25f, copy->color.y);

    // Read first, so the test does not depend on which way a copy starts.
    const bool volume = copy->volume;
    click("volume");
    EXPECT_NE(volume, copy->volume);
    click("volume");
    EXPECT_EQ(volume, copy->volume);

    // The copy is the selected one, so the first spot is what remains.
    click("remove");
    EXPECT_EQ(nullptr, page->selected_spot);
    EXPECT_EQ(1u, lights().spots.count());
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

TEST_F(c_editor_substate_lighting_gl, the_sliders_write_the_scene_and_show_it_again_on_the_next_tick)
{
    if (skipped)
        return;
    c_scene_light_directional& directional = lights().directional;
    mm_ui_element_slider_color* ambient = page->ambient_sliders;

    // A drag of the ambient intensity knob to the right end writes 10.
    int x, y;
    ASSERT_TRUE(element_point(ambient->intensity, &x, &y));
    // The 300 pixels carry the cursor past the knob's end, where the value stops at 1, and 10 * 1
    // * 1 = 10.
    drag(x, y, x + 300, y);
    step();
    EXPECT_FLOAT_EQ(10.0f, directional.ambient_intensity);

    // A slider at 0.5 stands for 2.5; the refresh shows the scene's value.
    ambient->intensity->value = 0.5f;
    // Setting value directly raises no event here, so the test queues the one that makes the page
    // read the slider: 10 * 0.5 * 0.5 = 2.5.
    editor->view.ui.events.add(c_editor_substate_lighting::EVENT_AMBIENT);
    step();
    EXPECT_FLOAT_EQ(2.5f, directional.ambient_intensity);
    EXPECT_FLOAT_EQ(0.5f, ambient->intensity->value);
    // The other direction, with no event: the tick alone brings the scene's value to the slider,
    // sqrt(0.4 / 10) = 0.2.
    directional.fog_intensity = 0.4f;
    step();
    EXPECT_FLOAT_EQ(0.2f, page->fog_sliders->intensity->value);

    page->depth_of_field->value = 0.5f;
    editor->view.ui.events.add(c_editor_substate_lighting::EVENT_DEPTH_OF_FIELD);
    step();
    EXPECT_FLOAT_EQ(0.005f, editor->view.renderer.blur_amount);

    // The selected light's composite writes the light.
    create_at(KEY_OMNI, {0.0f, 0.0f, 0.0f});
    c_scene_light_omni* omni = page->selected_omni;
    ASSERT_NE(nullptr, omni);
    // set_values takes the intensity itself, not the knob's position, so 2.5 must reach the light
    // unchanged.
    page->selected_light_sliders->set_values({0.25f, 0.5f, 0.75f}, 2.5f);
    editor->view.ui.events.add(c_editor_substate_lighting::EVENT_SELECTED_LIGHT);
    step();
    EXPECT_FLOAT_EQ(0.75f, omni->color.z);
    EXPECT_FLOAT_EQ(2.5f, omni->intensity);
}
