#include "tools/level_builder/lb_level_fty.h"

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
#include <cstring>
#include <iterator>
#include <vector>

namespace {

const char* const SCRIPT = "script/ch5.xml";
const char* const MESH_HALL = "meshes/fty/factory.mmm";
const char* const MESH_LIFT_CABIN = "props/factorylift.mmm";
const char* const MESH_CRUCIBLE = "props/crucible.mmm";
const char* const MESH_CART = "props/ftypuzzlemachine.mmm";
const char* const MESH_CART_WHEEL = "props/ftypuzzlemachinewheel.mmm";
const char* const MESH_MACHINERY = "props/machinery.mmm";
const char* const MESH_FAN = "props/fan.mmm";
// The front door's leaf, and the test level's hatch leaf.
const char* const MESH_DOOR_LEAF = "meshes/fty/door_leaf.mmm";
const char* const MESH_HATCH_LEAF = "meshes/tex/hatch_leaf.mmm";
const char* const ALARM_LOOP = "audio/misc/jh_alarm_lp.wav";
const char* const FIRE_LOOP = "audio/misc/jh_05_fire_lp.wav";
const int32_t PIVOT_DOOR = 0;
const int32_t PIVOT_HATCH = 2;

const float GROUND = 0.0f;
const float ROOF = 8.0f;
const float TUNNEL = -1.6f;
// Named markers of points of interest stand this far above their path.
const float MARKER_RISE = 2.0f;
const float LIFT_X = -4.0f;
const float LIFT_Z = 0.0f;
// The crane and the machinery it carries stand behind the hall's walkway,
// so that nobody walks or stops inside the machinery.
const float MACHINERY_Z = 1.2f;
// The crane's beam over the machinery and its drop point.
const mm_vec3 CRANE_AT = {64.0f, 6.5f, MACHINERY_Z};
const float CARGO_X = 61.0f;
const float DROP_X = 67.0f;
// The machinery's box, its origin on the ground.
const mm_vec3 CARGO_MIN = {-0.6f, 0.0f, -0.6f};
const mm_vec3 CARGO_MAX = {0.6f, 1.0f, 0.6f};
// Where the hook rests when the machinery hangs from it: its top plus the
// hinge's pivot on the hook.
const float HOOK_OVER_CARGO = 0.05f;
// The cart's track runs behind the hall's walkway, in view from the roller
// and crucible buttons (x 70 and 72) where Tobel works them; the cart
// stands on it short of the crucible, which holds the molten zinc at the
// track's end. The chapter takes the zinc line 2 short of the crucible,
// where the cart's front meets it.
const float TRACK_Z = 3.2f;
const float CART_X = 68.0f;
const float CRUCIBLE_X = 76.0f;
// The cart's body rides on a raised bed between its wheels, which roll on
// the hall's floor beside it.
const float TRACK_BED_HEIGHT = 0.5f;
const float TRACK_BED_HALF_DEPTH = 0.5f;
const float HALL_WALKWAY_BACK_Z = 2.0f;
const mm_vec3 CART_MIN = {-1.0f, 0.0f, -0.6f};
const mm_vec3 CART_MAX = {1.0f, 1.0f, 0.6f};
const float WHEEL_RADIUS = 0.3f;
const float TOWER_X = 98.0f;
// The valves' lamps hang well over the head of whoever walks under them.
const float VALVE_LIGHT_Y = 2.8f;

using node_place = lb_node_place;

// Lamps along every walkway and its spur, none as near the fire alarm as
// the alarm's own lamp, which the alarm finds as the one nearest to it.
// The stretch off the level's west edge where the story parks figures out
// of play has none: no way leads there and no camera looks at it.
const float WALK_LAMP_Z = -1.5f;
// The alarm's own lamp hangs in front of the alarm, nearer the alarm's spot on
// the floor than the walkway's lamps beside it.
const mm_vec3 ALARM_LAMP = {54.0f, 2.0f, -1.0f};
const lb_lamp_run WALK_LAMP_RUNS[] = {
    {-21.0f, -5.0f, GROUND, WALK_LAMP_Z}, {-3.0f, 28.0f, ROOF, WALK_LAMP_Z},    {29.0f, 39.0f, GROUND, WALK_LAMP_Z},
    {40.0f, 47.0f, TUNNEL, WALK_LAMP_Z},  {47.0f, 50.5f, GROUND, WALK_LAMP_Z}, {53.5f, 111.0f, GROUND, WALK_LAMP_Z},
    // The hall's lamp at the spur to the front door hangs nearer the
    // walkway than the others, so that it lights whoever walks the spur more
    // than the door behind; no other lamp shines beside it.
    {50.5f, 53.5f, GROUND, -1.0f},
};
const float WALK_LAMP_SPACING = 3.0f;

// Each stretch is linked end to end; a name used before joins the stretch to
// that node.
const node_place START_AREA[] = {
    {"start_west", {-20.0f, GROUND, 0.0f}}, {"start_lirenne", {-18.0f, GROUND, 0.0f}},
    {"start_tobel", {-16.5f, GROUND, 0.0f}}, {"start_1a", {-14.0f, GROUND, 0.0f}},
    {"start_1b", {-12.0f, GROUND, 0.0f}},    {"wp_lift_node", {-7.0f, GROUND, 0.0f}},
    {"liftfloor0", {LIFT_X - 1.5f, GROUND, LIFT_Z}},
    {"lift0", {LIFT_X - 0.75f, GROUND, LIFT_Z}}, {"lift1", {LIFT_X, GROUND, LIFT_Z}},
    {"lift2", {LIFT_X + 0.75f, GROUND, LIFT_Z}},
};
const node_place ROOF_WALK[] = {
    {"liftfloor1", {LIFT_X + 1.2f, ROOF, LIFT_Z}}, {"roof_0", {LIFT_X + 4.0f, ROOF, 0.0f}},
    {"roof_tower", {2.0f, ROOF, 0.0f}},  {"roof_chimneys", {6.0f, ROOF, 0.0f}},
    {"roof_vents", {10.0f, ROOF, 0.0f}}, {"roof_factory", {14.0f, ROOF, 0.0f}},
    {"roof_speech", {22.0f, ROOF, 0.0f}}, {"roof_guard_2", {24.0f, ROOF, 0.0f}},
    {"roof_guard_1", {27.0f, ROOF, 0.0f}},
};
// The cell, its trapdoor down into the tunnel and the tunnel up into the
// hall.
const node_place CELL[] = {
    {"cell_corridor", {30.0f, GROUND, 0.0f}}, {"cell_door", {32.0f, GROUND, 0.0f}},
    {"cell_l", {35.0f, GROUND, 0.0f}},        {"cell_t", {37.0f, GROUND, 0.0f}},
    {"cell_hatch_top", {39.0f, GROUND, 0.0f}}, {"cell_hatch_bottom", {40.5f, TUNNEL, 0.0f}},
    {"tunnel_east", {46.0f, TUNNEL, 0.0f}},   {"hall_west", {48.0f, GROUND, 0.0f}},
};
const node_place HALL[] = {
    {"hall_west", {}},                      {"breakout", {50.0f, GROUND, 0.0f}},
    {"exit_left_node", {52.0f, GROUND, 0.0f}}, {"alarm_foot", {54.0f, GROUND, 0.0f}},
    {"machine_foot", {58.0f, GROUND, 0.0f}}, {"crane_foot", {62.0f, GROUND, 0.0f}},
    {"drop_foot", {66.0f, GROUND, 0.0f}},   {"roller_foot", {70.0f, GROUND, 0.0f}},
    {"crucible_foot", {72.0f, GROUND, 0.0f}}, {"obs_foot", {76.0f, GROUND, 0.0f}},
    {"controlroom", {80.0f, GROUND, 0.0f}}, {"valve_wheels", {82.0f, GROUND, 0.0f}},
    {"valves_west", {84.0f, GROUND, 0.0f}}, {"valves_east", {94.0f, GROUND, 0.0f}},
    {"tower_1a", {96.0f, GROUND, 0.0f}},    {"tower_1b", {97.5f, GROUND, 0.0f}},
    {"tower_2a", {99.0f, GROUND, 0.0f}},    {"tower_2b", {100.5f, GROUND, 0.0f}},
    {"tower_escape_node", {102.0f, GROUND, 0.0f}}, {"escape_west", {104.0f, GROUND, 0.0f}},
    {"exit_right_node", {106.0f, GROUND, 0.0f}}, {"escape_road_node", {110.0f, GROUND, 0.0f}},
};
// The front door on a spur of the hall.
const node_place FRONT[] = {
    {"exit_left_node", {}}, {"front_in", {52.0f, GROUND, 2.0f}}, {"front_out", {52.0f, GROUND, 4.0f}},
};
// Out of sight: where the capture guard waits and Oszlan and Tobel go.
const node_place OFF_SCREEN[] = {
    {"off_screen_a", {-60.0f, GROUND, 0.0f}}, {"off_screen_b", {-58.0f, GROUND, 0.0f}},
};

// What the walks stand on, drawn and boxed alike: the start, the roof from
// the lift's top landing (a step short of the cabin's side at LIFT_X + 0.9),
// the cell, the tunnel, the hall's walkway and the off-screen stretch.
struct floor_slab {
    mm_vec3 min, max;
};
const floor_slab FLOORS[] = {
    {{-22.0f, -1.0f, -2.0f}, {0.0f, GROUND, 2.0f}},
    {{LIFT_X + 1.0f, ROOF - 0.3f, -2.0f}, {30.0f, ROOF, 2.0f}},
    {{29.0f, -1.0f, -2.0f}, {39.5f, GROUND, 2.0f}},
    {{39.5f, TUNNEL - 1.0f, -2.0f}, {47.0f, TUNNEL, 2.0f}},
    {{47.0f, -1.0f, -2.0f}, {112.0f, GROUND, HALL_WALKWAY_BACK_Z}},
    {{-61.0f, -1.0f, -2.0f}, {-57.0f, GROUND, 2.0f}},
};
// Behind the hall's walkway, drawn as dark as the wall so that whoever
// stands on the walkway stands out against it: the floor back to the wall
// (under the front door's spur) and the cart's track bed, from the cart's
// back to the crucible.
const floor_slab BACK_FLOORS[] = {
    {{47.0f, -1.0f, HALL_WALKWAY_BACK_Z}, {112.0f, GROUND, 5.0f}},
    {{CART_X - 1.2f, GROUND, TRACK_Z - TRACK_BED_HALF_DEPTH},
     {CRUCIBLE_X - 1.0f, GROUND + TRACK_BED_HEIGHT, TRACK_Z + TRACK_BED_HALF_DEPTH}},
};
// The flights between nodes of the cell's stretch.
const char* const STAIRS[][2] = {{"cell_hatch_top", "cell_hatch_bottom"}, {"tunnel_east", "hall_west"}};

mm_vec3 find_place(const char* name)
{
    for (const node_place& n : CELL)
        if (strcmp(n.name, name) == 0)
            return n.position;
    return {};
}

struct marker_place {
    const char* name;
    mm_vec3 position;
};

const marker_place POINTS_OF_INTEREST[] = {
    {"entity_speech", {22.0f, ROOF + MARKER_RISE, 0.0f}},
    {"important_machinery", {59.0f, MARKER_RISE, 0.0f}},
    {"cooling_controlroom", {80.0f, MARKER_RISE, 0.0f}},
    {"escape_road", {110.0f, MARKER_RISE, 0.0f}},
    {"crane_control", {62.0f, MARKER_RISE, 0.0f}},
    {"entity_valve_wheels", {82.0f, MARKER_RISE, 0.0f}},
    {"roller_control", {70.0f, MARKER_RISE, 0.0f}},
    {"crucible_control", {72.0f, MARKER_RISE, 0.0f}},
    {"fire_alarm", {54.0f, MARKER_RISE, 0.0f}},
    {"secondary_machine_obs_1", {75.0f, MARKER_RISE, 0.0f}},
    {"secondary_machine_obs_2", {77.0f, MARKER_RISE, 0.0f}},
};

const marker_place POSITIONS[] = {
    {"wp_lift", {-7.0f, GROUND, 0.0f}},
    {"wp_guard_1", {27.0f, ROOF, 0.0f}},
    {"wp_guard_2", {24.0f, ROOF, 0.0f}},
    {"cell_tobel", {37.0f, GROUND, 0.0f}},
    {"cell_lirenne", {35.0f, GROUND, 0.0f}},
    {"wp_oszlan_1", {30.0f, GROUND, 0.0f}},
    {"wp_oszlan_2", {33.5f, GROUND, 0.0f}},
    {"pos_off_screen", {-60.0f, GROUND, 0.0f}},
    {"trigger_cooling_tower", {2.0f, ROOF, 0.0f}},
    {"trigger_chimneys", {6.0f, ROOF, 0.0f}},
    {"trigger_vents", {10.0f, ROOF, 0.0f}},
    {"trigger_vehicle_factory", {14.0f, ROOF, 0.0f}},
    {"cargo_connect", {CARGO_X, CARGO_MAX.y + HOOK_OVER_CARGO, MACHINERY_Z}},
    {"cargo_disconnect", {DROP_X, CARGO_MAX.y + HOOK_OVER_CARGO, MACHINERY_Z}},
    {"pvalve_1", {84.0f, 1.0f, -1.0f}},
    {"pvalve_2", {86.0f, 1.0f, -1.0f}},
    {"pvalve_3", {88.0f, 1.0f, -1.0f}},
    {"pvalve_4", {90.0f, 1.0f, -1.0f}},
    {"pvalve_5", {92.0f, 1.0f, -1.0f}},
    {"pvalve_6", {94.0f, 1.0f, -1.0f}},
    // The valves' lamps hang well over the head of whoever walks under
    // them, so that their glow is not what the figure is seen against.
    {"pvalve_light_1", {84.0f, VALVE_LIGHT_Y, -1.2f}},
    {"pvalve_light_2", {86.0f, VALVE_LIGHT_Y, -1.2f}},
    {"pvalve_light_3", {88.0f, VALVE_LIGHT_Y, -1.2f}},
    {"pvalve_light_4", {90.0f, VALVE_LIGHT_Y, -1.2f}},
    {"pvalve_light_5", {92.0f, VALVE_LIGHT_Y, -1.2f}},
    {"pvalve_light_6", {94.0f, VALVE_LIGHT_Y, -1.2f}},
    {"control_screen", {80.0f, 8.0f, -3.0f}},
    {"tower_escape", {102.0f, GROUND, 0.0f}},
    {"cooling_light_1", {TOWER_X - 2.0f, 5.0f, -2.0f}},
    {"cooling_light_2", {TOWER_X + 2.0f, 5.0f, -2.0f}},
    {"cooling_alarm_1", {TOWER_X - 2.0f, 9.0f, -2.0f}},
    {"cooling_alarm_2", {TOWER_X + 2.0f, 9.0f, -2.0f}},
    // The flames rise over the tower toward its fans, clear of the heads of
    // whoever escapes at its foot: lower down, their quads (12 to 16 wide,
    // centred here) stood between the camera and the escape path and
    // washed the whole view out.
    {"flames_1", {TOWER_X - 2.0f, 10.5f, -5.0f}},
    {"flames_2", {TOWER_X, 11.5f, -5.0f}},
    {"flames_3", {TOWER_X + 2.0f, 9.5f, -5.0f}},
    {"fire_light", {TOWER_X, 4.0f, -1.0f}},
    {"exit_left", {52.0f, GROUND, 0.0f}},
    {"exit_right", {106.0f, GROUND, 0.0f}},
    {"cp_breakout_t", {50.5f, GROUND, 0.0f}},
    {"cp_breakout_l", {49.5f, GROUND, 0.0f}},
    {"cp_machine_t", {58.5f, GROUND, 0.0f}},
    {"cp_machine_l", {57.5f, GROUND, 0.0f}},
    // Clear of the cart and the crucible behind the walkway.
    {"cp_crucible_t", {64.0f, GROUND, 0.0f}},
    {"cp_crucible_l", {65.0f, GROUND, 0.0f}},
    {"cp_control_t", {80.5f, GROUND, 0.0f}},
    {"cp_control_l", {79.5f, GROUND, 0.0f}},
    {"cp_escape_l", {102.0f, GROUND, 0.0f}},
};

struct cast_place {
    const char* name;
    int32_t type;
    mm_vec3 position;
};
const cast_place CAST[] = {
    {"lirenne", 1, {-18.0f, GROUND, 0.0f}},
    {"tobel", 4, {-16.5f, GROUND, 0.0f}},
    {"oszlan", 11, {-58.0f, GROUND, 0.0f}},
    {"guard_capture", 0, {-60.0f, GROUND, 0.0f}},
    {"worker_1", 12, {56.0f, GROUND, 0.0f}},
    {"worker_2", 12, {68.0f, GROUND, 0.0f}},
    {"worker_3", 12, {78.0f, GROUND, 0.0f}},
};

c_scene_path_node* find_node(c_scene& scene, const char* name)
{
    return scene.paths.find_node(mm_string(name));
}

c_scene_door_object* add_door(mm_context* context, c_scene& scene, const char* name, const char* leaf,
                              int32_t pivot, const char* node_a, const char* node_b)
{
    c_scene_path_node* a = find_node(scene, node_a);
    c_scene_path_node* b = find_node(scene, node_b);
    const mm_vec3 p = (a->position + b->position) * 0.5f;
    c_scene_door_object* door = scene.doors.add_door(context, mm_string(name), mm_string(leaf), p.x, p.y, p.z);
    door->pivot = pivot;
    door->path_node_0 = a;
    door->path_node_1 = b;
    door->attach_to_path_links();
    door->update_path_links();
    return door;
}

// ---- The dialogue script ----

struct speaker {
    const char* name;
    int32_t portrait;
};
const speaker LIRENNE = {"LOC_CHARACTER_NAME_LIRENNE", 1};
const speaker TOBEL = {"LOC_CHARACTER_NAME_TOBEL", 5};
const speaker OSZLAN = {"LOC_CHARACTER_NAME_OSZLAN", 11};

struct sequence_place {
    const char* name;
    const char* key; // the lines' keys are key_0, key_1, ...
    std::vector<speaker> speakers;
};
const sequence_place SEQUENCES[] = {
    {"LirenneTobel1", "LOC_CH5_LIRENNETOBEL1", {TOBEL, LIRENNE}},
    {"Oszlan1", "LOC_CH5_OSZLAN1", {OSZLAN, LIRENNE}},
    {"Oszlan2", "LOC_CH5_OSZLAN2", {OSZLAN, TOBEL}},
    {"Escape1", "LOC_CH5_ESCAPE1", {TOBEL, LIRENNE}},
    {"Machinerydestruct1", "LOC_CH5_MACHINERYDESTRUCT1", {TOBEL, LIRENNE}},
    {"puzzle1trolley", "LOC_CH5_PUZZLE1TROLLEY", {TOBEL}},
    {"puzzle1moltenzinc", "LOC_CH5_PUZZLE1MOLTENZINC", {LIRENNE}},
    {"machinerydestruct3", "LOC_CH5_MACHINERYDESTRUCT3", {TOBEL, LIRENNE}},
    {"Finaldialogue", "LOC_CH5_FINALDIALOGUE", {LIRENNE}},
    {"Finaldialogue2", "LOC_CH5_FINALDIALOGUE2", {LIRENNE}},
    {"Roofobservation1", "LOC_CH5_ROOFOBSERVATION1", {LIRENNE}},
    {"Roofobservation2", "LOC_CH5_ROOFOBSERVATION2", {TOBEL}},
    {"Roofobservation3", "LOC_CH5_ROOFOBSERVATION3", {LIRENNE}},
    {"Factoryobs1", "LOC_CH5_FACTORYOBS1", {TOBEL}},
    {"machineryobs1", "LOC_CH5_MACHINERYOBS1", {LIRENNE}},
    {"Machineryobs2", "LOC_CH5_MACHINERYOBS2", {TOBEL}},
};

} // namespace

bool lb_write_fty_meshes(mm_file_system& files, uint32_t* count)
{
    enum { FLOOR, METAL, WALL, BOARDS };
    lb_mesh_file hall;
    hall.begin_part("floors", FLOOR, LB_GROUP_LIT);
    for (const floor_slab& f : FLOORS)
        hall.add_box(f.min, f.max, 2.0f);
    // Down through the trapdoor into the tunnel, and up out of it into the
    // hall.
    hall.begin_part("stairs", BOARDS, LB_GROUP_LIT);
    for (const auto& flight : STAIRS)
        lb_add_stairs(hall, find_place(flight[0]), find_place(flight[1]), 0.8f);
    hall.begin_part("tower", METAL, LB_GROUP_LIT);
    // Its east side stops short of the way out, whose floor it would hide.
    hall.add_box({TOWER_X - 3.0f, GROUND, -7.0f}, {TOWER_X + 1.0f, 12.0f, -3.0f}, 2.0f);
    // The hall's back wall stands behind the floors' back edges.
    hall.begin_part("back_wall", WALL, LB_GROUP_LIT);
    for (const floor_slab& f : BACK_FLOORS)
        hall.add_box(f.min, f.max, 2.0f);
    hall.add_box({-22.0f, TUNNEL - 1.0f, 2.0f}, {47.0f, 14.0f, 2.5f}, 2.0f);
    hall.add_box({47.0f, -1.0f, 5.0f}, {112.0f, 14.0f, 5.5f}, 2.0f);
    // The cut strip along the walls' foot: at the back of the floors west of
    // the hall, and in the hall at its back wall, behind the cart's track,
    // so it hides nothing standing on the hall's floor.
    hall.begin_part("front_wall", FLOOR, LB_GROUP_CUT);
    hall.add_quad({-22.0f, GROUND, 2.0f}, {0.0f, 2.0f, 0.0f}, {69.0f, 0.0f, 0.0f}, 2.0f);
    hall.add_quad({47.0f, GROUND, 4.9f}, {0.0f, 2.0f, 0.0f}, {65.0f, 0.0f, 0.0f}, 2.0f);
    if (!hall.write(files, mm_string(MESH_HALL),
                    {{LB_NIGHT_FLOOR, LB_FLAT_NORMAL, nullptr},
                     {LB_METAL, LB_FLAT_NORMAL, nullptr},
                     {LB_NIGHT_WALL, LB_FLAT_NORMAL, nullptr},
                     {LB_NIGHT_BOARDS, LB_FLAT_NORMAL, nullptr}}))
        return false;
    ++*count;

    // The test level's door leaf, hung the same way about its axis.
    lb_mesh_file door;
    door.begin_part("leaf", 0, LB_GROUP_LIT);
    door.add_box({-0.55f, 0.0f, -0.5f}, {-0.45f, 2.2f, 0.5f}, 1.0f);
    lb_mesh_file cabin;
    lb_add_lift_cabin(cabin, false);
    lb_mesh_file crucible;
    crucible.begin_part("crucible", 0, LB_GROUP_LIT);
    crucible.add_box({-1.0f, 0.0f, -1.0f}, {1.0f, 1.6f, 1.0f}, 1.0f);
    lb_mesh_file cart;
    cart.begin_part("cart", 0, LB_GROUP_LIT);
    cart.add_box(CART_MIN, CART_MAX, 1.0f);
    lb_mesh_file wheel;
    wheel.begin_part("wheel", 0, LB_GROUP_LIT);
    wheel.add_box({-WHEEL_RADIUS, -WHEEL_RADIUS, -0.08f}, {WHEEL_RADIUS, WHEEL_RADIUS, 0.08f}, 1.0f);
    lb_mesh_file machinery;
    machinery.begin_part("machinery", 0, LB_GROUP_LIT);
    machinery.add_box(CARGO_MIN, CARGO_MAX, 1.0f);
    lb_mesh_file fan;
    fan.begin_part("fan", 0, LB_GROUP_LIT);
    fan.add_box({-1.5f, -0.15f, -0.05f}, {1.5f, 0.15f, 0.05f}, 1.0f);
    fan.add_box({-0.15f, -1.5f, -0.05f}, {0.15f, 1.5f, 0.05f}, 1.0f);
    // What stands just behind the walkway, the machinery, the cart and the
    // front door, in dark paint: whoever walks past is seen against it, and
    // the crane's lamp shows it.
    const lb_mesh_out out[] = {
        {&cabin, MESH_LIFT_CABIN, LB_METAL},     {&crucible, MESH_CRUCIBLE, LB_METAL},
        {&cart, MESH_CART, LB_NIGHT_METAL},      {&wheel, MESH_CART_WHEEL, LB_NIGHT_METAL},
        {&machinery, MESH_MACHINERY, LB_NIGHT_METAL}, {&fan, MESH_FAN, LB_METAL},
        {&door, MESH_DOOR_LEAF, LB_NIGHT_METAL},
    };
    return lb_write_meshes(files, out, sizeof out / sizeof out[0], count);
}

void lb_build_fty(mm_context* context, c_scene& scene)
{
    // Every floor stands on a box: the hall's and the cart's track bed are
    // also floors for what falls or rolls.
    for (const floor_slab& f : FLOORS)
        lb_add_floor_box(scene, f.min, f.max);
    for (const floor_slab& f : BACK_FLOORS)
        lb_add_floor_box(scene, f.min, f.max);

    const struct {
        const node_place* nodes;
        size_t count;
    } stretches[] = {
        {START_AREA, std::size(START_AREA)}, {ROOF_WALK, std::size(ROOF_WALK)}, {CELL, std::size(CELL)},
        {HALL, std::size(HALL)},             {FRONT, std::size(FRONT)},         {OFF_SCREEN, std::size(OFF_SCREEN)},
    };
    for (const auto& s : stretches)
        lb_add_stretch(scene, s.nodes, s.count);
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i)
        scene.paths.nodes[i]->update_links();
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i)
        scene.paths.nodes[i]->classify_ladders();

    for (const cast_place& c : CAST) {
        c_scene_character_stub* stub = scene.characters.add_stub(c.position.x, c.position.y, c.position.z);
        stub->name.assign(c.name);
        stub->type = c.type;
    }

    scene.meshes.add_mesh(context, mm_string(MESH_HALL), mm_transform());
    const struct {
        const char* file;
        mm_vec3 position;
    } meshes[] = {
        {MESH_LIFT_CABIN, {LIFT_X, GROUND, LIFT_Z}},
        {LB_LIFT_ROOF_WHEEL, {LIFT_X, 2.4f, LIFT_Z}},
        {LB_LIFT_COUNTERWEIGHT, {LIFT_X + 1.4f, 4.2f, LIFT_Z + 1.2f}},
        {LB_LIFT_PULLEY_WHEEL, {LIFT_X + 1.4f, 9.4f, LIFT_Z + 1.2f}},
        {LB_LIFT_ENGINE_WHEEL, {LIFT_X + 0.7f, 10.8f, LIFT_Z + 1.2f}},
        {LB_WINCH_BODY, CRANE_AT},
        {LB_WINCH_HOOK, {CRANE_AT.x, CRANE_AT.y - 1.5f, CRANE_AT.z}},
        {MESH_MACHINERY, {CARGO_X, GROUND, MACHINERY_Z}},
        {MESH_CRUCIBLE, {CRUCIBLE_X, GROUND, TRACK_Z}},
        {MESH_CART, {CART_X, WHEEL_RADIUS, TRACK_Z}},
        {MESH_CART_WHEEL, {CART_X - 0.7f, WHEEL_RADIUS, TRACK_Z - 0.7f}},
        {MESH_CART_WHEEL, {CART_X + 0.7f, WHEEL_RADIUS, TRACK_Z - 0.7f}},
        {MESH_CART_WHEEL, {CART_X - 0.7f, WHEEL_RADIUS, TRACK_Z + 0.7f}},
        {MESH_CART_WHEEL, {CART_X + 0.7f, WHEEL_RADIUS, TRACK_Z + 0.7f}},
        {MESH_FAN, {TOWER_X - 2.0f, 12.5f, -5.0f}},
        {MESH_FAN, {TOWER_X, 12.5f, -5.0f}},
        {MESH_FAN, {TOWER_X + 2.0f, 12.5f, -5.0f}},
    };
    for (const auto& m : meshes)
        scene.meshes.add_mesh(context, mm_string(m.file), lb_at(m.position.x, m.position.y, m.position.z));

    lb_set_night(scene);
    // The crane's lamp.
    mm_mat3 down;
    down.rows[1] = {0.0f, 0.0f, 1.0f};
    down.rows[2] = {0.0f, -1.0f, 0.0f};
    c_scene_light_spot* spot = scene.lights.add_spot(8.0f, 0.9f, context);
    spot->camera.position = {CRANE_AT.x, CRANE_AT.y + 1.5f, CRANE_AT.z};
    spot->camera.rotation = down;
    spot->max_range = spot->range;
    spot->color = {1.0f, 0.95f, 0.8f};
    spot->intensity = 4.0f;
    spot->volume = false;
    spot->update_frustum();
    // The alarm's lamp, the tower's lights and the fire's glow, each at its
    // named position.
    lb_add_alarm_lamp(context, scene, ALARM_LAMP);
    lb_add_lamp(context, scene, {TOWER_X - 2.0f, 5.0f, -2.0f}, {0.6f, 0.7f, 1.0f}, 2.0f);
    lb_add_lamp(context, scene, {TOWER_X + 2.0f, 5.0f, -2.0f}, {0.6f, 0.7f, 1.0f}, 2.0f);
    lb_add_lamp(context, scene, {TOWER_X - 2.0f, 9.0f, -2.0f}, {1.0f, 0.3f, 0.1f}, 2.0f);
    lb_add_lamp(context, scene, {TOWER_X + 2.0f, 9.0f, -2.0f}, {1.0f, 0.3f, 0.1f}, 2.0f);
    lb_add_lamp(context, scene, {TOWER_X, 4.0f, -1.0f}, {1.0f, 0.6f, 0.2f}, 3.0f);
    // The lamp over the way out at the tower's foot, apart from the named
    // lights so that none of them is taken for it.
    lb_add_lamp(context, scene, {TOWER_X + 4.0f, 2.5f, -1.0f}, {0.9f, 0.9f, 1.0f}, 2.0f);
    lb_add_walk_lamps(context, scene, WALK_LAMP_RUNS, std::size(WALK_LAMP_RUNS), WALK_LAMP_SPACING);

    scene.audio.add_ambient(mm_string(ALARM_LOOP), 54.0f, 2.0f, 0.0f, 20.0f);
    scene.audio.add_ambient(mm_string(FIRE_LOOP), TOWER_X, 4.0f, 0.0f, 20.0f);
    context->sound_device.find_or_add_name(mm_string(FIRE_LOOP));

    for (const marker_place& m : POINTS_OF_INTEREST)
        scene.positions.add_marker(mm_string(m.name), m.position.x, m.position.y, m.position.z);
    for (const marker_place& m : POSITIONS)
        scene.positions.add_marker(mm_string(m.name), m.position.x, m.position.y, m.position.z);

    add_door(context, scene, "cell_trapdoor", MESH_HATCH_LEAF, PIVOT_HATCH, "cell_hatch_top", "cell_hatch_bottom");
    add_door(context, scene, "front_door", MESH_DOOR_LEAF, PIVOT_DOOR, "front_in", "front_out");
}

bool lb_write_fty_script(mm_file_system& files)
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
