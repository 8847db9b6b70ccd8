/*
 * Follows a muzzle flash from spawn to retirement without drawing it. A spawn adds a quad to the
 * flash list and an omni light to the light set given to init; update ages the flashes and removes
 * each old one with its light. The tests look into the resource queue to see that the buffers go
 * as well.
 */
#include "tests/game/world/c_scene_character_files_fixture.h"
#include "game/world/c_scene_character_visual.h"
#include "game/world/lights/c_scene_light.h"
#include "game/world/c_scene_muzzle_flash.h"
#include "tests/game/world/c_world_fixture.h"
#include "engine/model/mm_model.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/gpu/mm_texture.h"

#include <gtest/gtest.h>

namespace {

// Adds a light set and a flash list to the world fixture, already connected through init.
class c_scene_muzzle_flash_test : public c_world_test {
protected:
    void SetUp() override
    {
        // Has to come first, as init needs the context that the base class sets up.
        c_world_test::SetUp();
        testing::internal::CaptureStdout();
        flashes.init(context(), &lights);
        testing::internal::GetCapturedStdout();
    }

    // Whether the resource queue still holds resource anywhere.
    bool queue_holds(const mm_resource* resource) const
    {
        const mm_resource_queue<mm_resource>& queue = unit.context.resource_queue;
        for (const mm_resource_queue<mm_resource>::list* l : {&queue.pending_loads, &queue.pending_releases}) {
            for (auto* n = l->head(); n; n = n->next) {
                if (n->payload == resource)
                    return true;
            }
        }
        // The cast only satisfies the parameter type of find; the resource is not changed.
        return queue.loaded.find(const_cast<mm_resource*>(resource)) != nullptr;
    }

    // Updates wait in a list of their own that queue_holds does not search, so a deleted buffer
    // has to be checked for in both.
    bool update_queued(const mm_resource* resource) const
    {
        for (auto* n = unit.context.resource_queue.pending_updates.head(); n; n = n->next) {
            if (n->payload == resource)
                return true;
        }
        return false;
    }

    static mm_transform muzzle_at(float x, float y, float z)
    {
        mm_transform t;
        t.position = {x, y, z};
        return t;
    }

    // Declared before flashes, which keeps a pointer to it, and so destroyed after it.
    c_scene_light lights;
    c_scene_muzzle_flash flashes;
};

} // namespace

TEST_F(c_scene_muzzle_flash_test, init_queues_the_program_and_takes_the_flash_texture)
{
    ASSERT_NE(nullptr, flashes.program);
    EXPECT_TRUE(queue_holds(flashes.program));
    EXPECT_EQ(flashes.program, flashes.material.program);
    EXPECT_EQ(flashes.program, flashes.material.program_color_texture);
    EXPECT_EQ(context()->find_texture(mm_file_system::ROOT_CONTENT, "textures/particles/muzzle.bmp"),
              flashes.material.texture);
    // Without this check, the comparison above would also pass if both sides were null.
    EXPECT_NE(nullptr, flashes.material.texture);
    EXPECT_EQ(&lights, flashes.light_set);
}

TEST_F(c_scene_muzzle_flash_test, two_shots_in_a_step_flash_and_light_until_the_next_step)
{
    flashes.spawn(context(), muzzle_at(1, 2, 3));
    flashes.spawn(context(), muzzle_at(-4, 0.5f, 0));
    ASSERT_EQ(2u, flashes.flashes.count());
    ASSERT_EQ(2u, lights.omnis.count());

    // Remembers the buffers beyond the life of their flashes. After the second update the pointers
    // are only compared with queue entries and must not be followed.
    std::vector<const mm_resource*> handed_out;
    const mm_vec3 centres[2] = {{1, 2, 3}, {-4, 0.5f, 0}};
    int i = 0;
    for (auto* n = flashes.flashes.head(); n; n = n->next, ++i) {
        const c_scene_muzzle_flash_object* flash = n->payload;
        SCOPED_TRACE(i);
        EXPECT_EQ(0, flash->age);
        EXPECT_EQ(centres[i].x, flash->transform.position.x);
        // All flashes share the one material; only the buffer belongs to the single quad.
        EXPECT_EQ(&flashes.material, flash->quad.material);
        ASSERT_NE(nullptr, flash->quad.buffer);
        EXPECT_EQ(4u, flash->quad.buffer->vertices.count());
        const c_scene_light_omni* light = flash->light;
        ASSERT_NE(nullptr, light);
        EXPECT_FALSE(light->volume);
        EXPECT_EQ(centres[i].x, light->position.x);
        EXPECT_EQ(centres[i].y, light->position.y);
        EXPECT_EQ(centres[i].z, light->position.z);
        EXPECT_EQ(5.0f, light->range);
        EXPECT_FLOAT_EQ(0.6f, light->color.x);
        EXPECT_FLOAT_EQ(0.5f, light->color.y);
        EXPECT_FLOAT_EQ(0.3f, light->color.z);
        // The bounds are min x, max x, min y, max y, each one range from the centre: for the first
        // flash -4, 6, -3 and 7.
        EXPECT_EQ(centres[i].x - 5, light->bounds[0]);
        EXPECT_EQ(centres[i].x + 5, light->bounds[1]);
        EXPECT_EQ(centres[i].y - 5, light->bounds[2]);
        EXPECT_EQ(centres[i].y + 5, light->bounds[3]);
        ASSERT_NE(nullptr, light->volume_buffer);
        EXPECT_TRUE(update_queued(light->volume_buffer));
        handed_out.push_back(flash->quad.buffer);
        handed_out.push_back(light->volume_buffer);
    }

    // The step in which they were fired ages them; the next one retires them.
    flashes.update(context());
    EXPECT_EQ(2u, flashes.flashes.count());
    EXPECT_EQ(1, flashes.flashes.head()->payload->age);
    EXPECT_EQ(2u, lights.omnis.count());
    flashes.update(context());
    EXPECT_EQ(0u, flashes.flashes.count());
    EXPECT_EQ(0u, lights.omnis.count());
    for (const mm_resource* resource : handed_out) {
        EXPECT_FALSE(queue_holds(resource)) << "never loaded, so deleted at once";
        EXPECT_FALSE(update_queued(resource));
    }
}

// The first flash goes to age 1 in update and to 2 by the extra step, so retirement must accept
// any age from 1 up and not just 1 itself. The second flash starts at 0 and survives the same
// update.
TEST_F(c_scene_muzzle_flash_test, a_drawn_frame_counts_as_a_step_of_age)
{
    flashes.spawn(context(), muzzle_at(0, 0, 0));
    flashes.update(context());
    ++flashes.flashes.head()->payload->age; // the renderer's frame
    flashes.spawn(context(), muzzle_at(0, 0, 0));
    flashes.update(context());
    EXPECT_EQ(1u, flashes.flashes.count()) << "the older flash goes at the next step";
    EXPECT_EQ(1u, lights.omnis.count());
}

// Takes the muzzle from a real character visual in both facings. A mirrored rotation must not
// shift the light's bounds to one side of the muzzle.
TEST_F(c_scene_muzzle_flash_test, the_light_stays_centred_on_a_mirrored_muzzle)
{
    using namespace c_scene_character_files;
    for (character_view v : {SIDE, QUARTER, BACK})
        mm_unit_context::write_content(view_path("shooter", v), view_xml(v));
    mm_model side, quarter, back;
    testing::internal::CaptureStdout();
    side.load(context(), view_path("shooter", SIDE).c_str(), 1.0f, {}, false);
    quarter.load(context(), view_path("shooter", QUARTER).c_str(), 1.0f, {}, false);
    back.load(context(), view_path("shooter", BACK).c_str(), 1.0f, {}, false);
    c_scene_character_visual visual;
    visual.bind_animations(&side, &quarter, &back);
    testing::internal::GetCapturedStdout();
    visual.held_item = 1;
    visual.draw_phase = c_scene_character_visual::DRAW_PHASE_DONE;

    // Indexed by facing: 0 for -x, 1 for +x.
    float forward_x[2] = {};
    for (bool facing : {true, false}) {
        SCOPED_TRACE(facing ? "facing +x" : "facing -x");
        visual.anim_state = C_SCENE_CHARACTER_ANIM_WALK;
        // The pose is prepared for this facing before the muzzle is read from it.
        visual.prepare_draw(context(), facing, {10, 20, 0});
        mm_transform muzzle;
        visual.get_muzzle_transform(&muzzle, facing);
        flashes.spawn(context(), muzzle);
        // New flashes are appended, so the tail is the one just spawned.
        const c_scene_light_omni* light = flashes.flashes.tail()->payload->light;
        forward_x[facing] = muzzle.rotation.rows[0].x;
        // The middle of the bounds must be the muzzle itself; the width of 10 checked below is
        // twice the range of 5.
        EXPECT_FLOAT_EQ(muzzle.position.x, (light->bounds[0] + light->bounds[1]) / 2);
        EXPECT_FLOAT_EQ(muzzle.position.y, (light->bounds[2] + light->bounds[3]) / 2);
        EXPECT_FLOAT_EQ(10.0f, light->bounds[1] - light->bounds[0]);
        EXPECT_EQ(muzzle.position.x, light->position.x);
    }
    // A negative product means the two signs differ, whichever facing is the mirrored one.
    EXPECT_LT(forward_x[0] * forward_x[1], 0.0f) << "one of the two muzzles is mirrored";
}

TEST_F(c_scene_muzzle_flash_test, flashes_left_at_the_end_are_deleted_with_the_list)
{
    // Lives outside the block, so it is still there to be checked after the flash list is
    // destroyed.
    c_scene_light own_lights;
    {
        c_scene_muzzle_flash left;
        left.init(context(), &own_lights);
        left.spawn(context(), muzzle_at(1, 1, 1));
        left.spawn(context(), muzzle_at(2, 2, 2));
    }
    // The lights stay with the light set until it is cleared.
    EXPECT_EQ(2u, own_lights.omnis.count());
    // Destroying the flash list removed no lights, so the two that remain are cleared here through
    // the context.
    own_lights.clear(context());
}
