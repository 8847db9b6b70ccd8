/*
 * Loads level texts into scenes through the real file path and checks what arrives, what a save
 * writes back and what happens to input that does not fit. The central measure is a round trip:
 * text is loaded, saved, loaded from that save and saved again, and the two saved files must match
 * byte for byte. Path links get the closest look, because files name them by index while the scene
 * holds them as pointers to paired halves. A scene must be empty before a load, so tests that
 * reuse one clear it first.
 */
#include "game/world/c_scene.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "tests/game/world/c_scene_path_fixture.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One link as a file states it: the index of the target node, and the position of the returning
// half in that node's own links. With {1, 0} on node 0 and {0, 0} on node 1, each node's link 0 is
// the other's opposite.
struct link_spec {
    int target;
    int opposite;
};

// A level of three path nodes at distinct places with the given links.
std::string paths_level(const std::vector<std::vector<link_spec>>& nodes)
{
    std::string text = "<scene><paths><nodes>";
    for (size_t n = 0; n < nodes.size(); ++n) {
        text += "<node name=\"n" + std::to_string(n) + "\"><links>";
        for (const link_spec& l : nodes[n])
            text += "<link target_id=\"" + std::to_string(l.target) + "\" opposite_index=\"" +
                    std::to_string(l.opposite) + "\"/>";
        text += "</links><position x=\"" + std::to_string(n * 2) + "\" y=\"0\" z=\"0\"/></node>";
    }
    return text + "</nodes></paths></scene>";
}

// Gives one count per node in node order, so comparing with a whole vector also checks how many
// nodes there are.
std::vector<uint32_t> link_counts(const c_scene& scene)
{
    std::vector<uint32_t> counts;
    for (uint32_t n = 0; n < scene.paths.nodes.count(); ++n)
        counts.push_back(scene.paths.nodes[n]->links.count());
    return counts;
}

// Every surviving link is one half of a pair inside the network.
void expect_paired(const c_scene& scene)
{
    EXPECT_TRUE(c_scene_path_is_paired(scene.paths));
}

} // namespace

TEST(c_scene, level_saved_and_reloaded_saves_the_same_bytes_in_the_same_order)
{
    mm_unit_context unit;
    c_scene first;
    c_scene_load_text(&unit.context, &first, "tnh/scene.xml", c_scene_full_level);
    // The save goes to another path, so the second scene reads what the first one wrote and not
    // the source text. Only saved files are compared, since a save may spell values differently
    // from the source.
    std::string saved = c_scene_save_text(&unit.context, &first, "out/scene.xml");

    c_scene second;
    second.load(&unit.context, "out/scene.xml");
    std::string resaved = c_scene_save_text(&unit.context, &second, "again/scene.xml");
    // Two failed saves would both return "<missing>" and compare equal, so this has to hold before
    // the comparison means anything.
    ASSERT_NE("<missing>", saved);
    EXPECT_EQ(saved, resaved);

    for (c_scene* scene : {&first, &second}) {
        EXPECT_EQ(2u, scene->physics.boxes.count());
        EXPECT_FLOAT_EQ(2.5f, scene->physics.boxes.head()->payload->mass);
        ASSERT_EQ(3u, scene->paths.nodes.count());
        // The double pair 0<->1 gives nodes 0 and 1 two links each, and the pair 1<->2 adds one to
        // nodes 1 and 2, which makes 2, 3 and 1.
        EXPECT_EQ((std::vector<uint32_t>{2, 3, 1}), link_counts(*scene));
        expect_paired(*scene);
        EXPECT_STREQ("middle", scene->paths.nodes[1]->name.data());
        EXPECT_EQ(6, scene->paths.nodes[1]->links[1]->surface);
        EXPECT_EQ(scene->paths.nodes[2], scene->paths.nodes[1]->links[1]->target);

        ASSERT_EQ(3u, scene->characters.stubs.count());
        c_scene_character_stub* a = scene->characters.stubs.head()->payload;
        c_scene_character_stub* b = scene->characters.stubs.head()->next->payload;
        c_scene_character_stub* c = scene->characters.stubs.tail()->payload;
        // There are two routes, so index 1 is the tail, index 2 equals the count and means no
        // route, and index 0 is the head.
        EXPECT_EQ(scene->routes.routes.tail()->payload, a->route);
        EXPECT_EQ(nullptr, b->route);
        EXPECT_EQ(scene->routes.routes.head()->payload, c->route);
        EXPECT_EQ(2u, scene->routes.routes.tail()->payload->points.count());

        ASSERT_EQ(2u, scene->doors.doors.count());
        c_scene_door_object* front = scene->doors.doors[0];
        EXPECT_EQ(scene->paths.nodes[0], front->path_node_0);
        EXPECT_EQ(scene->paths.nodes[1], front->path_node_1);
        // Both nodes' links must point at the same door object; two equal copies would fail these
        // pointer comparisons.
        EXPECT_EQ(front, scene->paths.nodes[0]->links[0]->door);
        EXPECT_EQ(front, scene->paths.nodes[1]->links[0]->door);
        EXPECT_FLOAT_EQ(1.0f, front->open_fraction);
        EXPECT_EQ(scene->paths.nodes[2], scene->doors.doors[1]->path_node_0);

        EXPECT_FLOAT_EQ(0.5f, scene->smoke.effects[0]->scroll_speed);
        EXPECT_EQ(40, scene->anims.anims[0]->speed);
        EXPECT_FLOAT_EQ(0.3f, scene->lights.saved_environment[7]);
        EXPECT_FLOAT_EQ(0.75f, scene->lights.spots.head()->payload->camera.fov);
        EXPECT_FLOAT_EQ(8.0f, scene->lights.spots.head()->payload->camera.position.y);
        EXPECT_STREQ("roof", scene->positions.horizontal_areas[0]->name.data());
    }
    // The stub without a route goes back as the route count, the smoke speed
    // as its absolute value.
    EXPECT_NE(std::string::npos, saved.find("route_index=\"2\" type=\"4\""));
    EXPECT_NE(std::string::npos, saved.find("scroll_speed=\"0.500000\""));
}

TEST(c_scene, a_level_reloaded_twenty_times_between_path_edits_saves_the_same_bytes_each_time)
{
    mm_unit_context unit;
    c_scene scene;
    c_scene_load_text(&unit.context, &scene, "tnh/scene.xml", c_scene_full_level);
    // This file is the fixed reference. The loop reads it but saves elsewhere, so no round's edits
    // can reach the next round.
    const std::string first = c_scene_save_text(&unit.context, &scene, "out/scene.xml");
    ASSERT_NE("<missing>", first);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // The editor's edits, as its path page makes them: a node added and
        // linked twice, a pair unlinked, then a node of the file or the new
        // one removed (the doors let go of a removed node).
        c_scene_path& paths = scene.paths;
        c_scene_path_node* added = paths.add_node(float(round), 5.0f, 0.0f);
        c_scene_path::link_nodes(added, paths.nodes[0]);
        c_scene_path::link_nodes(added, paths.nodes[2]);
        paths.unlink_nodes(paths.nodes[1], paths.nodes[2]);
        // Even rounds remove node 0, which has links from the file and a door; odd rounds remove
        // the node just added with its two new links.
        paths.remove_node(round % 2 ? added : paths.nodes[0]);
        expect_paired(scene);
        // The load needs an empty scene, and anything the clear left behind would show up in the
        // bytes compared below.
        scene.clear(&unit.context);
        scene.load(&unit.context, "out/scene.xml");
        ASSERT_EQ(first, c_scene_save_text(&unit.context, &scene, "again/scene.xml"));
        expect_paired(scene);
    }
}

TEST(c_scene, broken_path_links_are_dropped_and_every_survivor_is_paired)
{
    // A row gives each node's links in file order. In the row where a dropped link shifts the
    // pairs, node 0's link to node 9 goes, leaving two links, yet node 2 names opposite 2. That
    // index counts positions in the file, so it must be resolved before any removal; afterwards it
    // would be out of range and a good pair would be lost.
    struct fix_up_case {
        const char* what;
        std::vector<std::vector<link_spec>> links;
        // Links left on each node after the load. A link is dropped together with its partner:
        // where nodes 0 and 2 both claim node 1's link 0, nothing survives, although nodes 0 and 1
        // name each other.
        std::vector<uint32_t> survivors;
    } cases[] = {
        {"target 5 of 3 nodes; the node's other link stays", {{{1, 0}, {5, 0}}, {{0, 0}}, {}}, {1, 1, 0}},
        {"target -1; the last link moves into its place", {{{-1, 0}, {1, 0}}, {{0, 1}}, {}}, {1, 1, 0}},
        {"opposite past the target's links, with its partner", {{{1, 3}}, {{0, 0}}, {}}, {0, 0, 0}},
        {"opposite -1, with its partner", {{{1, -1}}, {{0, 0}}, {}}, {0, 0, 0}},
        {"two links naming one opposite", {{{1, 0}}, {{0, 0}}, {{1, 0}}}, {0, 0, 0}},
        {"opposites that lead back to another link", {{{1, 0}, {1, 1}}, {{0, 1}, {0, 0}}, {}}, {0, 0, 0}},
        {"a dropped link shifts its node's pairs", {{{9, 0}, {1, 0}, {2, 0}}, {{0, 1}}, {{0, 2}}}, {2, 1, 1}},
        {"a link that is its own opposite", {{{0, 0}, {1, 0}}, {{0, 1}}, {}}, {1, 1, 0}},
    };
    for (const fix_up_case& c : cases) {
        SCOPED_TRACE(c.what);
        mm_unit_context unit;
        c_scene scene;
        c_scene_load_text(&unit.context, &scene, "fix/scene.xml", paths_level(c.links));
        EXPECT_EQ(c.survivors, link_counts(scene));
        // The counts alone could match while the surviving halves point at the wrong partners.
        expect_paired(scene);
    }
}

TEST(c_scene, missing_sections_and_fields_read_as_nothing_zero_or_the_default)
{
    mm_unit_context unit;
    c_scene scene;
    c_scene_load_text(&unit.context, &scene, "few/scene.xml",
                      "<scene><meshes><meshes><mesh filename=\"a.mmm\"/></meshes></meshes></scene>");
    EXPECT_EQ(1u, scene.meshes.objects.count());
    EXPECT_EQ(0u, scene.physics.boxes.count());
    EXPECT_EQ(0u, scene.paths.nodes.count());
    EXPECT_EQ(0u, scene.lights.spots.count());
    for (float value : scene.lights.saved_environment)
        EXPECT_EQ(0.0f, value) << "the environment is saved only with a lights section";
    const mm_transform& placed = scene.meshes.objects.head()->payload->transform;
    // One cell on the diagonal and one off it tell an identity rotation from a matrix filled with
    // a single value.
    EXPECT_EQ(1.0f, placed.rotation.rows[0].x);
    EXPECT_EQ(0.0f, placed.rotation.rows[0].y);
    scene.clear(&unit.context);

    // Here the sections exist but their records are almost bare, and the indices given (route 5,
    // nodes -1 and 99) have no routes or nodes to refer to.
    c_scene_load_text(&unit.context, &scene, "bare/scene.xml",
                      "<scene><physics><boxes><box/></boxes></physics>"
                      "<characters><stubs><stub route_index=\"5\"/></stubs></characters>"
                      "<lights><directional/><spots><spot/></spots><omnis><omni/></omnis></lights>"
                      "<doors><doors><door name=\"d\" node_0=\"-1\" node_1=\"99\"/></doors></doors></scene>");
    const c_scene_physics_box* box = scene.physics.boxes.head()->payload;
    EXPECT_EQ(0.0f, box->mass);
    EXPECT_EQ(0.0f, box->half_size.x);
    EXPECT_EQ(1.0f, box->transform.rotation.rows[2].z);
    const c_scene_light_omni* omni = scene.lights.omnis.head()->payload;
    // This stays 1 although the omni element is bare, while the range just below reads 0.
    EXPECT_EQ(1.0f, omni->bounds[3]);
    EXPECT_EQ(0.0f, omni->range) << "a missing float reads 0 over the constructor's";
    EXPECT_EQ(0.0f, omni->color.x);
    EXPECT_TRUE(omni->volume == false);
    const c_scene_light_spot* spot = scene.lights.spots.head()->payload;
    EXPECT_EQ(0.0f, spot->camera.fov);
    EXPECT_EQ(1.0f, spot->camera.rotation.rows[1].y);
    // A missing directional value reads 0; a missing colour keeps its default.
    EXPECT_EQ(0.0f, scene.lights.directional.light_intensity);
    EXPECT_FLOAT_EQ(0.36f, scene.lights.directional.fog_color.x);
    const c_scene_door_object* door = scene.doors.doors[0];
    EXPECT_FALSE(door->is_peakable);
    EXPECT_EQ(nullptr, door->path_node_0);
    EXPECT_EQ(nullptr, door->path_node_1);
    EXPECT_EQ(nullptr, scene.characters.stubs.head()->payload->route);

    // Without routes a stub writes 0; a door without nodes keeps its indices.
    std::string saved = c_scene_save_text(&unit.context, &scene, "bare_out/scene.xml");
    // No route is written as the route count, which is 0 here, so this does not name a first
    // route.
    EXPECT_NE(std::string::npos, saved.find("route_index=\"0\""));
    EXPECT_NE(std::string::npos, saved.find("node_0=\"-1\" node_1=\"99\""));
    // An empty section is still written, with its inner list as a self-closed element.
    EXPECT_NE(std::string::npos, saved.find("<routes>\n\t\t<routes/>")) << saved;
}

TEST(c_scene, an_unreadable_level_leaves_the_scene_empty_without_a_message)
{
    mm_unit_context unit;
    c_scene scene;
    // Capturing starts before the load, so a message printed to standard output during it fails
    // the test.
    testing::internal::CaptureStdout();
    scene.load(&unit.context, "nowhere/scene.xml");
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0u, scene.paths.nodes.count());
    EXPECT_EQ(0u, scene.meshes.objects.count());
    EXPECT_EQ(0u, scene.audio.ambients.count());
}

TEST(c_scene, corrupt_levels_load_without_harm_into_a_scene_that_saves_and_clears)
{
    const std::vector<std::pair<std::string, std::string>> cases = c_scene_corrupt_levels();

    mm_unit_context unit;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        c_scene scene;
        // Broken input may print messages; they are captured and dropped to keep them out of the
        // test log, and their text is not checked.
        testing::internal::CaptureStdout();
        c_scene_load_text(&unit.context, &scene, "bad/scene.xml", c.second);
        // The returned bytes are ignored. The point is that a scene built from a broken file can
        // still be saved.
        c_scene_save_text(&unit.context, &scene, "bad_out/scene.xml");
        testing::internal::GetCapturedStdout();
        expect_paired(scene);
        // A door's node is none or one of the scene's (text that is not a
        // number reads as node 0).
        for (uint32_t i = 0; i < scene.doors.doors.count(); ++i) {
            for (c_scene_path_node* node : {scene.doors.doors[i]->path_node_0, scene.doors.doors[i]->path_node_1})
                EXPECT_TRUE(!node || scene.paths.index_of(node) >= 0);
        }
        for (uint32_t i = 0; i < scene.smoke.effects.count(); ++i)
            EXPECT_FALSE(scene.smoke.effects[i]->scroll_speed < 0.0f);
        // The emitter of a box that is not a number stays silent.
        for (mm_list<c_scene_audio_ambient*>::node* n = scene.audio.ambients.head(); n; n = n->next) {
            n->payload->update(&unit.context, 0.0f, 0.0f);
            EXPECT_EQ(0.0f, n->payload->volume);
        }
        // Cleared by hand and not left to the destructor, so that the emptied scene can still be
        // inspected.
        scene.clear(&unit.context);
        EXPECT_EQ(0u, scene.paths.nodes.count());
    }
}
