#include "tools/level_builder/lb_level_htl.h"

#include "tools/level_builder/lb_machinery.h"
#include "tools/level_builder/lb_levels.h"
#include "tools/level_builder/lb_mesh_file.h"
#include "tools/level_builder/lb_textures.h"

#include "game/records/c_dialogue_script.h"
#include "game/world/c_scene.h"
#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_xml_archive.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_transform.h"

#include <cstdio>
#include <vector>

namespace {

const char* const MESH_STREET = "meshes/htl/street.mmm";
const char* const SCRIPT = "script/ch3.xml";
// The test level's door leaf.
const char* const MESH_DOOR_LEAF = "meshes/tex/door_leaf.mmm";

const float LIFT_X = 12.0f;
const float STREET_Y = 6.0f;
// The upper street's east end.
const float STREET_END = 142.0f;
// Named markers stand this far above the path they belong to.
const float MARKER_RISE = 2.0f;

// The stairs behind the shaft, from the ground up to the street: further
// from the camera than the cabin, so that they never cross a rider.
const mm_vec3 STAIRS_FOOT = {9.0f, 0.0f, 1.5f};
const mm_vec3 STAIRS_HEAD = {17.0f, STREET_Y, 1.5f};
// The street's slab throws the moon's shadow over the shaft below it: a
// lamp in the shaft lights the cabin between the ground and floor 1.
const mm_vec3 SHAFT_LAMP = {LIFT_X + 0.5f, 3.0f, -1.5f};
// The crypt under the cemetery's street: stairs down from the street east
// of Kovrin, and a floor under him. Whoever stands down there is out of
// sight of the street above, so that after the confrontation the party can
// let a bodyguard come to Kovrin above them and come up at his back.
const mm_vec3 CRYPT_HEAD = {112.0f, STREET_Y, -1.5f};
const mm_vec3 CRYPT_FOOT = {107.0f, 3.0f, -1.5f};
const float CRYPT_Y = 3.0f;
const float CRYPT_WEST = 101.0f;
const struct {
    mm_vec3 min, max;
} CRYPT_FLOOR = {{CRYPT_WEST - 1.0f, CRYPT_Y - 0.5f, -2.0f}, {CRYPT_FOOT.x + 1.0f, CRYPT_Y, 1.0f}};
// Lamps a step in front of the walkway where the street's slab keeps the
// moon off it: the ground by the shaft, floor 1's landing and the crypt; and
// on the street where a bright patch beside a figure would outshine it.
// Close to whoever walks there and far from the facades, they light a
// figure more than what is behind it; each stops at the ceiling over it.
const float WALKWAY_LAMP_Z = -1.0f;
// The foot of the stairs behind the shaft lies beside the lift's lit cabin,
// which stands nearer the camera than the stairs: a lamp just in front of
// the steps lights a climber's body there, and only that, from the knees
// up between the ground's walkway and the cabin (minimum x, maximum x,
// lowest y).
const mm_vec3 STAIRS_FOOT_LAMP = {10.4f, 2.3f, 1.1f};
const float STAIRS_FOOT_LAMP_BOUNDS[3] = {10.0f, 10.8f, 1.3f};
struct htl_lamp {
    float x, y, ceiling;
    float z = WALKWAY_LAMP_Z;
};
const float SKY = 16.0f;
const htl_lamp WALKWAY_LAMPS[] = {
    {3.5f, 2.0f, 8.5f},   {8.5f, 2.0f, 8.5f},          {15.5f, 4.7f, STREET_Y - 0.5f},
    {102.0f, 4.7f, STREET_Y - 0.5f}, {105.5f, 4.7f, STREET_Y - 0.5f},
    // Over the heads of the stairs behind the shaft and of the crypt's, on
    // the street.
    {16.0f, STREET_Y + 1.6f, SKY}, {111.5f, STREET_Y + 1.6f, SKY, CRYPT_HEAD.z - 0.5f},
    // Where the bodyguards stand, whose torches light the street at their
    // feet.
    {94.0f, STREET_Y + 1.8f, SKY}, {137.0f, STREET_Y + 1.8f, SKY},
};
// The side landings of floors 1 and 3, drawn and boxed alike.
const struct {
    mm_vec3 min, max;
} LANDINGS[] = {
    {{LIFT_X + 1.0f, 2.5f, -1.0f}, {18.5f, 3.0f, 1.0f}},
    {{-1.0f, 8.5f, -1.0f}, {LIFT_X - 1.0f, 9.0f, 1.0f}},
};

// ---- The network ----

using node_place = lb_node_place;

// Ground, landings and the upper street; a name is only for the links and
// doors below (the lift's own nodes come from the lift table).
const node_place HTL_NODES[] = {
    // Ground, west of the shaft.
    {"g0", {0.0f, 0.0f, 0.0f}},
    {"g1", {3.0f, 0.0f, 0.0f}},
    {"g2", {6.0f, 0.0f, 0.0f}},
    // Stairs behind the shaft, up to the street.
    {"stairs_foot", STAIRS_FOOT},
    {"stairs_head", STAIRS_HEAD},
    // Side landings: floor1's and floor3's, each closed by a locked door.
    {"landing1", {15.5f, 3.0f, 0.0f}},
    {"sis02_far", {17.5f, 3.0f, 0.0f}},
    {"landing3", {9.0f, 9.0f, 0.0f}},
    {"sis01_far", {7.0f, 9.0f, 0.0f}},
    {"sis03_near", {1.0f, 0.0f, -1.5f}},
    {"sis03_far", {-1.0f, 0.0f, -1.5f}},
    // The upper street.
    {"s16", {16.0f, STREET_Y, 0.0f}},
    {"s20", {20.0f, STREET_Y, 0.0f}},
    {"s24", {24.0f, STREET_Y, 0.0f}},
    {"s29", {29.0f, STREET_Y, 0.0f}},
    {"s34", {34.0f, STREET_Y, 0.0f}},
    {"gate_1_west", {36.0f, STREET_Y, 0.0f}},
    {"gate_1_east", {38.0f, STREET_Y, 0.0f}},
    {"s42", {42.0f, STREET_Y, 0.0f}},
    {"front_west", {47.0f, STREET_Y, 0.0f}},
    {"front_east", {49.0f, STREET_Y, 0.0f}},
    {"s53", {53.0f, STREET_Y, 0.0f}},
    {"s58", {58.0f, STREET_Y, 0.0f}},
    {"s63", {63.0f, STREET_Y, 0.0f}},
    {"s68", {68.0f, STREET_Y, 0.0f}},
    {"s74", {74.0f, STREET_Y, 0.0f}},
    {"gate_2_west", {81.0f, STREET_Y, 0.0f}},
    {"gate_2_east", {83.0f, STREET_Y, 0.0f}},
    {"s88", {88.0f, STREET_Y, 0.0f}},
    {"s94", {94.0f, STREET_Y, 0.0f}},
    {"s100", {100.0f, STREET_Y, 0.0f}},
    {"s106", {106.0f, STREET_Y, 0.0f}},
    {"s111", {111.0f, STREET_Y, 0.0f}},
    {"s116", {116.0f, STREET_Y, 0.0f}},
    {"s122", {122.0f, STREET_Y, 0.0f}},
    {"s128", {128.0f, STREET_Y, 0.0f}},
    {"s134", {134.0f, STREET_Y, 0.0f}},
    {"s140", {140.0f, STREET_Y, 0.0f}},
    // The crypt: its stairs, then its floor under the street, at the
    // street's own depth.
    {"crypt_head", CRYPT_HEAD},
    {"crypt_foot", CRYPT_FOOT},
    {"crypt_east", {CRYPT_FOOT.x - 1.0f, CRYPT_Y, 0.0f}},
    {"crypt_west", {CRYPT_WEST, CRYPT_Y, 0.0f}},
};

// Each link is made from its west end, so a character standing on it faces
// east at the start.
const char* const HTL_LINKS[][2] = {
    {"g0", "g1"},           {"g1", "g2"},           {"g2", "floor0"},
    {"floor0", "stairs_foot"}, {"stairs_foot", "stairs_head"}, {"stairs_head", "s16"},
    {"floor1", "landing1"}, {"landing1", "sis02_far"}, {"sis01_far", "landing3"},
    {"landing3", "floor3"}, {"sis03_far", "sis03_near"}, {"sis03_near", "stairs_foot"},
    {"floor2", "s16"},      {"s16", "s20"},         {"s20", "s24"},
    {"s24", "s29"},         {"s29", "s34"},         {"s34", "gate_1_west"},
    {"gate_1_west", "gate_1_east"}, {"gate_1_east", "s42"}, {"s42", "front_west"},
    {"front_west", "front_east"}, {"front_east", "s53"}, {"s53", "s58"},
    {"s58", "s63"},         {"s63", "s68"},         {"s68", "s74"},
    {"s74", "gate_2_west"}, {"gate_2_west", "gate_2_east"}, {"gate_2_east", "s88"},
    {"s88", "s94"},         {"s94", "s100"},        {"s100", "s106"},
    {"s106", "s111"},       {"s111", "s116"},       {"s116", "s122"},
    {"s122", "s128"},       {"s128", "s134"},       {"s134", "s140"},
    {"s111", "crypt_head"},
    {"crypt_foot", "crypt_head"}, {"crypt_east", "crypt_foot"}, {"crypt_west", "crypt_east"},
};

// The lift's cabin nodes (standing at the ground) and its four floors.
const node_place LIFT_NODES[] = {
    {"lift0", {LIFT_X - 0.75f, 0.0f, 0.0f}},
    {"lift1", {LIFT_X, 0.0f, 0.0f}},
    {"lift2", {LIFT_X + 0.75f, 0.0f, 0.0f}},
    {"floor0", {LIFT_X - 1.5f, 0.0f, 0.0f}},
    {"floor1", {LIFT_X + 1.5f, 3.0f, 0.0f}},
    {"floor2", {LIFT_X + 1.5f, STREET_Y, 0.0f}},
    {"floor3", {LIFT_X - 1.5f, 9.0f, 0.0f}},
};

struct door_place {
    const char* name;
    const char* west;
    const char* east;
};

const door_place HTL_DOORS[] = {
    {"sis01", "sis01_far", "landing3"},
    {"sis02", "landing1", "sis02_far"},
    {"sis03", "sis03_far", "sis03_near"},
    {"hotel_front_door", "front_west", "front_east"},
    {"gate_1", "gate_1_west", "gate_1_east"},
    {"gate_2", "gate_2_west", "gate_2_east"},
};

// ---- Named positions ----

struct marker_place {
    const char* name;
    float x;
    float path_y;
};

// Points of interest, checkpoint and chapter positions, each above the path
// at (x, path_y).
const marker_place HTL_MARKERS[] = {
    {"lift_base", LIFT_X, 0.0f},
    {"broken_lift", 15.0f, STREET_Y},
    {"elevator_toolbox", 18.0f, STREET_Y},
    {"elevator_switchbox", 20.0f, STREET_Y},
    {"cp_lift_break_t", 15.5f, STREET_Y},
    {"cp_lift_break_l", 16.5f, STREET_Y},
    {"cp_lift_break_b", 17.5f, STREET_Y},
    {"buildingfacade", 22.0f, STREET_Y},
    {"library", 25.0f, STREET_Y},
    {"archiveobs", 28.0f, STREET_Y},
    {"observatory", 31.0f, STREET_Y},
    {"cp_observatory_t", 33.0f, STREET_Y},
    {"cp_observatory_l", 34.0f, STREET_Y},
    {"cp_observatory_b", 35.0f, STREET_Y},
    {"hotel_sign", 41.0f, STREET_Y},
    {"pos_hotel_door", 45.0f, STREET_Y},
    {"cp_lobby_l", 51.0f, STREET_Y},
    {"cp_lobby_b", 52.0f, STREET_Y},
    {"guestbook", 54.0f, STREET_Y},
    {"hotelroom", 57.0f, STREET_Y},
    {"kovrin_room", 60.0f, STREET_Y},
    {"secondary_kovrin_room", 62.0f, STREET_Y},
    {"cp_room_l", 64.0f, STREET_Y},
    {"cp_room_b", 65.0f, STREET_Y},
    {"turkishbath", 76.0f, STREET_Y},
    {"cp_baths_l", 78.0f, STREET_Y},
    {"cp_baths_b", 79.0f, STREET_Y},
    {"arboreum", 85.0f, STREET_Y},
    {"cemetery_entrance", 87.0f, STREET_Y},
    {"cp_gate_l", 89.0f, STREET_Y},
    {"cp_gate_b", 90.0f, STREET_Y},
    {"chapel_lobby", 92.0f, STREET_Y},
    {"mausoleum", 95.0f, STREET_Y},
};

struct cast_place {
    const char* name;
    int32_t type;
    float x;
    float path_y;
};

// Brask comes from the west: the bodyguards stand on links made from their
// west ends, so they face east, away from him. They stand further apart than
// a take-down is heard, so the first one's fall does not turn the second
// toward Brask. The second stands well east of Kovrin: alarmed by the
// confrontation, he walks back to him in sight of the party, who have the
// time to reach the crypt before he is near enough to see them. Kovrin
// stands far enough from the first one's post that the second, arriving
// about him, does not see his fallen comrade.
const cast_place HTL_CAST[] = {
    {"brask", 2, 1.0f, 0.0f},     {"tobel", 4, 2.0f, 0.0f},       {"lirenne", 1, 4.0f, 0.0f},
    {"bodyguard_a", 7, 93.0f, STREET_Y}, {"kovrin", 6, 107.0f, STREET_Y}, {"bodyguard_b", 7, 136.0f, STREET_Y},
};

// The bellhop's beat in front of the rooms; he stands between its points.
const float BELLHOP_ROUTE[2] = {67.0f, 73.0f};
const float BELLHOP_AT = 70.0f;

c_scene_path_node* find_node(c_scene& scene, const char* name)
{
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i) {
        if (mm_string_compare(scene.paths.nodes[i]->name.data(), name) == 0)
            return scene.paths.nodes[i];
    }
    printf("mm_level_builder: htl has no node %s\n", name);
    return nullptr;
}

void add_stub(c_scene& scene, const char* name, int32_t type, const mm_vec3& position, c_scene_route_object* route)
{
    c_scene_character_stub* stub = scene.characters.add_stub(position.x, position.y, position.z);
    stub->name.assign(name);
    stub->type = type;
    stub->route = route;
}

void build_paths(c_scene& scene)
{
    for (const node_place& n : HTL_NODES)
        scene.paths.add_node(n.position.x, n.position.y, n.position.z)->name.assign(n.name);
    for (const node_place& n : LIFT_NODES)
        scene.paths.add_node(n.position.x, n.position.y, n.position.z)->name.assign(n.name);
    c_scene_path::link_nodes(find_node(scene, "lift0"), find_node(scene, "lift1"));
    c_scene_path::link_nodes(find_node(scene, "lift1"), find_node(scene, "lift2"));
    // Standing at the ground floor: the cabin's west node joins floor0.
    c_scene_path::link_nodes(find_node(scene, "floor0"), find_node(scene, "lift0"));
    for (const auto& l : HTL_LINKS) {
        c_scene_path_node* a = find_node(scene, l[0]);
        c_scene_path_node* b = find_node(scene, l[1]);
        if (a && b)
            c_scene_path::link_nodes(a, b);
    }
}

// A reader recomputes every link from the node positions; the saved links
// are made the same way so that a saved level reads back unchanged.
void settle_links(c_scene& scene)
{
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i)
        scene.paths.nodes[i]->update_links();
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i)
        scene.paths.nodes[i]->classify_ladders();
}

void add_lift(mm_context* context, c_scene& scene)
{
    // As in the test level: the wheels and counterweight near the cabin's x.
    const struct {
        const char* file;
        mm_vec3 position;
    } parts[] = {
        {LB_LIFT_CABIN, {LIFT_X, 0.0f, 0.0f}},
        {LB_LIFT_ROOF_WHEEL, {LIFT_X, 2.4f, 0.0f}},
        {LB_LIFT_COUNTERWEIGHT, {LIFT_X + 1.4f, 9.0f, 1.2f}},
        {LB_LIFT_PULLEY_WHEEL, {LIFT_X + 1.4f, 11.4f, 1.2f}},
        {LB_LIFT_ENGINE_WHEEL, {LIFT_X + 0.7f, 12.8f, 1.2f}},
    };
    for (const auto& part : parts)
        scene.meshes.add_mesh(context, mm_string(part.file), lb_at(part.position.x, part.position.y, part.position.z));
}

} // namespace

bool lb_write_htl_meshes(mm_file_system& files, uint32_t* count)
{
    enum { FLOOR, WALL, BOARDS };
    const std::vector<lb_material> materials = {
        {LB_NIGHT_FLOOR, LB_FLAT_NORMAL, nullptr},
        {LB_NIGHT_WALL, LB_FLAT_NORMAL, nullptr},
        {LB_NIGHT_BOARDS, LB_FLAT_NORMAL, nullptr},
    };
    lb_mesh_file mesh;
    mesh.begin_part("ground", FLOOR, LB_GROUP_LIT);
    mesh.add_box({-4.0f, -1.0f, -2.0f}, {LIFT_X - 1.0f, 0.0f, 2.0f}, 2.0f);
    mesh.begin_part("street", FLOOR, LB_GROUP_LIT);
    mesh.add_box({LIFT_X + 1.0f, STREET_Y - 0.5f, -2.0f}, {STREET_END, STREET_Y, 2.0f}, 2.0f);
    for (const auto& landing : LANDINGS)
        mesh.add_box(landing.min, landing.max, 2.0f);
    mesh.add_box(CRYPT_FLOOR.min, CRYPT_FLOOR.max, 2.0f);
    mesh.begin_part("facades", WALL, LB_GROUP_LIT);
    mesh.add_quad({-4.0f, 0.0f, 2.0f}, {0.0f, 16.0f, 0.0f}, {STREET_END + 6.0f, 0.0f, 0.0f}, 4.0f);
    mesh.begin_part("stairs", BOARDS, LB_GROUP_LIT);
    lb_add_stairs(mesh, STAIRS_FOOT, STAIRS_HEAD, 0.5f);
    lb_add_stairs(mesh, CRYPT_FOOT, CRYPT_HEAD, 0.5f);
    if (!mesh.write(files, mm_string(MESH_STREET), materials))
        return false;
    ++*count;
    return true;
}

void lb_build_htl(mm_context* context, c_scene& scene)
{
    scene.physics.add_box(0.0f, {8.0f, 0.5f, 2.0f}, lb_at(4.0f, -0.5f, 0.0f));
    // The street's slab is whole over the crypt's stairwell: it is what
    // hides the crypt from the street.
    lb_add_floor_box(scene, {LIFT_X + 1.0f, STREET_Y - 0.5f, -2.0f}, {STREET_END, STREET_Y, 2.0f});
    for (const auto& landing : LANDINGS)
        lb_add_floor_box(scene, landing.min, landing.max);
    lb_add_floor_box(scene, CRYPT_FLOOR.min, CRYPT_FLOOR.max);

    build_paths(scene);
    scene.meshes.add_mesh(context, mm_string(MESH_STREET), mm_transform());
    add_lift(context, scene);

    lb_set_night(scene);
    lb_add_lamp(context, scene, SHAFT_LAMP, {0.9f, 0.85f, 0.7f}, 1.6f);
    for (const htl_lamp& l : WALKWAY_LAMPS) {
        c_scene_light_omni* lamp = lb_add_walk_lamp(context, scene, {l.x, l.y, l.z});
        lamp->bounds[3] = l.ceiling;
        lamp->update_volume();
    }
    c_scene_light_omni* foot = lb_add_walk_lamp(context, scene, STAIRS_FOOT_LAMP);
    foot->bounds[0] = STAIRS_FOOT_LAMP_BOUNDS[0];
    foot->bounds[1] = STAIRS_FOOT_LAMP_BOUNDS[1];
    foot->bounds[2] = STAIRS_FOOT_LAMP_BOUNDS[2];
    foot->update_volume();

    for (const marker_place& m : HTL_MARKERS)
        scene.positions.add_marker(mm_string(m.name), m.x, m.path_y + MARKER_RISE, 0.0f);
    // A position trigger holds the feet of who walks in: it lies on the path.
    scene.positions.add_marker(mm_string("trigger_intro"), 7.0f, 0.0f, 0.0f);
    // Where Lirenne walks after the talk with Kovrin: the crypt, the lower
    // church under the street. A walk's goal, it lies on the crypt's floor.
    scene.positions.add_marker(mm_string("church_lower"), CRYPT_WEST + 2.0f, CRYPT_Y, 0.0f);

    for (const cast_place& c : HTL_CAST)
        add_stub(scene, c.name, c.type, {c.x, c.path_y, 0.0f}, nullptr);
    c_scene_route_object* beat = scene.routes.add_route(BELLHOP_ROUTE[0], STREET_Y, 0.0f);
    beat->points[0].wait = 0.5f;
    c_scene_route_point* far_end = beat->points.add();
    far_end->position = {BELLHOP_ROUTE[1], STREET_Y, 0.0f};
    far_end->wait = 0.5f;
    add_stub(scene, "bellhop", 5, {BELLHOP_AT, STREET_Y, 0.0f}, beat);

    for (const door_place& d : HTL_DOORS) {
        c_scene_path_node* west = find_node(scene, d.west);
        c_scene_path_node* east = find_node(scene, d.east);
        if (!west || !east)
            continue;
        const mm_vec3 middle = (west->position + east->position) * 0.5f;
        c_scene_door_object* door = scene.doors.add_door(context, mm_string(d.name), mm_string(MESH_DOOR_LEAF),
                                                         middle.x, middle.y, middle.z);
        door->pivot = 0;
        door->path_node_0 = west;
        door->path_node_1 = east;
        door->attach_to_path_links();
        door->update_path_links();
    }
    settle_links(scene);
}

bool lb_write_htl_script(mm_file_system& files)
{
    struct line {
        const char* speaker;
        int32_t portrait;
        const char* text;
    };
    const char* const BRASK = "LOC_CHARACTER_NAME_BRASK";
    const char* const LIRENNE = "LOC_CHARACTER_NAME_LIRENNE";
    const char* const TOBEL = "LOC_CHARACTER_NAME_TOBEL";
    const char* const KOVRIN = "LOC_CHARACTER_NAME_KOVRIN";
    const char* const BELLHOP = "LOC_CHARACTER_NAME_BELLHOP";
    const struct {
        const char* name;
        std::vector<line> lines;
    } sequences[] = {
        {"dialogue1", {{BRASK, 0, "LOC_CH3_DIALOGUE1_0"}, {TOBEL, 5, "LOC_CH3_DIALOGUE1_1"}}},
        {"dialogue2", {{LIRENNE, 1, "LOC_CH3_DIALOGUE2_0"}, {TOBEL, 5, "LOC_CH3_DIALOGUE2_1"}}},
        {"liftobservation", {{TOBEL, 5, "LOC_CH3_LIFTOBSERVATION_0"}}},
        {"liftobservation2", {{TOBEL, 5, "LOC_CH3_LIFTOBSERVATION2_0"}}},
        {"dialogue3", {{TOBEL, 5, "LOC_CH3_DIALOGUE3_0"}, {BRASK, 0, "LOC_CH3_DIALOGUE3_1"}}},
        {"dialogue4", {{TOBEL, 5, "LOC_CH3_DIALOGUE4_0"}}},
        {"dialogue5", {{LIRENNE, 1, "LOC_CH3_DIALOGUE5_0"}}},
        {"dialogue6", {{BRASK, 0, "LOC_CH3_DIALOGUE6_0"}}},
        {"dialogue7", {{LIRENNE, 1, "LOC_CH3_DIALOGUE7_0"}}},
        {"dialogue8", {{BRASK, 0, "LOC_CH3_DIALOGUE8_0"}}},
        {"dialogue9", {{BELLHOP, 6, "LOC_CH3_DIALOGUE9_0"}, {BRASK, 0, "LOC_CH3_DIALOGUE9_1"}}},
        {"dialogue10", {{LIRENNE, 1, "LOC_CH3_DIALOGUE10_0"}}},
        {"dialogue11a", {{KOVRIN, 4, "LOC_CH3_DIALOGUE11A_0"}}},
        {"dialogue11", {{KOVRIN, 4, "LOC_CH3_DIALOGUE11_0"}, {BRASK, 0, "LOC_CH3_DIALOGUE11_1"}}},
        {"dialogue12", {{LIRENNE, 1, "LOC_CH3_DIALOGUE12_0"}}},
        {"tools1", {{TOBEL, 5, "LOC_CH3_TOOLS1_0"}}},
        {"tools2", {{TOBEL, 5, "LOC_CH3_TOOLS2_0"}}},
        {"Buildingfacade", {{BRASK, 0, "LOC_CH3_BUILDINGFACADE_0"}}},
        {"archiveobs", {{LIRENNE, 1, "LOC_CH3_ARCHIVEOBS_0"}}},
        {"observatory", {{BRASK, 0, "LOC_CH3_OBSERVATORY_0"}}},
        {"hotelroom", {{BRASK, 0, "LOC_CH3_HOTELROOM_0"}}},
        {"Kovrinroom", {{LIRENNE, 1, "LOC_CH3_KOVRINROOM_0"}}},
        {"turkishbath", {{BRASK, 0, "LOC_CH3_TURKISHBATH_0"}}},
        {"arboreum", {{LIRENNE, 1, "LOC_CH3_ARBOREUM_0"}}},
        {"chapelobs", {{BRASK, 0, "LOC_CH3_CHAPELOBS_0"}}},
        {"mausoleum", {{LIRENNE, 1, "LOC_CH3_MAUSOLEUM_0"}}},
    };
    c_dialogue_script script;
    for (const auto& s : sequences) {
        c_dialogue_sequence* sequence = script.sequences.add();
        sequence->name.assign(s.name);
        for (const line& l : s.lines) {
            c_dialogue_line* out = sequence->messages.add();
            out->character_name.assign(l.speaker);
            out->dialogue.assign(l.text);
            out->portrait = l.portrait;
            out->r1 = out->r2 = out->r3 = out->jump = -1;
        }
    }
    const mm_string path(SCRIPT);
    files.create_directories(mm_file_system::ROOT_CONTENT_FOLDER, path);
    mm_xml_save(&files, mm_file_system::ROOT_CONTENT_FOLDER, path, &script, "script");
    mm_string written;
    if (!files.read_text(mm_file_system::ROOT_CONTENT_FOLDER, path, written) || !written.length()) {
        printf("mm_level_builder: cannot write %s\n", SCRIPT);
        return false;
    }
    return true;
}
