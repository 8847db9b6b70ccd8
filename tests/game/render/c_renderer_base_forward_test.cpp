// The forward frame collection over small scenes built in code: the height
// order of lit geometry, which lights and shadow maps each record carries,
// what is collected regardless of the view, the spot casters and the torch
// placement.
#include "game/render/c_renderer_base_forward.h"
#include "tests/game/render/c_renderer_forward_probe_fixture.h"
#include "tests/game/render/c_renderer_lit_scene_fixture.h"
#include "game/render/c_renderer_place_torch.h"
#include "game/world/c_scene.h"
#include "game/world/c_scene_mesh_instance.h"
#include "game/world/c_scene_mesh_part.h"
#include "tests/game/world/c_world_fixture.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_render_target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

const float VIEW_ASPECT = 1280.0f / 720.0f;

// Each test sizes its own scene: SetUp writes the scene files and sets the view, and a test that
// needs a full scene calls build and then prepare_frame. The first two tests call add_lit_items
// directly and build nothing.
class c_renderer_forward_collection : public c_world_test {
protected:
    void SetUp() override
    {
        c_world_test::SetUp();
        context()->aspect = VIEW_ASPECT;
        // The renderer gets its dummy target from the fixture, so unused shadow slots can be
        // recognised by address. The target is declared before the renderer and therefore outlives
        // it.
        renderer.dummy_shadow_target = &dummy;
        c_renderer_write_lit_scene_files();
        c_renderer_lit_scene_view(view, VIEW_ASPECT);
    }

    void build(const c_renderer_lit_scene_size& size) { c_renderer_build_lit_scene(context(), &scene, size); }

    // Compares addresses, so a null slot counts as a failure just as another light's map does.
    bool all_dummy(const c_renderer_forward_light_set& lights) const
    {
        for (mm_render_target* target : lights.shadow_textures) {
            if (target != &dummy)
                return false;
        }
        return true;
    }

    static bool holds_no_light(const c_renderer_forward_light_set& lights)
    {
        for (const c_renderer_forward_omni_slot& slot : lights.omnis) {
            if (slot.range != 0.0f || slot.relevance != 0.0f)
                return false;
        }
        for (const c_renderer_forward_spot_slot& slot : lights.spots) {
            if (slot.range != 0.0f || slot.relevance != 0.0f)
                return false;
        }
        return true;
    }

    mm_render_target dummy{mm_render_target::KIND_DEPTH, 32, 32};
    c_renderer_forward_probe renderer;
    c_scene scene;
    mm_camera_perspective view;
};


} // namespace

// Parts given in query order; the list comes out by the raw bits of each
// part's bounds_min.z, so negative heights follow every positive one.
TEST_F(c_renderer_forward_collection, lit_geometry_is_ordered_by_the_raw_height_bits_keeping_query_order_on_ties)
{
    // Read as unsigned integers, the float bits rise with the value for positive numbers, and the
    // sign bit puts negatives above them all. So 0.5 (0x3F000000) comes before 2 (0x40000000), and
    // -1 (0xBF800000) comes last, which gives query positions 2, 0, 1. Among negatives the order
    // is reversed: -0.5 precedes -4.
    const struct {
        const char* name;
        std::vector<float> heights;
        std::vector<int> order; // query positions, as listed
    } cases[] = {
        {"2, -1, 0.5", {2.0f, -1.0f, 0.5f}, {2, 0, 1}},
        {"equal heights keep their order", {1.0f, 1.0f, 0.25f, 1.0f}, {2, 0, 1, 3}},
        {"the most negative last", {-0.5f, -4.0f, 0.0f, 3.0f}, {2, 3, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t n = c.heights.size();
        std::unique_ptr<c_scene_mesh_part[]> parts(new c_scene_mesh_part[n]);
        // The query holds plain pointers, so the instances are allocated at full size at once;
        // growing the vector later could move them.
        std::vector<c_scene_mesh_instance> instances(n);
        std::vector<const c_scene_mesh_instance*> query;
        std::vector<std::unique_ptr<mm_render_buffer>> buffers;
        for (size_t i = 0; i < n; ++i) {
            // Each part has its own buffer, whose address later tells which part an output item
            // came from.
            buffers.emplace_back(new mm_render_buffer(1, 0, 0));
            parts[i].buffer = buffers[i].get();
            parts[i].bounds_min = {0.0f, 0.0f, c.heights[i]};
            parts[i].bounds_max = {1.0f, 1.0f, c.heights[i] + 1.0f};
            instances[i].part = &parts[i];
            query.push_back(&instances[i]);
        }
        c_renderer_base_forward::lit_list out;
        renderer.add_lit_items(query.data(), uint32_t(n), out, {}, {});
        ASSERT_EQ(n, out.count());
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(buffers[size_t(c.order[i])].get(), out[uint32_t(i)].buffer) << "position " << i;
    }
}

// The part sits at the origin, its placement 100 units away: the omni beside
// the part's own box lights it, one beside the placed box does not.
TEST_F(c_renderer_forward_collection, a_placed_part_is_lit_by_its_own_untransformed_box)
{
    mm_render_buffer buffer(1, 0, 0);
    c_scene_mesh_part part;
    part.buffer = &buffer;
    part.bounds_min = {0.0f, 0.0f, 0.0f};
    part.bounds_max = {1.0f, 1.0f, 1.0f};
    c_scene_mesh_instance instance;
    instance.part = &part;
    instance.transform.position = {100.0f, 0.0f, 0.0f};
    instance.bounds_min = {100.0f, 0.0f, 0.0f};
    instance.bounds_max = {101.0f, 1.0f, 1.0f};
    const c_scene_mesh_instance* query[1] = {&instance};

    // Each omni's rectangle covers one of the two boxes only.
    c_scene_light_omni near_part;
    near_part.position = {3.0f, 0.5f, 0.5f};
    // The first two numbers are the x range. -5 to 5 takes in the part's own box at 0 to 1 but
    // misses the placed one at 100 to 101, and 95 to 105 does the reverse.
    const float part_bounds[4] = {-5.0f, 5.0f, -5.0f, 5.0f};
    c_scene_light_omni near_placed;
    near_placed.position = {103.0f, 0.5f, 0.5f};
    const float placed_bounds[4] = {95.0f, 105.0f, -5.0f, 5.0f};
    for (int k = 0; k < 4; ++k) {
        near_part.bounds[k] = part_bounds[k];
        near_placed.bounds[k] = placed_bounds[k];
    }
    // Lists the omni of the placed box first. Were the placed box used, the item's first slot
    // would show x 103 instead of 3.
    c_renderer_base_forward::omni_list omnis;
    *omnis.add() = &near_placed;
    *omnis.add() = &near_part;

    c_renderer_base_forward::lit_list out;
    renderer.add_lit_items(query, 1, out, {}, omnis);
    ASSERT_EQ(1u, out.count());
    // The placement still reaches the item; only the choice of lights ignores it.
    EXPECT_EQ(100.0f, out[0].transform.position.x);
    EXPECT_EQ(3.0f, out[0].lights.omnis[0].position.x);
    EXPECT_EQ(0.0f, out[0].lights.omnis[1].range) << "only one omni reaches the part's box";
}

TEST_F(c_renderer_forward_collection, without_a_visible_spot_every_lit_item_binds_the_dummy_shadow_map)
{
    c_renderer_lit_scene_size size;
    size.spots = 0;
    build(size);
    // A spot behind the view, shining away from it.
    c_scene_light_spot* behind = scene.lights.add_spot(20.0f, 1.0f, context());
    behind->camera.position = {0.0f, 14.0f, -80.0f};
    // Negating the x and z rows together is a half turn about y. Flipping only the z row would
    // mirror the basis instead of turning it.
    behind->camera.rotation.rows[0] = {-1.0f, 0.0f, 0.0f};
    behind->camera.rotation.rows[2] = {0.0f, 0.0f, -1.0f};

    c_renderer_forward_frame frame;
    renderer.prepare_frame(context(), &scene, &view, frame);
    EXPECT_EQ(0u, frame.spots.count());
    // Both lists must hold something, or the loop over them would pass without checking a single
    // item.
    ASSERT_LT(0u, frame.opaque.count());
    ASSERT_LT(0u, frame.alpha.count());
    for (const c_renderer_base_forward::lit_list* list : {&frame.opaque, &frame.alpha}) {
        for (uint32_t i = 0; i < list->count(); ++i)
            EXPECT_TRUE(all_dummy((*list)[i].lights)) << "item " << i;
    }
    for (uint32_t i = 0; i < frame.models.count(); ++i)
        EXPECT_TRUE(all_dummy(frame.models[i].lights));
}

TEST_F(c_renderer_forward_collection, a_lift_beside_a_bright_omni_gets_no_light_and_dummy_shadow_maps)
{
    c_renderer_lit_scene_size size;
    build(size);
    mm_render_buffer cables(1, 0, 0);
    c_scene_lift* lift = scene.machinery.add_lift();
    lift->cables.buffer = &cables;
    c_scene_light_omni* bright = scene.lights.add_omni(context());
    bright->position = {0.5f, 0.5f, 0.5f};
    bright->intensity = 100.0f;

    c_renderer_forward_frame frame;
    renderer.prepare_frame(context(), &scene, &view, frame);
    // The buffer address identifies the cables in the list. The pointer stays valid because the
    // frame is not changed after this.
    const c_renderer_forward_lit_item* cable_item = nullptr;
    for (uint32_t i = 0; i < frame.opaque.count(); ++i) {
        if (frame.opaque[i].buffer == &cables)
            cable_item = &frame.opaque[i];
    }
    ASSERT_NE(nullptr, cable_item);
    EXPECT_TRUE(holds_no_light(cable_item->lights));
    EXPECT_TRUE(all_dummy(cable_item->lights));
    EXPECT_EQ(nullptr, cable_item->alpha);
    // The scene belongs to the fixture and outlives this function, so the lift has to go while the
    // local buffer it points to still exists.
    scene.machinery.clear();
}

// Coins are not culled; a shroud is collected whatever the owner draws; the
// shroud comes before the cut geometry.
TEST_F(c_renderer_forward_collection, a_lit_coin_off_screen_and_the_shroud_are_collected)
{
    c_renderer_lit_scene_size size;
    size.coins = 3;
    build(size);
    scene.coins[0].transform.position = {0.0f, 0.0f, -500.0f}; // behind the view
    // The only coin left out: of three, the far one and the lit one must remain, which makes the
    // count of 2 below.
    scene.coins[1].lit = false;
    scene.coins[2].lit = true;

    c_renderer_forward_frame frame;
    renderer.prepare_frame(context(), &scene, &view, frame);
    uint32_t coins = 0;
    for (uint32_t i = 0; i < frame.additive.count(); ++i)
        coins += frame.additive[i].texture == renderer.coin_texture && frame.additive[i].buffer == renderer.coin_quad;
    EXPECT_EQ(2u, coins);
    // Coin 0 leads the additive list, which shows that the coin at z -500 was kept.
    EXPECT_EQ(-500.0f, frame.additive[0].transform.position.z);

    ASSERT_EQ(2u, frame.cut.count());
    // Loading the room by name must give the same model the scene uses, since the checks below
    // compare buffer addresses.
    const c_scene_mesh_model* room = scene.meshes.load_mmm(context(), mm_string("kit/room.mmm"));
    EXPECT_EQ(room->parts[8][0]->buffer, frame.cut[0].buffer) << "the shroud first";
    EXPECT_EQ(room->parts[1][0]->buffer, frame.cut[1].buffer);
}

TEST_F(c_renderer_forward_collection, a_door_outside_the_view_casts_the_shadow_of_a_spot_that_sees_it)
{
    c_renderer_lit_scene_size size;
    // No spots from the builder, so the one added below is frame.spots[0].
    size.spots = 0;
    build(size);
    c_scene_door_object* door = scene.doors.doors[0];
    door->transform.position = {0.0f, 14.0f, -80.0f};
    // Has to follow the move, because the leaf is placed from the door's transform.
    door->place_leaf();
    // In front of the view, looking back at the door.
    c_scene_light_spot* spot = scene.lights.add_spot(30.0f, 1.0f, context());
    // The door is 25 units away along -z, less than the 30 given to add_spot.
    spot->camera.position = {0.0f, 14.0f, -55.0f};
    spot->camera.rotation.rows[0] = {-1.0f, 0.0f, 0.0f};
    spot->camera.rotation.rows[2] = {0.0f, 0.0f, -1.0f};

    c_renderer_forward_frame frame;
    renderer.prepare_frame(context(), &scene, &view, frame);
    for (uint32_t i = 0; i < frame.opaque.count(); ++i)
        EXPECT_NE(door->leaf_buffer, frame.opaque[i].buffer) << "the door is not in the view";
    ASSERT_EQ(1u, frame.spots.count());
    EXPECT_EQ(5u, frame.spots[0].planes.count());
    // Collecting casters is a separate step after prepare_frame. It selects for the spot and not
    // for the camera, so a door missing from frame.opaque can still be listed.
    renderer.collect_casters(&scene, frame.spots[0]);
    bool cast = false;
    for (uint32_t i = 0; i < frame.spots[0].opaque_casters.count(); ++i)
        cast = cast || frame.spots[0].opaque_casters[i].buffer == door->leaf_buffer;
    EXPECT_TRUE(cast);
}

// With the animation clock at 0 the sway is -0.25 facing +x and +0.25 facing
// -x; the sign mirrors the turn of the z axis.
TEST_F(c_renderer_forward_collection, the_torch_turns_with_the_facing_and_its_sign)
{
    c_renderer_lit_scene_size size;
    size.torches = 1;
    build(size);
    c_scene_character_object* bearer = scene.characters.objects.head()->payload;
    bearer->anim_clock = 0;
    bearer->visual.beam_transform.position = {1.0f, 2.0f, 3.0f};
    const float c = std::cos(0.25f);
    const float s = std::sin(0.25f);
    // Facing picks the sign of the sway, and the sign argument affects only row 2. Facing -x with
    // sign 1 gives row 2 as (s, 0, c), about (0.247, 0, 0.969); sign -1 negates it to (-s, 0, -c)
    // and leaves row 0 unchanged. The basis is then mirrored, not just turned.
    const struct {
        bool facing;
        float sign;
        mm_vec3 row0;
        mm_vec3 row2;
    } cases[] = {
        {true, 1.0f, {c, 0.0f, s}, {-s, 0.0f, c}},
        {false, -1.0f, {c, 0.0f, -s}, {-s, 0.0f, -c}},
        {false, 1.0f, {c, 0.0f, -s}, {s, 0.0f, c}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.facing ? "facing +x" : "facing -x");
        SCOPED_TRACE(k.sign);
        c_renderer_place_torch(context(), bearer, k.facing, k.sign);
        const mm_mat3& r = bearer->torch_spot->camera.rotation;
        EXPECT_FLOAT_EQ(k.row0.x, r.rows[0].x);
        EXPECT_FLOAT_EQ(k.row0.z, r.rows[0].z);
        EXPECT_FLOAT_EQ(1.0f, r.rows[1].y);
        EXPECT_FLOAT_EQ(k.row2.x, r.rows[2].x);
        EXPECT_FLOAT_EQ(k.row2.z, r.rows[2].z);
        // The beam position (1, 2, 3) reaches both lights: z is read from the spot and y from the
        // glow.
        EXPECT_EQ(3.0f, bearer->torch_spot->camera.position.z);
        EXPECT_EQ(2.0f, bearer->torch_glow->position.y);
    }
    // The frame places it by the walker's facing with the matching sign.
    bearer->walker.facing = false;
    c_renderer_forward_frame frame;
    renderer.prepare_frame(context(), &scene, &view, frame);
    // The last case above left +c here, so -c can only come from prepare_frame placing the torch
    // again with sign -1.
    EXPECT_FLOAT_EQ(-c, bearer->torch_spot->camera.rotation.rows[2].z);
}
