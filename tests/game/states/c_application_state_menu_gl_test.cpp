// The main menu in a real 64 x 64 window: a visit of a few steps and frames
// over a small lit backdrop.
#include "game/states/c_application_state_menu.h"

#include "game/render/c_renderer_deferred.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "platform/system/mm_random.h"
#include "engine/gpu/mm_texture.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

// The scene lists no models, just one directional light with an orange fog colour and a position
// named camera at the origin.
const char* const backdrop_level = R"(<?xml version="1.0" encoding="UTF-8"?>
<scene>
  <lights>
    <directional light_intensity="0.8" ambient_intensity="0.3" fog_intensity="1">
      <light_color x="1" y="1" z="1"/><ambient_color x="0.1" y="0.1" z="0.1"/><fog_color x="0.8" y="0.4" z="0.2"/>
    </directional>
  </lights>
  <positions>
    <positions>
      <position name="camera"><position x="0" y="0" z="0" 00="1" 11="1" 22="1"/></position>
    </positions>
  </positions>
</scene>
)";

class c_application_state_menu_gl_test : public mm_gl_fixture {
protected:
    void SetUp() override
    {
        mm_gl_fixture::SetUp();
        // A skip or a failed ASSERT in SetUp also keeps the test body from running, so the body
        // can rely on a window and the copied content.
        if (!window)
            GTEST_SKIP() << "no GL context";
        for (const char* folder : {"deferred", "shaders"})
            ASSERT_TRUE(mm_unit_context::copy_committed_content(folder));
        mm_unit_context::write_content("mnu/scene.xml", backdrop_level);
        // A fixed seed makes the random draws repeat from run to run.
        mm_srand(1);
        mm_context& context = unit.context;
        context.window_width = context.framebuffer_width = SIZE;
        context.window_height = context.framebuffer_height = SIZE;
        context.aspect = 1.0f;
    }


    // Steps each queue until it reports no more work. Resources go first, so textures that a
    // resource queues while loading are still picked up by the second loop.
    void load_queued()
    {
        while (unit.context.resource_queue.step(unit.context.file_system)) { }
        while (unit.context.texture_queue.step(unit.context.file_system)) { }
    }

    mm_unit_context unit;
    c_app_data app_data;
};

} // namespace

TEST_F(c_application_state_menu_gl_test, a_visit_draws_the_backdrop_without_a_gl_error)
{
    testing::internal::CaptureStdout();
    c_application_state_menu* state = new c_application_state_menu;
    state->enter(&unit.context, &app_data);
    // Loading sits between update and render, so whatever enter or update has queued is in place
    // before the frame is drawn.
    for (int frame = 0; frame < 3; ++frame) {
        state->update(&unit.context, &app_data);
        load_queued();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        state->render(&unit.context, &app_data);
        unit.context.unbind_all();
    }
    // Capture ends before the first check, so failure messages reach the real output.
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
    EXPECT_EQ(std::string::npos, printed.find("framebuffer fail")) << printed;

    std::vector<uint8_t> pixels(SIZE * SIZE * 4);
    read_pixels(0, 0, SIZE, SIZE, pixels.data());
    // Rounds each channel to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
    const int clear[3] = {int(state->clear_color[0] * 255.0f + 0.5f), int(state->clear_color[1] * 255.0f + 0.5f),
                          int(state->clear_color[2] * 255.0f + 0.5f)};
    // A pixel counts when its most different colour channel is more than 8 off; alpha is ignored.
    // Offsets of 2, 9 and 0 count, 2, 8 and 0 do not.
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        int distance = 0;
        for (int c = 0; c < 3; ++c)
            distance = std::max(distance, std::abs(int(pixels[i + size_t(c)]) - clear[c]));
        differing += distance > 8;
    }
    EXPECT_GT(differing, SIZE * SIZE / 2) << "the backdrop covers the clear colour";

    // The state is kept until here because the pixel check reads its clear_color; exit needs the
    // context, so it comes before the delete.
    state->exit(&unit.context, &app_data);
    delete state;
}
