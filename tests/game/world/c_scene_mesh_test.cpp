/*
 * Drives c_scene_mesh from a .mmm file on disk to the lists that a renderer draws from. A test
 * builds the file with mmm_bytes and write_content, places it with add_mesh, then collects through
 * a set of planes and compares buffers, textures and positions. Placements of the same file name
 * share one cached model, while each placement puts its own instances into the octree of the group
 * that the node's flags select. Printed text is captured around loading, because a silent load or
 * one exact message is part of what is checked. Tests that edit a transform call rebuild_instances
 * before they collect again.
 */
#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "game/world/c_scene_mesh.h"
#include "tests/game/world/c_scene_mesh_files_fixture.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_texture.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace mm_mesh_files;

namespace {

// The order of the names matters: diffuse, normal, a third that the loader does not use, then
// alpha. The fallback test below depends on it.
const material WALL = {"walls/brick_d.bmp", "walls/brick_n.bmp", "walls/brick_spare.bmp", "walls/brick_a.bmp"};
const material NAMELESS = {"", "", "", ""};

const mm_vec3 UNIT_MIN = {0, 0, 0};
const mm_vec3 UNIT_MAX = {1, 1, 1};

// Flags come first here because most tests vary only them; the node itself is filled as mesh,
// material, flags. Swapping two arguments still compiles, as all three are int32_t.
node cube_node(int32_t flags, int32_t mesh = 0, int32_t material = 0)
{
    return {mesh, material, flags, UNIT_MIN, UNIT_MAX, {0, 0, 0}, "cube"};
}

// Sets only the position; the rest keeps the defaults of mm_transform, so a test that needs a
// rotation assigns it afterwards.
mm_transform at(float x, float y, float z)
{
    mm_transform t;
    t.position = {x, y, z};
    return t;
}

// Compares by address and looks only at loads still waiting. A resource the queue has already
// loaded would not be found here.
bool queued_for_load(mm_context& context, mm_resource* resource)
{
    for (auto* n = context.resource_queue.pending_loads.head(); n; n = n->next)
        if (n->payload == resource)
            return true;
    return false;
}

// Each test gets a fresh context, scene and plane list. The helpers read the shared planes member,
// so a plane added halfway through a test changes what later calls to them return.
class c_scene_mesh_test : public ::testing::Test {
protected:
    // Loads the file through a new placement at the origin; what was printed.
    std::string add(const char* file, const mm_transform& where = mm_transform(),
                    c_scene_mesh_object** added = nullptr)
    {
        // GoogleTest allows one stdout capture at a time, so a test must not have its own capture
        // open when it calls add.
        testing::internal::CaptureStdout();
        c_scene_mesh_object* object = meshes.add_mesh(&unit.context, mm_string(file), where);
        if (added)
            *added = object;
        return testing::internal::GetCapturedStdout();
    }

    // Takes the collector as a member pointer, so the same helper serves the collectors of groups
    // 0, 3 and 7, which all fill draw items.
    std::vector<c_scene_draw_item> items(void (c_scene_mesh::*collect)(const mm_array<mm_plane>&,
                                                                         mm_array<c_scene_draw_item>&) const)
    {
        mm_array<c_scene_draw_item> out;
        (meshes.*collect)(planes, out);
        return std::vector<c_scene_draw_item>(out.data(), out.data() + out.count());
    }

    // Keeps the order in which the entries were collected, so callers can check the order of the
    // groups as well as their contents. The flags switch on group 8 (shroud) and groups 1, 2 and
    // 4.
    std::vector<mm_render_buffer*> entry_buffers(bool shroud, bool g1, bool g2, bool g4)
    {
        mm_array<c_scene_mesh_draw_entry> out;
        meshes.collect_visible_groups(planes, out, shroud, g1, g2, g4);
        std::vector<mm_render_buffer*> buffers;
        for (uint32_t i = 0; i < out.count(); ++i)
            buffers.push_back(out[i].buffer);
        return buffers;
    }

    // For the collectors of groups 5 and 6, which fill draw entries instead of draw items.
    uint32_t entry_count(void (c_scene_mesh::*collect)(const mm_array<mm_plane>&,
                                                       mm_array<c_scene_mesh_draw_entry>&) const)
    {
        mm_array<c_scene_mesh_draw_entry> out;
        (meshes.*collect)(planes, out);
        return out.count();
    }

    // Counts what the octrees hold, whatever the test has put into planes: the query gets an empty
    // plane list, so nothing is culled.
    uint32_t instances_in_groups() const
    {
        uint32_t total = 0;
        for (const c_scene_mesh::octree& tree : meshes.groups) {
            mm_paged_array<c_scene_mesh::octree_item*> all;
            tree.query(mm_array<mm_plane>(), all);
            total += all.count();
        }
        return total;
    }

    // Declared before meshes, so it is destroyed after it and the context outlives the scene that
    // loaded through it.
    mm_unit_context unit;
    c_scene_mesh meshes;
    mm_array<mm_plane> planes; // none: everything is in view
};

} // namespace

// The bits are tried in the order 0x01, 0x02, 0x08, 0x10, 0x20, 0x40, 0x80, 0x04, and the first
// one set decides. 0x04 comes last although its value is small: 0x84 gives group 7, not 8.
TEST_F(c_scene_mesh_test, node_flags_choose_the_render_group_by_the_first_listed_bit)
{
    // The second row mixes bits. 0x06 holds 0x02 and 0x04 and gives 2; 0x60 holds 0x20 and 0x40
    // and gives 5. 0x100 has none of the listed bits and falls to group 0, while -1 has all of
    // them and gives 1.
    const struct {
        int32_t flags;
        uint32_t group;
    } cases[] = {
        {0x00, 0}, {0x01, 1}, {0x02, 2}, {0x08, 3}, {0x10, 4}, {0x20, 5}, {0x40, 6}, {0x80, 7}, {0x04, 8},
        {0x05, 1}, {0x88, 3}, {0x84, 7}, {0x06, 2}, {0xFF, 1}, {0x60, 5}, {0x100, 0}, {-1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.group, c_scene_mesh::group_of_flags(c.flags)) << "flags 0x" << std::hex << c.flags;
}

// Groups 1, 3 and 7 get flags with a second, lower-ranked bit (0x05, 0x88, 0x84), so a part filed
// under the wrong bit would show up as a wrong count or buffer.
TEST_F(c_scene_mesh_test, every_group_collects_its_parts_with_the_textures_its_renderer_reads)
{
    // One node per group; mesh i for the node of group i so that the buffers
    // tell the groups apart.
    const int32_t flags_of_group[9] = {0x00, 0x05, 0x02, 0x88, 0x10, 0x20, 0x40, 0x84, 0x04};
    std::vector<node> nodes;
    for (int g = 0; g < 9; ++g)
        nodes.push_back(cube_node(flags_of_group[g], g));
    write_content("level/all.mmm", mmm_bytes(9, {WALL}, nodes));
    EXPECT_EQ("", add("level/all.mmm", at(10, 0, 0)));

    // Must stop the test on failure, since the loops below index buffers up to 8.
    ASSERT_EQ(9u, meshes.buffers.count());
    const c_scene_mesh_model* model = meshes.models.head()->payload;
    for (uint32_t g = 0; g < 9; ++g) {
        ASSERT_EQ(1u, model->parts[g].count()) << "group " << g;
        // Holds because buffers are appended in the order of the meshes in the file, and node g
        // uses mesh g.
        EXPECT_EQ(meshes.buffers[g], model->parts[g][0]->buffer) << "group " << g;
    }

    // The part itself has both a normal and an alpha texture, since WALL names both. A null in the
    // item therefore shows that the collector left the texture out, not that the material lacked
    // it. A failed ASSERT leaves only this lambda, so the other groups are still checked.
    auto expect_one_item = [&](const std::vector<c_scene_draw_item>& found, uint32_t group, bool normal, bool alpha) {
        ASSERT_EQ(1u, found.size()) << "group " << group;
        const c_scene_mesh_part& part = *model->parts[group][0];
        EXPECT_EQ(meshes.buffers[group], found[0].buffer);
        EXPECT_EQ(10.0f, found[0].transform.position.x) << "the placement composed with the node";
        EXPECT_EQ(part.diffuse, found[0].color);
        EXPECT_EQ(normal ? part.normal : nullptr, found[0].normal) << "group " << group;
        EXPECT_EQ(alpha ? part.alpha : nullptr, found[0].alpha) << "group " << group;
    };
    // Group 0 passes on normal and alpha, group 3 neither, group 7 only alpha.
    expect_one_item(items(&c_scene_mesh::collect_visible), 0, true, true);
    expect_one_item(items(&c_scene_mesh::collect_visible_group3), 3, false, false);
    expect_one_item(items(&c_scene_mesh::collect_visible_group7), 7, false, true);
    EXPECT_EQ(1u, entry_count(&c_scene_mesh::collect_visible_group5));
    EXPECT_EQ(1u, entry_count(&c_scene_mesh::collect_visible_group6));

    // The shroud group comes first, then 1, 2 and 4 in rising order. The comparison is of whole
    // vectors, so a change of order fails too.
    EXPECT_EQ((std::vector<mm_render_buffer*>{meshes.buffers[8], meshes.buffers[1], meshes.buffers[2],
                                              meshes.buffers[4]}),
              entry_buffers(true, true, true, true));
    EXPECT_EQ((std::vector<mm_render_buffer*>{meshes.buffers[2]}), entry_buffers(false, false, true, false));
    EXPECT_TRUE(entry_buffers(false, false, false, false).empty());
}

// The file is deleted between two placements. A second read would print an error, so the empty
// output proves that the cached model was used.
TEST_F(c_scene_mesh_test, mesh_data_moves_into_queued_buffers_and_one_file_serves_every_placement)
{
    write_content("props/crate.mmm", mmm_bytes(2, {WALL}, {cube_node(0, 0), cube_node(0x08, 1)}));
    c_scene_mesh_object* first = nullptr;
    c_scene_mesh_object* second = nullptr;
    EXPECT_EQ("", add("props/crate.mmm", at(0, 0, 0), &first));
    // The removal is asserted because, with the file still there, the next add would pass without
    // showing anything.
    ASSERT_EQ(0, remove("data/rom/props/crate.mmm"));
    EXPECT_EQ("", add("props/crate.mmm", at(50, 0, 0), &second)) << "the second placement reads no file";

    EXPECT_EQ(1u, meshes.models.count());
    EXPECT_EQ(first->model, second->model);
    // Two meshes and two placements still make two buffers; a copy per placement would make four.
    ASSERT_EQ(2u, meshes.buffers.count()) << "one buffer per mesh of the file, shared";
    for (uint32_t i = 0; i < 2; ++i) {
        mm_render_buffer* buffer = meshes.buffers[i];
        EXPECT_TRUE(queued_for_load(unit.context, buffer));
        // A cube has 8 corners and 6 faces of 2 triangles, hence 6 * 2 * 3 = 36 indices. The data
        // is still readable here because the buffers are only queued.
        EXPECT_EQ(8u, buffer->vertices.count());
        EXPECT_EQ(36u, buffer->indices.count());
        // Corners are stored as three packed floats, so corner 7 starts at float 7 * 3 = 21.
        EXPECT_EQ(1.0f, reinterpret_cast<const float*>(buffer->vertices.data())[21]) << "corner 7's x";
    }
    EXPECT_EQ(2u, items(&c_scene_mesh::collect_visible).size());
    EXPECT_EQ(2u, items(&c_scene_mesh::collect_visible_group3).size());
}

// Node i uses material i and all four nodes fall into group 0, so parts[0][i] can be checked
// directly against row i of the table.
TEST_F(c_scene_mesh_test, missing_texture_names_fall_back_to_the_blank_textures_of_the_system_folder)
{
    write_blank_textures();
    const material no_colour = {"", "walls/brick_n.bmp", "", "walls/brick_a.bmp"};
    // Its third name is filled in on purpose: the last check of this test looks it up and must
    // find no such texture.
    const material no_alpha = {"walls/brick_d.bmp", "", "walls/ignored.bmp", ""};
    write_content("level/m.mmm", mmm_bytes(1, {WALL, no_colour, no_alpha, NAMELESS},
                                           {cube_node(0, 0, 0), cube_node(0, 0, 1), cube_node(0, 0, 2),
                                            cube_node(0, 0, 3)}));
    EXPECT_EQ("", add("level/m.mmm"));

    // Root 1 is where the textures named by the material are looked up, root 0 is where the blank
    // ones lie. Diffuse and normal always end up with a texture; a missing alpha stays null.
    const struct {
        const char* diffuse;
        uint8_t diffuse_root;
        const char* normal;
        uint8_t normal_root;
        const char* alpha; // null: none
    } expected[] = {
        {"walls/brick_d.bmp", 1, "walls/brick_n.bmp", 1, "walls/brick_a.bmp"},
        {"blank.bmp", 0, "walls/brick_n.bmp", 1, "walls/brick_a.bmp"},
        {"walls/brick_d.bmp", 1, "blank_normal.bmp", 0, nullptr},
        {"blank.bmp", 0, "blank_normal.bmp", 0, nullptr},
    };
    const c_scene_mesh_model* model = meshes.models.head()->payload;
    ASSERT_EQ(4u, model->parts[0].count());
    for (uint32_t i = 0; i < 4; ++i) {
        const c_scene_mesh_part& part = *model->parts[0][i];
        EXPECT_STREQ(expected[i].diffuse, part.diffuse->file_name.data()) << "material " << i;
        EXPECT_EQ(expected[i].diffuse_root, part.diffuse->root) << "material " << i;
        EXPECT_STREQ(expected[i].normal, part.normal->file_name.data()) << "material " << i;
        EXPECT_EQ(expected[i].normal_root, part.normal->root) << "material " << i;
        if (expected[i].alpha) {
            ASSERT_NE(nullptr, part.alpha) << "material " << i;
            EXPECT_STREQ(expected[i].alpha, part.alpha->file_name.data());
        } else {
            EXPECT_EQ(nullptr, part.alpha) << "material " << i;
        }
    }
    // Both parts lack a diffuse name, so they must share one pointer instead of each holding its
    // own copy of the blank texture.
    EXPECT_EQ(model->parts[0][1]->diffuse, model->parts[0][3]->diffuse) << "one cached blank texture";
    EXPECT_EQ(nullptr, unit.context.find_texture(1, mm_string("walls/ignored.bmp"))) << "the third name is unused";
}

// find_node_at picks the shroud with the nearest centre among those that strictly contain the
// point in x and y; hide_nodes_at hides every shroud that contains it.
TEST_F(c_scene_mesh_test, shrouds_are_found_by_position_and_hidden_room_by_room)
{
    // Two rooms side by side in one file, and a second placement of the file
    // 100 further along x.
    node left = {0, 0, 0x04, {0, 0, -1}, {4, 3, 1}, {0, 0, 0}, "room_a"};
    node right = {0, 0, 0x04, {4, 0, -1}, {8, 3, 1}, {0, 0, 0}, "room_b"};
    // Covers both rooms, so every point inside a room is in two shrouds and the distance to the
    // centre has to decide.
    node big = {0, 0, 0x04, {0, 0, -1}, {8, 3, 1}, {0, 0, 0}, "hall"};
    write_content("level/rooms.mmm", mmm_bytes(1, {WALL}, {left, right, big}));
    add("level/rooms.mmm");
    const c_scene_mesh_model* model = meshes.models.head()->payload;
    // The index follows the order of the nodes in the file, here 0 to 2.
    c_scene_mesh_shroud* room_a = model->shroud(0);
    c_scene_mesh_shroud* room_b = model->shroud(1);
    c_scene_mesh_shroud* hall = model->shroud(2);

    // In the second row, x 7 lies 1 from room_b's centre at 6 and 3 from the hall's at 4. In the
    // tie at x 3 the answer depends on the order of the nodes, as a later shroud must be strictly
    // nearer to win.
    const struct {
        mm_vec3 point;
        c_scene_mesh_shroud* expected;
    } finds[] = {
        {{1, 1.5f, 0}, room_a}, // room_a's centre (2, 1.5) is nearer than the hall's (4, 1.5)
        {{7, 1.5f, 0}, room_b},
        {{4, 1.5f, 0}, hall}, // on the rooms' shared wall: only the hall holds it strictly
        {{3, 1.5f, 0}, room_a}, // 1 from room_a's centre and 1 from the hall's: the first found keeps it
        {{0, 1.5f, 0}, nullptr}, // on the outer wall
        {{2, 3, 0}, nullptr}, // on the ceiling
        {{2, 1.5f, 50}, room_a}, // z is not tested
        {{-50, 1.5f, 0}, nullptr},
    };
    for (const auto& f : finds)
        EXPECT_EQ(f.expected, meshes.find_node_at(f.point.x, f.point.y, f.point.z))
            << f.point.x << ", " << f.point.y << ", " << f.point.z;

    // All three shrouds use mesh 0, yet each gives its own entry, so the size counts visible
    // shrouds and not distinct buffers.
    EXPECT_EQ(3u, entry_buffers(true, false, false, false).size());
    // x 7 is inside room_b (4 to 8) and the hall (0 to 8), so both go, not just the nearest one.
    // Only room_a is left to collect.
    meshes.hide_nodes_at(7, 1.5f);
    EXPECT_FALSE(room_b->visible);
    EXPECT_FALSE(hall->visible);
    EXPECT_TRUE(room_a->visible);
    EXPECT_EQ(1u, entry_buffers(true, false, false, false).size()) << "hidden shrouds are not collected";
    meshes.hide_nodes_at(4, 1.5f);
    EXPECT_TRUE(room_a->visible) << "a point on its wall is not inside it";
}

// Both searches run through the placements in the order they were added, which settles ties and
// decides what comes next.
TEST_F(c_scene_mesh_test, placements_are_found_by_file_name_and_by_nearest_x)
{
    write_content("props/fan.mmm", mmm_bytes(1, {WALL}, {cube_node(0)}));
    write_content("props/lamp.mmm", mmm_bytes(1, {WALL}, {cube_node(0)}));
    c_scene_mesh_object* fans[3];
    c_scene_mesh_object* lamp;
    add("props/fan.mmm", at(10, 0, 0), &fans[0]);
    add("props/lamp.mmm", at(0, 0, 0), &lamp);
    add("props/fan.mmm", at(-10, 0, 0), &fans[1]);
    add("props/fan.mmm", at(30, 0, 0), &fans[2]);

    const mm_string fan("props/fan.mmm");
    // A null start means from the beginning; any other start means after that placement, so
    // feeding each result back in visits every match once and ends with null.
    EXPECT_EQ(fans[0], meshes.find_next(fan, nullptr));
    EXPECT_EQ(fans[1], meshes.find_next(fan, fans[0]));
    EXPECT_EQ(fans[2], meshes.find_next(fan, fans[1]));
    EXPECT_EQ(nullptr, meshes.find_next(fan, fans[2]));
    // The start may belong to another file. The lamp stands between the first two fans in the
    // list, so the next fan is fans[1].
    EXPECT_EQ(fans[1], meshes.find_next(fan, lamp));
    EXPECT_EQ(nullptr, meshes.find_next(mm_string("props/FAN.mmm"), nullptr)) << "names compare exactly";
    c_scene_mesh_object stranger;
    EXPECT_EQ(nullptr, meshes.find_next(fan, &stranger)) << "an unlisted start finds nothing";

    // For x 12 the fans at 10, -10 and 30 are 2, 22 and 18 away, so fans[0] wins; for 25 they are
    // 15, 35 and 5 away. A later fan replaces an earlier one only when strictly nearer.
    const struct {
        float x;
        c_scene_mesh_object* expected;
    } nearest[] = {
        {-4, fans[1]}, {12, fans[0]}, {25, fans[2]}, {-1000, fans[1]},
        {0, fans[0]}, // 10 from the fans at 10 and -10: the first keeps it
        {20, fans[0]}, // likewise between 10 and 30
    };
    testing::internal::CaptureStdout();
    for (const auto& n : nearest)
        EXPECT_EQ(n.expected, meshes.find_nearest_x(fan, n.x)) << "x " << n.x;
    // A successful search stays silent; only the miss below prints.
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, meshes.find_nearest_x(mm_string("props/train.mmm"), 0));
    EXPECT_EQ("c_scene_mesh: unable to find mesh props/train.mmm\n", testing::internal::GetCapturedStdout());
}

// The box has one part each in groups 0, 1 and 8, so every placement adds three instances.
TEST_F(c_scene_mesh_test, added_and_removed_placements_enter_and_leave_the_groups_at_once)
{
    write_content("props/box.mmm", mmm_bytes(1, {WALL}, {cube_node(0), cube_node(0x01), cube_node(0x04)}));
    c_scene_mesh_object* near_one;
    c_scene_mesh_object* far_one;
    add("props/box.mmm", at(5, 0, 0), &near_one);
    add("props/box.mmm", at(-300, 0, 0), &far_one);

    // A plane keeps what reaches dot(normal, point) >= d. This one keeps x >= 0, which shows the
    // placement at 5 and culls the one at -300.
    mm_plane* right_half = planes.add();
    right_half->d = 0.0f;
    right_half->normal = {1, 0, 0};
    std::vector<c_scene_draw_item> seen = items(&c_scene_mesh::collect_visible);
    ASSERT_EQ(1u, seen.size()) << "a new placement is collected without a rebuild";
    EXPECT_EQ(5.0f, seen[0].transform.position.x);
    // One entry from group 8 and one from group 1, both of the near placement.
    EXPECT_EQ(2u, entry_buffers(true, true, false, false).size());

    // Writing the transform does not move the instances by itself; rebuild_instances files them
    // again at the new place, now on the visible side.
    far_one->transform.position.x = 100.0f;
    meshes.rebuild_instances(far_one);
    EXPECT_EQ(2u, items(&c_scene_mesh::collect_visible).size());
    meshes.rebuild_all_instances();
    // Two placements of three parts. Had either rebuild kept the old instances, the count would be
    // above 6.
    EXPECT_EQ(6u, instances_in_groups()) << "rebuilding replaces the instances";

    meshes.remove_mesh(near_one);
    EXPECT_EQ(1u, meshes.objects.count());
    EXPECT_EQ(3u, instances_in_groups());
    seen = items(&c_scene_mesh::collect_visible);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(100.0f, seen[0].transform.position.x);
    EXPECT_EQ(1u, meshes.models.count()) << "the model stays for later placements";

    meshes.remove_mesh(near_one); // no longer listed: nothing happens
    meshes.remove_mesh(far_one);
    EXPECT_EQ(0u, instances_in_groups());
    // Beyond the zero count, each tree must also mark its root as empty again once its last item
    // is gone.
    for (const c_scene_mesh::octree& tree : meshes.groups)
        EXPECT_TRUE(tree.root.empty);
}

TEST_F(c_scene_mesh_test, placed_bounds_follow_the_placement_and_cull_against_the_planes)
{
    // A part whose model bounds run 0..2 on x; turned a quarter about y and
    // moved to x 20, it spans z -2..0 there.
    node n = {0, 0, 0, {0, 0, 0}, {2, 1, 1}, {0, 0, 0}, "beam"};
    write_content("props/beam.mmm", mmm_bytes(1, {WALL}, {n}));
    mm_transform placement = at(20, 0, 0);
    placement.rotation = mm_mat3_rotation_y(1.5707964f);
    c_scene_mesh_object* beam;
    add("props/beam.mmm", placement, &beam);
    // The first index is the render group, the second the part within it; the payload is the
    // instance that carries the world bounds.
    const c_scene_mesh_instance& instance = *beam->items[0][0]->payload;
    EXPECT_NEAR(20.0f, instance.bounds_min.x, 1e-5f);
    EXPECT_NEAR(21.0f, instance.bounds_max.x, 1e-5f);
    EXPECT_NEAR(-2.0f, instance.bounds_min.z, 1e-5f);
    EXPECT_NEAR(0.0f, instance.bounds_max.z, 1e-5f);

    mm_plane* plane = planes.add();
    plane->normal = {0, 0, 1};
    plane->d = 0.5f; // keeps z >= 0.5
    // The box reaches no higher than z 0, short of 0.5, so it lies wholly behind the plane.
    EXPECT_TRUE(items(&c_scene_mesh::collect_visible).empty());
    // Now the slice from z -0.1 to 0 is in front. A box that is only partly in front must still be
    // collected.
    plane->d = -0.1f;
    EXPECT_EQ(1u, items(&c_scene_mesh::collect_visible).size());
}

// The first file fills groups 0, 4 and 8, the second only group 5, so any instance that survived
// clear would show in a group the new level leaves empty.
TEST_F(c_scene_mesh_test, clearing_then_loading_another_level_leaves_only_its_instances)
{
    write_content("a.mmm", mmm_bytes(2, {WALL}, {cube_node(0, 0), cube_node(0x04, 1), cube_node(0x10, 0)}));
    write_content("b.mmm", mmm_bytes(1, {WALL}, {cube_node(0x20)}));
    add("a.mmm", at(1, 0, 0));
    add("a.mmm", at(2, 0, 0));
    meshes.add_model_instance(meshes.models.head()->payload, at(0, 0, 0));
    // Taken before clear, which empties the array the pointer is read from.
    mm_render_buffer* old_buffer = meshes.buffers[0];

    meshes.clear();
    EXPECT_EQ(0u, meshes.buffers.count());
    EXPECT_EQ(0u, meshes.models.count());
    EXPECT_EQ(0u, meshes.objects.count());
    EXPECT_EQ(0u, meshes.model_instances.count());
    EXPECT_EQ(0u, instances_in_groups());
    EXPECT_TRUE(queued_for_load(unit.context, old_buffer)) << "the buffers stay with the resource queue";

    add("b.mmm", at(3, 0, 0));
    // The two earlier placements had three parts each; a leftover from them would raise this above
    // 1.
    EXPECT_EQ(1u, instances_in_groups());
    EXPECT_EQ(1u, entry_count(&c_scene_mesh::collect_visible_group5));
    EXPECT_TRUE(items(&c_scene_mesh::collect_visible).empty());
    EXPECT_TRUE(entry_buffers(true, true, true, true).empty());

    add("a.mmm", at(1, 0, 0));
    // One buffer from b.mmm plus two fresh ones from a.mmm, whose cached model went with clear.
    EXPECT_EQ(3u, meshes.buffers.count()) << "a file cleared away is read again";
}

// A model instance bypasses the octrees: it carries its own lists of draw items and is culled as
// one sphere. Group 0 parts go to opaque and group 3 parts to additive; the group 1 node lands in
// neither.
TEST_F(c_scene_mesh_test, a_model_instance_carries_its_sphere_and_its_opaque_and_additive_parts)
{
    write_content("props/cart.mmm", mmm_bytes(3, {WALL, NAMELESS},
                                              {cube_node(0, 0, 0), cube_node(0x08, 1, 1), cube_node(0x01, 2, 0),
                                               cube_node(0, 2, 1)},
                                              {-3, -1, -2}, {1, 4, 2}));
    add("props/cart.mmm");
    const c_scene_mesh_model* model = meshes.models.head()->payload;
    mm_transform where = at(10, 0, 0);
    c_scene_mesh_model_instance* cart = meshes.add_model_instance(model, where);
    c_scene_mesh_model_instance* hidden = meshes.add_model_instance(model, at(0, 0, 0));
    hidden->visible = false;

    // The bounds run from (-3, -1, -2) to (1, 4, 2), so the magnitudes are 3, 4 and 2 and the
    // radius is the root of 29, about 5.3852.
    EXPECT_FLOAT_EQ(std::sqrt(9.0f + 16.0f + 4.0f), cart->radius) << "the larger magnitude on each axis";
    EXPECT_EQ(10.0f, cart->centre.x);
    EXPECT_TRUE(cart->visible);
    ASSERT_EQ(2u, cart->opaque.count());
    ASSERT_EQ(1u, cart->additive.count());
    EXPECT_EQ(model->parts[0][0]->buffer, cart->opaque[0].buffer);
    // Items keep the order of the model's parts, so the second opaque item belongs to the last
    // node of the file.
    EXPECT_EQ(model->parts[0][1]->diffuse, cart->opaque[1].color);
    EXPECT_EQ(model->parts[3][0]->buffer, cart->additive[0].buffer);
    EXPECT_EQ(0.0f, cart->opaque[0].transform.position.x) << "items hold the identity; the instance moves them";

    // Culled only when the whole sphere is behind a plane.
    const struct {
        // The sphere's far edge is at x 10 + 5.3852. A plane at 15.385 still touches it, one at
        // 15.386 leaves it wholly behind.
        float d;
        size_t seen;
    } cuts[] = {{10.0f + 5.385f, 1}, {10.0f + 5.386f, 0}};
    for (const auto& c : cuts) {
        mm_array<mm_plane> right_of;
        mm_plane* plane = right_of.add();
        plane->d = c.d;
        plane->normal = {1, 0, 0};
        mm_array<c_scene_mesh_model_instance*> out;
        meshes.collect_visible_model_instances(right_of, out);
        EXPECT_EQ(c.seen, out.count()) << "d " << c.d;
    }

    // Instances keep their address while more are added.
    for (int i = 0; i < 40; ++i)
        meshes.add_model_instance(model, at(float(i), 0, 0));
    EXPECT_EQ(10.0f, cart->transform.position.x);
    mm_array<c_scene_mesh_model_instance*> out;
    meshes.collect_visible_model_instances(planes, out);
    // 42 instances exist by now: cart, hidden and the 40 just added. Hidden is skipped although no
    // plane culls it.
    ASSERT_EQ(41u, out.count());
    EXPECT_EQ(cart, out[0]);
}

// Whatever is wrong with the file, add_mesh returns a placement with a model, and that model is
// cached. The second placement therefore neither reads nor prints again.
TEST_F(c_scene_mesh_test, broken_mesh_files_print_once_cache_one_model_and_leave_a_drawable_scene)
{
    const bytes_t good = mmm_bytes(1, {WALL}, {cube_node(0)});
    bytes_t cut = good;
    cut.resize(good.size() / 2);
    bytes_t old_version = good;
    // The first byte belongs to the version, so changing it alone is enough to have the file
    // refused.
    old_version[0] = 9;

    // parts counts the nodes that were kept, buffers the meshes that were read. The two differ
    // when a node is dropped: a bad material index leaves 0 parts, but the mesh still has its
    // buffer.
    const struct {
        const char* what;
        bytes_t bytes; // empty: no file
        const char* printed;
        uint32_t parts;
        uint32_t buffers;
    } cases[] = {
        {"missing", {}, "c_scene_mesh: unable to read mesh f.mmm\n", 0, 0},
        {"cut short", cut, "mm_format_mmm : f.mmm is corrupt\n", 0, 0},
        {"another version", old_version, "mm_format_mmm : f.mmm version is too old\n", 0, 0},
        {"a node with a mesh index out of range", mmm_bytes(1, {WALL}, {cube_node(0, 0), cube_node(0, 5)}),
         "mm_format_mmm : f.mmm node \"cube\" dropped, mesh 5 or material 0 is out of range\n", 1, 1},
        {"a node with a negative material index", mmm_bytes(1, {WALL}, {cube_node(0, 0, -1)}),
         "mm_format_mmm : f.mmm node \"cube\" dropped, mesh 0 or material -1 is out of range\n", 0, 1},
        {"an empty mesh", mmm_bytes(2, {WALL}, {cube_node(0, 0), cube_node(0x04, 1)}, {-1, -1, -1}, {1, 1, 1}, {1}),
         "ERROR: mmm format for file f.mmm has empty mesh\n", 2, 2},
        {"a material with empty names", mmm_bytes(1, {NAMELESS}, {cube_node(0)}), "", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A scene per case, since the cache goes by file name and all cases use f.mmm.
        c_scene_mesh scene;
        // Clears away the previous case's file. The result is ignored because there may be none.
        remove("data/rom/f.mmm");
        if (!c.bytes.empty())
            write_content("f.mmm", c.bytes);
        testing::internal::CaptureStdout();
        c_scene_mesh_object* first = scene.add_mesh(&unit.context, mm_string("f.mmm"), at(0, 0, 0));
        c_scene_mesh_object* second = scene.add_mesh(&unit.context, mm_string("f.mmm"), at(9, 0, 0));
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.printed, printed) << "one line, and none for the second placement";
        EXPECT_EQ(1u, scene.models.count());
        EXPECT_EQ(first->model, second->model);
        EXPECT_EQ(c.buffers, scene.buffers.count());
        uint32_t parts = 0;
        for (const auto& group : first->model->parts)
            parts += group.count();
        EXPECT_EQ(c.parts, parts);

        mm_array<c_scene_draw_item> items_out;
        mm_array<c_scene_mesh_draw_entry> entries_out;
        scene.collect_visible(planes, items_out);
        scene.collect_visible_groups(planes, entries_out, true, true, true, true);
        // Every kept node is in group 0 or 8, which these two collectors cover between them, and
        // each part is placed twice.
        EXPECT_EQ(2 * c.parts, items_out.count() + entries_out.count());
        // Holds for the empty mesh as well: its part is collected and must still have a buffer to
        // draw from.
        for (uint32_t i = 0; i < entries_out.count(); ++i)
            EXPECT_NE(nullptr, entries_out[i].buffer);
        scene.clear();
        EXPECT_EQ(0u, scene.models.count());
    }
}

// Only the instances are left out. The placement stays listed, so giving it a finite position and
// rebuilding brings its part back.
TEST_F(c_scene_mesh_test, a_placement_that_is_not_a_finite_number_is_left_out_of_the_groups)
{
    write_content("props/box.mmm", mmm_bytes(1, {WALL}, {cube_node(0)}));
    c_scene_mesh_object* lost;
    std::string printed = add("props/box.mmm", at(NAN, 0, 0), &lost);
    EXPECT_EQ("c_scene_mesh: mesh props/box.mmm is placed outside the world, parts left out\n", printed);
    EXPECT_EQ(0u, instances_in_groups());
    lost->transform.position.x = 4.0f;
    meshes.rebuild_instances(lost);
    EXPECT_EQ(1u, instances_in_groups());
}

// Goes through the scene's XML instead of calling add_mesh, then checks that saving and loading
// again gives the same text.
TEST_F(c_scene_mesh_test, a_level_file_places_its_meshes_with_models_and_instances)
{
    write_content("props/crate.mmm", mmm_bytes(1, {WALL}, {cube_node(0), cube_node(0x04)}));
    const std::string level = R"(<?xml version="1.0" encoding="UTF-8"?>
<scene>
  <meshes>
    <meshes>
      <mesh filename="props/crate.mmm"><transform 00="1" 01="0" 02="0" 10="0" 11="1" 12="0" 20="0" 21="0" 22="1" x="5" y="0" z="0"/></mesh>
      <mesh filename="props/crate.mmm"><transform 00="1" 01="0" 02="0" 10="0" 11="1" 12="0" 20="0" 21="0" 22="1" x="-5" y="0" z="0"/></mesh>
    </meshes>
  </meshes>
</scene>
)";
    c_scene scene;
    testing::internal::CaptureStdout();
    c_scene_load_text(&unit.context, &scene, "lvl/scene.xml", level);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    ASSERT_EQ(2u, scene.meshes.objects.count());
    EXPECT_EQ(1u, scene.meshes.models.count());
    // Placements follow the order of the file, so the tail is the one at x -5.
    const c_scene_mesh_object* second = scene.meshes.objects.tail()->payload;
    EXPECT_EQ(scene.meshes.models.head()->payload, second->model);
    EXPECT_EQ(1u, second->items[0].count());
    EXPECT_EQ(1u, second->items[c_scene_mesh::SHROUD_GROUP].count());
    mm_array<c_scene_draw_item> seen;
    scene.meshes.collect_visible(planes, seen);
    ASSERT_EQ(2u, seen.count());
    // The order in which the two come out is left open: one x has magnitude 5 and the sum is 0, so
    // they must be 5 and -5.
    EXPECT_EQ(5.0f, std::fabs(seen[0].transform.position.x));
    EXPECT_EQ(0.0f, seen[0].transform.position.x + seen[1].transform.position.x);

    const std::string saved = c_scene_save_text(&unit.context, &scene, "lvl/again.xml");
    c_scene reloaded;
    c_scene_load_text(&unit.context, &reloaded, "lvl/again.xml", saved);
    // Comparing two saves, not the save with the text above, leaves the writer free in its
    // formatting but catches anything lost or changed on the way through.
    EXPECT_EQ(saved, c_scene_save_text(&unit.context, &reloaded, "lvl/third.xml"));
    EXPECT_EQ(2u, reloaded.meshes.objects.count());
    scene.clear(&unit.context);
    EXPECT_EQ(0u, scene.meshes.models.count());
}
