// The levels, meshes, textures and sounds the level builder puts into the run
// folder, read through the program's own readers.
#include "tests/engine/files/mm_run_content_fixture.h"

#include "game/world/c_scene.h"
#include "game/world/c_scene_character_visual.h"
#include "sound/decoders/CAudioStreamWAV.h"
#include "sound/files/CFileSystem.h"
#include "sound/interfaces/IFileReader.h"
#include "engine/files/mm_format_mmm.h"
#include "engine/files/mm_image.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/model/mm_model.h"
#include "engine/model/mm_model_graphic.h"
#include "engine/model/mm_model_node_instance.h"
#include "tests/sound/fixtures/snd_audio_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A file that cannot be opened gives the text "<missing>" instead of an error, so a comparison
// with real content fails and prints something readable. An empty file gives an empty string,
// which stays distinct from a missing one.
std::string read_whole(const std::string& path)
{
    // Binary mode keeps line ends and zero bytes as they are on disk, which the byte comparisons
    // of the last two tests depend on.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Loads a level from the run folder, expecting no message at all.
void load_quietly(mm_run_content& run, c_scene& scene, const char* path)
{
    // Google Test allows one stdout capture at a time, so this helper must not be called while a
    // capture is open. The path in the failure text tells which level spoke.
    testing::internal::CaptureStdout();
    scene.load(&run.context, mm_string(path));
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << path;
}

// Adds up the lengths of the nodes' own link lists, so a link that two nodes list counts twice.
// The expected numbers in the level table are counted the same way.
uint32_t count_links(const c_scene& scene)
{
    uint32_t links = 0;
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i)
        links += scene.paths.nodes[i]->links.count();
    return links;
}

// Works on the scene's linked lists, which offer head() and next but are counted by walking them.
// An empty list has a null head and gives 0.
template <typename LIST>
uint32_t count_list(const LIST& list)
{
    uint32_t n = 0;
    for (auto* i = list.head(); i; i = i->next)
        ++n;
    return n;
}

// What read_sound hands back. The samples stay empty unless the stream opened as mono with sample
// format 1 and at least one frame, so a caller checks open and format before trusting the samples.
struct sound_samples {
    bool open = false;
    snd::AudioStreamFormat format;
    std::vector<int16_t> samples;
    std::string log;
};

// Reads a sound of the content folder with the sound engine's WAV reader.
sound_samples read_sound(const std::string& name)
{
    sound_samples out;
    // The capture starts before the file system exists, so that messages from opening the file are
    // caught as well as those from reading it.
    snd_log_capture log;
    snd_internal::io::CFileSystem* files = new snd_internal::io::CFileSystem();
    snd::IFileReader* reader = files->open(mm_run_content::run_path("data/rom/" + name).c_str());
    if (reader) {
        snd::CAudioStreamWAV* stream = new snd::CAudioStreamWAV(reader);
        // This gives up the function's own reference to the reader. The stream goes on being used
        // below, so it has to hold the reader by itself from its construction on.
        reader->drop();
        out.open = stream->isOpen();
        out.format = stream->getFormat();
        // The buffer below holds one 16-bit value per frame. A second channel or a wider sample
        // format would write past its end, so other formats are reported through format alone.
        if (out.open && out.format.channelCount == 1 && out.format.sampleFormat == 1 && out.format.frameCount > 0) {
            out.samples.resize(size_t(out.format.frameCount));
            // The first resize makes room for every frame the header promises; the second cuts the
            // buffer to what was really read. A file shorter than its header thus shows up as a
            // size that differs from frameCount.
            out.samples.resize(size_t(stream->readFrames(out.samples.data(), out.format.frameCount)));
        }
        stream->drop();
    }
    files->drop();
    // Taken only after the stream and the file system are dropped, so messages from closing count
    // too.
    out.log = log.take();
    return out;
}

// Every sound name the scene's bank registers when it loads.
std::vector<std::string> bank_names(mm_run_content& run)
{
    // The bank is loaded by itself, without a level, so the names found are the bank's and not
    // those of a level's ambient sounds.
    c_scene_audio bank;
    bank.load_sounds(&run.context);
    std::vector<std::string> names;
    // The names are copied into strings while the bank is still loaded, so the result does not
    // depend on what destroy leaves in the device's list.
    for (auto* n = run.context.sound_device.sound_names.head(); n; n = n->next)
        names.push_back(n->payload.data());
    bank.destroy(&run.context);
    return names;
}

} // namespace

// Loads each level into a fresh scene and compares the size of every collection with a table row.
// A changed builder therefore needs its row here changed too, and other tests lean on these counts
// when they index doors, areas or anims directly.
TEST(mm_level_builder, both_levels_load_with_the_items_the_builder_places)
{
    // Rows are filled by position, so the numbers must follow the order of the members: the first
    // row reads as 3 boxes, 22 nodes, 46 links and so on to 1 anim.
    const struct {
        const char* path;
        uint32_t boxes, nodes, links, cover_points, stubs, routes, meshes, spots, omnis, ambients, markers,
            linear_areas, horizontal_areas, doors, smoke_effects, anims;
    } cases[] = {
        {"tex/scene.xml", 3, 22, 46, 2, 7, 2, 11, 3, 1, 1, 5, 2, 1, 3, 1, 1},
        {"mnu/scene.xml", 1, 0, 0, 0, 0, 0, 1, 1, 2, 1, 1, 1, 0, 0, 1, 0},
    };
    mm_run_content run;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Declared inside the loop so that nothing from the first level can add to the counts of
        // the second.
        c_scene scene;
        load_quietly(run, scene, c.path);
        EXPECT_EQ(c.boxes, scene.physics.boxes.count());
        EXPECT_EQ(c.nodes, scene.paths.nodes.count());
        EXPECT_EQ(c.links, count_links(scene));
        EXPECT_EQ(c.cover_points, scene.paths.cover_points.count());
        EXPECT_EQ(c.stubs, count_list(scene.characters.stubs));
        EXPECT_EQ(c.routes, count_list(scene.routes.routes));
        EXPECT_EQ(c.meshes, count_list(scene.meshes.objects));
        EXPECT_EQ(c.spots, count_list(scene.lights.spots));
        EXPECT_EQ(c.omnis, count_list(scene.lights.omnis));
        EXPECT_EQ(c.ambients, count_list(scene.audio.ambients));
        EXPECT_EQ(c.markers, scene.positions.markers.count());
        EXPECT_EQ(c.linear_areas, scene.positions.linear_areas.count());
        EXPECT_EQ(c.horizontal_areas, scene.positions.horizontal_areas.count());
        EXPECT_EQ(c.doors, scene.doors.doors.count());
        EXPECT_EQ(c.smoke_effects, scene.smoke.effects.count());
        EXPECT_EQ(c.anims, scene.anims.anims.count());
        // The scene is cleared while the context it was loaded with is still alive, and before the
        // next level loads into that same context.
        scene.clear(&run.context);
    }
}

// The cable car's lamp hangs in the open air between the stations: its
// rectangle holds its whole reach on every side, so its light fades out at
// the range rather than ending at a straight edge on the wall or in the sky.
// The car takes the lamp nearest its body, which waits at the track's first
// point; the level's other lamps hang farther from it.
TEST(mm_level_builder, the_cable_car_lamp_fades_out_at_its_range_on_every_side)
{
    mm_run_content run;
    c_scene scene;
    load_quietly(run, scene, "cpl/scene.xml");
    mm_transform car;
    // The marker gives the car's starting place. Without it the nearest lamp would be searched
    // from a meaningless point, so the test stops here.
    ASSERT_TRUE(scene.positions.find(mm_string("cc01"), car));
    const c_scene_light_omni* lamp =
        scene.lights.find_nearest_omni(car.position.x, car.position.y, car.position.z);
    ASSERT_NE(nullptr, lamp);
    // The comparison is strict: a second lamp at exactly the same distance fails as well, since
    // the choice between the two would then depend on list order.
    for (auto* n = scene.lights.omnis.head(); n; n = n->next)
        if (n->payload != lamp)
            EXPECT_GT((n->payload->position - car.position).length(), (lamp->position - car.position).length());
    const mm_vec3& at = lamp->position;
    // The bounds are ordered low x, high x, low y, high y. A lamp at x 10 with a range of 4, for
    // example, needs bounds[0] at 6 or less and bounds[1] at 14 or more.
    EXPECT_LE(lamp->bounds[0], at.x - lamp->range);
    EXPECT_GE(lamp->bounds[1], at.x + lamp->range);
    EXPECT_LE(lamp->bounds[2], at.y - lamp->range);
    EXPECT_GE(lamp->bounds[3], at.y + lamp->range);
    scene.clear(&run.context);
}

// Chapter 1 ends with a call from the telephone box in the sewer: the box
// stands behind the walkway where its button is, open toward it, so that
// whoever calls faces its telephone and walks into no part of it.
TEST(mm_level_builder, chapter_one_s_telephone_box_stands_behind_its_button)
{
    mm_run_content run;
    c_scene scene;
    load_quietly(run, scene, "tnh/scene.xml");
    mm_transform button;
    ASSERT_TRUE(scene.positions.find(mm_string("phonebox"), button));
    // The button's transform is a copy, so the scene can go at once; the rest of the test reads
    // the room mesh file directly.
    scene.clear(&run.context);
    mm_format_mmm rooms;
    ASSERT_TRUE(rooms.load(run.context.file_system, mm_string("meshes/tnh/rooms.mmm")));
    // The walkway's depth either side of its line, and how far the button's
    // point may stand from the box's middle.
    const float walkway_half_depth = 0.3f;
    // Allowed distance in x only. Depth and height have their own checks in the loop.
    const float reach = 0.5f;
    // The point stands this far over the floor: raised a unit over the
    // walkway as every point of the level, half a unit over the caller's
    // feet for the button's short reach.
    const float point_over_floor = 1.5f;
    // Counts the nodes that were checked. If neither name turned up, the loop would run no
    // expectation at all, and only the count after it would notice.
    int found = 0;
    for (uint32_t i = 0; i < rooms.nodes.count(); ++i) {
        const mm_mmm_node& node = *rooms.nodes[i];
        if (strcmp(node.name.data(), "phone_box") != 0 && strcmp(node.name.data(), "telephone") != 0)
            continue;
        ++found;
        SCOPED_TRACE(node.name.data());
        // The middle of the node is the mean of its bounds: a node from x 4 to x 5 has its middle
        // at 4.5, and the button may then stand from 4.0 to 5.0.
        EXPECT_NEAR(button.position.x, (node.bounds_min.x + node.bounds_max.x) * 0.5f, reach);
        // The walkway's line is taken as z 0, so the front of each node must lie deeper than the
        // walkway's half depth.
        EXPECT_GT(node.bounds_min.z, walkway_half_depth) << "behind the walkway";
        // Only the box is held to the floor; the telephone is checked for x and z alone. A box
        // whose lowest point is at y 0 needs its button at y 1.5, within a hundredth.
        if (strcmp(node.name.data(), "phone_box") == 0)
            EXPECT_NEAR(button.position.y - point_over_floor, node.bounds_min.y, 0.01f) << "on the caller's floor";
    }
    EXPECT_EQ(2, found) << "the box and its telephone among chapter 1's rooms";
}

// Checks the single objects behind the counts: who stands where, which names exist, and how doors,
// lift and winch are arranged. The sections share one loaded scene, and a failed ASSERT ends all
// sections after it.
TEST(mm_level_builder, the_test_level_holds_what_the_test_state_and_the_world_look_for)
{
    mm_run_content run;
    c_scene scene;
    load_quietly(run, scene, "tex/scene.xml");

    // Characters: the test state plays "Brask"; the guard patrols.
    const struct {
        const char* name;
        int32_t type;
        bool has_route;
    } stubs[] = {{"Brask", 2, false},  {"Lirenne", 1, false},  {"guard", 0, true},       {"bellhop", 5, false},
                 {"Tobel", 4, false}, {"bodyguard", 7, true}, {"marskguard", 8, false}};
    // The list is walked in step with the table, so the order of the characters is checked along
    // with their values. Later lines pick characters by index and need that order.
    auto* stub = scene.characters.stubs.head();
    for (const auto& expected : stubs) {
        // Stops before a null stub is read when the level has fewer characters than the table. One
        // too many is caught by the count of 7 further down.
        ASSERT_NE(nullptr, stub);
        EXPECT_STREQ(expected.name, stub->payload->name.data());
        EXPECT_EQ(expected.type, stub->payload->type) << expected.name;
        EXPECT_EQ(expected.has_route, stub->payload->route != nullptr) << expected.name;
        stub = stub->next;
    }
    // The first route in the list is the guard's patrol. Its first point has a wait of half a unit
    // of time, its second none.
    const c_scene_route_object* patrol = scene.routes.routes.head()->payload;
    ASSERT_EQ(2u, patrol->points.count());
    EXPECT_EQ(0.5f, patrol->points[0].wait);
    EXPECT_EQ(0.0f, patrol->points[1].wait);
    // The bodyguard upstairs patrols a route of its own, standing between its
    // points (a patrol would hold on the point it stands on); Tobel starts
    // outside both shrouds.
    std::vector<const c_scene_character_stub*> by_order;
    // Copies the list into a vector for access by index: following the table above, 4 is Tobel and
    // 5 is the bodyguard.
    for (auto* n = scene.characters.stubs.head(); n; n = n->next)
        by_order.push_back(n->payload);
    ASSERT_EQ(7u, by_order.size());
    const c_scene_route_object* upper = by_order[5]->route;
    ASSERT_NE(nullptr, upper);
    EXPECT_NE(patrol, upper);
    ASSERT_EQ(2u, upper->points.count());
    const float bodyguard_x = by_order[5]->position.x;
    // The two checks together place the start strictly between the points and also fix their
    // order, lower x first.
    EXPECT_LT(upper->points[0].position.x, bodyguard_x);
    EXPECT_GT(upper->points[1].position.x, bodyguard_x);
    EXPECT_EQ(3.0f, by_order[5]->position.y);
    // He also stands past the second door in x, on the floor at height 3.
    EXPECT_GT(bodyguard_x, scene.doors.doors[1]->transform.position.x);
    // The lookup is made one unit above Tobel's own position and at depth 0. A null result means
    // that no shroud holds that point.
    EXPECT_EQ(nullptr, scene.meshes.find_node_at(by_order[4]->position.x, by_order[4]->position.y + 1.0f, 0.0f));
    // Every start and every route point lies on a link of the network.
    std::vector<mm_vec3> places = {patrol->points[0].position, patrol->points[1].position, upper->points[0].position,
                                   upper->points[1].position};
    for (auto* n = scene.characters.stubs.head(); n; n = n->next)
        places.push_back(n->payload->position);
    for (const mm_vec3& p : places) {
        c_scene_path_link* link = nullptr;
        float fraction = 0.0f;
        // Starts absurdly far away, so a search that finds no link and leaves it untouched fails
        // the distance check instead of passing by chance.
        mm_vec3 nearest = {1e9f, 1e9f, 1e9f};
        scene.paths.find_nearest_link_point(p.x, p.y, p.z, &link, &fraction, &nearest);
        const mm_vec3 off = nearest - p;
        // The dot product is the squared distance, so the limit of 1e-6 allows an offset of just
        // under a thousandth of a unit, counted over all three axes.
        EXPECT_LT(mm_vec3_dot(off, off), 1e-6f) << p.x << ", " << p.y << ", " << p.z;
    }

    // Paths: every surface, stairs both ways, a ladder, two cover nodes.
    std::set<int32_t> surfaces, kinds;
    uint32_t cover_nodes = 0;
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i) {
        const c_scene_path_node* node = scene.paths.nodes[i];
        // The comparison adds 1 for a node with a cover type and 0 for any other.
        cover_nodes += node->cover_type != 0;
        for (uint32_t l = 0; l < node->links.count(); ++l) {
            surfaces.insert(node->links[l]->surface);
            kinds.insert(node->links[l]->kind);
        }
    }
    // Comparing whole sets fails both when a surface is missing and when one outside 0 to 6
    // appears; how often each is used does not matter.
    EXPECT_EQ((std::set<int32_t>{0, 1, 2, 3, 4, 5, 6}), surfaces);
    EXPECT_EQ((std::set<int32_t>{C_SCENE_PATH_LINK_LEVEL, C_SCENE_PATH_LINK_RISING, C_SCENE_PATH_LINK_FALLING,
                                 C_SCENE_PATH_LINK_LADDER, C_SCENE_PATH_LINK_LADDER_TOP}),
              kinds);
    EXPECT_EQ(2u, cover_nodes);

    // Lights: a spot whose max_range 0 reads as its range.
    EXPECT_EQ(300, int(scene.anims.anims[0]->speed));
    const c_scene_light_spot* spot = scene.lights.spots.head()->payload;
    // The same reading rule makes the saving test below expect a changed number in the text it
    // writes back.
    EXPECT_EQ(spot->range, spot->max_range);
    EXPECT_GT(scene.lights.directional.fog_intensity, 0.0f);

    // Positions by the names the chapters and effects use.
    for (const char* name : {"spawn", "coin01", "coin02", "coin03", "key01"}) {
        mm_transform where;
        EXPECT_TRUE(scene.positions.find(mm_string(name), where)) << name;
    }
    // The areas are compared by index, so the order in which the level lists them matters here.
    EXPECT_STREQ("wind_a", scene.positions.linear_areas[0]->name.data());
    EXPECT_STREQ("awind", scene.positions.linear_areas[1]->name.data());
    EXPECT_STREQ("splash_a", scene.positions.horizontal_areas[0]->name.data());

    // Doors: pivots 0, 1 and the hatch's 2, each between two linked nodes;
    // the first keeps a shroud on each side, over a room of the room mesh.
    const int32_t pivots[] = {0, 1, 2};
    // The link is looked for from the first node toward the second only; the opposite direction is
    // not asked for.
    for (uint32_t i = 0; i < 3; ++i) {
        const c_scene_door_object* door = scene.doors.doors[i];
        EXPECT_EQ(pivots[i], door->pivot);
        ASSERT_NE(nullptr, door->path_node_0);
        ASSERT_NE(nullptr, door->path_node_1);
        EXPECT_NE(nullptr, door->path_node_0->find_link_to(door->path_node_1)) << door->name.data();
    }
    const c_scene_door_object* shrouded = scene.doors.doors[0];
    EXPECT_TRUE(shrouded->is_shroud_0 && shrouded->is_shroud_1);
    // Each shroud position of the door is looked up as a point in the world. Both must land inside
    // a shroud, and not in the same one, or the door would have the same room on both sides.
    const c_scene_mesh_shroud* west =
        scene.meshes.find_node_at(shrouded->shroud_pos_0.x, shrouded->shroud_pos_0.y, shrouded->shroud_pos_0.z);
    const c_scene_mesh_shroud* east =
        scene.meshes.find_node_at(shrouded->shroud_pos_1.x, shrouded->shroud_pos_1.y, shrouded->shroud_pos_1.z);
    EXPECT_NE(nullptr, west);
    EXPECT_NE(nullptr, east);
    EXPECT_NE(west, east);

    // Meshes: the crate placed twice, the winch's hook twice, and parts in
    // all nine render groups.
    const c_scene_mesh_object* rooms = scene.meshes.objects.head()->payload;
    for (uint32_t g = 0; g < c_scene_mesh::GROUP_COUNT; ++g)
        EXPECT_NE(0u, rooms->items[g].count()) << "render group " << g;
    // The level places 11 mesh objects. The crate and the hook each appear twice but share one
    // model, which leaves 11 - 2 = 9.
    EXPECT_EQ(9u, count_list(scene.meshes.models));

    // The lift: its cabin with the four other parts near its x, three cabin
    // nodes on the ground and a floor node at each of two heights, each
    // joined to the network; a spot half a unit above the middle node.
    const c_scene_mesh_object* cabin = scene.meshes.find_next(mm_string("props/liftcar.mmm"), nullptr);
    ASSERT_NE(nullptr, cabin);
    for (const char* part : {"props/liftroofwheel.mmm", "props/liftcounterweight.mmm", "props/liftpulleywheel.mmm",
                             "props/liftenginewheel.mmm"}) {
        // Parts are looked up by closeness in x to the cabin, so one that belongs elsewhere is
        // still found and is then rejected by the distance limit of 2.
        const c_scene_mesh_object* found = scene.meshes.find_nearest_x(mm_string(part), cabin->transform.position.x);
        ASSERT_NE(nullptr, found) << part;
        EXPECT_LT(fabsf(found->transform.position.x - cabin->transform.position.x), 2.0f) << part;
    }
    c_scene_path_node* lift1 = scene.paths.find_node("lift1");
    ASSERT_NE(nullptr, lift1);
    // Both outer cabin nodes must link to the middle one, looked up from the outer node's side.
    for (const char* side : {"lift0", "lift2"}) {
        c_scene_path_node* node = scene.paths.find_node(side);
        ASSERT_NE(nullptr, node) << side;
        EXPECT_NE(nullptr, node->find_link_to(lift1)) << side;
    }
    c_scene_path_node* floor0 = scene.paths.find_node("floor0");
    c_scene_path_node* floor1 = scene.paths.find_node("floor1");
    ASSERT_TRUE(floor0 && floor1);
    // The heights are compared exactly: the lower floor node and the cabin's middle node must hold
    // the same number, not merely a close one.
    EXPECT_EQ(lift1->position.y, floor0->position.y);
    EXPECT_GT(floor1->position.y, floor0->position.y + 2.0f);
    // The lower floor node has two links and the upper one a single link, so an extra or lost
    // connection at either floor shows here.
    EXPECT_EQ(2u, floor0->links.count());
    EXPECT_EQ(1u, floor1->links.count());
    // The search starts exactly where the spot should hang, so whatever is nearest must match in x
    // and y to the last bit. A farther spot would be returned just as readily, which is why the
    // position is compared afterwards.
    const mm_vec3 lamp =
        scene.lights.find_nearest_spot(lift1->position.x, lift1->position.y + 0.5f, lift1->position.z)->camera.position;
    EXPECT_EQ(lift1->position.x, lamp.x);
    EXPECT_EQ(lift1->position.y + 0.5f, lamp.y);

    // The winch: of its two hooks, the one nearer in x hangs lower.
    const c_scene_mesh_object* winch = scene.meshes.find_next(mm_string("props/gantrycrane.mmm"), nullptr);
    ASSERT_NE(nullptr, winch);
    // The two names are provisional: the searches return the hooks in list order, and only the
    // swap below makes near and far true of their distance in x.
    const c_scene_mesh_object* near_hook = scene.meshes.find_next(mm_string("props/cranehook.mmm"), nullptr);
    ASSERT_NE(nullptr, near_hook);
    const c_scene_mesh_object* far_hook = scene.meshes.find_next(mm_string("props/cranehook.mmm"), near_hook);
    ASSERT_NE(nullptr, far_hook);
    const mm_vec3 w = winch->transform.position;
    if (fabsf(far_hook->transform.position.x - w.x) < fabsf(near_hook->transform.position.x - w.x))
        std::swap(near_hook, far_hook);
    EXPECT_LT(near_hook->transform.position.y, far_hook->transform.position.y);
    // The far hook must also be nearer in height to the winch itself, so the lower hook cannot be
    // explained by both hanging far below.
    EXPECT_LT(fabsf(far_hook->transform.position.y - w.y), fabsf(near_hook->transform.position.y - w.y));
    scene.clear(&run.context);
}

// Checks the few things the menu level must offer: a camera marker, a first linear area whose name
// begins with "wind", visible fog and geometry within view.
TEST(mm_level_builder, the_menu_backdrop_has_its_camera_and_no_characters)
{
    mm_run_content run;
    c_scene scene;
    load_quietly(run, scene, "mnu/scene.xml");
    mm_transform camera;
    ASSERT_TRUE(scene.positions.find(mm_string("camera"), camera));
    EXPECT_EQ(0u, count_list(scene.characters.stubs));
    EXPECT_EQ(0, strncmp("wind", scene.positions.linear_areas[0]->name.data(), 4));
    const c_scene_light_directional& light = scene.lights.directional;
    // The product is zero when either the intensity or the whole colour is zero, so one comparison
    // covers both ways of having no visible fog.
    EXPECT_GT(light.fog_intensity * (light.fog_color.x + light.fog_color.y + light.fog_color.z), 0.0f);
    // Everything the menu draws lies beyond its near plane (z -16 + 14).
    for (auto* n = scene.meshes.objects.head(); n; n = n->next) {
        const c_scene_mesh_model* model = n->payload->model;
        // The model's own lowest z is shifted by the object's position. Only the position is
        // added, so a turned or scaled object would need more than this. A model reaching back to
        // -1 and placed at 0 gives -1, which passes the limit of -2.
        EXPECT_GT(model->bounds_min.z + n->payload->transform.position.z, -2.0f);
    }
    scene.clear(&run.context);
}

// Works in stages whose order matters: the levels give the names of meshes, models, sounds and
// smoke sheets, the meshes and models then add their textures, and only after that is the texture
// set read.
TEST(mm_level_builder, every_file_the_levels_name_reads_without_a_message)
{
    mm_run_content run;
    // Sets keep each name once, so a file used by both levels or by several objects is read a
    // single time.
    std::set<std::string> meshes, models, textures, sounds;
    for (const char* path : {"tex/scene.xml", "mnu/scene.xml"}) {
        c_scene scene;
        load_quietly(run, scene, path);
        // The names are copied into strings because the scene that owns the originals is cleared
        // at the end of each pass.
        for (auto* n = scene.meshes.objects.head(); n; n = n->next)
            meshes.insert(n->payload->filename.data());
        for (uint32_t i = 0; i < scene.doors.doors.count(); ++i)
            meshes.insert(scene.doors.doors[i]->filename.data());
        for (auto* n = scene.audio.ambients.head(); n; n = n->next)
            sounds.insert(n->payload->file_name.data());
        for (uint32_t i = 0; i < scene.smoke.effects.count(); ++i)
            textures.insert(scene.smoke.effects[i]->filename.data());
        for (uint32_t i = 0; i < scene.anims.anims.count(); ++i)
            models.insert(scene.anims.anims[i]->filename.data());
        scene.clear(&run.context);
    }
    // Added by hand because the sounds gathered above are only the ambients of the two levels.
    sounds.insert("audio/misc/jh_02_boat_engine_lp.wav");

    for (const std::string& name : meshes) {
        mm_format_mmm file;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(file.load(run.context.file_system, mm_string(name.c_str()))) << name;
        EXPECT_EQ("", testing::internal::GetCapturedStdout()) << name;
        EXPECT_NE(0u, file.nodes.count()) << name;
        // A material may leave texture slots empty. An empty name refers to no file and must not
        // reach the texture set.
        for (uint32_t m = 0; m < file.materials.count(); ++m)
            for (const mm_string& texture : file.materials[m]->textures)
                if (texture.length())
                    textures.insert(texture.data());
    }
    // The menu level has no anims and the test level has one, so exactly one model name is
    // expected.
    EXPECT_EQ(1u, models.size());
    for (const std::string& name : models) {
        // A prop plays "idle_01"; its material's alpha and normal maps are
        // named after its colour map.
        mm_model model;
        // The capture also spans the clip lookup, so a message about a missing "idle_01" would be
        // caught as well.
        testing::internal::CaptureStdout();
        model.load(&run.context, mm_string(name.c_str()), 1.0f, mm_vec3(), false);
        EXPECT_NE(nullptr, model.find_anim(mm_string("idle_01"))) << name;
        EXPECT_EQ("", testing::internal::GetCapturedStdout()) << name;
        ASSERT_NE(0u, model.materials.count()) << name;
        for (uint32_t m = 0; m < model.materials.count(); ++m) {
            const mm_string& colour = model.materials[m]->texture_file_name;
            textures.insert(colour.data());
            textures.insert(mm_model_material::companion_name(colour, "a.bmp").data());
            textures.insert(mm_model_material::companion_name(colour, "n.bmp").data());
        }
    }
    textures.insert("textures/particles/muzzle.bmp");
    for (const std::string& name : textures) {
        mm_image image;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(image.load_bmp(run.context.file_system, mm_file_system::ROOT_CONTENT, mm_string(name.c_str())))
            << name;
        EXPECT_EQ("", testing::internal::GetCapturedStdout()) << name;
        EXPECT_NE(mm_image::KIND_NONE, image.kind) << name;
    }
    // These two are read from the system root, unlike the textures above, which come from the
    // content root.
    for (const char* name : {"blank.bmp", "blank_normal.bmp"}) {
        mm_image image;
        EXPECT_TRUE(image.load_bmp(run.context.file_system, mm_file_system::ROOT_SYSTEM, mm_string(name))) << name;
    }
    for (const std::string& name : sounds) {
        const sound_samples sound = read_sound(name);
        EXPECT_TRUE(sound.open) << name;
        EXPECT_EQ("", sound.log) << name;
    }
}

// Smoke sheets are blended with (ONE, ONE_MINUS_SRC_ALPHA): a texel brighter
// than its alpha adds light where the sheet should only veil the scene, and
// a sheet's clear edges then show as a pale rectangle.
TEST(mm_level_builder, every_smoke_sheet_stores_its_colour_weighted_by_its_alpha)
{
    mm_run_content run;
    std::set<std::string> textures;
    for (const char* path : {"tex/scene.xml", "mnu/scene.xml"}) {
        c_scene scene;
        load_quietly(run, scene, path);
        for (uint32_t i = 0; i < scene.smoke.effects.count(); ++i)
            textures.insert(scene.smoke.effects[i]->filename.data());
        scene.clear(&run.context);
    }
    // One smoke effect in each level, and each with a sheet of its own. If both used the same
    // sheet, the set would hold one name.
    EXPECT_EQ(2u, textures.size());
    for (const std::string& name : textures) {
        SCOPED_TRACE(name);
        mm_image image;
        ASSERT_TRUE(image.load_bmp(run.context.file_system, mm_file_system::ROOT_CONTENT, mm_string(name.c_str())));
        // The loop below steps four bytes per texel and takes the fourth as alpha, so any other
        // kind has to stop the test before it.
        ASSERT_EQ(mm_image::KIND_RGBA8, image.kind);
        int over = 0;
        int veiled = 0;
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x) {
                // Rows are found through the stride rather than the width, since a row may take
                // more bytes than its texels do.
                const unsigned char* p = image.pixels.data() + y * image.stride + x * 4u;
                // The brightest channel decides. A texel of 40, 20, 10 with alpha 32 counts as too
                // bright; with alpha 40 it is accepted, since equal is the limit.
                over += std::max({p[0], p[1], p[2]}) > p[3];
                // Counts texels with an alpha above 16, so that a sheet that is empty or nearly so
                // cannot pass just by being dark.
                veiled += p[3] > 16;
            }
        EXPECT_EQ(0, over) << "texels brighter than their alpha";
        EXPECT_LT(0, veiled) << "a sheet that shows nothing";
    }
}

// The colour a graphic's vertex shows: its texture coordinate read as GL
// reads the uploaded picture (rows bottom first, v = 0 at the bottom).
uint32_t texel_at_vertex(const mm_image& picture, mm_model_graphic* graphic, uint32_t vertex)
{
    // The coordinates are copied out of the raw vertex bytes, which avoids reading them through a
    // pointer of another type.
    float uv[2];
    memcpy(uv, mm_vertex_attribute(graphic->buffer->vertices, vertex, MM_ATTRIBUTE_COORD0), sizeof uv);
    const uint32_t channels = picture.kind == mm_image::KIND_RGBA8 ? 4u : 3u;
    // A coordinate of exactly 1 would give a column one past the last: in a picture 64 wide, 1.0
    // gives 64, which is held at 63. Coordinates are expected not to be negative.
    const uint32_t x = std::min(uint32_t(uv[0] * float(picture.width)), uint32_t(picture.width - 1));
    // No flip is needed, because row 0 of the picture and v = 0 are both at the bottom.
    const uint32_t y = std::min(uint32_t(uv[1] * float(picture.height)), uint32_t(picture.height - 1));
    const unsigned char* p = picture.pixels.data() + y * picture.stride + x * channels;
    // Packs the first three bytes into one number, lowest byte first, and leaves out alpha. The
    // bytes 1, 2, 3 give 0x030201. The cell lambda in the sprite test packs the same way, so the
    // two results can be compared.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// The vertex of graphic highest (top) or lowest in the model.
uint32_t vertex_at_edge(mm_model_graphic* graphic, bool top)
{
    // Starts from vertex 0, so the graphic must have at least one vertex. The comparison is
    // strict, so among equal heights the first one is kept.
    uint32_t best = 0;
    for (uint32_t i = 1; i < graphic->buffer->vertices.count(); ++i) {
        const float y = mm_vertex_get_vec3(graphic->buffer->vertices, i, MM_ATTRIBUTE_POSITION).y;
        const float best_y = mm_vertex_get_vec3(graphic->buffer->vertices, best, MM_ATTRIBUTE_POSITION).y;
        if (top ? y > best_y : y < best_y)
            best = i;
    }
    return best;
}

// Loads the side, quarter and back models of each character, binds them to a visual as the game
// does, and checks what the binding found. The texture names are gathered along the way and read
// in one pass at the end.
TEST(mm_level_builder, every_sprite_set_binds_every_clip_node_and_pistol_part_without_a_message)
{
    mm_run_content run;
    // The factory worker climbs with the Kovrin back view, as the game draws it.
    const struct {
        const char* folder;
        const char* back_folder;
    } characters[] = {{"lirenne", "lirenne"}, {"brask", "brask"},     {"police", "police"},
                      {"police02", "police02"}, {"police03", "police03"}, {"tunnick", "tunnick"},
                      {"tobel", "tobel"},     {"kovrin", "kovrin"},   {"vimsel", "vimsel"},
                      {"bellhop", "bellhop"}, {"oszlan", "oszlan"},   {"ftyworker01", "kovrin"}};
    std::set<std::string> textures;
    for (const auto& character : characters) {
        const std::string folder = std::string("characters/") + character.folder + "/";
        const std::string back = std::string("characters/") + character.back_folder + "/back0.xml";
        mm_model side, quarter, back_view;
        // One capture covers the three loads and the binding, so a clip or node that is reported
        // missing fails here with the character's folder.
        testing::internal::CaptureStdout();
        side.load(&run.context, mm_string((folder + "side0.xml").c_str()), 0.0026f, mm_vec3(), true);
        quarter.load(&run.context, mm_string((folder + "quarter0.xml").c_str()), 0.0026f, mm_vec3(), true);
        back_view.load(&run.context, mm_string(back.c_str()), 0.0026f, mm_vec3(), true);
        // Declared after the models it is bound to, so it is destroyed before them.
        c_scene_character_visual visual;
        visual.bind_animations(&side, &quarter, &back_view);
        EXPECT_EQ("", testing::internal::GetCapturedStdout()) << character.folder;

        // The members have different pointer types, so they are gathered as untyped pointers for
        // one null check. A failure prints the position in this list: "lookup 15", for example, is
        // death_clip, counting from 0.
        const void* const found[] = {
            visual.idle_clips[0],        visual.idle_clips[1],         visual.idle_clips[2],
            visual.cover_idle_wall_clip, visual.cover_idle_low_clip,   visual.walk_clip,
            visual.stairs_up_clip,       visual.stairs_down_clip,      visual.quick_stairs_up_clip,
            visual.quick_stairs_down_clip, visual.run_clip,            visual.walk_crouched_clip,
            visual.run_crouched_clip,    visual.ladder_clip,           visual.ladder_top_clip,
            visual.death_clip,           visual.choke_clip,            visual.struggle_clip,
            visual.quarter_wind_left,    visual.quarter_wind_right,    visual.side_wind_left,
            visual.side_wind_right,      visual.side_beam,             visual.quarter_beam,
            visual.back_torch,           visual.side_muzzle,           visual.quarter_muzzle,
            visual.side_draw,            visual.side_aim,              visual.side_torch_aim,
            visual.quarter_pistol_draw,  visual.quarter_pistol_aim,    visual.quarter_torch_aim,
            visual.side_pistol_hand,     visual.side_pistol_holstered, visual.side_blank,
            visual.side_pistol,          visual.quarter_pistol_hand,   visual.quarter_pistol_holster,
            visual.quarter_blank,        visual.quarter_pistol};
        for (size_t i = 0; i < sizeof found / sizeof found[0]; ++i)
            EXPECT_NE(nullptr, found[i]) << character.folder << " lookup " << i;

        // The pistol waits in the holster until the draw clip's second half.
        if (visual.side_draw && visual.side_pistol_hand && visual.side_pistol_holstered) {
            // At this frame the hand must show the pistol and the holster the blank graphic.
            // Checking both catches a pistol drawn twice or not at all.
            visual.side.set_anim_frame(visual.side_draw, 60000);
            EXPECT_EQ(visual.side_pistol, visual.side_pistol_hand->graphic) << character.folder;
            EXPECT_EQ(visual.side_blank, visual.side_pistol_holstered->graphic) << character.folder;
        }
        // The picture's top left cell is the hair, its bottom left the skin:
        // the head shows them the right way up.
        mm_image picture;
        ASSERT_TRUE(picture.load_bmp(run.context.file_system, mm_file_system::ROOT_CONTENT,
                                     mm_string((folder + "figure_d.bmp").c_str())));
        // Reads three bytes per texel, so the figure pictures have to be stored without alpha.
        // Rows count from the bottom, as in texel_at_vertex.
        const auto cell = [&picture](uint32_t x, uint32_t row) {
            const unsigned char* p = picture.pixels.data() + row * picture.stride + x * 3u;
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        };
        mm_model_graphic* head = side.find_graphic(mm_string("head"));
        ASSERT_NE(nullptr, head);
        // Rows run from the bottom up, so the top left cell is column 0 of the last row, and the
        // bottom left is column 0 of row 0. A picture mapped upside down would swap the two
        // colours and fail both checks.
        EXPECT_EQ(cell(0, picture.height - 1u), texel_at_vertex(picture, head, vertex_at_edge(head, true)))
            << character.folder << ": hair on top";
        EXPECT_EQ(cell(0, 0), texel_at_vertex(picture, head, vertex_at_edge(head, false)))
            << character.folder << ": the face below";
        for (mm_model* model : {&side, &quarter, &back_view})
            for (uint32_t m = 0; m < model->materials.count(); ++m) {
                const mm_string& colour = model->materials[m]->texture_file_name;
                textures.insert(colour.data());
                textures.insert(mm_model_material::companion_name(colour, "a.bmp").data());
                textures.insert(mm_model_material::companion_name(colour, "n.bmp").data());
            }
    }
    // Twelve folders with three maps each, colour, alpha and normal, make 36. The factory worker's
    // borrowed back view adds none, since those names are already in the set.
    EXPECT_EQ(36u, textures.size());
    for (const std::string& name : textures) {
        mm_image image;
        EXPECT_TRUE(image.load_bmp(run.context.file_system, mm_file_system::ROOT_CONTENT, mm_string(name.c_str())))
            << name;
    }
}

// Reads every sound of the bank and five loops added by hand, checks format and loudness, and then
// tests the looping ones for a jump at the point where they start over.
TEST(mm_level_builder, every_sound_of_the_bank_is_mono_sixteen_bit_at_22050_and_loops_meet_their_start)
{
    mm_run_content run;
    std::vector<std::string> names = bank_names(run);
    EXPECT_EQ(165u, names.size());
    for (const char* loop : {"audio/misc/jh_02_boat_engine_lp.wav", "audio/ambience/jh_amb_wind_lp.wav",
                             "audio/ambience/jh_amb_rain_lp.wav", "audio/misc/jh_02_winch_lp.wav",
                             "audio/elevator/jh_elevator_lp.wav"})
        names.push_back(loop);
    uint32_t loops = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const sound_samples sound = read_sound(name);
        ASSERT_TRUE(sound.open);
        EXPECT_EQ("", sound.log);
        EXPECT_EQ(1, sound.format.channelCount);
        EXPECT_EQ(22050, sound.format.sampleRate);
        EXPECT_EQ(1, sound.format.sampleFormat);
        // Holds only if the reader delivered every frame the header names. A wrong channel count
        // or format leaves the samples empty and also ends the test here.
        ASSERT_EQ(size_t(sound.format.frameCount), sound.samples.size());
        // At 22050 samples a second, 1000 samples are about 45 milliseconds. The check also
        // guarantees that front() and back() below have something to return.
        ASSERT_GT(sound.samples.size(), 1000u);
        int loudest = 0;
        // Widened to int first, because the absolute value of -32768 does not fit in 16 bits.
        for (int16_t s : sound.samples)
            loudest = std::max(loudest, std::abs(int(s)));
        EXPECT_GT(loudest, 8000) << "audible";
        // A sound counts as looping by its name: it ends in "_lp.wav" or lies under "audio/mood/".
        // Anything else plays once and needs no matching ends.
        if (name.find("_lp.wav") == std::string::npos && name.find("audio/mood/") == std::string::npos)
            continue;
        // From the last sample back to the first is a step like any other.
        ++loops;
        // The largest step between neighbours inside the sound sets the measure for the seam. With
        // a steepest step of 900, an end at 1200 and a start at 1500 differ by 300 and pass.
        int steepest = 0;
        for (size_t i = 1; i < sound.samples.size(); ++i)
            steepest = std::max(steepest, std::abs(int(sound.samples[i]) - int(sound.samples[i - 1])));
        EXPECT_LE(std::abs(int(sound.samples.front()) - int(sound.samples.back())), steepest);
    }
    // Five of these are the loops added by hand, so the bank itself contributes three. A renamed
    // loop would skip the seam check unnoticed without this count.
    EXPECT_EQ(8u, loops);
}

// Loads each level, saves it under another name and compares the text with what the builder wrote.
// Any value that the scene reads differently from how it is stored must be listed in the table.
TEST(mm_level_builder, saving_a_loaded_level_gives_the_builders_text)
{
    const struct {
        const char* path;
        const char* read_back_from;
        const char* read_back_as; // what reading changes, "" when nothing
    } cases[] = {
        // A spot's max_range below 1 reads as its range.
        {"tex/scene.xml", "max_range=\"0.000000\"", "max_range=\"8.000000\""},
        {"mnu/scene.xml", "", ""},
    };
    mm_run_content run;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string expected = read_whole(mm_run_content::run_path(std::string("data/rom/") + c.path));
        // An empty text means that the level must come back exactly as it was written, so nothing
        // is replaced.
        if (*c.read_back_from) {
            const size_t at = expected.find(c.read_back_from);
            ASSERT_NE(std::string::npos, at);
            // Only the first match is replaced. A second spot with the same stored value would
            // need its own replacement for the texts to agree.
            expected.replace(at, strlen(c.read_back_from), c.read_back_as);
        }
        c_scene scene;
        load_quietly(run, scene, c.path);
        // The save goes to a folder that is created here first, which keeps the builder's own
        // files unchanged. The second level overwrites the first one's saved text.
        run.context.file_system.create_directories(mm_file_system::ROOT_CONTENT_FOLDER, mm_string("resaved/x"));
        scene.save(&run.context, mm_string("resaved/scene.xml"));
        EXPECT_EQ(expected, read_whole("data/rom/resaved/scene.xml"));
        scene.clear(&run.context);
    }
}

// Runs the builder again in a folder of its own and compares each file it wrote there with the
// same path in the run folder.
TEST(mm_level_builder, a_second_run_writes_the_same_bytes)
{
    // Must come before the command: the log and the "data" paths below are relative, so they refer
    // to the folder in use at that moment.
    mm_temp_folder folder;
    // The quotes keep a builder path with spaces in one piece. The log lies outside the data
    // folders, so the walk does not compare it.
    const std::string command = std::string("'") + MM_LEVEL_BUILDER_FILE + "' > builder.log 2>&1";
    ASSERT_EQ(0, system(command.c_str())) << read_whole("builder.log");
    uint32_t compared = 0;
    // Folders still to be visited. The walk takes the last one and adds the subfolders it meets,
    // so the whole tree is covered without recursion.
    std::vector<std::string> pending = {"data/rom", "data/system"};
    while (!pending.empty()) {
        const std::string dir_path = pending.back();
        pending.pop_back();
        DIR* dir = opendir(dir_path.c_str());
        ASSERT_NE(nullptr, dir) << dir_path;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // Every folder lists itself and its parent; following them would keep the walk from
            // ending.
            if (name == "." || name == "..")
                continue;
            const std::string path = dir_path + "/" + name;
            struct stat info;
            ASSERT_EQ(0, stat(path.c_str(), &info));
            if (S_ISDIR(info.st_mode)) {
                pending.push_back(path);
                continue;
            }
            ++compared;
            // The same relative path names the file in both places. One missing from the run
            // folder reads as "<missing>" and fails. Comparing inside EXPECT_TRUE prints just the
            // path, where EXPECT_EQ would print the contents of both files.
            EXPECT_TRUE(read_whole(path) == read_whole(mm_run_content::run_path(path))) << path;
        }
        closedir(dir);
    }
    // A builder that wrote little or nothing would leave few comparisons to fail, so a minimum
    // number of files is required as well.
    EXPECT_GT(compared, 180u);
}
