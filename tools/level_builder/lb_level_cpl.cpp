#include "tools/level_builder/lb_level_cpl.h"

#include "tools/level_builder/lb_levels.h"
#include "tools/level_builder/lb_machinery.h"
#include "tools/level_builder/lb_mesh_file.h"
#include "tools/level_builder/lb_textures.h"

#include "game/records/c_dialogue_script.h"
#include "game/world/c_scene.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const SCRIPT = "script/ch7.xml";
const char* const MESH_LIFT_CABIN = "props/cpllift.mmm";
const char* const MESH_CAR = "props/cablecar.mmm";
const char* const MESH_GRIP = "props/cablecargrip.mmm";
const char* const MESH_WHEEL = "props/cablecarwheel.mmm";
const char* const MESH_STATIONS = "meshes/cpl/stations.mmm";
const char* const CAR_SOUNDS[] = {"audio/elevator/jh_elevator02_start.wav", "audio/elevator/jh_elevator02_lp.wav",
                                  "audio/elevator/jh_elevator02_end.wav"};

const int32_t TYPE_BRASK = 2;
const int32_t TYPE_LIRENNE = 1;
const int32_t TYPE_OSZLAN = 11;
// Points of interest are made this far below their marker.
const float POINT_RAISE = 2.0f;
const float UPPER = 15.0f;
// The car body waits here; the track starts at it.
const float CAR_X = 0.5f;
// The track's points, "cc01" to "cc16", are this far apart in x and rise
// one unit each.
const int TRACK_POINTS = 16;
const float TRACK_STEP_X = 3.0f;
// The grip hangs this far above the body, its wheels about it.
const float GRIP_RISE = 3.0f;
// The car's body reaches this far either side of its middle; its roof's
// underside and its rails stand this high over its floor.
const float CAR_HALF_LENGTH = 1.2f;
const float CAR_ROOF = 2.2f;
const float CAR_RAIL = 1.0f;
// The cable runs through the grip from the first track point's to the
// last's, and on as far again past either station.
const float CABLE_REACH = 3.0f;
const float CABLE_THICKNESS = 0.06f;
// The car's lamp: nearer the car's body than any other lamp, so that the
// car finds it as its own, and dimmer than a walkway's: whoever boards
// stands in the light of both.
const mm_vec3 CAR_LAMP_AT = {CAR_X, 2.0f, -0.9f};
const float CAR_LAMP_RANGE = 4.0f;
const mm_vec3 CAR_LAMP_COLOR = {1.0f, 0.85f, 0.6f};
const float CAR_LAMP_INTENSITY = 3.0f;

struct cpl_node {
    const char* name;
    float x, y;
};

// Index order matters only to LINKS below.
const cpl_node NODES[] = {
    // 0-8: the ground from the arrival to the lower station and the car.
    {"", -30.0f, 0.0f}, {"", -26.0f, 0.0f}, {"", -22.0f, 0.0f}, {"", -18.0f, 0.0f}, {"", -14.0f, 0.0f},
    {"", -10.0f, 0.0f}, {"", -6.0f, 0.0f}, {"cc_entrance", -1.5f, 0.0f}, {"cc01", 0.0f, 0.0f},
    // 9: the car's second node.
    {"cc02", 1.0f, 0.0f},
    // 10-14: the upper station.
    {"cc_exit", 47.5f, UPPER}, {"", 50.0f, UPPER}, {"", 53.0f, UPPER}, {"", 56.0f, UPPER}, {"", 59.0f, UPPER},
    // 15-22: the lift's cabin nodes, its floors, alternating sides.
    {"lift0", -40.75f, 0.0f}, {"lift1", -40.0f, 0.0f}, {"lift2", -39.25f, 0.0f}, {"floor0", -41.5f, 0.0f},
    {"floor1", -38.8f, 3.0f}, {"floor2", -41.5f, 6.0f}, {"floor3", -38.8f, 9.0f}, {"floor4", -41.5f, 12.0f},
    // 23-27: the ladder east of the shaft; 28-32 the one west of it.
    {"", -36.0f, 0.0f}, {"", -36.0f, 3.0f}, {"", -36.0f, 6.0f}, {"", -36.0f, 9.0f}, {"", -36.0f, 12.0f},
    {"", -44.0f, 0.0f}, {"", -44.0f, 3.0f}, {"", -44.0f, 6.0f}, {"", -44.0f, 9.0f}, {"", -44.0f, 12.0f},
};

// The car's nodes are linked to the lower station; the car links its
// second node to "cc_exit" when it arrives.
const int LINKS[][2] = {
    {0, 1},   {1, 2},   {2, 3},   {3, 4},   {4, 5},   {5, 6},   {6, 7},   {7, 8},   {8, 9},
    {10, 11}, {11, 12}, {12, 13}, {13, 14},
    {0, 23},  {23, 17}, {16, 17}, {15, 16}, {15, 18}, {18, 28},
    {23, 24}, {24, 25}, {25, 26}, {26, 27}, {19, 24}, {21, 26},
    {28, 29}, {29, 30}, {30, 31}, {31, 32}, {20, 30}, {22, 32},
};

struct cpl_marker {
    const char* name;
    float x, y;
};
const cpl_marker POINTS[] = {
    {"facade_obs", -23.0f, 0.0f},  {"roof_obs", -21.0f, 0.0f},  {"newer_obs", -16.0f, 0.0f},
    {"entity_dome_room", -13.0f, 0.0f}, {"portrait_obs", -9.0f, 0.0f}, {"entity_oszlan", -5.0f, 0.0f},
    {"upper_obs", 51.0f, UPPER},
};
const cpl_marker POSITIONS[] = {
    {"trigger_intro", -25.0f, 0.0f},  {"trigger_building", -19.5f, 0.0f}, {"cp_building_b", -18.0f, 0.0f},
    {"cp_building_l", -17.0f, 0.0f},  {"cp_dome_b", -12.0f, 0.0f},        {"cp_dome_l", -11.0f, 0.0f},
    // Boarding: Brask east of the body, Oszlan east of "cc01" plus 0.1.
    {"wp_cc_b_01", 0.8f, 0.0f},       {"wp_cc_o_01", 0.35f, 0.0f},
    // Oszlan stays up at the upper station; the last scene shows the pair
    // at the lower one, under the cable, with him nowhere in sight.
    {"wp_o_02", 53.0f, UPPER},        {"end_b", -3.5f, 0.0f},            {"end_l", -2.0f, 0.0f},
    // The two pauses along the track, 18 units apart.
    {"cc_p1", CAR_X + 4.0f * TRACK_STEP_X, 4.0f}, {"cc_p2", CAR_X + 10.0f * TRACK_STEP_X, 10.0f},
};

struct cpl_cast {
    const char* name;
    int32_t type;
    float x;
};
const cpl_cast CAST[] = {{"brask", TYPE_BRASK, -30.0f}, {"lirenne", TYPE_LIRENNE, -29.0f},
                         {"oszlan", TYPE_OSZLAN, -6.0f}};

struct cpl_line {
    const char* speaker;
    int32_t portrait;
    const char* voice; // file below "vo/", or empty
};
const cpl_line BRASK = {"LOC_CHARACTER_NAME_BRASK", 0, ""};
const cpl_line LIRENNE = {"LOC_CHARACTER_NAME_LIRENNE", 1, ""};
const cpl_line OSZLAN = {"LOC_CHARACTER_NAME_OSZLAN", 11, ""};

struct cpl_sequence {
    const char* name;
    const char* key; // lines are key + "_" + index
    std::vector<cpl_line> lines;
};

} // namespace

namespace {

// The two ladders beside the lift's shaft, and a lamp in front of each at
// every floor it climbs past: the landings above keep the moon off whoever
// climbs. More lamps light the ground east of the shaft to the lower
// station, stopping short of the car, whose own lamp is the one nearest it.
const float LADDER_X[] = {-44.0f, -36.0f};
const float LADDER_FLOORS[] = {0.0f, 3.0f, 6.0f, 9.0f};
const float WALK_LAMP_Z = -1.5f;
const lb_lamp_run GROUND_LAMP_RUN = {-34.0f, 0.0f, 0.0f, WALK_LAMP_Z};
const float WALK_LAMP_SPACING = 3.0f;

// The lift's landings beside its shaft, east at floors 1 and 3 and west at
// 2 and 4, drawn and boxed alike.
const struct {
    mm_vec3 min, max;
} LANDINGS[] = {
    {{-39.0f, 2.7f, -2.0f}, {-35.4f, 3.0f, 2.0f}},
    {{-44.6f, 5.7f, -2.0f}, {-41.0f, 6.0f, 2.0f}},
    {{-39.0f, 8.7f, -2.0f}, {-35.4f, 9.0f, 2.0f}},
    {{-44.6f, 11.7f, -2.0f}, {-41.0f, 12.0f, 2.0f}},
};

// The ground from the arrival to the lower station, the lift's landings
// beside its shaft, the upper station's floor, the buildings behind them
// and the two ladders; the sky between the stations stays open.
bool write_stations(mm_file_system& files)
{
    enum { FLOOR, BOARDS, WALL, CABLE };
    const std::vector<lb_material> materials = {
        {LB_NIGHT_FLOOR, LB_FLAT_NORMAL, nullptr},
        {LB_NIGHT_BOARDS, LB_FLAT_NORMAL, nullptr},
        {LB_NIGHT_WALL, LB_FLAT_NORMAL, nullptr},
        {LB_NIGHT_METAL, LB_FLAT_NORMAL, nullptr},
    };
    lb_mesh_file mesh;
    mesh.begin_part("ground", FLOOR, LB_GROUP_LIT);
    mesh.add_box({-46.0f, -1.0f, -2.0f}, {2.5f, 0.0f, 2.0f}, 2.0f);
    mesh.add_box({46.0f, UPPER - 1.0f, -2.0f}, {61.0f, UPPER, 2.0f}, 2.0f);
    mesh.begin_part("landings", BOARDS, LB_GROUP_LIT);
    for (const auto& landing : LANDINGS)
        mesh.add_box(landing.min, landing.max, 2.0f);
    mesh.begin_part("back_wall", WALL, LB_GROUP_LIT);
    mesh.add_box({-46.0f, -1.0f, 2.0f}, {-2.0f, 16.0f, 2.5f}, 2.0f);
    mesh.add_box({45.0f, UPPER - 1.0f, 2.0f}, {62.0f, UPPER + 7.0f, 2.5f}, 2.0f);
    // Wooden ladders in the boards' dark stain: whoever climbs is seen
    // against their rails.
    mesh.begin_part("ladders", BOARDS, LB_GROUP_LIT);
    for (float x : LADDER_X)
        lb_add_ladder(mesh, x, 0.0f, 12.0f, 0.6f);
    // The cable the car's grip runs on, straight from station to station
    // through the grip over each track point: its face toward the camera
    // and its top.
    mesh.begin_part("cable", CABLE, LB_GROUP_LIT);
    const mm_vec3 first = {CAR_X, GRIP_RISE, 0.0f};
    const mm_vec3 last = {CAR_X + TRACK_STEP_X * float(TRACK_POINTS - 1), float(TRACK_POINTS - 1) + GRIP_RISE, 0.0f};
    mm_vec3 along = last - first;
    along = along * (1.0f / along.length());
    const mm_vec3 from = first - along * CABLE_REACH;
    const mm_vec3 span = (last + along * CABLE_REACH) - from;
    const float half = CABLE_THICKNESS * 0.5f;
    mesh.add_quad(from + mm_vec3{0.0f, -half, -half}, {0.0f, CABLE_THICKNESS, 0.0f}, span, 1.0f);
    mesh.add_quad(from + mm_vec3{0.0f, half, -half}, {0.0f, 0.0f, CABLE_THICKNESS}, span, 1.0f);
    return mesh.write(files, mm_string(MESH_STATIONS), materials);
}

} // namespace

bool lb_write_cpl_meshes(mm_file_system& files, uint32_t* count)
{
    if (!write_stations(files))
        return false;
    ++*count;
    lb_mesh_file cabin;
    cabin.begin_part("cabin", 0, LB_GROUP_LIT);
    cabin.add_box({-1.0f, -0.1f, -1.0f}, {1.0f, 0.0f, 1.0f}, 1.0f);
    cabin.add_box({-1.0f, 2.2f, -1.0f}, {1.0f, 2.3f, 1.0f}, 1.0f);
    // The car: its floor and roof, a post at each corner and a rail along
    // the front, the back and the east end, so that its sides show against
    // the sky while whoever rides is seen against the sky too, not against
    // boards the car's own lamp lights as brightly as him; the west end
    // stays open for boarding from the station.
    lb_mesh_file car;
    car.begin_part("car", 0, LB_GROUP_LIT);
    car.add_box({-CAR_HALF_LENGTH, -0.1f, -1.0f}, {CAR_HALF_LENGTH, 0.0f, 1.0f}, 1.0f);
    car.add_box({-CAR_HALF_LENGTH, CAR_ROOF, -1.0f}, {CAR_HALF_LENGTH, CAR_ROOF + 0.2f, 1.0f}, 1.0f);
    car.add_box({-0.05f, CAR_ROOF + 0.2f, -0.05f}, {0.05f, GRIP_RISE, 0.05f}, 1.0f);
    for (float x : {-CAR_HALF_LENGTH, CAR_HALF_LENGTH - 0.1f})
        for (float z : {-1.0f, 0.9f})
            car.add_box({x, 0.0f, z}, {x + 0.1f, CAR_ROOF, z + 0.1f}, 1.0f);
    for (float z : {-1.0f, 0.9f})
        car.add_box({-CAR_HALF_LENGTH, CAR_RAIL - 0.1f, z}, {CAR_HALF_LENGTH, CAR_RAIL, z + 0.1f}, 1.0f);
    car.add_box({CAR_HALF_LENGTH - 0.1f, CAR_RAIL - 0.1f, -1.0f}, {CAR_HALF_LENGTH, CAR_RAIL, 1.0f}, 1.0f);
    lb_mesh_file grip;
    grip.begin_part("grip", 0, LB_GROUP_LIT);
    grip.add_box({-0.8f, -0.1f, -0.1f}, {0.8f, 0.1f, 0.1f}, 1.0f);
    lb_mesh_file wheel;
    wheel.begin_part("wheel", 0, LB_GROUP_LIT);
    wheel.add_box({-0.2f, -0.2f, -0.05f}, {0.2f, 0.2f, 0.05f}, 1.0f);
    // The car, its grip and its wheels are painted dark metal, as dark as
    // the cable: its own lamp lights whoever rides more than the rails and
    // posts beside him, and the moon and the lamp show them all grey against
    // the sky: bare metal so near the lamp would shine white.
    const lb_mesh_out out[] = {
        {&cabin, MESH_LIFT_CABIN, LB_METAL},
        {&car, MESH_CAR, LB_NIGHT_METAL},
        {&grip, MESH_GRIP, LB_NIGHT_METAL},
        {&wheel, MESH_WHEEL, LB_NIGHT_METAL},
    };
    return lb_write_meshes(files, out, sizeof out / sizeof out[0], count);
}

void lb_build_cpl(mm_context* context, c_scene& scene)
{
    for (const cpl_node& n : NODES)
        scene.paths.add_node(n.x, n.y, 0.0f)->name.assign(n.name);
    // The array grows in blocks: nodes are reached by index.
    auto node = [&scene](int i) { return scene.paths.nodes[uint32_t(i)]; };
    for (const auto& l : LINKS)
        c_scene_path::link_nodes(node(l[0]), node(l[1]));
    lb_settle_links(scene);

    scene.physics.add_box(0.0f, {26.0f, 0.5f, 2.0f}, lb_at(-24.0f, -0.5f, 0.0f));
    scene.physics.add_box(0.0f, {8.0f, 0.5f, 2.0f}, lb_at(53.0f, UPPER - 0.5f, 0.0f));
    for (const auto& landing : LANDINGS)
        lb_add_floor_box(scene, landing.min, landing.max);

    const struct {
        const char* file;
        mm_vec3 position;
    } parts[] = {
        {MESH_LIFT_CABIN, {-40.0f, 0.0f, 0.0f}},
        {LB_LIFT_ROOF_WHEEL, {-40.0f, 2.4f, 0.0f}},
        {LB_LIFT_COUNTERWEIGHT, {-38.6f, 4.2f, 1.2f}},
        {LB_LIFT_PULLEY_WHEEL, {-38.6f, 5.4f, 1.2f}},
        {LB_LIFT_ENGINE_WHEEL, {-39.3f, 6.8f, 1.2f}},
        {MESH_CAR, {CAR_X, 0.0f, 0.0f}},
        {MESH_GRIP, {CAR_X, GRIP_RISE, 0.0f}},
        {MESH_WHEEL, {CAR_X - 0.6f, GRIP_RISE + 0.25f, 0.0f}},
        {MESH_WHEEL, {CAR_X + 0.6f, GRIP_RISE + 0.25f, 0.0f}},
        {MESH_WHEEL, {CAR_X - 0.6f, GRIP_RISE - 0.25f, 0.0f}},
        {MESH_WHEEL, {CAR_X + 0.6f, GRIP_RISE - 0.25f, 0.0f}},
    };
    for (const auto& p : parts)
        scene.meshes.add_mesh(context, mm_string(p.file), lb_at(p.position.x, p.position.y, p.position.z));
    scene.meshes.add_mesh(context, mm_string(MESH_STATIONS), mm_transform());

    // The car's lamp hangs in the open, with no wall or floor to stop its
    // light: its rectangle holds the whole reach, so the light fades to
    // nothing at its range and no edge of the rectangle shows on the
    // station's wall or in the air the car rides through. A warm, small
    // lamp at the front of the car, under its roof: it lights whoever
    // boards from the front, not the ground and the sky behind them.
    c_scene_light_omni* lamp = scene.lights.add_omni(context);
    lamp->position = CAR_LAMP_AT;
    lamp->range = CAR_LAMP_RANGE;
    lamp->color = CAR_LAMP_COLOR;
    lamp->intensity = CAR_LAMP_INTENSITY;
    lamp->bounds[0] = lamp->position.x - lamp->range;
    lamp->bounds[1] = lamp->position.x + lamp->range;
    lamp->bounds[2] = lamp->position.y - lamp->range;
    lamp->bounds[3] = lamp->position.y + lamp->range;
    lamp->update_volume();

    lb_set_night(scene);
    std::vector<lb_lamp_run> lamp_runs = {GROUND_LAMP_RUN};
    for (float x : LADDER_X)
        for (float floor : LADDER_FLOORS)
            lamp_runs.push_back({x, x, floor, WALK_LAMP_Z});
    lb_add_walk_lamps(context, scene, lamp_runs.data(), lamp_runs.size(), WALK_LAMP_SPACING);

    for (const cpl_cast& c : CAST)
        lb_add_stub(scene, c.name, c.type, {c.x, 0.0f, 0.0f}, nullptr);
    for (const cpl_marker& m : POINTS)
        scene.positions.add_marker(mm_string(m.name), m.x, m.y + POINT_RAISE, 0.0f);
    for (const cpl_marker& m : POSITIONS)
        scene.positions.add_marker(mm_string(m.name), m.x, m.y, 0.0f);
    for (int i = 0; i < TRACK_POINTS; ++i) {
        char name[16];
        snprintf(name, sizeof name, "cc%02d", i + 1);
        scene.positions.add_marker(mm_string(name), CAR_X + TRACK_STEP_X * float(i), float(i), 0.0f);
    }
    for (const char* sound : CAR_SOUNDS)
        context->sound_device.find_or_add_name(mm_string(sound));
}

bool lb_write_cpl_script(mm_file_system& files)
{
    const cpl_line NARRATOR_1 = {"LOC_CHARACTER_NAME_BRASK", 0, "ch7_final_01.ogg"};
    const cpl_line NARRATOR_2 = {"LOC_CHARACTER_NAME_BRASK", 0, "ch7_final_02.ogg"};
    const cpl_line NARRATOR_3 = {"LOC_CHARACTER_NAME_BRASK", 0, "ch7_final_03.ogg"};
    const cpl_line NARRATOR_4 = {"LOC_CHARACTER_NAME_BRASK", 0, "ch7_final_04.ogg"};
    const cpl_sequence sequences[] = {
        {"Dialogue1", "LOC_CH7_DIALOGUE1", {BRASK, LIRENNE}},
        {"dialogue2", "LOC_CH7_DIALOGUE2", {LIRENNE, BRASK}},
        {"dialogue3", "LOC_CH7_DIALOGUE3", {BRASK, LIRENNE, BRASK}},
        {"dialogue4", "LOC_CH7_DIALOGUE4", {OSZLAN, BRASK}},
        {"Cablecarpause1", "LOC_CH7_CABLECARPAUSE1", {OSZLAN, BRASK}},
        {"Cablecarpause2", "LOC_CH7_CABLECARPAUSE2", {BRASK, OSZLAN}},
        {"dialogue5", "LOC_CH7_DIALOGUE5", {OSZLAN, BRASK}},
        {"finaldialogue7", "LOC_CH7_FINALDIALOGUE7", {NARRATOR_1, NARRATOR_2, NARRATOR_3, NARRATOR_4}},
        {"Monasteryfacadeobs", "LOC_CH7_MONASTERYFACADEOBS", {BRASK}},
        {"Extensionroofobs", "LOC_CH7_EXTENSIONROOFOBS", {BRASK}},
        {"Extensionobs", "LOC_CH7_EXTENSIONOBS", {BRASK}},
        {"Cablecarupperplatformobs", "LOC_CH7_CABLECARUPPERPLATFORMOBS", {BRASK}},
        {"portraitsobs", "LOC_CH7_PORTRAITSOBS", {BRASK}},
    };
    c_dialogue_script script;
    for (const cpl_sequence& s : sequences) {
        c_dialogue_sequence* sequence = script.sequences.add();
        sequence->name.assign(s.name);
        for (size_t i = 0; i < s.lines.size(); ++i) {
            c_dialogue_line* line = sequence->messages.add();
            line->character_name.assign(s.lines[i].speaker);
            line->dialogue.assign((std::string(s.key) + "_" + std::to_string(i)).c_str());
            line->audio.assign(s.lines[i].voice);
            line->portrait = s.lines[i].portrait;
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
