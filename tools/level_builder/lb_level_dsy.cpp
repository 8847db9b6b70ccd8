#include "tools/level_builder/lb_level_dsy.h"

#include "tools/level_builder/lb_machinery.h"
#include "tools/level_builder/lb_levels.h"
#include "tools/level_builder/lb_mesh_file.h"
#include "tools/level_builder/lb_textures.h"

#include "game/records/c_dialogue_script.h"
#include "game/world/c_scene.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_xml_archive.h"
#include "engine/math/mm_transform.h"

#include <cstdio>
#include <vector>

namespace {

const char* const LEVEL_FILE = "dsy/scene.xml";
const char* const SCRIPT_FILE = "script/ch2.xml";

const char* const MESH_DOCKS = "meshes/dsy/docks.mmm";
const char* const MESH_DOOR_LEAF = "meshes/tex/door_leaf.mmm";
const char* const MESH_LIFT_CABIN = "props/industriallift.mmm";
const char* const MESH_CARGO = "props/cannisterplatform.mmm";
const char* const MESH_WATER_SURFACE = "dsy/watersurface_reservoir.mmm";
const char* const MESH_WATER_BODY = "dsy/waterbody_reservoir.mmm";
const char* const MESH_BOAT = "props/motorboat.mmm";
const char* const ALARM_LOOP = "audio/misc/jh_alarm_lp.wav";

// The quay and the reservoir: the water's top and the basin's floor (the
// water drops 4.9 as it drains).
const float WATER_TOP = -0.4f;
const float BASIN_FLOOR = -5.5f;
const float RESERVOIR_WEST = -25.0f;
const float RESERVOIR_EAST = -15.5f;
// The water's near and far faces.
const float WATER_NEAR_Z = -1.0f;
const float WATER_FAR_Z = 2.0f;
const float UPPER_Y = 3.0f;
// The crane, the cargo platform it carries and the boat it sets it down on
// stand behind the quay's walkway, so that nobody walks or stops inside
// them.
const float MACHINERY_Z = 1.2f;
// The crane's beam: the carriage rides at this height over the boat and the
// cargo platform.
const mm_vec3 CRANE_AT = {-17.0f, 6.5f, MACHINERY_Z};
const mm_vec3 BOAT_AT = {-20.0f, WATER_TOP, MACHINERY_Z};
const mm_vec3 BOAT_HALF = {1.6f, 0.3f, 0.8f};
const float CARGO_X = -12.5f;
// The platform's box, its origin on the ground.
const mm_vec3 CARGO_MIN = {-0.6f, 0.0f, -0.6f};
const mm_vec3 CARGO_MAX = {0.6f, 0.8f, 0.6f};
// Where the hook rests when the platform hangs from it: its top plus the
// hinge's pivot on the hook.
const float HOOK_OVER_CARGO = 0.05f;
const float LIFT_X = 46.0f;
// The guard's catwalk from above the west bank to above the quay, a little
// west of the fire alarm: its deck reaches a little past its end nodes,
// which its ladders climb to.
const float CATWALK_Y = 12.0f;
const float CATWALK_WEST = -34.0f;
const float CATWALK_EAST = -4.0f;
const float CATWALK_OVERHANG = 0.6f;
const float CATWALK_DECK = 0.15f;
const float CATWALK_HALF_DEPTH = 0.6f;
// The fire alarm stands on the quay east of the catwalk's ladder, more than
// its point's height (2) from it: a walk to the alarm, or to the point itself
// (the guard it lures), or a click under its button ends on the quay, not a
// way up the ladder.
const float ALARM_X = -1.5f;
// Ladders stand behind the walkway.
const float LADDER_Z = 0.6f;
// Barrels stand behind the walkway, by the looks that name them: two by
// the docks' point, one on its own by the cargo shed's. The two keep clear
// of the first checkpoint's spot (x 4.5), where Brask must stand out
// against the dark.
const float BARREL_Z = 1.3f;
const float BARREL_HALF = 0.3f;
const float BARREL_HEIGHT = 0.9f;
const float BARRELS_X[] = {6.2f, 6.9f, 9.5f};
// The cargo waiting by its look: two crates, one on the other.
const float CARGO_CRATES_X = 8.0f;
const float CRATE_HALF = 0.45f;
// Lamps a step in front of the walkway light whoever climbs the ladders,
// walks the catwalk high above the moonlit quay, stands in the basin, by
// the cargo or at the lift's head: close to a figure and far from the back
// wall, they light the figure more than what is behind it.
const float WALKWAY_LAMP_Z = -1.0f;
const mm_vec3 WALKWAY_LAMPS[] = {
    // The catwalk and its two ladders.
    {-33.0f, CATWALK_Y + 1.6f, WALKWAY_LAMP_Z}, {-29.0f, CATWALK_Y + 1.6f, WALKWAY_LAMP_Z},
    {-25.0f, CATWALK_Y + 1.6f, WALKWAY_LAMP_Z}, {-21.0f, CATWALK_Y + 1.6f, WALKWAY_LAMP_Z},
    {-17.0f, CATWALK_Y + 1.6f, WALKWAY_LAMP_Z}, {-13.0f, CATWALK_Y + 1.6f, WALKWAY_LAMP_Z},
    {-9.0f, CATWALK_Y + 1.6f, WALKWAY_LAMP_Z},  {-5.0f, CATWALK_Y + 1.6f, WALKWAY_LAMP_Z},
    {CATWALK_WEST + 0.8f, 3.5f, WALKWAY_LAMP_Z}, {CATWALK_WEST + 0.8f, 7.5f, WALKWAY_LAMP_Z},
    {CATWALK_WEST + 0.8f, 11.0f, WALKWAY_LAMP_Z}, {-4.6f, 3.5f, WALKWAY_LAMP_Z},
    {-4.6f, 7.5f, WALKWAY_LAMP_Z}, {-4.6f, 11.0f, WALKWAY_LAMP_Z},
    // The basin and the ladders down into it.
    {RESERVOIR_WEST + 0.5f, -1.5f, WALKWAY_LAMP_Z}, {RESERVOIR_EAST - 1.0f, -1.5f, WALKWAY_LAMP_Z},
    // The quay either side of the basin, between the lamps of the ladders
    // and the basin, where the moon alone would leave a figure as dim as the
    // wall behind it.
    {-31.0f, 1.8f, WALKWAY_LAMP_Z}, {-13.5f, 1.8f, WALKWAY_LAMP_Z},
    {-21.9f, BASIN_FLOOR + 2.5f, WALKWAY_LAMP_Z}, {-17.6f, BASIN_FLOOR + 2.5f, WALKWAY_LAMP_Z},
    // By the door to Lirenne's room, and at the head of the lift.
    {-35.0f, 2.2f, WALKWAY_LAMP_Z}, {48.5f, UPPER_Y + 2.0f, WALKWAY_LAMP_Z},
};
// The lamp in front of the barrels and cargo on the quay lights nothing
// lower than a figure's ankles: the boards at the feet of whoever stands
// there stay as dark as the moon leaves them.
const mm_vec3 CARGO_LAMP = {7.5f, 1.4f, -1.8f};
const float CARGO_LAMP_LOWEST = 0.1f;
struct ladder_place {
    float x, y0, y1;
};
// The catwalk's two (the east one between its end and its foot on the
// quay, whose link leans half a unit), and one down each side of the basin, at
// its wall, where the links from the banks to its bed go.
const ladder_place LADDERS[] = {
    {CATWALK_WEST, 0.0f, CATWALK_Y},
    {-3.75f, 0.0f, CATWALK_Y},
    {RESERVOIR_WEST, BASIN_FLOOR, 0.0f},
    {RESERVOIR_EAST - 0.25f, BASIN_FLOOR, 0.0f},
};

// ---- Meshes ----

bool write_docks(mm_file_system& files)
{
    enum { FLOOR, METAL, BOARDS, WALL };
    lb_mesh_file mesh;
    mesh.begin_part("quay", FLOOR, LB_GROUP_LIT);
    mesh.add_box({-40.0f, -1.0f, -2.0f}, {RESERVOIR_WEST, 0.0f, 2.0f}, 2.0f);
    mesh.add_box({RESERVOIR_EAST, -1.0f, -2.0f}, {62.0f, 0.0f, 2.0f}, 2.0f);
    mesh.add_box({RESERVOIR_WEST, BASIN_FLOOR - 1.0f, -2.0f}, {RESERVOIR_EAST, BASIN_FLOOR, 2.0f}, 2.0f);
    mesh.begin_part("back_wall", WALL, LB_GROUP_LIT);
    mesh.add_quad({-40.0f, BASIN_FLOOR, 2.0f}, {0.0f, 16.0f, 0.0f}, {102.0f, 0.0f, 0.0f}, 2.0f);
    mesh.begin_part("laboratory_floor", BOARDS, LB_GROUP_LIT);
    mesh.add_box({47.0f, UPPER_Y - 0.2f, -2.0f}, {62.0f, UPPER_Y, 2.0f}, 2.0f);
    mesh.begin_part("beam", METAL, LB_GROUP_SHADOW_ONLY);
    mesh.add_box({-26.0f, CRANE_AT.y + 0.3f, CRANE_AT.z - 0.3f}, {-10.0f, CRANE_AT.y + 0.6f, CRANE_AT.z + 0.3f}, 1.0f);
    // The guard's catwalk: a deck under its walk with a rail behind.
    mesh.begin_part("catwalk", METAL, LB_GROUP_LIT);
    mesh.add_box({CATWALK_WEST - CATWALK_OVERHANG, CATWALK_Y - CATWALK_DECK, -CATWALK_HALF_DEPTH},
                 {CATWALK_EAST + CATWALK_OVERHANG, CATWALK_Y, CATWALK_HALF_DEPTH}, 1.0f);
    mesh.add_box({CATWALK_WEST - CATWALK_OVERHANG, CATWALK_Y + 0.95f, CATWALK_HALF_DEPTH - 0.05f},
                 {CATWALK_EAST + CATWALK_OVERHANG, CATWALK_Y + 1.0f, CATWALK_HALF_DEPTH}, 1.0f);
    // Up to the catwalk at both its ends, and down into the basin from
    // both banks.
    mesh.begin_part("ladders", METAL, LB_GROUP_LIT);
    for (const ladder_place& l : LADDERS)
        lb_add_ladder(mesh, l.x, l.y0, l.y1, LADDER_Z);
    // Drums: a body with a hoop round it near each end.
    mesh.begin_part("barrels", METAL, LB_GROUP_LIT);
    for (float x : BARRELS_X) {
        mesh.add_box({x - BARREL_HALF, 0.0f, BARREL_Z - BARREL_HALF},
                     {x + BARREL_HALF, BARREL_HEIGHT, BARREL_Z + BARREL_HALF}, 1.0f);
        for (float y : {0.15f, BARREL_HEIGHT - 0.2f}) {
            const float hoop = BARREL_HALF + 0.03f;
            mesh.add_box({x - hoop, y, BARREL_Z - hoop}, {x + hoop, y + 0.05f, BARREL_Z + hoop}, 1.0f);
        }
    }
    // The crates are painted as dark as the walls, as the barrels are: bare
    // wood under the lamp in front of them would outshine whoever walks
    // past.
    mesh.begin_part("cargo_crates", METAL, LB_GROUP_LIT);
    mesh.add_box({CARGO_CRATES_X - CRATE_HALF, 0.0f, BARREL_Z - CRATE_HALF},
                 {CARGO_CRATES_X + CRATE_HALF, 2.0f * CRATE_HALF, BARREL_Z + CRATE_HALF}, 1.0f);
    mesh.add_box({CARGO_CRATES_X - 0.8f * CRATE_HALF, 2.0f * CRATE_HALF, BARREL_Z - 0.8f * CRATE_HALF},
                 {CARGO_CRATES_X + 0.8f * CRATE_HALF, 3.6f * CRATE_HALF, BARREL_Z + 0.8f * CRATE_HALF}, 1.0f);
    return mesh.write(files, mm_string(MESH_DOCKS),
                      {{LB_NIGHT_FLOOR, LB_FLAT_NORMAL, nullptr},
                       {LB_NIGHT_METAL, LB_FLAT_NORMAL, nullptr},
                       {LB_NIGHT_BOARDS, LB_FLAT_NORMAL, nullptr},
                       {LB_NIGHT_WALL, LB_FLAT_NORMAL, nullptr}});
}

bool write_props(mm_file_system& files)
{
    lb_mesh_file cabin;
    lb_add_lift_cabin(cabin, false);

    // A pallet with three canisters standing on it.
    lb_mesh_file cargo;
    cargo.begin_part("platform", 0, LB_GROUP_LIT);
    cargo.add_box(CARGO_MIN, {CARGO_MAX.x, 0.15f, CARGO_MAX.z}, 1.0f);
    for (float x : {-0.4f, 0.0f, 0.4f})
        cargo.add_box({x - 0.15f, 0.15f, -0.15f}, {x + 0.15f, CARGO_MAX.y, 0.15f}, 1.0f);

    lb_mesh_file boat;
    boat.begin_part("hull", 0, LB_GROUP_LIT);
    boat.add_box(BOAT_HALF * -1.0f, BOAT_HALF, 1.0f);
    boat.add_box({-1.4f, BOAT_HALF.y, -0.4f}, {-0.6f, BOAT_HALF.y + 0.6f, 0.4f}, 1.0f);

    // The water's surface and body, each with its origin at the water's top.
    // Its near face lies a step in front of the walkway: whoever stands in
    // the basin before it is drained is seen through that step of water,
    // which the deeper the more it hides.
    lb_mesh_file surface;
    surface.begin_part("water_surface", 0, LB_GROUP_WATER_SURFACE);
    const float width = RESERVOIR_EAST - RESERVOIR_WEST;
    surface.add_quad({RESERVOIR_WEST, 0.0f, WATER_NEAR_Z}, {0.0f, 0.0f, WATER_FAR_Z - WATER_NEAR_Z},
                     {width, 0.0f, 0.0f}, 4.0f);
    lb_mesh_file body;
    body.begin_part("water_volume", 0, LB_GROUP_WATER_VOLUME);
    body.add_box({RESERVOIR_WEST, BASIN_FLOOR - WATER_TOP, WATER_NEAR_Z}, {RESERVOIR_EAST, 0.0f, WATER_FAR_Z}, 4.0f);

    const lb_mesh_out out[] = {
        {&cabin, MESH_LIFT_CABIN, LB_METAL},   {&cargo, MESH_CARGO, LB_CRATE},
        {&boat, MESH_BOAT, LB_WOOD},           {&surface, MESH_WATER_SURFACE, LB_WATER},
        {&body, MESH_WATER_BODY, LB_WATER},
    };
    return lb_write_meshes(files, out, sizeof out / sizeof out[0], nullptr);
}

// ---- The path network ----

using node_place = lb_node_place;

// In walking order along each stretch; consecutive nodes of a stretch are
// linked.
const node_place WEST_BANK[] = {
    {"guard_west", {-34.0f, 0.0f, 0.0f}}, {"guard_east", {-29.0f, 0.0f, 0.0f}}, {"res_b1", {-26.0f, 0.0f, 0.0f}},
};
// The quay reaches its edge over the reservoir, where the ladder's head is.
const node_place QUAY[] = {
    {"res_a1", {RESERVOIR_EAST, 0.0f, 0.0f}}, {"cargo_quay", {CARGO_X, 0.0f, 0.0f}},
    {"crane_foot", {-10.0f, 0.0f, 0.0f}},  {"catwalk_foot", {-3.5f, 0.0f, 0.0f}},
    {"start", {0.0f, 0.0f, 0.0f}},         {"intro", {3.0f, 0.0f, 0.0f}},
    {"barrels", {6.0f, 0.0f, 0.0f}},       {"cargo_shed", {9.0f, 0.0f, 0.0f}},
    {"gate_1a_west", {11.0f, 0.0f, 0.0f}}, {"gate_1a_east", {13.0f, 0.0f, 0.0f}},
    {"basement", {16.0f, 0.0f, 0.0f}},     {"gate_1b_west", {18.0f, 0.0f, 0.0f}},
    {"gate_1b_east", {20.0f, 0.0f, 0.0f}}, {"room1_pipe", {22.0f, 0.0f, 0.0f}},
    {"room1", {25.5f, 0.0f, 0.0f}},        {"room2", {28.5f, 0.0f, 0.0f}},
    {"room3", {31.5f, 0.0f, 0.0f}},        {"gate_2_west", {33.0f, 0.0f, 0.0f}},
    {"gate_2_east", {35.0f, 0.0f, 0.0f}},  {"lirenne_hall", {37.5f, 0.0f, 0.0f}},
    {"floor0", {LIFT_X - 1.5f, 0.0f, 0.0f}}, {"lift0", {LIFT_X - 0.75f, 0.0f, 0.0f}},
    {"lift1", {LIFT_X, 0.0f, 0.0f}},       {"lift2", {LIFT_X + 0.75f, 0.0f, 0.0f}},
};
// Lirenne's room behind its door, past the guard's stretch of the west
// bank.
const node_place LIRENNE_ROOM[] = {
    {"guard_west", {}}, {"lirenne_door_east", {-35.5f, 0.0f, 0.0f}}, {"lirenne_door_west", {-37.5f, 0.0f, 0.0f}},
    {"lirenne_room", {-39.0f, 0.0f, 0.0f}},
};
const node_place LABORATORY[] = {
    {"floor1", {LIFT_X + 1.2f, UPPER_Y, 0.0f}}, {"toplift", {49.0f, UPPER_Y, 0.0f}},
    {"lab", {52.5f, UPPER_Y, 0.0f}},            {"lab_key", {55.0f, UPPER_Y, 0.0f}},
    {"lab_door_west", {56.5f, UPPER_Y, 0.0f}},  {"lab_door_east", {58.5f, UPPER_Y, 0.0f}},
    {"lab_store", {60.0f, UPPER_Y, 0.0f}},
};
// The reservoir's bed, from the quay's edge down and across to the west
// bank; the three links down from the banks are closed until it is drained.
// The links down from the quay's edge stand upright, so that a walk
// ending at the edge never brakes on down them.
const node_place BED[] = {
    {"res_a2a", {RESERVOIR_EAST, BASIN_FLOOR, 0.3f}}, {"res_a2b", {RESERVOIR_EAST, BASIN_FLOOR, -0.3f}},
    {"res_b2", {-24.0f, BASIN_FLOOR, 0.0f}},
};
// The guard's catwalk, far above the quay, from the west bank down to the
// quay.
const node_place CATWALK[] = {
    {"guard_west", {}}, {"catwalk_west", {CATWALK_WEST, CATWALK_Y, 0.0f}},
    {"catwalk_east", {CATWALK_EAST, CATWALK_Y, 0.0f}},
    {"catwalk_foot", {}},
};

c_scene_path_node* node_named(c_scene& scene, const char* name)
{
    return scene.paths.find_node(mm_string(name));
}

void build_paths(c_scene& scene)
{
    lb_add_stretch(scene, WEST_BANK, sizeof WEST_BANK / sizeof WEST_BANK[0]);
    lb_add_stretch(scene, QUAY, sizeof QUAY / sizeof QUAY[0]);
    lb_add_stretch(scene, LIRENNE_ROOM, sizeof LIRENNE_ROOM / sizeof LIRENNE_ROOM[0]);
    lb_add_stretch(scene, LABORATORY, sizeof LABORATORY / sizeof LABORATORY[0]);
    lb_add_stretch(scene, BED, sizeof BED / sizeof BED[0]);
    lb_add_stretch(scene, CATWALK, sizeof CATWALK / sizeof CATWALK[0]);
    const char* const extra_links[][2] = {
        {"res_a2a", "res_a1"}, {"res_a2b", "res_a1"}, {"res_b2", "res_b1"}, {"res_a2a", "res_b2"},
    };
    for (const auto& l : extra_links)
        c_scene_path::link_nodes(node_named(scene, l[0]), node_named(scene, l[1]));
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i)
        scene.paths.nodes[i]->update_links();
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i)
        scene.paths.nodes[i]->classify_ladders();
}

// A closed door halfway between the two named nodes, on their link.
c_scene_door_object* add_door(mm_context* context, c_scene& scene, const char* name, const char* node_a,
                              const char* node_b)
{
    c_scene_path_node* a = node_named(scene, node_a);
    c_scene_path_node* b = node_named(scene, node_b);
    const mm_vec3 p = (a->position + b->position) * 0.5f;
    c_scene_door_object* door =
        scene.doors.add_door(context, mm_string(name), mm_string(MESH_DOOR_LEAF), p.x, p.y, p.z);
    door->pivot = 0;
    door->path_node_0 = a;
    door->path_node_1 = b;
    door->attach_to_path_links();
    door->update_path_links();
    return door;
}

// ---- Named positions ----

struct marker_place {
    const char* name;
    mm_vec3 position;
};

// Points of interest stand 2 above the ground: the entity made at one lies
// 2 below its marker. The boat's stands on the quay a step in from its edge:
// whoever goes to it stops on the quay, not on the ladder's head.
const marker_place POINTS_OF_INTEREST[] = {
    {"docks_barrels", {6.0f, 2.0f, 0.0f}},       {"dockscargo1", {8.0f, 2.0f, 0.0f}},
    {"barrel", {9.5f, 2.0f, 0.0f}},              {"basement_tank", {16.5f, 2.0f, 0.0f}},
    {"equipment_room1_pipe", {22.5f, 2.0f, 0.0f}}, {"tobelequipment", {23.5f, 2.0f, 0.0f}},
    {"equipment_room1", {25.5f, 2.0f, 0.0f}},    {"equipment_room2", {28.5f, 2.0f, 0.0f}},
    {"tobelequipment2", {30.0f, 2.0f, 0.0f}},    {"equipment_room3", {31.5f, 2.0f, 0.0f}},
    {"lab1", {52.5f, UPPER_Y + 2.0f, 0.0f}},     {"boat", {-14.8f, 2.0f, 0.0f}},
    {"fire_alarm", {ALARM_X, 2.0f, 0.0f}},         {"crane_control", {-10.0f, 2.0f, 0.0f}},
    {"res_valve", {-6.5f, 2.0f, 0.0f}},
};

const marker_place POSITIONS[] = {
    {"trigger_intro", {3.0f, 0.0f, 0.0f}},
    {"cargo_connect", {CARGO_X, CARGO_MAX.y + HOOK_OVER_CARGO, MACHINERY_Z}},
    {"cargo_disconnect", {BOAT_AT.x, BOAT_AT.y + BOAT_HALF.y + CARGO_MAX.y + HOOK_OVER_CARGO, MACHINERY_Z}},
    {"lab_door_key", {55.0f, UPPER_Y + 0.5f, 0.0f}},
    {"cp_dockside_t", {5.5f, 0.0f, 0.0f}},
    {"cp_dockside_b", {4.5f, 0.0f, 0.0f}},
    {"cp_basement_t", {16.0f, 0.0f, 0.0f}},
    {"cp_basement_b", {15.0f, 0.0f, 0.0f}},
    {"cp_room1a_t", {22.0f, 0.0f, 0.0f}},
    {"cp_room1a_b", {21.0f, 0.0f, 0.0f}},
    {"cp_room1b_t", {25.5f, 0.0f, 0.0f}},
    {"cp_room1b_b", {24.5f, 0.0f, 0.0f}},
    {"cp_room2_t", {28.5f, 0.0f, 0.0f}},
    {"cp_room2_b", {27.5f, 0.0f, 0.0f}},
    {"cp_lirenne_t", {37.5f, 0.0f, 0.0f}},
    {"cp_lirenne_l", {38.5f, 0.0f, 0.0f}},
    {"cp_lirenne_b", {36.5f, 0.0f, 0.0f}},
    {"cp_toplift_t", {49.0f, UPPER_Y, 0.0f}},
    {"cp_toplift_l", {50.0f, UPPER_Y, 0.0f}},
    {"cp_toplift_b", {48.0f, UPPER_Y, 0.0f}},
    {"cp_lab_t", {52.0f, UPPER_Y, 0.0f}},
    {"cp_lab_l", {53.0f, UPPER_Y, 0.0f}},
    {"cp_lab_b", {51.0f, UPPER_Y, 0.0f}},
};

void add_stub(c_scene& scene, const char* name, int32_t type, const mm_vec3& position, c_scene_route_object* route)
{
    c_scene_character_stub* stub = scene.characters.add_stub(position.x, position.y, position.z);
    stub->name.assign(name);
    stub->type = type;
    stub->route = route;
}

c_scene_light_spot* add_lamp(mm_context* context, c_scene& scene, const mm_vec3& position)
{
    mm_mat3 down;
    down.rows[1] = {0.0f, 0.0f, 1.0f};
    down.rows[2] = {0.0f, -1.0f, 0.0f};
    c_scene_light_spot* spot = scene.lights.add_spot(6.0f, 0.9f, context);
    spot->camera.position = position;
    spot->camera.rotation = down;
    spot->max_range = spot->range;
    spot->color = {1.0f, 0.95f, 0.8f};
    spot->intensity = 4.0f;
    spot->volume = false;
    spot->update_frustum();
    return spot;
}

void build_dsy(mm_context* context, c_scene& scene)
{
    // Ground, the laboratory floor and the basin's floor.
    scene.physics.add_box(0.0f, {7.5f, 0.5f, 2.0f}, lb_at(-32.5f, -0.5f, 0.0f));
    scene.physics.add_box(0.0f, {38.75f, 0.5f, 2.0f}, lb_at(23.25f, -0.5f, 0.0f));
    scene.physics.add_box(0.0f, {7.5f, 0.1f, 2.0f}, lb_at(54.5f, UPPER_Y - 0.1f, 0.0f));
    scene.physics.add_box(0.0f, {4.75f, 0.5f, 2.0f}, lb_at(-20.25f, BASIN_FLOOR - 0.5f, 0.0f));
    // The boat's hull floats: a static box the chapter lowers as it drains.
    scene.physics.add_box(0.0f, BOAT_HALF, lb_at(BOAT_AT.x, BOAT_AT.y, BOAT_AT.z));
    // The catwalk's two landings; the deck between is an open grating that
    // sight and shots pass through.
    for (float x : {CATWALK_WEST, CATWALK_EAST})
        lb_add_floor_box(scene, {x - CATWALK_OVERHANG, CATWALK_Y - CATWALK_DECK, -CATWALK_HALF_DEPTH},
                         {x + CATWALK_OVERHANG, CATWALK_Y, CATWALK_HALF_DEPTH});

    build_paths(scene);

    // The guard walks the west bank, standing between his two points.
    c_scene_route_object* patrol = scene.routes.add_route(-34.0f, 0.0f, 0.0f);
    patrol->points[0].wait = 1.0f;
    c_scene_route_point* second = patrol->points.add();
    second->position = {-30.0f, 0.0f, 0.0f};
    second->wait = 1.0f;
    add_stub(scene, "brask", 2, {0.0f, 0.0f, 0.0f}, nullptr);
    // Tobel a step behind Brask, out of his way to the intro's trigger.
    add_stub(scene, "tobel", 4, {-1.0f, 0.0f, 0.0f}, nullptr);
    add_stub(scene, "lirenne", 1, {38.5f, 0.0f, 0.0f}, nullptr);
    add_stub(scene, "fire_alarm_guard", 0, {-32.0f, 0.0f, 0.0f}, patrol);

    scene.meshes.add_mesh(context, mm_string(MESH_DOCKS), mm_transform());
    // The lift: its cabin at the ground floor, the wheels and counterweight
    // above and behind it.
    const struct {
        const char* file;
        mm_vec3 position;
    } meshes[] = {
        {MESH_LIFT_CABIN, {LIFT_X, 0.0f, 0.0f}},
        {LB_LIFT_ROOF_WHEEL, {LIFT_X, 2.4f, 0.0f}},
        {LB_LIFT_COUNTERWEIGHT, {LIFT_X + 1.4f, 4.2f, 1.2f}},
        {LB_LIFT_PULLEY_WHEEL, {LIFT_X + 1.4f, 5.4f, 1.2f}},
        {LB_LIFT_ENGINE_WHEEL, {LIFT_X + 0.7f, 6.8f, 1.2f}},
        {LB_WINCH_BODY, CRANE_AT},
        {LB_WINCH_HOOK, {CRANE_AT.x, CRANE_AT.y - 1.5f, CRANE_AT.z}},
        {MESH_CARGO, {CARGO_X, 0.0f, MACHINERY_Z}},
        {MESH_WATER_SURFACE, {0.0f, WATER_TOP, 0.0f}},
        {MESH_WATER_BODY, {0.0f, WATER_TOP, 0.0f}},
        {MESH_BOAT, BOAT_AT},
    };
    for (const auto& m : meshes)
        scene.meshes.add_mesh(context, mm_string(m.file), lb_at(m.position.x, m.position.y, m.position.z));

    lb_set_night(scene);
    add_lamp(context, scene, {CRANE_AT.x, CRANE_AT.y + 1.5f, CRANE_AT.z});
    add_lamp(context, scene, {LIFT_X, 0.5f, 0.0f});
    for (const mm_vec3& at : WALKWAY_LAMPS)
        lb_add_walk_lamp(context, scene, at);
    c_scene_light_omni* cargo_lamp = lb_add_walk_lamp(context, scene, CARGO_LAMP);
    cargo_lamp->bounds[2] = CARGO_LAMP_LOWEST;
    cargo_lamp->update_volume();
    // The alarm's lamp over its button.
    c_scene_light_omni* alarm = lb_add_alarm_lamp(context, scene, {ALARM_X, 3.0f, -1.0f});
    alarm->bounds[2] = 0.0f;
    alarm->bounds[3] = 7.0f;
    alarm->update_volume();
    scene.audio.add_ambient(mm_string(ALARM_LOOP), ALARM_X, 2.0f, 0.0f, 20.0f);

    for (const marker_place& m : POINTS_OF_INTEREST)
        scene.positions.add_marker(mm_string(m.name), m.position.x, m.position.y, m.position.z);
    for (const marker_place& m : POSITIONS)
        scene.positions.add_marker(mm_string(m.name), m.position.x, m.position.y, m.position.z);

    add_door(context, scene, "gate_1a", "gate_1a_west", "gate_1a_east");
    add_door(context, scene, "gate_1b", "gate_1b_west", "gate_1b_east");
    add_door(context, scene, "gate_2", "gate_2_west", "gate_2_east");
    add_door(context, scene, "door_lirenne", "lirenne_door_west", "lirenne_door_east");
    add_door(context, scene, "lab_door", "lab_door_west", "lab_door_east");
}

// ---- The dialogue script ----

// Speakers with their portraits.
struct speaker {
    const char* name;
    int32_t portrait;
};
const speaker BRASK = {"LOC_CHARACTER_NAME_BRASK", 0};
const speaker LIRENNE = {"LOC_CHARACTER_NAME_LIRENNE", 1};
const speaker TOBEL = {"LOC_CHARACTER_NAME_TOBEL", 5};

struct sequence_place {
    const char* name;
    const char* key; // the lines' keys are key_0, key_1, ...
    std::vector<speaker> speakers;
};

const sequence_place SEQUENCES[] = {
    {"Tobeldocks1", "LOC_CH2_TOBELDOCKS1", {TOBEL, BRASK, TOBEL}},
    {"Tobeldocks2", "LOC_CH2_TOBELDOCKS2", {BRASK, TOBEL}},
    {"Tobeldist1", "LOC_CH2_TOBELDIST1", {TOBEL, BRASK}},
    {"Tobeldist2", "LOC_CH2_TOBELDIST2", {TOBEL, BRASK}},
    {"Tobeldist3", "LOC_CH2_TOBELDIST3", {BRASK, TOBEL}},
    {"Tobeldist3b", "LOC_CH2_TOBELDIST3B", {TOBEL, BRASK}},
    {"Tobeldist4", "LOC_CH2_TOBELDIST4", {TOBEL, BRASK}},
    {"Lirennedist1", "LOC_CH2_LIRENNEDIST1", {LIRENNE, BRASK, LIRENNE}},
    {"Lirennedist3", "LOC_CH2_LIRENNEDIST3", {LIRENNE, TOBEL, BRASK}},
    {"dialogue12", "LOC_CH2_DIALOGUE12", {BRASK, LIRENNE, TOBEL}},
    {"Dockscargo1", "LOC_CH2_DOCKSCARGO1", {BRASK}},
    {"Barrel", "LOC_CH2_BARREL", {BRASK}},
    {"Tobelequipment1", "LOC_CH2_TOBELEQUIPMENT1", {TOBEL}},
    {"Tobelequipment2", "LOC_CH2_TOBELEQUIPMENT2", {TOBEL}},
};

bool write_script(mm_context* context)
{
    c_dialogue_script script;
    for (const sequence_place& s : SEQUENCES) {
        c_dialogue_sequence* sequence = script.sequences.add();
        sequence->name.assign(s.name);
        for (uint32_t i = 0; i < s.speakers.size(); ++i) {
            c_dialogue_line* line = sequence->messages.add();
            line->character_name.assign(s.speakers[i].name);
            char key[64];
            snprintf(key, sizeof key, "%s_%u", s.key, i);
            line->dialogue.assign(key);
            line->portrait = s.speakers[i].portrait;
            line->r1 = line->r2 = line->r3 = line->jump = -1;
        }
    }
    const mm_string path(SCRIPT_FILE);
    context->file_system.create_directories(mm_file_system::ROOT_CONTENT_FOLDER, path);
    mm_xml_save(&context->file_system, mm_file_system::ROOT_CONTENT_FOLDER, path, &script, "script");
    mm_string written;
    if (!context->file_system.read_text(mm_file_system::ROOT_CONTENT_FOLDER, path, written) || !written.length()) {
        printf("mm_level_builder: cannot write %s\n", SCRIPT_FILE);
        return false;
    }
    return true;
}

} // namespace

bool lb_build_dsy_meshes(mm_context* context, uint32_t* count)
{
    if (!write_docks(context->file_system) || !write_props(context->file_system))
        return false;
    *count += 6;
    return true;
}

bool lb_build_dsy_level(mm_context* context, uint32_t* count)
{
    c_scene scene;
    build_dsy(context, scene);
    const mm_string name(LEVEL_FILE);
    context->file_system.create_directories(mm_file_system::ROOT_CONTENT_FOLDER, name);
    scene.save(context, name);
    scene.clear(context);
    mm_string written;
    if (!context->file_system.read_text(mm_file_system::ROOT_CONTENT_FOLDER, name, written) || !written.length()) {
        printf("mm_level_builder: cannot write %s\n", LEVEL_FILE);
        return false;
    }
    if (!write_script(context))
        return false;
    *count += 2;
    return true;
}
