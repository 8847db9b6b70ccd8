/*
 * Exercises the level's named places and what is derived from them: splash emitters, wind weights,
 * triggers, flipbook quads, and the editor's picking and drawing. Areas are added first, then
 * collect_effect_areas turns those with a matching name prefix into splash emitters and wind
 * areas, which update_splashes and get_wind_weight read afterwards. A trigger copies its centre
 * from a marker, so the marker has to exist beforehand. The flipbook and drawing tests also need a
 * unit context, whose resource queue or current camera shows what was done. Small helpers build
 * areas and read vertices, queues and splash lists back for comparison.
 */
#include "game/world/c_scene_position.h"
#include "tests/engine/app/draw_recorder_fixture.h"
#include "platform/system/mm_random.h"
#include "engine/gpu/mm_render_buffer.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Stores the corners exactly as given, without sorting them, so a caller can build reversed,
// infinite or NaN boxes.
c_scene_position_horizontal_area* add_box(c_scene_position& positions, const char* name, const mm_vec3& min,
                                          const mm_vec3& max)
{
    // The position 0, 0, 0 is a placeholder: it only shapes the default box, whose two corners are
    // overwritten next.
    c_scene_position_horizontal_area* area = positions.add_horizontal_area(mm_string(name), 0, 0, 0);
    area->min = min;
    area->max = max;
    return area;
}

// A wind-style area: inner box -1..1 and outer box -3..3 on x and y around
// (cx, cy).
c_scene_position_linear_area* add_area(c_scene_position& positions, const char* name, float cx = 0, float cy = 0)
{
    // The default inner box already reaches 1 to each side, so only the outer box is widened, from
    // 2 to 3. That leaves a fade band 2 wide: at distance 2 from the centre the weight is (3 - 2)
    // / 2 = 0.5.
    c_scene_position_linear_area* area = positions.add_linear_area(mm_string(name), cx, cy, 0);
    area->outer_min = {cx - 3, cy - 3, -1};
    area->outer_max = {cx + 3, cy + 3, 1};
    return area;
}

// Two packed floats, 8 bytes, so a single memcpy straight after the position fills both.
struct uv {
    float u, v;
};

// Format 5: position (12 bytes), then texture coordinate 0.
uv uv_of(const mm_render_buffer* quad, uint32_t vertex)
{
    uv out;
    // The 12 skips the three position floats. This offset holds only while the quad keeps vertex
    // format 5, which the flipbook test checks before it reads any coordinates.
    memcpy(&out, quad->vertices.data() + vertex * quad->vertices.stride() + 12, sizeof out);
    return out;
}

// Reads through a plain float array, so the result does not depend on how mm_vec3 is laid out or
// padded.
mm_vec3 position_of(const mm_render_buffer* quad, uint32_t vertex)
{
    float xyz[3];
    memcpy(xyz, quad->vertices.data() + vertex * quad->vertices.stride(), sizeof xyz);
    return {xyz[0], xyz[1], xyz[2]};
}

// Vertices 0 and 1 carry v1 and vertices 2 and 3 carry v0, going round the quad from its left
// corner at positive y. Swapping v0 and v1 in a call would therefore describe a flipped picture.
void expect_cell(const mm_render_buffer* quad, float u0, float u1, float v0, float v1, const std::string& what)
{
    const uv expected[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(expected[i].u, uv_of(quad, i).u) << what << ", vertex " << i;
        EXPECT_FLOAT_EQ(expected[i].v, uv_of(quad, i).v) << what << ", vertex " << i;
    }
}

// Counts list nodes, not distinct resources: a quad queued on 64 steps gives 64. That makes the
// result a step counter for as long as nothing drains the queue.
uint32_t updates_queued(mm_context& context, const mm_resource* resource)
{
    uint32_t count = 0;
    for (auto* n = context.resource_queue.pending_updates.head(); n; n = n->next)
        count += n->payload == resource;
    return count;
}

// Copies the positions in list order, oldest splash first, so the result stays valid after later
// updates drop particles from the list.
std::vector<mm_vec3> splash_positions(const c_scene_position& positions)
{
    std::vector<mm_vec3> out;
    for (auto* n = positions.splash_particles.head(); n; n = n->next)
        out.push_back(n->payload->position);
    return out;
}

} // namespace

TEST(c_scene_position, splash_areas_get_a_period_from_their_ground_area)
{
    const struct {
        const char* name;
        mm_vec3 min, max;
        int32_t period; // -1: not a splash area
    } cases[] = {
        {"splash", {0, 0, 0}, {4, 1, 3}, 6}, // 80 / (12 + 1)
        {"splash_small", {0, 0, 0}, {0.5f, 0, 0.5f}, 80},
        {"splash_flat", {0, 5, 0}, {2, 5, 0.5f}, 40}, // height does not count
        {"splash_reversed_x", {4, 0, 0}, {0, 1, 3}, 6}, // by the absolute area
        {"splash_reversed_z", {0, 0, 3}, {4, 1, 0}, 6},
        {"splash_both_reversed", {4, 0, 3}, {0, 1, 0}, 6},
        {"splash_79", {0, 0, 0}, {79.5f, 0, 1}, 1},
        {"splash_80", {0, 0, 0}, {80, 0, 1}, 0},
        {"splash_huge", {-1e20f, 0, -1e20f}, {1e20f, 0, 1e20f}, 0},
        {"splash_not_a_number", {0, 0, 0}, {NAN, 0, 1}, 0},
        {"Splash", {0, 0, 0}, {1, 1, 1}, -1}, // names compare bytewise
        {"rain_splash", {0, 0, 0}, {1, 1, 1}, -1},
    };
    c_scene_position positions;
    for (const auto& c : cases)
        add_box(positions, c.name, c.min, c.max);
    // Emitters come out in the order the areas were added, which is what lets the loop below pair
    // them with the table rows.
    positions.collect_effect_areas();
    uint32_t e = 0;
    for (const auto& c : cases) {
        if (c.period < 0)
            continue;
        // ASSERT rather than EXPECT, because the next line indexes with e and would read past the
        // end if too few emitters were made.
        ASSERT_LT(e, positions.splash_emitters.count()) << c.name;
        const c_scene_position_splash_emitter& emitter = positions.splash_emitters[e++];
        EXPECT_EQ(c.period, emitter.period) << c.name;
        EXPECT_EQ(0, emitter.countdown) << c.name;
        // Several rows share period 6, so the corner helps to tell whether the emitter really came
        // from this row.
        EXPECT_EQ(c.min.x, emitter.min.x) << c.name;
    }
    // Ten rows expect an emitter. An equal count shows that the rows marked -1 produced none.
    EXPECT_EQ(e, positions.splash_emitters.count());
    // Emitter 3 is the box reversed on x: (0 - 4) * (3 - 0) = -12. The sign stays in the stored
    // area, and only the period uses the absolute value.
    EXPECT_FLOAT_EQ(-12.0f, positions.splash_emitters[3].area) << "area as measured from min to max";

    // The emitter list is not emptied first, so ten become twenty. Code that wants a fresh set has
    // to clear before collecting.
    positions.collect_effect_areas();
    EXPECT_EQ(2 * e, positions.splash_emitters.count()) << "collecting again appends";
}

TEST(c_scene_position, splashes_spawn_in_view_at_seeded_points_and_live_sixteen_frames)
{
    // The exact positions below depend on this seed and on nothing else drawing random numbers
    // between here and the updates.
    mm_srand(1);
    c_scene_position positions;
    add_box(positions, "splash", {10, 2, 20}, {14, 3, 23}); // 4 x 3: period 6
    positions.collect_effect_areas();
    // An empty plane list culls nothing, so the area counts as in view.
    mm_array<mm_plane> in_view;

    // The countdown starts at 0 after collecting, so the very first update already spawns.
    positions.update_splashes(in_view);
    // The first draws are 41 and 18467: the first places z, the second x.
    const std::vector<mm_vec3> first = splash_positions(positions);
    ASSERT_EQ(1u, first.size());
    // 18467 / 32767 is about 0.5636, so x is 10 + 4 * 0.5636, about 12.254. Swapping the order of
    // the two draws would change both coordinates.
    EXPECT_FLOAT_EQ(10 + 4 * (18467.0f / 32767.0f), first[0].x);
    EXPECT_FLOAT_EQ(2.0f, first[0].y) << "on the area's floor";
    EXPECT_FLOAT_EQ(20 + 3 * (41.0f / 32767.0f), first[0].z);
    // Age is 1, not 0: a new splash is aged in the same update that spawns it. The lifetime
    // counted below rests on this.
    EXPECT_EQ(1u, positions.splash_particles.head()->payload->age);

    // Six frames of countdown, then the next splash on the eighth frame.
    std::vector<size_t> counts;
    // Frame 1 has already run, so counts[0] belongs to frame 2 and counts[13], the single 3, to
    // frame 15.
    for (int frame = 2; frame <= 17; ++frame) {
        positions.update_splashes(in_view);
        counts.push_back(positions.splash_particles.count());
    }
    const std::vector<size_t> expected = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2};
    EXPECT_EQ(expected, counts) << "splashes on frames 1, 8 and 15; the first goes at age 16, on frame 16";
    // The first splash has expired, so the head is now the one from frame 8. Its z uses the third
    // draw, which shows that a splash consumes exactly two numbers.
    EXPECT_FLOAT_EQ(20 + 3 * (6334.0f / 32767.0f), positions.splash_particles.head()->payload->position.z)
        << "the second splash draws next";

    // Out of view the countdown pauses while the splashes still age.
    mm_array<mm_plane> looking_away;
    // One plane that shuts out the whole box is enough to put the area out of view.
    mm_plane* plane = looking_away.add();
    plane->d = 100.0f;
    plane->normal = {1, 0, 0};
    const int32_t countdown = positions.splash_emitters[0].countdown;
    // Sixteen updates are a full lifetime, so even the youngest splash must be gone, while a
    // countdown still running would have moved or spawned again.
    for (int frame = 0; frame < 16; ++frame)
        positions.update_splashes(looking_away);
    EXPECT_EQ(countdown, positions.splash_emitters[0].countdown);
    EXPECT_EQ(0u, positions.splash_particles.count());
}

// Each area's weight is the product of an x and a y factor, 1 inside the inner box and falling
// linearly to 0 at the outer one. At (2, -2) that is 0.5 * 0.5 = 0.25. Weights of overlapping
// areas are added and the sum is limited to 1.
TEST(c_scene_position, wind_weighs_areas_named_wind_and_fades_between_the_boxes)
{
    c_scene_position positions;
    EXPECT_EQ(0.0f, positions.get_wind_weight(0, 0)) << "no wind areas";
    add_area(positions, "windy");
    // The name contains "wind" but does not start with it, so this area is not collected, and the
    // point at x 100 expects 0.
    add_area(positions, "awind", 100, 0);
    add_area(positions, "wind", 20, 0);
    // Its outer box covers x 20 to 26 and the area at 20 covers 17 to 23, so both contribute
    // between 20 and 23. At 21.5 either one alone gives 0.75.
    add_area(positions, "wind_gust", 23, 0); // overlaps the one at 20
    positions.collect_effect_areas();
    ASSERT_EQ(3u, positions.wind_areas.count());

    const struct {
        float x, y, weight;
    } cases[] = {
        {0, 0, 1.0f},     {0.5f, -0.5f, 1.0f}, {-2, 0, 0.5f}, {2, 0, 0.5f},     {0, 2.5f, 0.25f},
        {2, -2, 0.25f},   {3, 0, 0.0f},        {-3, 0, 0.0f}, {0, 3.5f, 0.0f}, {100, 0, 0.0f},
        {21.5f, 0, 1.0f}, // 0.75 + 0.25 from the two overlapping areas
        {22, 0, 1.0f},    // 0.5 + 0.5
        {21, 0, 1.0f},    // 1 + 0: capped at 1
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.weight, positions.get_wind_weight(c.x, c.y)) << c.x << ", " << c.y;
}

TEST(c_scene_position, triggers_fire_strictly_inside_their_radius_and_are_taken_once)
{
    c_scene_position positions;
    // add_trigger looks its centre up by marker name, so both markers are needed before the
    // triggers.
    positions.add_marker(mm_string("gate"), 10, 0, 0);
    positions.add_marker(mm_string("yard"), 50, 0, 0);

    testing::internal::CaptureStdout();
    // A missing marker gives null and one printed line, and no trigger is stored: the counts below
    // never include "roof".
    EXPECT_EQ(nullptr, positions.add_trigger(mm_string("roof"), 2.0f));
    EXPECT_EQ("c_scene_position : unable to find position \"roof\"\n", testing::internal::GetCapturedStdout());

    c_scene_position_trigger* gate = positions.add_trigger(mm_string("gate"), 2.0f);
    c_scene_position_trigger* yard = positions.add_trigger(mm_string("yard"), 2.0f);
    ASSERT_NE(nullptr, gate);
    // The radius is kept squared, so the distance test needs no square root.
    EXPECT_EQ(4.0f, gate->radius_sq);
    EXPECT_EQ(10.0f, gate->centre.x);

    c_scene_position_trigger* held = nullptr;
    // The squared distance is 4, and 4 < 4 is false, so the edge itself lies outside. At 11.99 it
    // is about 3.96, and the trigger fires.
    EXPECT_FALSE(positions.take_reached_trigger({12.0f, 0, 0}, held)) << "at exactly the radius";
    EXPECT_FALSE(positions.take_reached_trigger({10, 0, -2.0f}, held));
    EXPECT_EQ(nullptr, held);
    EXPECT_TRUE(positions.take_reached_trigger({11.99f, 0, 0}, held));
    EXPECT_EQ(gate, held);
    // Taking moves the trigger out of the list into held without freeing it. From here on the
    // caller owns it.
    EXPECT_EQ(1u, positions.triggers.count());
    EXPECT_FALSE(positions.take_reached_trigger({10, 0, 0}, held)) << "a taken trigger fires once";
    EXPECT_EQ(gate, held) << "nothing reached leaves the held one";

    // held still owns the gate trigger. The call deletes it before storing yard, so gate must not
    // be dereferenced afterwards.
    EXPECT_TRUE(positions.take_reached_trigger({50, 1.5f, 0}, held)) << "y counts too";
    EXPECT_EQ(yard, held) << "the held trigger is replaced (and deleted)";
    EXPECT_EQ(0u, positions.triggers.count());
    // Yard has left the list, so nothing else will free it.
    delete held;

    c_scene_position_trigger* again = positions.add_trigger(mm_string("gate"), 1.0f);
    // This trigger was never added and lives on the stack, so remove_trigger must neither change
    // the list nor delete it.
    c_scene_position_trigger stranger;
    positions.remove_trigger(&stranger);
    EXPECT_EQ(1u, positions.triggers.count());
    positions.remove_trigger(again);
    EXPECT_EQ(0u, positions.triggers.count());
}

TEST(c_scene_position, find_copies_the_first_marker_of_that_name_or_reports_once)
{
    c_scene_position positions;
    mm_transform out;
    // A recognisable value, so that a failed search writing into out would show.
    out.position = {7, 7, 7};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(positions.find(mm_string("start"), out));
    EXPECT_EQ("c_scene_position : unable to find position \"start\"\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(7.0f, out.position.x) << "left as it was";

    positions.add_marker(mm_string("start"), 1, 2, 3);
    positions.add_marker(mm_string("start"), 4, 5, 6);
    // Gives the first marker a rotation, so the test can tell a full transform copy from a copy of
    // the position alone.
    positions.markers[0]->transform.rotation = mm_mat3_rotation_y(0.5f);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(positions.find(mm_string("start"), out));
    // "star" is a prefix of "start" and "START" differs only in case. Both miss, so a whole name
    // has to match byte for byte.
    EXPECT_FALSE(positions.find(mm_string("star"), out));
    EXPECT_FALSE(positions.find(mm_string("START"), out));
    EXPECT_EQ("c_scene_position : unable to find position \"star\"\n"
              "c_scene_position : unable to find position \"START\"\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ(1.0f, out.position.x);
    EXPECT_FLOAT_EQ(mm_mat3_rotation_y(0.5f).rows[0].z, out.rotation.rows[0].z);
}

TEST(c_scene_position, flipbooks_step_one_atlas_cell_every_fourth_update_and_wrap)
{
    mm_unit_context unit;
    c_scene_position positions;
    mm_transform where;
    where.position = {1, 2, 3};
    c_scene_position_flipbook* book = positions.add_flipbook(4.0f, 2.0f, &unit.context, nullptr, where);
    mm_render_buffer* quad = book->quad;
    ASSERT_NE(nullptr, quad);
    EXPECT_EQ(5u, quad->vertices.format().mask());
    EXPECT_EQ(4u, quad->vertices.count());
    ASSERT_EQ(6u, quad->indices.count());
    // Two triangles, 1-0-3 and 3-2-1, that share the diagonal between vertices 1 and 3.
    const uint16_t indices[6] = {1, 0, 3, 3, 2, 1};
    EXPECT_EQ(0, memcmp(indices, quad->indices.data(), sizeof indices));
    // Creating the flipbook only queues the quad for loading, at the end of the pending list.
    EXPECT_EQ(quad, unit.context.resource_queue.pending_loads.tail()->payload);
    // Half the width and height on either side of the origin. The position 1, 2, 3 is not baked
    // into the vertices.
    const mm_vec3 corners[4] = {{-2, 1, 0}, {2, 1, 0}, {2, -1, 0}, {-2, -1, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i].x, position_of(quad, i).x);
        EXPECT_EQ(corners[i].y, position_of(quad, i).y);
    }
    // These are the coordinates set at creation. They differ from those of cell 0 after a wrap,
    // which span v 0.875 to 1.
    expect_cell(quad, 0, 0.125f, 0, 0.125f, "before the first step");
    EXPECT_EQ(64u, book->frame_count);
    EXPECT_TRUE(book->enabled);

    // Three updates only advance the tick. Frame, coordinates and upload queue stay untouched
    // until the fourth.
    for (int i = 0; i < 3; ++i)
        positions.update_flipbooks(&unit.context);
    EXPECT_EQ(0u, book->frame);
    EXPECT_EQ(0u, updates_queued(unit.context, quad));
    positions.update_flipbooks(&unit.context);
    EXPECT_EQ(1u, book->frame);
    EXPECT_EQ(0u, book->tick);
    expect_cell(quad, 0.125f, 0.25f, 0.875f, 1.0f, "cell 1: column 1, top row");
    EXPECT_EQ(1u, updates_queued(unit.context, quad));

    // Thirty-two updates are eight steps, from cell 1 to cell 9. With eight cells to a row that is
    // column 1 one row on, so v drops by 0.125.
    for (int i = 0; i < 32; ++i)
        positions.update_flipbooks(&unit.context);
    EXPECT_EQ(9u, book->frame);
    expect_cell(quad, 0.125f, 0.25f, 0.75f, 0.875f, "cell 9: column 1, e = 6");

    // 4 + 32 updates have run, so this completes 256 = 64 cells * 4 updates, and frame 64 wraps to
    // 0.
    for (int i = 0; i < 256 - 36; ++i)
        positions.update_flipbooks(&unit.context);
    EXPECT_EQ(0u, book->frame) << "back to cell 0 after 256 updates";
    expect_cell(quad, 0, 0.125f, 0.875f, 1.0f, "cell 0");
    EXPECT_EQ(64u, updates_queued(unit.context, quad));

    // Eight updates would be two steps if the flag were ignored, so the frame would read 2.
    book->enabled = false;
    for (int i = 0; i < 8; ++i)
        positions.update_flipbooks(&unit.context);
    EXPECT_EQ(0u, book->frame) << "a disabled flipbook holds still";
}

TEST(c_scene_position, the_editor_adds_picks_and_removes_markers_and_areas)
{
    c_scene_position positions;
    c_scene_position_marker* a = positions.add_marker(mm_string("a"), 0, 0, 0);
    c_scene_position_marker* b = positions.add_marker(mm_string("b"), 10, 0, 0);
    c_scene_position_marker* c = positions.add_marker(mm_string("c"), 20, 0, 0);
    EXPECT_EQ(1.0f, b->transform.rotation.rows[0].x) << "identity rotation";

    // Around (5, 6, 7) the inner box reaches 1 and the outer box 2 to each side on x and y. Both
    // are flat on z, at 7.
    c_scene_position_linear_area* linear = positions.add_linear_area(mm_string("wind"), 5, 6, 7);
    EXPECT_EQ(4.0f, linear->inner_min.x);
    EXPECT_EQ(7.0f, linear->inner_max.y);
    EXPECT_EQ(7.0f, linear->inner_min.z);
    EXPECT_EQ(3.0f, linear->outer_min.x);
    EXPECT_EQ(8.0f, linear->outer_max.y);
    EXPECT_EQ(7.0f, linear->outer_max.z);
    // A horizontal area is flat on y instead. On z it starts at the given point and runs 2
    // further, so its centre is (5, 6, 8), the point the pick below measures to.
    c_scene_position_horizontal_area* flat = positions.add_horizontal_area(mm_string("splash"), 5, 6, 7);
    EXPECT_EQ(4.0f, flat->min.x);
    EXPECT_EQ(6.0f, flat->min.y);
    EXPECT_EQ(7.0f, flat->min.z);
    EXPECT_EQ(6.0f, flat->max.x);
    EXPECT_EQ(6.0f, flat->max.y);
    EXPECT_EQ(9.0f, flat->max.z);

    // A picking segment straight down through x 9, from y 10 to y -10.
    const mm_segment down = {{9, 10, 0}, {9, -10, 0}};
    float distance_sq = 0;
    EXPECT_EQ(b, positions.pick_marker(down, distance_sq));
    EXPECT_FLOAT_EQ(1.0f, distance_sq);
    // With both ends equal, projecting onto the segment would divide by a squared length of 0. The
    // segment has to be treated as a point, here 5 away.
    EXPECT_EQ(b, positions.pick_marker({{10, 0, 5}, {10, 0, 5}}, distance_sq)) << "a segment of length 0";
    EXPECT_FLOAT_EQ(25.0f, distance_sq);
    EXPECT_EQ(a, positions.pick_marker({{5, -1, 0}, {5, 1, 0}}, distance_sq)) << "a tie keeps the first";
    EXPECT_EQ(linear, positions.pick_linear_area({{5, 6, 0}, {5, 6, 1}}, distance_sq));
    EXPECT_FLOAT_EQ(36.0f, distance_sq) << "to the inner box's centre, the segment clamped at its end";
    EXPECT_EQ(flat, positions.pick_horizontal_area(down, distance_sq));
    // The nearest point of the segment is (9, 6, 0), which is 4 away on x and 8 on z from the
    // centre (5, 6, 8).
    EXPECT_FLOAT_EQ(16.0f + 64.0f, distance_sq);

    positions.remove_marker(b);
    ASSERT_EQ(2u, positions.markers.count());
    EXPECT_EQ(a, positions.markers[0]);
    EXPECT_EQ(c, positions.markers[1]);
    // A marker that was never added must leave the list alone and must not be deleted, since it
    // lives on the stack.
    c_scene_position_marker stranger;
    positions.remove_marker(&stranger);
    EXPECT_EQ(2u, positions.markers.count());

    positions.collect_effect_areas();
    ASSERT_EQ(1u, positions.wind_areas.count());
    // The collected wind list refers to this area, so its entry has to go too, or get_wind_weight
    // would go on reading it.
    positions.remove_linear_area(linear);
    EXPECT_EQ(0u, positions.linear_areas.count());
    EXPECT_EQ(0u, positions.wind_areas.count()) << "no wind area outlives its area";
    EXPECT_EQ(0.0f, positions.get_wind_weight(5, 6));
    positions.remove_horizontal_area(flat);
    EXPECT_EQ(0u, positions.horizontal_areas.count());

    c_scene_position empty;
    // Set to 0 so that the FLT_MAX below proves the pick writes the distance even when it finds
    // nothing.
    distance_sq = 0;
    EXPECT_EQ(nullptr, empty.pick_marker(down, distance_sq));
    EXPECT_EQ(FLT_MAX, distance_sq);
    EXPECT_EQ(nullptr, empty.pick_linear_area(down, distance_sq));
    EXPECT_EQ(nullptr, empty.pick_horizontal_area(down, distance_sq));
}

TEST(c_scene_position, clear_leaves_nothing_of_the_level_behind)
{
    mm_unit_context unit;
    c_scene_position positions;
    positions.add_marker(mm_string("m"), 0, 0, 0);
    add_area(positions, "wind");
    add_box(positions, "splash", {0, 0, 0}, {1, 1, 1});
    positions.add_trigger(mm_string("m"), 1);
    positions.collect_effect_areas();
    // The order up to here matters: the trigger needs marker "m", and a splash needs a collected
    // emitter in view. Each list then holds one entry for clear to remove.
    positions.update_splashes(mm_array<mm_plane>());
    positions.add_flipbook(1, 1, &unit.context, nullptr, mm_transform());

    positions.clear();
    EXPECT_EQ(0u, positions.markers.count() + positions.linear_areas.count() + positions.horizontal_areas.count() +
                      positions.triggers.count() + positions.wind_areas.count() + positions.splash_emitters.count() +
                      positions.splash_particles.count() + positions.flipbooks.count());
    // Capacity 0 shows that the storage was released, not just that the count was reset.
    EXPECT_EQ(0u, positions.splash_emitters.capacity());
}

TEST(c_scene_position, the_editor_draws_markers_as_axis_crosses_and_areas_as_boxes_in_their_colours)
{
    mm_unit_context unit;
    draw_recorder recorder;
    unit.context.current_camera = &recorder.camera;

    c_scene_position markers;
    c_scene_position_marker* turned = markers.add_marker(mm_string("turned"), 1, 2, 3);
    // A quarter turn makes the marker's x axis run along z, from z 4 to z 2, so the first expected
    // line shows that the cross follows the rotation.
    turned->transform.rotation = mm_mat3_rotation_y(1.5707964f); // x onto -z
    c_scene_position_marker* chosen = markers.add_marker(mm_string("chosen"), 5, 0, 0);
    // The second argument is the selected marker. Its three lines are all 0xffffffff, while an
    // unselected cross has one colour per axis.
    markers.draw_editor(&unit.context, chosen, nullptr, nullptr);
    ASSERT_EQ(6u, recorder.lines.size());
    const struct {
        mm_vec3 from, to;
        uint32_t colour;
    } crosses[] = {
        {{1, 2, 4}, {1, 2, 2}, 0xff0000ff}, {{1, 1, 3}, {1, 3, 3}, 0xff00ff00}, {{0, 2, 3}, {2, 2, 3}, 0xffff0000},
        {{4, 0, 0}, {6, 0, 0}, 0xffffffff}, {{5, -1, 0}, {5, 1, 0}, 0xffffffff}, {{5, 0, -1}, {5, 0, 1}, 0xffffffff},
    };
    for (size_t i = 0; i < 6; ++i) {
        const recorded_line& line = recorder.lines[i];
        EXPECT_EQ(crosses[i].colour, line.colour) << "line " << i;
        // Compared with a tolerance, because a rotation by a rounded quarter turn leaves tiny
        // non-zero sines and cosines.
        for (const auto& [got, want] : {std::pair{line.from, crosses[i].from}, std::pair{line.to, crosses[i].to}}) {
            EXPECT_NEAR(want.x, got.x, 1e-5f) << "line " << i;
            EXPECT_NEAR(want.y, got.y, 1e-5f) << "line " << i;
            EXPECT_NEAR(want.z, got.z, 1e-5f) << "line " << i;
        }
    }

    // Without this the crosses would still be among the lines that boxes() works from.
    recorder.lines.clear();
    c_scene_position areas;
    areas.add_linear_area(mm_string("plain"), 0, 0, 0);
    c_scene_position_linear_area* picked_linear = areas.add_linear_area(mm_string("picked"), 10, 0, 0);
    c_scene_position_horizontal_area* picked_flat = areas.add_horizontal_area(mm_string("picked"), 0, 5, 0);
    areas.add_horizontal_area(mm_string("plain"), 20, 5, 0);
    areas.draw_editor(&unit.context, nullptr, picked_linear, picked_flat);
    const std::vector<recorded_box> boxes = recorder.boxes();
    // Linear areas come first with two boxes each, inner before outer, then one box per horizontal
    // area: 2 * 2 + 2 = 6.
    ASSERT_EQ(6u, boxes.size());
    const uint32_t colours[6] = {0xff8888ff, 0xff88ffff, 0xff0000ff, 0xff00ffff, 0xffff88ff, 0xffff00ff};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(colours[i], boxes[i].colour) << "box " << i;
    EXPECT_EQ(8.0f, boxes[3].min.x) << "the picked area's outer box";
    EXPECT_EQ(12.0f, boxes[3].max.x);
    EXPECT_EQ(2.0f, boxes[4].max.z) << "the picked horizontal area";

    recorder.lines.clear();
    // The lines were cleared just before, so an empty list proves that drawing without a camera is
    // a quiet no-op.
    unit.context.current_camera = nullptr;
    areas.draw_editor(&unit.context, nullptr, nullptr, nullptr);
    EXPECT_TRUE(recorder.lines.empty()) << "nothing without a camera";
}
