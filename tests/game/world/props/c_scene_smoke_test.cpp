/*
 * Checks smoke sheets, flat rectangles whose texture scrolls across them, without drawing any
 * pixels. A test supplies the size and scroll attributes, the fixture loads a level with one such
 * sheet at (1, 2, 3), and the scene's update then advances the scroll offset and rewrites the
 * texture coordinates. The results are read straight from the vertex buffer in memory. Culling,
 * saving and the editor's adding, picking, resizing and outlining are checked on the same objects.
 */
#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "tests/game/world/c_world_fixture.h"
#include "tests/engine/app/draw_recorder_fixture.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/gpu/mm_texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Two packed floats, the layout that coord_of copies out of a vertex.
struct uv {
    float u, v;
};

uv coord_of(mm_render_buffer* buffer, uint32_t vertex)
{
    uv out;
    // Copied byte by byte, since the attribute is only an address inside a vertex and need not
    // point at a uv object.
    memcpy(&out, mm_vertex_attribute(buffer->vertices, vertex, MM_ATTRIBUTE_COORD0), sizeof out);
    return out;
}

void expect_vec3(const mm_vec3& expected, const mm_vec3& got)
{
    EXPECT_FLOAT_EQ(expected.x, got.x);
    EXPECT_FLOAT_EQ(expected.y, got.y);
    EXPECT_FLOAT_EQ(expected.z, got.z);
}

// The attributes are complete name=\"value\" text. Leaving one out, as the culling test does with
// the scroll speed, tests a level without it.
std::string sheet_level(const std::string& attributes)
{
    return "<scene><smoke><effects><effect filename=\"fx/smoke.bmp\" " + attributes +
           "><position x=\"1\" y=\"2\" z=\"3\"/></effect></effects></smoke></scene>";
}

class c_scene_smoke_test : public c_world_test {
protected:
    c_scene_smoke_effect* load_sheet(const std::string& attributes)
    {
        c_scene_load_text(context(), &scene, "levels/smoke.xml", sheet_level(attributes));
        EXPECT_EQ(1u, scene.smoke.effects.count());
        return scene.smoke.effects.count() ? scene.smoke.effects[0] : nullptr;
    }

    c_scene scene;
};

} // namespace

// The sign is dropped on reading: -0.01 becomes 0.01, the offset then grows by 0.01 a step, and
// saving writes the value held, not the one read.
TEST_F(c_scene_smoke_test, a_sheet_read_with_a_negative_speed_scrolls_forward_and_is_written_back_positive)
{
    c_scene_smoke_effect* sheet = load_sheet("width=\"2\" height=\"1\" texture_aspect=\"1\" scroll_speed=\"-0.01\"");
    ASSERT_NE(nullptr, sheet);
    EXPECT_FLOAT_EQ(0.01f, sheet->scroll_speed);
    ASSERT_NE(nullptr, sheet->quad.buffer);
    EXPECT_EQ(5u, sheet->quad.buffer->vertices.format().mask());
    ASSERT_NE(nullptr, sheet->texture);
    EXPECT_STREQ("fx/smoke.bmp", sheet->texture->file_name.data());

    for (int step = 1; step <= 3; ++step) {
        scene.smoke.update(context());
        EXPECT_NEAR(0.01f * step, sheet->scroll_offset, 1e-6f) << "step " << step;
    }
    // The queue is not flushed in this test, so the entries of all three steps are still waiting.
    EXPECT_EQ(3u, context()->resource_queue.pending_updates.count()) << "one re-upload per step";

    const std::string saved = c_scene_save_text(context(), &scene, "levels/saved.xml");
    EXPECT_NE(std::string::npos, saved.find("scroll_speed=\"0.010000\"")) << saved;
}

// The repeat count is width / height / aspect, for example 1 / 2 / 0.25 = 2. Where a zero divisor
// or an infinite width leaves no finite quotient, the count is 0 and all four corners share the
// same u.
TEST_F(c_scene_smoke_test, texture_coordinates_repeat_width_over_height_over_aspect_and_stay_finite)
{
    const struct {
        const char* attributes;
        float repeats;
    } cases[] = {
        {"width=\"2\" height=\"1\" texture_aspect=\"1\"", 2.0f},
        {"width=\"1\" height=\"2\" texture_aspect=\"0.25\"", 2.0f},
        {"width=\"2\" height=\"0\" texture_aspect=\"1\"", 0.0f},
        {"width=\"2\" height=\"1\" texture_aspect=\"0\"", 0.0f},
        {"width=\"0\" height=\"0\" texture_aspect=\"0\"", 0.0f},
        {"width=\"inf\" height=\"1\" texture_aspect=\"1\"", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        scene.clear(context());
        c_scene_smoke_effect* sheet = load_sheet(std::string(c.attributes) + " scroll_speed=\"0.25\"");
        ASSERT_NE(nullptr, sheet);
        // The first pass sees the coordinates as loaded, at offset 0, and the second sees them
        // after one update, at 0.25. The second update then makes the 0.5 checked below.
        for (int step = 0; step < 2; ++step) {
            const float o = sheet->scroll_offset;
            // The corners run from upper left to upper right, lower right and lower left, with v =
            // 1 along the upper edge. The scroll shifts u alone.
            const uv expected[4] = {{o, 1}, {o + c.repeats, 1}, {o + c.repeats, 0}, {o, 0}};
            for (uint32_t v = 0; v < 4; ++v) {
                const uv got = coord_of(sheet->quad.buffer, v);
                EXPECT_TRUE(std::isfinite(got.u) && std::isfinite(got.v)) << "vertex " << v;
                EXPECT_FLOAT_EQ(expected[v].u, got.u) << "vertex " << v << " step " << step;
                EXPECT_FLOAT_EQ(expected[v].v, got.v) << "vertex " << v << " step " << step;
            }
            scene.smoke.update(context());
        }
        EXPECT_FLOAT_EQ(0.5f, sheet->scroll_offset);
    }

    // The editor's resize sets the corners again and keeps the scroll.
    scene.clear(context());
    c_scene_smoke_effect* sheet = load_sheet("width=\"1\" height=\"1\" texture_aspect=\"1\" scroll_speed=\"0.5\"");
    ASSERT_NE(nullptr, sheet);
    scene.smoke.update(context());
    // Width and height are half sizes, so the corners go to x = -3 and 3 and y = 0.5 and -0.5. The
    // new repeat count is 3 / 0.5 / 1 = 6, and with the offset of 0.5 kept, u on the right edge is
    // 6.5.
    sheet->width = 3.0f;
    sheet->height = 0.5f;
    sheet->resize();
    expect_vec3({-3.0f, 0.5f, 0.0f}, mm_vertex_get_vec3(sheet->quad.buffer->vertices, 0, MM_ATTRIBUTE_POSITION));
    expect_vec3({3.0f, -0.5f, 0.0f}, mm_vertex_get_vec3(sheet->quad.buffer->vertices, 2, MM_ATTRIBUTE_POSITION));
    EXPECT_FLOAT_EQ(6.5f, coord_of(sheet->quad.buffer, 1).u);
}

// Width plus height, here 3, serves as the radius of a sphere around the position. It is never
// less than the half diagonal, here about 2.24, so no corner sticks out.
TEST_F(c_scene_smoke_test, a_sheet_is_culled_only_beyond_width_plus_height_outside_a_plane)
{
    c_scene_smoke_effect* sheet = load_sheet("width=\"2\" height=\"1\" texture_aspect=\"1\"");
    ASSERT_NE(nullptr, sheet);
    // Position x is 1, so the sheet reaches the plane x = d while d <= 1 + 3.
    const struct {
        float d;
        bool kept;
    } cases[] = {{-10.0f, true}, {4.0f, true}, {4.001f, false}, {50.0f, false}};
    for (const auto& c : cases) {
        mm_array<mm_plane> planes;
        *planes.add() = mm_plane{-100.0f, {0, 1, 0}}; // everything is above this one
        *planes.add() = mm_plane{c.d, {1, 0, 0}};
        mm_array<c_scene_smoke_effect*> visible;
        scene.smoke.collect_visible(planes, visible);
        EXPECT_EQ(c.kept ? 1u : 0u, visible.count()) << "d " << c.d;
    }
}

TEST_F(c_scene_smoke_test, editor_adds_picks_and_outlines_sheets)
{
    draw_recorder recorder;
    context()->current_camera = &recorder.camera;
    // With no sheets to choose from, picking gives null.
    EXPECT_EQ(nullptr, scene.smoke.pick(mm_segment{}));

    // A sheet added in the editor gets its vertex buffer at once, but has no texture and no file
    // name yet.
    c_scene_smoke_effect* a = scene.smoke.add_effect(context(), 0, 0, 0);
    c_scene_smoke_effect* b = scene.smoke.add_effect(context(), 10, 0, 0);
    c_scene_smoke_effect* twin = scene.smoke.add_effect(context(), 10, 0, 0);
    ASSERT_NE(nullptr, b->quad.buffer);
    EXPECT_EQ(nullptr, b->texture);
    EXPECT_EQ(0u, b->filename.length());
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_TRUE(std::isfinite(coord_of(b->quad.buffer, v).u)) << "vertex " << v;

    // A segment whose projection is clamped to its near end.
    EXPECT_EQ(b, scene.smoke.pick(mm_segment{{9, 5, 0}, {9, 50, 0}})) << "the first of a tie";
    // The nearest point of the segment is (0, -1, 0), only 1 from the first sheet but about 9 from
    // the others.
    EXPECT_EQ(a, scene.smoke.pick(mm_segment{{-3, -1, 0}, {1, -1, 0}}));
    (void)twin;

    a->width = 2.0f;
    a->height = 1.0f;
    a->position.z = 4.0f;
    // The higher index goes first. Deleting 1 first would leave two sheets, and index 2 would lie
    // past the end.
    scene.smoke.effects.delete_at(2);
    scene.smoke.effects.delete_at(1);
    scene.smoke.draw_editor(context());
    ASSERT_EQ(4u, recorder.lines.size());
    // Half sizes 2 and 1 around the position, all at the sheet's z of 4.
    const mm_vec3 corners[4] = {{-2, -1, 4}, {2, -1, 4}, {2, 1, 4}, {-2, 1, 4}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "edge " << i);
        expect_vec3(corners[i], recorder.lines[i].from);
        // The modulo closes the outline: the fourth edge runs from corner 3 back to corner 0.
        expect_vec3(corners[(i + 1) % 4], recorder.lines[i].to);
        EXPECT_EQ(0xbb00ffffu, recorder.lines[i].colour);
    }
    context()->current_camera = nullptr;
}
