// The audio page driven by clicks, drags and hot keys over a recording
// sound engine: emitters made under the cursor from the typed file name,
// the inner and outer boxes grown, shrunk and moved, the outer box's
// margin, and removal stopping the emitter's sound.
#include "tests/editor/pages/c_editor_page_fixture.h"

#include "editor/pages/c_editor_substate_audio.h"
#include "tests/engine/audio/fake_sound_engine_fixture.h"
#include "tests/sound/fixtures/snd_audio_fixture.h"
#include "engine/audio/mm_sound_device.h"
#include "engine/ui/mm_ui_element_editbox.h"

#include <gtest/gtest.h>

namespace {

const int KEY_REMOVE = 'E';
const int KEY_MOVE_XY = 'R';
const int KEY_INNER = 'T';
const int KEY_OUTER = 'Y';
const int KEY_BACKSPACE = 259;
// Wheel notches back out from 10 to 20 units, so (10, 4) shows.
const int ZOOM_OUT_STEPS = -int(10.0f / C_EDITOR_WHEEL_STEP);
// Ground units a rounded projection may miss its point by.
const float NEAR = 0.1f;
const char* const SOUND_FILE = "hum.wav";

fake_sound_log* g_log = nullptr;

snd::ISoundEngine* recording_engine()
{
    return fake_sound_engine_create(g_log);
}

class c_editor_substate_audio_gl : public c_editor_page_test {
protected:
    void SetUp() override
    {
        g_log = &log;
        previous_factory = mm_sound_device_get_engine_factory();
        mm_sound_device_set_engine_factory(recording_engine);
        c_editor_page_test::SetUp();
        if (skipped || HasFatalFailure())
            return;
        const byte_vector samples(2205 * 2, 0);
        const byte_vector wav = wav_pcm_file(1, 22050, 16, samples);
        mm_mesh_files::write_content(SOUND_FILE, mm_mesh_files::bytes_t(wav.begin(), wav.end()));
        wheel(ZOOM_OUT_STEPS);
        click("audio");
        page = &editor->audio_page;
    }

    void TearDown() override
    {
        c_editor_page_test::TearDown();
        mm_sound_device_set_engine_factory(previous_factory);
        g_log = nullptr;
    }

    c_scene_audio& audio() { return editor->view.scene.audio; }

    // An emitter of SOUND_FILE made by a click with "create (W)" on.
    c_scene_audio_ambient* create_at(const mm_vec3& point)
    {
        mm_ui_element_editbox* box = page->file_name;
        if (!box->focused)
            click(box);
        while (box->value.length())
            key(KEY_BACKSPACE, PRESS);
        type(SOUND_FILE);
        click("create (W)");
        click_over(point);
        click("create (W)");
        return page->selected_ambient;
    }

    // A drag over the ground from one point to another with the tools'
    // keys held, in one motion.
    void drag_with(std::initializer_list<int> keys, const mm_vec3& from, const mm_vec3& to)
    {
        for (int k : keys)
            key(k, PRESS);
        int x0, y0, x1, y1;
        pixel_of(from, &x0, &y0);
        pixel_of(to, &x1, &y1);
        drag(x0, y0, x1, y1);
        for (int k : keys)
            key(k, RELEASE);
    }

    fake_sound_log log;
    mm_sound_engine_factory previous_factory = nullptr;
    c_editor_substate_audio* page = nullptr;
};

void expect_vec3_near(const mm_vec3& expected, const mm_vec3& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

} // namespace

TEST_F(c_editor_substate_audio_gl, a_new_emitter_has_boxes_of_five_and_ten_about_the_ground_point)
{
    if (skipped)
        return;
    // An empty name creates nothing.
    click("create (W)");
    click_over({0.0f, 0.0f, 0.0f});
    click("create (W)");
    EXPECT_EQ(0u, audio().ambients.count());
    EXPECT_EQ(nullptr, page->selected_ambient);

    c_scene_audio_ambient* a = create_at({10.0f, 4.0f, 0.0f});
    ASSERT_NE(nullptr, a);
    ASSERT_EQ(1u, audio().ambients.count());
    EXPECT_STREQ(SOUND_FILE, a->file_name.data());
    expect_vec3_near({5.0f, -1.0f, 0.0f}, a->inner_min, NEAR);
    expect_vec3_near({15.0f, 9.0f, 0.0f}, a->inner_max, NEAR);
    expect_vec3_near({0.0f, -6.0f, 0.0f}, a->outer_min, NEAR);
    expect_vec3_near({20.0f, 14.0f, 0.0f}, a->outer_max, NEAR);
    EXPECT_FLOAT_EQ(10.0f, a->inner_max.x - a->inner_min.x);
    EXPECT_FLOAT_EQ(20.0f, a->outer_max.y - a->outer_min.y);

    // Select shows the emitter's file in the box.
    click(page->file_name);
    while (page->file_name->value.length())
        key(KEY_BACKSPACE, PRESS);
    click("select (Q)");
    click_over({9.0f, 4.0f, 0.0f});
    click("select (Q)");
    EXPECT_EQ(a, page->selected_ambient);
    EXPECT_STREQ(SOUND_FILE, page->file_name->value.data());
}

TEST_F(c_editor_substate_audio_gl, the_box_tools_grow_shrink_and_move_and_the_outer_box_keeps_its_margin)
{
    if (skipped)
        return;
    c_scene_audio_ambient* a = create_at({10.0f, 4.0f, 0.0f});
    ASSERT_NE(nullptr, a);
    const mm_vec3 inner_min = a->inner_min;
    const mm_vec3 inner_max = a->inner_max;

    // The inner box dragged +10 on x grows 10 on each side and pushes the
    // outer box out to 0.4 beyond it.
    drag_with({KEY_INNER}, {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
    EXPECT_NEAR(-5.0f, a->inner_min.x, NEAR);
    EXPECT_NEAR(25.0f, a->inner_max.x, NEAR);
    EXPECT_NEAR(-5.4f, a->outer_min.x, NEAR);
    EXPECT_NEAR(25.4f, a->outer_max.x, NEAR);
    EXPECT_NEAR(a->inner_min.x - 0.4f, a->outer_min.x, 1e-4f);
    EXPECT_NEAR(a->inner_max.x + 0.4f, a->outer_max.x, 1e-4f);

    // Dragged back, then the outer box shrunk far below the inner one: it
    // stops 0.4 outside on x and at the inner box on z.
    drag_with({KEY_INNER}, {10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    expect_vec3_near(inner_min, a->inner_min, NEAR);
    expect_vec3_near(inner_max, a->inner_max, NEAR);
    drag_with({KEY_OUTER}, {8.0f, 0.0f, 0.0f}, {-8.0f, 0.0f, 0.0f});
    EXPECT_NEAR(a->inner_min.x - 0.4f, a->outer_min.x, 1e-4f);
    EXPECT_NEAR(a->inner_max.x + 0.4f, a->outer_max.x, 1e-4f);
    EXPECT_FLOAT_EQ(a->inner_min.z, a->outer_min.z);
    EXPECT_FLOAT_EQ(a->inner_max.z, a->outer_max.z);

    // With move and inner both on only the move applies.
    const float width = a->inner_max.x - a->inner_min.x;
    const float centre_x = (a->inner_min.x + a->inner_max.x) * 0.5f;
    drag_with({KEY_MOVE_XY, KEY_INNER}, {0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f});
    EXPECT_NEAR(width, a->inner_max.x - a->inner_min.x, 1e-3f);
    EXPECT_NEAR(centre_x + 3.0f, (a->inner_min.x + a->inner_max.x) * 0.5f, NEAR);
    step();
    frame();
    EXPECT_EQ(GLenum(GL_NO_ERROR), last_gl_error);
}

TEST_F(c_editor_substate_audio_gl, remove_stops_the_emitters_sound)
{
    if (skipped)
        return;
    c_scene_audio_ambient* a = create_at({-4.0f, 2.0f, 0.0f});
    ASSERT_NE(nullptr, a);
    // The listener in the inner box starts the loop.
    audio().update(context.get(), (a->inner_min.x + a->inner_max.x) * 0.5f, (a->inner_min.y + a->inner_max.y) * 0.5f);
    ASSERT_NE(nullptr, a->loop_slot);
    const fake_sound_state* sound = log.last_sound();
    ASSERT_NE(nullptr, sound);
    EXPECT_NE(std::string::npos, sound->path.find(SOUND_FILE));
    EXPECT_TRUE(sound->looped);
    EXPECT_FALSE(sound->stopped);

    key(KEY_REMOVE, PRESS);
    press_over({-4.0f, 2.0f, 0.0f});
    release();
    key(KEY_REMOVE, RELEASE);
    EXPECT_EQ(0u, audio().ambients.count());
    EXPECT_EQ(nullptr, page->selected_ambient);
    EXPECT_TRUE(sound->stopped);
    EXPECT_STREQ(SOUND_FILE, page->file_name->value.data()) << "the box keeps its text";
    step();
    frame();
}
