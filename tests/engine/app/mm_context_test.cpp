#include "engine/app/mm_context.h"
#include "tests/engine/app/mm_fake_window_fixture.h"
#include "engine/gpu/mm_material.h"
#include "engine/gpu/mm_texture.h"
#include "engine/gpu/mm_camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class mm_context_test : public mm_fake_window_fixture {
protected:
    void TearDown() override
    {
        // As at shutdown: GL is gone before the context is destroyed.
        mm_window_terminate(&context);
        mm_fake_window_fixture::TearDown();
    }

    // As a member of the derived class it is built after the base's silent sound and destroyed
    // before it, so its sound device starts without an engine.
    mm_context context;
};

// A material without a program: binding it makes no GL call.
struct logged_material : mm_material {
    logged_material(const char* name, std::vector<std::string>* log) : name(name), log(log) {}
    void bind(const mm_camera* camera) override
    {
        log->push_back("bind " + name);
        // Holds the camera of the last real bind, so a skipped bind shows as an unchanged pointer.
        bound_with = camera;
    }
    void unbind() override { log->push_back("unbind " + name); }

    std::string name;
    // Borrowed, so the log must outlive the material. Materials that share a log record their
    // calls in one common order.
    std::vector<std::string>* log;
    const mm_camera* bound_with = nullptr;
};

using strings = std::vector<std::string>;

} // namespace

TEST_F(mm_context_test, starts_fullscreen_running_and_unbound)
{
    EXPECT_TRUE(context.graphics_settings.fullscreen);
    EXPECT_TRUE(context.running);
    EXPECT_FALSE(context.window_terminated);
    EXPECT_EQ(context.window, nullptr);
    EXPECT_EQ(context.current_material, nullptr);
    EXPECT_EQ(context.current_program, nullptr);
    EXPECT_EQ(context.window_width, 0u);
}

TEST_F(mm_context_test, get_texture_shares_one_record_per_root_and_name)
{
    // The first request queues a load. The repeat finds the record while it still waits, so the
    // count stays at 1.
    mm_texture* a = context.get_texture(mm_file_system::ROOT_CONTENT, "textures/a.bmp");
    EXPECT_EQ(context.get_texture(mm_file_system::ROOT_CONTENT, "textures/a.bmp"), a);
    EXPECT_EQ(context.texture_queue.pending_loads.count(), 1u);

    mm_texture* other_root = context.get_texture(mm_file_system::ROOT_SYSTEM, "textures/a.bmp");
    // Names differ by case, so this is a third texture: 1 + 2 = 3 waiting loads.
    mm_texture* other_name = context.get_texture(mm_file_system::ROOT_CONTENT, "textures/A.bmp");
    EXPECT_NE(other_root, a);
    EXPECT_NE(other_name, a);
    EXPECT_EQ(context.texture_queue.pending_loads.count(), 3u);
    EXPECT_EQ(a->root, mm_file_system::ROOT_CONTENT);
    EXPECT_STREQ(a->file_name.data(), "textures/a.bmp");
    EXPECT_EQ(context.find_texture(mm_file_system::ROOT_CONTENT, "textures/b.bmp"), nullptr);
}

TEST_F(mm_context_test, texture_asked_for_before_its_release_is_taken_back)
{
    mm_texture* kept = context.get_texture(mm_file_system::ROOT_CONTENT, "kept.bmp");
    mm_texture* dropped = context.get_texture(mm_file_system::ROOT_CONTENT, "dropped.bmp");
    // Stand in for loads done on an earlier pass.
    for (mm_texture* texture : {kept, dropped}) {
        // The head node need not belong to this texture. Both nodes are gone and both textures are
        // filed as loaded once the loop ends.
        context.texture_queue.pending_loads.remove_at(context.texture_queue.pending_loads.head());
        context.texture_queue.loaded.insert(texture);
    }
    context.texture_queue.release_all();
    ASSERT_EQ(context.texture_queue.pending_releases.count(), 2u);

    // Asking again moves the record from the release list back to the loaded set. No second load
    // is queued, and pointers held from before stay valid.
    EXPECT_EQ(context.get_texture(mm_file_system::ROOT_CONTENT, "kept.bmp"), kept);
    EXPECT_EQ(context.texture_queue.pending_loads.count(), 0u);
    EXPECT_NE(context.texture_queue.loaded.find(kept), nullptr);
    ASSERT_EQ(context.texture_queue.pending_releases.count(), 1u);
    EXPECT_EQ(context.texture_queue.pending_releases.head()->payload, dropped);
    // Found again in the loaded set, without a second revival.
    EXPECT_EQ(context.find_texture(mm_file_system::ROOT_CONTENT, "kept.bmp"), kept);
    EXPECT_EQ(context.texture_queue.loaded.count(), 1u);
}

TEST_F(mm_context_test, window_size_sets_measurements_and_reports_changes)
{
    struct size_case {
        int width, height, framebuffer_width, framebuffer_height;
        bool changed;
        uint32_t min_side, max_side;
        float aspect;
    };
    // A minimised window reports 0 x 0; the aspect then keeps its value, and
    // without any earlier value it is 1. Values that are not positive read 0.
    const size_case cases[] = {
        {0, 0, 0, 0, false, 0, 0, 1.0f},
        {1280, 720, 2560, 1440, true, 720, 1280, 1280.0f / 720.0f},
        {1280, 720, 2560, 1440, false, 720, 1280, 1280.0f / 720.0f},
        {0, 0, 0, 0, true, 0, 0, 1280.0f / 720.0f},
        {-5, 600, -1, 600, true, 0, 600, 0.0f},
        {600, 800, 600, 800, true, 600, 800, 0.75f},
    };
    context.window = mm_fake_window_handle();
    // The rows run on one context, so their order matters: the repeated 1280 x 720 reports no
    // change, and the 0 x 0 after it keeps 1280 / 720. In the -5 x 600 row only the width reads 0,
    // so the aspect is 0 / 600 = 0.
    for (const size_case& c : cases) {
        fake.width = c.width;
        fake.height = c.height;
        fake.framebuffer_width = c.framebuffer_width;
        fake.framebuffer_height = c.framebuffer_height;
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(context.update_window_size(), c.changed);
        // The clamp must come before the cast, since uint32_t(-5) would be 4294967291.
        EXPECT_EQ(context.window_width, uint32_t(c.width > 0 ? c.width : 0));
        EXPECT_EQ(context.window_height, uint32_t(c.height > 0 ? c.height : 0));
        EXPECT_EQ(context.framebuffer_width, uint32_t(c.framebuffer_width > 0 ? c.framebuffer_width : 0));
        EXPECT_EQ(context.framebuffer_height, uint32_t(c.framebuffer_height > 0 ? c.framebuffer_height : 0));
        EXPECT_EQ(context.min_side, c.min_side);
        EXPECT_EQ(context.max_side, c.max_side);
        EXPECT_FLOAT_EQ(context.aspect, c.aspect);
    }
}

TEST_F(mm_context_test, bind_material_skips_the_current_one_until_unbind_all)
{
    strings log;
    logged_material a("a", &log);
    logged_material b("b", &log);
    mm_camera camera;
    mm_camera other_camera;

    context.current_camera = &camera;
    context.bind_material(&a);
    context.current_camera = &other_camera;
    // The skip looks at the material alone. A changed camera does not cause a new bind, so the
    // material keeps the camera it was bound with.
    context.bind_material(&a);
    EXPECT_EQ(log, strings{"bind a"});
    EXPECT_EQ(a.bound_with, &camera);

    // The old material is unbound before the new one is bound, and the new one gets the camera
    // that is current now.
    context.bind_material(&b);
    EXPECT_EQ(log, (strings{"bind a", "unbind a", "bind b"}));
    EXPECT_EQ(b.bound_with, &other_camera);

    // This unbinds b and forgets it, so the next bind of b is a real one. Binding null then only
    // unbinds, which gives the last three log entries.
    context.unbind_all();
    EXPECT_EQ(context.current_material, nullptr);
    EXPECT_EQ(context.current_camera, nullptr);
    context.bind_material(&b);
    context.bind_material(nullptr);
    EXPECT_EQ(log, (strings{"bind a", "unbind a", "bind b", "unbind b", "bind b", "unbind b"}));
    EXPECT_EQ(context.current_material, nullptr);
}

TEST_F(mm_context_test, debug_drawing_without_a_camera_draws_nothing)
{
    strings log;
    logged_material a("a", &log);
    context.bind_material(&a);
    context.draw_line({0, 0, 0}, {1, 1, 1}, 0xFFFFFFFFu);
    context.draw_triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0xFFFFFFFFu);
    context.draw_box({0, 0, 0}, {1, 1, 1}, 0xFFFFFFFFu);
    // With no current camera the three debug calls must return before they bind anything of their
    // own, so the material is still the current one.
    EXPECT_EQ(context.current_material, &a);
}

TEST_F(mm_context_test, window_terminate_marks_gl_gone_and_empties_the_global_input)
{
    context.window = mm_fake_window_handle();
    mm_input_on_key(nullptr, 65, 0, 1, 0);
    mm_input_on_char(nullptr, 'a');
    mm_input_on_cursor_pos(nullptr, 4.0, 3.0);
    mm_input_on_scroll(nullptr, 0.0, 2.0);

    mm_window_terminate(&context);
    // Counted here because TearDown terminates once more, by then with a null window.
    EXPECT_EQ(fake.count("terminate"), 1);
    EXPECT_EQ(context.window, nullptr);
    EXPECT_TRUE(context.window_terminated);
    EXPECT_EQ(mm_input_global.key_events.count(), 0u);
    EXPECT_EQ(mm_input_global.characters.count(), 0u);
    EXPECT_EQ(mm_input_global.cursor_dx, 0);
    EXPECT_EQ(mm_input_global.cursor_dy, 0);
    EXPECT_EQ(mm_input_global.wheel, 0);
}
