// Which lights a forward-lit object keeps: the slot rule of a light set, and
// the ranking by box and by sphere against spots and omnis.
#include "game/render/c_renderer_forward_light_set.h"
#include "tests/game/render/c_renderer_forward_probe_fixture.h"
#include "game/world/lights/c_scene_light_omni.h"
#include "game/world/lights/c_scene_light_spot.h"
#include "tests/game/world/c_world_fixture.h"
#include "engine/gpu/mm_render_target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// NaN equals nothing, itself included, so expectations of NONE go through isnan; as an offered
// rank it fails the comparison that would let it in.
const float NONE = std::numeric_limits<float>::quiet_NaN(); // "no slot may hold this light"

// Wide enough that the rectangle is never what keeps a light of these tests out.
const float WIDE_BOUNDS[4] = {-1000.0f, 1000.0f, -1000.0f, 1000.0f};

std::vector<float> omni_relevances(const c_renderer_forward_light_set& set)
{
    std::vector<float> out;
    for (const c_renderer_forward_omni_slot& slot : set.omnis)
        out.push_back(slot.relevance);
    return out;
}

} // namespace

TEST(c_renderer_forward_light_set, a_fresh_set_holds_no_light_and_no_shadow_map)
{
    mm_render_target map(mm_render_target::KIND_DEPTH, 1, 1);
    c_renderer_forward_light_set set;
    // One field each in a spot slot, a shadow slot and an omni slot, at different indices, so
    // clear_slots is seen to reach past slot 0.
    set.spots[2].fov = 1.0f;
    set.shadow_textures[1] = &map;
    set.omnis[3].relevance = 7.0f;
    set.clear_slots();
    for (const c_renderer_forward_light_set& s : {c_renderer_forward_light_set(), set}) {
        for (const c_renderer_forward_omni_slot& slot : s.omnis) {
            EXPECT_EQ(0.0f, slot.range);
            EXPECT_EQ(0.0f, slot.relevance);
            EXPECT_EQ(1.0f, slot.bounds[3]);
        }
        for (uint32_t k = 0; k < c_renderer_forward_light_set::SPOT_SLOTS; ++k) {
            EXPECT_EQ(0.0f, s.spots[k].fov);
            EXPECT_EQ(0.0f, s.spots[k].max_range);
            EXPECT_EQ(0.0f, s.spots[k].relevance);
            EXPECT_EQ(1.0f, s.spots[k].world_to_light.m[15]);
            EXPECT_EQ(nullptr, s.shadow_textures[k]);
        }
    }
}

// Offers in order; the set keeps the highest, the first of equal weakest
// slots is the one replaced, and only a strictly higher rank replaces it.
TEST(c_renderer_forward_light_set, offering_omnis_keeps_the_highest_ranked)
{
    const struct {
        const char* name;
        std::vector<float> offered;
        std::vector<float> kept;
    } cases[] = {
        {"nine ranked 1 to 9: the ninth replaces the first", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 2, 3, 4, 5, 6, 7, 8}},
        {"a rank equal to the weakest changes nothing", {1, 2, 3, 4, 5, 6, 7, 8, 1}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"eight at 5 and one at 6: slot 0 goes", {5, 5, 5, 5, 5, 5, 5, 5, 6}, {6, 5, 5, 5, 5, 5, 5, 5}},
        {"the weakest later slot goes first", {4, 3, 5, 5, 5, 5, 5, 5, 6}, {4, 6, 5, 5, 5, 5, 5, 5}},
        {"nothing of rank 0 or below enters an empty set", {0, -3, NONE}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // While the set has empty slots of rank 0, these are the weakest and fill from slot 0 up,
    // which is why eight offers keep their order. In the first case 9 then finds 1 as the lowest
    // and takes slot 0; in the fourth the lowest is 3, so 6 goes to slot 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c_renderer_forward_light_set set;
        for (float relevance : c.offered)
            set.offer_omni(10.0f, {relevance, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, relevance, WIDE_BOUNDS);
        EXPECT_EQ(c.kept, omni_relevances(set));
    }
}

TEST(c_renderer_forward_light_set, a_slot_zero_that_is_not_a_number_reads_as_a_million)
{
    c_renderer_forward_light_set set;
    // The search for the weakest starts from slot 0, whose NaN counts as 1,000,000. The others
    // hold 2,000,000, so none is lower and slot 0 is picked; 5 > NaN is false, and the offer is
    // dropped.
    set.omnis[0].relevance = NONE;
    for (uint32_t k = 1; k < 8; ++k)
        set.omnis[k].relevance = 2000000.0f;
    // Every later slot is above the cap, so slot 0 is the weakest, and a NaN
    // slot is never beaten.
    set.offer_omni(1.0f, {}, {}, 5.0f, WIDE_BOUNDS);
    EXPECT_TRUE(std::isnan(set.omnis[0].relevance));
    // Now 3 is below the million, so slot 4 is the weakest, and 5 > 3 replaces it.
    set.omnis[4].relevance = 3.0f;
    set.offer_omni(1.0f, {}, {}, 5.0f, WIDE_BOUNDS);
    EXPECT_EQ(5.0f, set.omnis[4].relevance);
}

TEST(c_renderer_forward_light_set, a_spot_takes_its_shadow_map_into_the_slot_it_displaces)
{
    c_renderer_forward_light_set set;
    mm_render_target maps[5] = {{0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}};
    // The first four fill slots 0 to 3 in order. The fifth, of rank 2, beats only the 1 in slot 1,
    // and its map has to move in with it while slot 0 keeps its own.
    const float relevances[5] = {3.0f, 1.0f, 4.0f, 5.0f, 2.0f};
    for (int i = 0; i < 5; ++i)
        set.offer_spot(30.0f, {}, {0.0f, 0.0f, 1.0f}, 1.0f, {}, 8.0f, relevances[i], &maps[i], mm_mat4());
    EXPECT_EQ(2.0f, set.spots[1].relevance);
    EXPECT_EQ(&maps[4], set.shadow_textures[1]);
    EXPECT_EQ(&maps[0], set.shadow_textures[0]);
    EXPECT_EQ(8.0f, set.spots[1].max_range) << "the slot keeps min(range, max_range)";
    EXPECT_EQ(30.0f, set.spots[1].range);
}

namespace {

class c_renderer_forward_light_choice : public c_world_test {
protected:
    enum shape_t { BOX, SPHERE };
    enum light_t { OMNI, SPOT };

    void SetUp() override
    {
        c_world_test::SetUp();
        // Slots that no spot takes are given this map, so it has to be set before lights are
        // chosen.
        renderer.dummy_shadow_target = &dummy;
    }

    // One light of range 10 at position, offered to a box or a sphere; the
    // relevance of the slot it took, or NaN when it took none.
    float rank(light_t light, const mm_vec3& position, float intensity, shape_t shape, const mm_aabb& box,
               const mm_vec3& centre, float radius, const float bounds[4] = WIDE_BOUNDS)
    {
        c_renderer_base_forward::spot_list spots;
        c_renderer_base_forward::omni_list omnis;
        // The lists hold plain pointers, so the lights are owned here and stay alive until the
        // choice and the checks after it are done.
        std::unique_ptr<c_scene_light_spot> spot;
        std::unique_ptr<c_scene_light_omni> omni;
        if (light == SPOT) {
            spot.reset(new c_scene_light_spot(context(), 10.0f, 1.0f));
            spot->camera.position = position;
            spot->intensity = intensity;
            spots.add()->spot = spot.get(); // no planes: the spot sees everything
        } else {
            omni.reset(new c_scene_light_omni);
            omni->position = position;
            omni->range = 10.0f;
            omni->intensity = intensity;
            for (int i = 0; i < 4; ++i)
                omni->bounds[i] = bounds[i];
            *omnis.add() = omni.get();
        }
        c_renderer_forward_light_set set;
        if (shape == BOX)
            renderer.choose_lights_for_box(box, set, spots, omnis);
        else
            renderer.choose_lights_for_sphere(centre, radius, set, spots, omnis);
        // No shadow slot may stay null after a choice: each holds the dummy map or the offered
        // spot's own.
        for (mm_render_target* target : set.shadow_textures)
            EXPECT_TRUE(target == &dummy || (spot && target == spot->shadow_target));
        const float relevance = light == SPOT ? set.spots[0].relevance : set.omnis[0].relevance;
        const float range = light == SPOT ? set.spots[0].range : set.omnis[0].range;
        // Every light offered here has range 10, so a range of 0 means that the slot is still
        // empty.
        return range == 0.0f ? NONE : relevance;
    }

    mm_render_target dummy{mm_render_target::KIND_DEPTH, 32, 32};
    c_renderer_forward_probe renderer;
};

} // namespace

TEST_F(c_renderer_forward_light_choice, lights_rank_by_distance_to_the_box_or_sphere_centre)
{
    // A box centred on (0, 0, 1) and a sphere of radius 1 at the same place;
    // a box sitting at height 8 has its centre at (0, 0, 9).
    const mm_aabb box = {{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 2.0f}};
    // Same size as box and raised by 8. The spot offered to it is again 5 from the centre, so the
    // height is the only thing that changes.
    const mm_aabb high_box = {{-1.0f, -1.0f, 8.0f}, {1.0f, 1.0f, 10.0f}};
    const mm_vec3 c = {0.0f, 0.0f, 1.0f};
    // The second number is the rectangle's upper x. At -1 it meets the box's lower x of -1 and
    // counts as touching; -1.001 leaves a gap.
    const float edge_bounds[4] = {-20.0f, -1.0f, -20.0f, 20.0f};
    const float short_bounds[4] = {-20.0f, -1.001f, -20.0f, 20.0f};
    // With range 10, a box ranks a light at distance d by 100 - 100 / (d x d), times the
    // intensity: 5 gives 96, 3 gives about 88.9, and 0.5 gives -300, too low to enter. A sphere
    // ranks spots by 100 - d x d / 100 instead, so a spot at its centre gets the full 100 where a
    // box refuses it.
    const struct {
        const char* name;
        light_t light;
        mm_vec3 position;
        float intensity;
        shape_t shape;
        mm_aabb box;
        const float* bounds;
        float expected; // NaN: not chosen
    } cases[] = {
        {"omni 0.5 from a box centre ranks -300", OMNI, {0.5f, 0.0f, 1.0f}, 1.0f, BOX, box, WIDE_BOUNDS, NONE},
        {"omni 5 from a box centre ranks 96", OMNI, {5.0f, 0.0f, 1.0f}, 1.0f, BOX, box, WIDE_BOUNDS, 96.0f},
        {"intensity scales the rank", OMNI, {5.0f, 0.0f, 1.0f}, 2.0f, BOX, box, WIDE_BOUNDS, 192.0f},
        {"omni at a box centre", OMNI, c, 1.0f, BOX, box, WIDE_BOUNDS, NONE},
        {"omni at a sphere centre", OMNI, c, 1.0f, SPHERE, box, WIDE_BOUNDS, NONE},
        {"spot at a box centre", SPOT, c, 1.0f, BOX, box, WIDE_BOUNDS, NONE},
        {"spot at a sphere centre ranks 100", SPOT, c, 1.0f, SPHERE, box, WIDE_BOUNDS, 100.0f},
        {"spot 5 from a sphere centre ranks 99.75", SPOT, {0.0f, 5.0f, 1.0f}, 1.0f, SPHERE, box, WIDE_BOUNDS,
         99.75f},
        {"spot 5 from a box centre ranks 96", SPOT, {0.0f, 5.0f, 1.0f}, 1.0f, BOX, box, WIDE_BOUNDS, 96.0f},
        {"no spot for a box at height 8", SPOT, {0.0f, 5.0f, 9.0f}, 1.0f, BOX, high_box, WIDE_BOUNDS, NONE},
        {"a rectangle ending at the box's min x touches it", OMNI, {-3.0f, 0.0f, 1.0f}, 1.0f, BOX, box, edge_bounds,
         100.0f - 100.0f / 9.0f},
        {"one just short of it does not", OMNI, {-3.0f, 0.0f, 1.0f}, 1.0f, BOX, box, short_bounds, NONE},
        {"an omni above the box's height span", OMNI, {5.0f, 0.0f, 12.5f}, 1.0f, BOX, box, WIDE_BOUNDS, NONE},
        {"an omni out of reach of a sphere", OMNI, {11.0f, 0.0f, 1.0f}, 1.0f, SPHERE, box, WIDE_BOUNDS, NONE},
    };
    // In the last case the omni is 11 from the centre, exactly its range of 10 plus the radius of
    // 1, and is not chosen: just touching the sphere is not enough.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const mm_vec3 centre = {(k.box.min.x + k.box.max.x) / 2, (k.box.min.y + k.box.max.y) / 2,
                                (k.box.min.z + k.box.max.z) / 2};
        const float got = rank(k.light, k.position, k.intensity, k.shape, k.box, centre, 1.0f, k.bounds);
        // EXPECT_FLOAT_EQ fails for NaN even against NaN, so a light that is not chosen needs its
        // own branch.
        if (std::isnan(k.expected))
            EXPECT_TRUE(std::isnan(got)) << got;
        else
            EXPECT_FLOAT_EQ(k.expected, got);
    }
    // The sphere at the high box's place still takes the spot.
    EXPECT_FLOAT_EQ(100.0f - 25.0f / 100.0f,
                    rank(SPOT, {0.0f, 5.0f, 9.0f}, 1.0f, SPHERE, high_box, {0.0f, 0.0f, 9.0f}, 1.0f));
}

TEST_F(c_renderer_forward_light_choice, a_spot_reaches_a_box_unless_one_plane_has_it_all_behind)
{
    c_renderer_forward_draw_lists spot;
    const mm_aabb box = {{0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}};
    EXPECT_TRUE(c_renderer_base_forward::spot_touches_box(spot, box)) << "no planes";
    mm_plane* plane = spot.planes.add();
    plane->normal = {1.0f, 0.0f, 0.0f};
    // The corner farthest along the normal decides, by comparing its dot product with d. For +x
    // that corner has x = 2: against d = 2 it still touches, against 2.5 it does not.
    plane->d = 2.0f;
    EXPECT_TRUE(c_renderer_base_forward::spot_touches_box(spot, box)) << "the far corner on the plane";
    plane->d = 2.5f;
    EXPECT_FALSE(c_renderer_base_forward::spot_touches_box(spot, box));
    // The same plane is turned round in place. Along -x the farthest corner is the one with x = 0,
    // so the product is 0: enough for d = 0, too little for 0.5.
    plane->normal = {-1.0f, 0.0f, 0.0f};
    plane->d = 0.0f;
    EXPECT_TRUE(c_renderer_base_forward::spot_touches_box(spot, box)) << "the min corner counts for -x";
    plane->d = 0.5f;
    EXPECT_FALSE(c_renderer_base_forward::spot_touches_box(spot, box));
}
