// The light set: spot and omni records with their GPU objects, the alert
// tints and flashes, spot visibility and nearest-light look-ups.
#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "game/world/lights/c_scene_light.h"
#include "tests/engine/app/draw_recorder_fixture.h"
#include "engine/gpu/mm_frame_buffer.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/gpu/mm_render_target.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The attributes are pasted in as they are, so the caller supplies the quotes. Whatever is left
// out falls to the loader's defaults.
std::string spot_level(const char* attributes)
{
    return std::string("<scene><lights><spots><spot ") + attributes + "/></spots></lights></scene>";
}

// Matches by address, so it tells whether this very object is queued, not merely one like it.
bool waits_for_load(const mm_context& context, const mm_resource* resource)
{
    for (auto* n = context.resource_queue.pending_loads.head(); n; n = n->next) {
        if (n->payload == resource)
            return true;
    }
    return false;
}

// The cast is there only because the buffer is const here; the vertex is read and never written.
mm_vec3 vertex(const mm_render_buffer* buffer, uint32_t i)
{
    return mm_vertex_get_vec3(const_cast<mm_render_buffer*>(buffer)->vertices, i, MM_ATTRIBUTE_POSITION);
}

// Each component may differ by a few float steps only, which leaves almost no slack around an
// expected zero. A mismatch does not end the test, so all three components get reported.
void expect_vec3(const mm_vec3& expected, const mm_vec3& actual, const char* what)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
    EXPECT_FLOAT_EQ(expected.z, actual.z) << what;
}

} // namespace

TEST(c_scene_light, a_spot_reaches_the_lesser_range_with_its_far_plane_and_pyramid)
{
    // A max_range below 1 is replaced by the range, and the reach is then the smaller of the two.
    // So 30 with 8 reaches 8, 5 with 0.5 becomes 5 and 5, and 6 with 20 keeps its 20 but reaches
    // 6.
    struct {
        const char* attributes;
        float max_range; // after loading
        float reach;
    } cases[] = {
        {"range=\"12\" max_range=\"0\" fov=\"1\"", 12.0f, 12.0f},
        {"range=\"30\" max_range=\"8\" fov=\"1.2\"", 8.0f, 8.0f},
        {"range=\"5\" max_range=\"0.5\" fov=\"0.8\"", 5.0f, 5.0f}, // below 1 counts as unset
        {"range=\"6\" max_range=\"20\" fov=\"1\"", 20.0f, 6.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        // A fresh context for each case keeps the queue checks below from finding objects of an
        // earlier spot.
        mm_unit_context unit;
        c_scene scene;
        c_scene_load_text(&unit.context, &scene, "lights/scene.xml", spot_level(c.attributes));
        ASSERT_EQ(1u, scene.lights.spots.count());
        const c_scene_light_spot* spot = scene.lights.spots.head()->payload;
        EXPECT_FLOAT_EQ(c.max_range, spot->max_range);
        EXPECT_FLOAT_EQ(c.reach, spot->camera.far);
        EXPECT_FLOAT_EQ(0.2f, spot->camera.near);

        // Half the width of the square far face. With a fov of 1 and a reach of 12 it is tan(0.5)
        // * 12, about 6.56. Vertex 0 is the apex, and 1 to 4 go round the far face from (-t, t).
        const float t = tanf(spot->camera.fov / 2.0f) * c.reach;
        const mm_vec3 expected[5] = {{0, 0, 0}, {-t, t, c.reach}, {t, t, c.reach}, {t, -t, c.reach}, {-t, -t, c.reach}};
        ASSERT_EQ(5u, spot->frustum_buffer->vertices.count());
        for (uint32_t i = 0; i < 5; ++i)
            expect_vec3(expected[i], vertex(spot->frustum_buffer, i), "pyramid corner");
        // The first twelve indices are the four sides, each a triangle from the apex to two
        // neighbouring far corners. The last six close the far face with two triangles that share
        // the diagonal from 1 to 3.
        const uint16_t indices[18] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 3, 2, 1, 4, 3};
        ASSERT_EQ(18u, spot->frustum_buffer->indices.count());
        for (uint32_t i = 0; i < 18; ++i)
            EXPECT_EQ(indices[i], spot->frustum_buffer->indices.data()[i]) << i;

        ASSERT_NE(nullptr, spot->shadow_target);
        EXPECT_EQ(256, spot->shadow_target->width);
        EXPECT_EQ(int(mm_render_target::KIND_DEPTH), spot->shadow_target->kind);
        // The frame buffer must refer to the spot's own target and has no colour attachment, as
        // only depth is kept.
        EXPECT_EQ(spot->shadow_target, spot->shadow_frame_buffer->depth);
        EXPECT_EQ(nullptr, spot->shadow_frame_buffer->color);
        // These three objects, the target, the frame buffer and the pyramid, are what one spot
        // adds to the load queue.
        EXPECT_TRUE(waits_for_load(unit.context, spot->shadow_target));
        EXPECT_TRUE(waits_for_load(unit.context, spot->shadow_frame_buffer));
        EXPECT_TRUE(waits_for_load(unit.context, spot->frustum_buffer));
    }
}

TEST(c_scene_light, spots_and_omnis_made_at_run_time_take_their_defaults)
{
    mm_unit_context unit;
    c_scene_light lights;
    // The one range given serves as both the limit and the far plane.
    c_scene_light_spot* spot = lights.add_spot(18.0f, 1.0f, &unit.context);
    EXPECT_FLOAT_EQ(18.0f, spot->max_range);
    EXPECT_FLOAT_EQ(18.0f, spot->camera.far);
    EXPECT_FLOAT_EQ(8.0f, spot->intensity);
    expect_vec3({1, 1, 1}, spot->color, "spot colour");
    EXPECT_TRUE(spot->volume);

    c_scene_light_omni* omni = lights.add_omni(&unit.context);
    EXPECT_FLOAT_EQ(8.0f, omni->intensity);
    EXPECT_FLOAT_EQ(10.0f, omni->range);
    ASSERT_NE(nullptr, omni->volume_buffer);
    // Six faces with four corners of their own make 24 vertices, and two triangles a face make 36
    // indices.
    EXPECT_EQ(24u, omni->volume_buffer->vertices.count());
    EXPECT_EQ(36u, omni->volume_buffer->indices.count());
    // New lights go to the end of their list. The nearest-light look-up relies on this order to
    // settle ties.
    EXPECT_EQ(spot, lights.spots.tail()->payload);
    EXPECT_EQ(omni, lights.omnis.tail()->payload);
}

TEST(c_scene_light, an_omni_lights_a_box_clipped_to_its_bounds_and_the_ground)
{
    struct {
        const char* what;
        mm_vec3 position;
        float range;
        float bounds[4];
        mm_vec3 min, max;
    } cases[] = {
        {"clipped on every side", {5, 5, 1}, 10.0f, {0, 8, 2, 6}, {0, 2, 0}, {8, 6, 11}},
        {"inside wide bounds", {5, 5, 4}, 2.0f, {-100, 100, -100, 100}, {3, 3, 2}, {7, 7, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mm_unit_context unit;
        c_scene_light lights;
        c_scene_light_omni* omni = lights.add_omni(&unit.context);
        omni->position = c.position;
        omni->range = c.range;
        for (int i = 0; i < 4; ++i)
            omni->bounds[i] = c.bounds[i];
        // The fields were set directly after add_omni() had built the buffer, so the box has to be
        // rebuilt before its vertices are read.
        omni->update_volume();
        // Comparing only the extremes of the 24 vertices keeps the check independent of the order
        // in which the faces are written.
        mm_vec3 low = vertex(omni->volume_buffer, 0);
        mm_vec3 high = low;
        for (uint32_t i = 1; i < 24; ++i) {
            low = mm_vec3_min(low, vertex(omni->volume_buffer, i));
            high = mm_vec3_max(high, vertex(omni->volume_buffer, i));
        }
        expect_vec3(c.min, low, "box minimum");
        expect_vec3(c.max, high, "box maximum");
    }
}

TEST(c_scene_light, an_omni_read_from_the_level_gets_its_box)
{
    mm_unit_context unit;
    c_scene scene;
    // The same numbers as the clipped case above, with x, y, z and w filling the four bounds in
    // order. No update_volume() call follows, since loading has to build the box by itself.
    c_scene_load_text(&unit.context, &scene, "lights/scene.xml",
                      "<scene><lights><omnis><omni range=\"10\"><position x=\"5\" y=\"5\" z=\"1\"/>"
                      "<bounds x=\"0\" y=\"8\" z=\"2\" w=\"6\"/></omni></omnis></lights></scene>");
    ASSERT_EQ(1u, scene.lights.omnis.count());
    const c_scene_light_omni* omni = scene.lights.omnis.head()->payload;
    ASSERT_NE(nullptr, omni->volume_buffer);
    EXPECT_TRUE(waits_for_load(unit.context, omni->volume_buffer));
    expect_vec3({0, 2, 0}, omni->volume_box().min, "box minimum");
    expect_vec3({8, 6, 11}, omni->volume_box().max, "box maximum");
    expect_vec3({0, 0, 0}, omni->color, "a colour not in the file");
}

TEST(c_scene_light, the_ambient_colour_drifts_to_the_alert_tint_in_single_precision_steps)
{
    mm_unit_context unit;
    c_scene_light lights;
    // Must be set before init(), which saves the environment that the tints are later added to.
    lights.directional.ambient_color = {0.1f, 0.2f, 0.3f};
    lights.init(&unit.context);
    EXPECT_FLOAT_EQ(1.0f, lights.tint_weights[0]);

    lights.active_tint = 2;
    // Each update moves the active weight up by 0.02 and the others down. Adding 0.02 fifty times
    // in float ends just under 1, so it takes a 51st step to reach the limit.
    for (int step = 1; step <= 50; ++step)
        lights.update();
    EXPECT_LT(lights.tint_weights[2], 1.0f) << "fifty steps of 0.02 fall short of 1 in float";
    EXPECT_GT(lights.tint_weights[0], 0.0f);
    lights.update();
    // Exact comparison holds because the weights are clamped at 1 and 0 rather than left at a
    // rounded sum.
    EXPECT_EQ(1.0f, lights.tint_weights[2]);
    EXPECT_EQ(0.0f, lights.tint_weights[0]);
    EXPECT_EQ(0.0f, lights.tint_weights[1]);

    // Half-way between two tints the ambient colour carries both.
    lights.active_tint = 1;
    // Twenty steps of 0.02 raise the new weight to 0.4 and lower the old one from 1 to 0.6.
    for (int step = 0; step < 20; ++step)
        lights.update();
    const float w1 = lights.tint_weights[1];
    const float w2 = lights.tint_weights[2];
    EXPECT_NEAR(0.4f, w1, 1e-5f);
    EXPECT_NEAR(0.6f, w2, 1e-5f);
    const mm_vec3 saved = {0.1f, 0.2f, 0.3f};
    const mm_vec3 tint_1 = {0.3f, 0.3f, -0.2f};
    const mm_vec3 tint_2 = {0.4f, 0.0f, -0.2f};
    // Compared bit for bit below, so the terms must be added in the same order as in the update.
    // By value it is about (0.46, 0.32, 0.1); for x that is 0.1 + 0.4 * 0.3 + 0.6 * 0.4.
    const mm_vec3 expected = saved + w1 * tint_1 + w2 * tint_2;
    EXPECT_EQ(expected.x, lights.directional.ambient_color.x);
    EXPECT_EQ(expected.y, lights.directional.ambient_color.y);
    EXPECT_EQ(expected.z, lights.directional.ambient_color.z);
    EXPECT_FLOAT_EQ(0.2f, lights.directional.ambient_intensity) << "only the colour is tinted";
}

TEST(c_scene_light, a_flash_holds_for_ten_steps_then_the_saved_environment_returns)
{
    mm_unit_context unit;
    c_scene scene;
    c_scene_load_text(&unit.context, &scene, "lights/scene.xml", c_scene_full_level);
    c_scene_light& lights = scene.lights;
    lights.init(&unit.context);
    lights.active_tint = 1;
    lights.flash_countdown = c_scene_light::FLASH_FRAMES;
    // The countdown reaches 0 during the tenth update, yet that update still shows the flash. The
    // saved values come back only with the eleventh.
    for (int step = 1; step <= 10; ++step) {
        lights.update();
        SCOPED_TRACE(step);
        expect_vec3({0.8f, 0.8f, 1.0f}, lights.directional.light_color, "flash light");
        EXPECT_FLOAT_EQ(10.0f, lights.directional.light_intensity);
        expect_vec3({0, 0, 0}, lights.directional.ambient_color, "flash ambient");
        EXPECT_FLOAT_EQ(1.0f, lights.directional.ambient_intensity);
        expect_vec3({0.8f, 0.8f, 1.0f}, lights.directional.fog_color, "flash fog");
        EXPECT_FLOAT_EQ(1.0f, lights.directional.fog_intensity);
    }
    EXPECT_EQ(0, lights.flash_countdown);
    lights.update();
    // The level's environment, its ambient tinted by eleven steps toward level 1.
    const float w1 = lights.tint_weights[1];
    // Eleven steps of 0.02: the weights kept moving during the flash although the tint could not
    // be seen.
    EXPECT_NEAR(0.22f, w1, 1e-5f);
    expect_vec3({1.0f, 0.9f, 0.8f}, lights.directional.light_color, "saved light");
    EXPECT_FLOAT_EQ(0.8f, lights.directional.light_intensity);
    // Roughly (0.166, 0.266, 0.256), for example 0.1 + 0.22 * 0.3 for x.
    expect_vec3(mm_vec3{0.1f, 0.2f, 0.3f} + w1 * mm_vec3{0.3f, 0.3f, -0.2f}, lights.directional.ambient_color,
                "tinted ambient");
    EXPECT_FLOAT_EQ(0.3f, lights.directional.ambient_intensity);
    expect_vec3({0.4f, 0.5f, 0.6f}, lights.directional.fog_color, "saved fog");
    EXPECT_FLOAT_EQ(0.5f, lights.directional.fog_intensity);
}

TEST(c_scene_light, init_makes_the_main_shadow_map_and_saves_the_environment)
{
    mm_unit_context unit;
    c_scene_light lights;
    // Set before init() so that a value other than the default shows up in the saved copy.
    lights.directional.fog_intensity = 0.25f;
    lights.init(&unit.context);
    ASSERT_NE(nullptr, lights.directional.shadow_target);
    EXPECT_EQ(2048, lights.directional.shadow_target->width);
    EXPECT_EQ(2048, lights.directional.shadow_target->height);
    EXPECT_EQ(int(mm_render_target::KIND_DEPTH), lights.directional.shadow_target->kind);
    EXPECT_EQ(lights.directional.shadow_target, lights.directional.shadow_frame_buffer->depth);
    EXPECT_EQ(nullptr, lights.directional.shadow_frame_buffer->color);
    EXPECT_TRUE(waits_for_load(unit.context, lights.directional.shadow_frame_buffer));
    // The fog intensity is saved in slot 11, so a change to the layout of that array has to be
    // matched here.
    EXPECT_FLOAT_EQ(0.25f, lights.saved_environment[11]);
    EXPECT_FLOAT_EQ(-1.0f, lights.directional.left);
    EXPECT_FLOAT_EQ(1.0f, lights.directional.top);
}

TEST(c_scene_light, a_spot_is_hidden_only_when_one_plane_has_all_of_it_behind_or_on_it)
{
    // A spot at the origin shining along +z, reaching 10 with corners at +-5.
    const float fov = 2.0f * atanf(0.5f);
    // A point is in front of a plane when its dot product with the normal is greater than d. The
    // spot is hidden when none of its five points is in front. Along +z the far corners give 10,
    // so d = 10 hides it and d = 9.99 does not. Along -z with d = 0 the apex gives 0 and the
    // corners -10, so it is hidden. Along +x the largest value is 5, which is not past d = 5.
    struct {
        const char* what;
        mm_vec3 normal;
        float d;
        bool visible;
    } cases[] = {
        {"plane in front of the far face", {0, 0, 1}, 20.0f, false},
        {"far face exactly on the plane", {0, 0, 1}, 10.0f, false},
        {"far face just past the plane", {0, 0, 1}, 9.99f, true},
        {"plane across the pyramid", {0, 0, 1}, 5.0f, true},
        {"apex on the plane, the rest behind", {0, 0, -1}, 0.0f, false},
        {"plane behind the apex", {0, 0, 1}, -1.0f, true},
        {"side plane through two far corners", {1, 0, 0}, 5.0f, false},
    };
    mm_unit_context unit;
    c_scene_light lights;
    c_scene_light_spot* spot = lights.add_spot(10.0f, fov, &unit.context);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mm_array<mm_plane> planes;
        // The whole spot lies in front of this first plane, so the result rests on the second one,
        // and the test must look beyond the first to find it.
        mm_plane wide;
        wide.normal = {0, 1, 0};
        wide.d = -100.0f;
        *planes.add() = wide;
        mm_plane plane;
        plane.normal = c.normal;
        plane.d = c.d;
        *planes.add() = plane;
        EXPECT_EQ(c.visible, spot->is_visible(planes));
    }

    // Moved and turned: the light now shines along -x from (50, 0, 0).
    spot->camera.position = {50, 0, 0};
    // The rows are where the light's own axes point in the world. Its z axis becomes -x, so the
    // far corner (-5, 5, 10) ends up at (50 - 10, 5, -5) = (40, 5, -5).
    spot->camera.rotation.rows[0] = {0, 0, 1};
    spot->camera.rotation.rows[1] = {0, 1, 0};
    spot->camera.rotation.rows[2] = {-1, 0, 0};
    mm_array<mm_plane> planes;
    mm_plane plane;
    plane.normal = {-1, 0, 0};
    plane.d = -40.0f; // x <= 40 inside: the far face at x = 40 lies on it
    *planes.add() = plane;
    EXPECT_FALSE(spot->is_visible(planes));
    // The far corners give -40, which equals the old d but is greater than -40.5, so the far face
    // now counts as in front.
    planes[0].d = -40.5f;
    EXPECT_TRUE(spot->is_visible(planes));
}

TEST(c_scene_light, removed_lights_give_their_gpu_objects_back)
{
    mm_unit_context unit;
    c_scene_light lights;
    c_scene_light other;
    c_scene_light_spot* spot = lights.add_spot(10.0f, 1.0f, &unit.context);
    c_scene_light_omni* omni = lights.add_omni(&unit.context);
    c_scene_light_spot* foreign = other.add_spot(10.0f, 1.0f, &unit.context);
    // Three objects for each of the two spots and one box for the omni.
    EXPECT_EQ(7u, unit.context.resource_queue.pending_loads.count());

    // Neither a light from another set nor null may change anything, so the list and the queue
    // must keep their counts.
    lights.remove_spot(&unit.context, foreign);
    lights.remove_omni(&unit.context, nullptr);
    EXPECT_EQ(1u, lights.spots.count()) << "a spot of another set is not removed";
    EXPECT_EQ(7u, unit.context.resource_queue.pending_loads.count());

    // Takes the spot's three objects out of the queue, 7 - 3 = 4. The omni's box then leaves 3,
    // which belong to the spot in the other set.
    lights.remove_spot(&unit.context, spot);
    EXPECT_EQ(0u, lights.spots.count());
    EXPECT_EQ(4u, unit.context.resource_queue.pending_loads.count()) << "not yet loaded: deleted at once";
    lights.remove_omni(&unit.context, omni);
    EXPECT_EQ(0u, lights.omnis.count());
    EXPECT_EQ(3u, unit.context.resource_queue.pending_loads.count());

    other.clear(&unit.context);
    EXPECT_EQ(0u, unit.context.resource_queue.pending_loads.count());
}

TEST(c_scene_light, the_nearest_light_is_the_first_of_the_closest)
{
    mm_unit_context unit;
    c_scene_light lights;
    EXPECT_EQ(nullptr, lights.find_nearest_spot(0, 0, 0));
    EXPECT_EQ(nullptr, lights.find_nearest_omni(0, 0, 0));

    c_scene_light_spot* spots[3];
    c_scene_light_omni* omnis[3];
    // Seen from the origin the distances are 4, 2 and 2, so the second and third tie and the
    // second wins because it was added first.
    const mm_vec3 places[3] = {{4, 0, 0}, {-2, 0, 0}, {2, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        spots[i] = lights.add_spot(10.0f, 1.0f, &unit.context);
        // Positions are changed after the lights were added, so the look-up has to read them as
        // they are now.
        spots[i]->camera.position = places[i];
        omnis[i] = lights.add_omni(&unit.context);
        omnis[i]->position = places[i];
    }
    EXPECT_EQ(spots[1], lights.find_nearest_spot(0, 0, 0)) << "a tie goes to the first";
    EXPECT_EQ(omnis[1], lights.find_nearest_omni(0, 0, 0));
    // From x = 3.5 the distances are 0.5, 5.5 and 1.5.
    EXPECT_EQ(spots[0], lights.find_nearest_spot(3.5f, 0, 0));
    // The third omni is sqrt(2) away and the first sqrt(6), so all three axes count towards the
    // distance.
    EXPECT_EQ(omnis[2], lights.find_nearest_omni(2, 1, 1));
}

TEST(c_scene_light, the_editor_draws_spots_and_omnis_in_their_colours)
{
    mm_unit_context unit;
    draw_recorder recorder;
    unit.context.current_camera = &recorder.camera;
    c_scene_light lights;
    // Reaching 4 with far corners at +-2, moved to (10, 0, 0).
    c_scene_light_spot* spot = lights.add_spot(4.0f, 2.0f * atanf(0.5f), &unit.context);
    spot->camera.position = {10, 0, 0};
    // Clamped to (1, 0.5, 0), this packs to 0xff007fff: red is the lowest byte, 0.5 * 255 is cut
    // to 0x7f, blue is 0 and alpha is full.
    spot->color = {1.5f, 0.5f, -1.0f}; // channels clamped to 0..1
    spot->draw_editor(&unit.context);
    ASSERT_EQ(8u, recorder.lines.size());
    const mm_vec3 far_corners[4] = {{8, 2, 4}, {12, 2, 4}, {12, -2, 4}, {8, -2, 4}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0xff007fffu, recorder.lines[i].colour) << "an edge in the light's colour";
        expect_vec3({10, 0, 0}, recorder.lines[i].from, "apex");
        expect_vec3(far_corners[i], recorder.lines[i].to, "far corner");
        EXPECT_EQ(0xff7777ffu, recorder.lines[4 + i].colour) << "the far rectangle";
        expect_vec3(far_corners[i], recorder.lines[4 + i].from, "rectangle corner");
        // The remainder joins the last corner back to the first and so closes the rectangle.
        expect_vec3(far_corners[(i + 1) % 4], recorder.lines[4 + i].to, "next rectangle corner");
    }

    // Drops the spot's lines, which would otherwise be mixed with the omni's when the boxes are
    // gathered.
    recorder.lines.clear();
    c_scene_light_omni* omni = lights.add_omni(&unit.context);
    omni->position = {5, 5, 1};
    omni->range = 10.0f;
    const float bounds[4] = {0, 8, 2, 6};
    for (int i = 0; i < 4; ++i)
        omni->bounds[i] = bounds[i];
    omni->color = {0, 1, 0};
    // Drawn without a call to update_volume(), so the boxes must follow the fields as they were
    // just set.
    omni->draw_editor(&unit.context);
    std::vector<recorded_box> boxes = recorder.boxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(0xff00ff00u, boxes[0].colour);
    // Here z starts at 1 - 10 = -9, since only x and y are clipped for this box.
    expect_vec3({0, 2, -9}, boxes[0].min, "the clipped box reaches below the ground in the editor");
    expect_vec3({8, 6, 11}, boxes[0].max, "clipped box maximum");
    EXPECT_EQ(0xff0000ffu, boxes[1].colour);
    expect_vec3({0, 2, 0}, boxes[1].min, "bounds from the ground");
    expect_vec3({8, 6, 20}, boxes[1].max, "bounds up to 20");
}
