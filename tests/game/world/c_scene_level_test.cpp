#include "c_scene.h"
#include "c_scene_level_fixture.h"
#include "mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    for (uint32_t n = 0; n < scene.paths.nodes.count(); ++n) {
        c_scene_path_node* node = scene.paths.nodes[n];
        for (uint32_t i = 0; i < node->links.count(); ++i) {
            c_scene_path_link* link = &node->links[i];
            ASSERT_NE(nullptr, link->target);
            ASSERT_NE(nullptr, link->opposite);
            EXPECT_EQ(link, link->opposite->opposite) << "node " << n << " link " << i;
            EXPECT_EQ(node, link->opposite->target) << "node " << n << " link " << i;
            const mm_array<c_scene_path_link>& back = link->target->links;
            EXPECT_TRUE(link->opposite >= back.data() && link->opposite < back.data() + back.count());
        }
    }
}

} // namespace

TEST(c_scene, level_saved_and_reloaded_saves_the_same_bytes_in_the_same_order)
{
    mm_unit_context unit;
    c_scene first;
    c_scene_load_text(&unit.context, &first, "tnh/scene.xml", c_scene_full_level);
    std::string saved = c_scene_save_text(&unit.context, &first, "out/scene.xml");

    c_scene second;
    second.load(&unit.context, "out/scene.xml");
    std::string resaved = c_scene_save_text(&unit.context, &second, "again/scene.xml");
    ASSERT_NE("<missing>", saved);
    EXPECT_EQ(saved, resaved);

    for (c_scene* scene : {&first, &second}) {
        EXPECT_EQ(2u, scene->physics.boxes.count());
        EXPECT_FLOAT_EQ(2.5f, scene->physics.boxes.head()->payload->mass);
        ASSERT_EQ(3u, scene->paths.nodes.count());
        EXPECT_EQ((std::vector<uint32_t>{2, 3, 1}), link_counts(*scene));
        expect_paired(*scene);
        EXPECT_STREQ("middle", scene->paths.nodes[1]->name.data());
        EXPECT_EQ(6, scene->paths.nodes[1]->links[1].surface);
        EXPECT_EQ(scene->paths.nodes[2], scene->paths.nodes[1]->links[1].target);

        ASSERT_EQ(3u, scene->characters.stubs.count());
        c_scene_character_stub* a = scene->characters.stubs.head()->payload;
        c_scene_character_stub* b = scene->characters.stubs.head()->next->payload;
        c_scene_character_stub* c = scene->characters.stubs.tail()->payload;
        EXPECT_EQ(scene->routes.routes.tail()->payload, a->route);
        EXPECT_EQ(nullptr, b->route);
        EXPECT_EQ(scene->routes.routes.head()->payload, c->route);
        EXPECT_EQ(2u, scene->routes.routes.tail()->payload->points.count());

        ASSERT_EQ(2u, scene->doors.doors.count());
        c_scene_door_object* front = scene->doors.doors[0];
        EXPECT_EQ(scene->paths.nodes[0], front->path_node_0);
        EXPECT_EQ(scene->paths.nodes[1], front->path_node_1);
        EXPECT_EQ(front, scene->paths.nodes[0]->links[0].door);
        EXPECT_EQ(front, scene->paths.nodes[1]->links[0].door);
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

TEST(c_scene, broken_path_links_are_dropped_and_every_survivor_is_paired)
{
    struct fix_up_case {
        const char* what;
        std::vector<std::vector<link_spec>> links;
        std::vector<uint32_t> survivors;
    } cases[] = {
        {"target 5 of 3 nodes; the node's other link stays", {{{1, 0}, {5, 0}}, {{0, 0}}, {}}, {1, 1, 0}},
        {"target -1; the last link moves into its place", {{{-1, 0}, {1, 0}}, {{0, 1}}, {}}, {1, 1, 0}},
        {"opposite past the target's links, with its partner", {{{1, 3}}, {{0, 0}}, {}}, {0, 0, 0}},
        {"opposite -1, with its partner", {{{1, -1}}, {{0, 0}}, {}}, {0, 0, 0}},
        {"two links naming one opposite", {{{1, 0}}, {{0, 0}}, {{1, 0}}}, {0, 0, 0}},
        {"opposites that lead back to another link", {{{1, 0}, {1, 1}}, {{0, 1}, {0, 0}}, {}}, {0, 0, 0}},
        {"a dropped link shifts its node's pairs", {{{9, 0}, {1, 0}, {2, 0}}, {{0, 1}}, {{0, 2}}}, {2, 1, 1}},
    };
    for (const fix_up_case& c : cases) {
        SCOPED_TRACE(c.what);
        mm_unit_context unit;
        c_scene scene;
        c_scene_load_text(&unit.context, &scene, "fix/scene.xml", paths_level(c.links));
        EXPECT_EQ(c.survivors, link_counts(scene));
        expect_paired(scene);
    }
}
