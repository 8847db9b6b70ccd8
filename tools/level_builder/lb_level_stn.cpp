#include "tools/level_builder/lb_level_stn.h"

#include "tools/content_writers/cb_bmp_writer.h"
#include "tools/content_writers/cb_wav_writer.h"
#include "tools/level_builder/lb_levels.h"
#include "tools/level_builder/lb_machinery.h"
#include "tools/level_builder/lb_mesh_file.h"
#include "tools/level_builder/lb_synth.h"
#include "tools/level_builder/lb_textures.h"

#include "game/world/c_scene.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_byte_buffer.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_file_system.h"
#include "engine/math/mm_transform.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const MESH_HALL = "meshes/stn/hall.mmm";
const char* const MESH_TRAIN = "stn/train.mmm";
const char* const MESH_UNDERGROUND_TRAIN = "stn/underground_train.mmm";
const char* const SCRIPT = "script/ch4.xml";
const char* const TICKETS_ICON = "icons/tickets.bmp";
const char* const TRAIN_SOUND = "audio/misc/jh_04_train_depart.wav";

const float END_X = 124.0f;
const float NODE_SPACING = 4.0f;
const float LIFT_X = 50.0f;
const float CABIN_NODE_SPACING = 0.75f;
// The walkway passes the cabin in front of it, clear of its front and its
// walls by a figure's width.
const float CABIN_PASS_Z = -1.5f;
const float CABIN_PASS_HALF_WIDTH = 1.2f;
const float FLOOR_HEIGHT = 3.0f;
// The camera stands in front of the walkway (z 0), so the two trains run
// behind it, each on a track of its own: the main line nearer, the
// underground line at the back; the hall's back wall stands behind both.
const float TRACK_Z = 3.5f;
const float UNDERGROUND_TRACK_Z = 6.5f;
const float BACK_Z = 8.5f;
const float WALKWAY_BACK_Z = 2.0f;
const float TRAIN_X = 96.0f;
const float UNDERGROUND_X = 114.0f;
// A carriage stabled on the main line among the passengers, short of the
// one that departs.
const float STABLED_X = 76.0f;
// Past the hall's east end the main line runs into a tunnel whose front
// hides the departing train once it has left the hall.
const float TUNNEL_X = END_X + 4.0f;
const float TUNNEL_LENGTH = 120.0f;
const float TUNNEL_FRONT_Z = 1.6f;
// The carriages' sides: windows between sill and lintel, so whoever rides
// in one is seen.
const float TRAIN_HALF_LENGTH = 6.0f;
const float TRAIN_HALF_DEPTH = 1.2f;
const float TRAIN_HEIGHT = 3.0f;
const float TRAIN_SILL = 0.9f;
const float TRAIN_LINTEL = 2.5f;
const float TRAIN_WALL = 0.1f;
// The upper floors east of the shaft, drawn and boxed alike. Each keeps the
// moon off the floor under it, which lamps hung under it light instead: a
// warm light on whoever walks there, too near the walkway to reach the back
// wall. One more lamp hangs over the platform, where the departing train
// keeps the moon off. Where the walkway passes in front of the lift's dark
// cabin, a lamp stands nearer the camera at chest height: it lights whoever
// passes from the front, well over the cabin behind him and the floor under
// his feet.
const float UPPER_FLOORS = 2.0f;
const float LAMP_XS[] = {LIFT_X + 2.5f, LIFT_X + 5.0f, LIFT_X + 7.5f};
const float LAMP_DROP = 0.8f;
const float LAMP_Z = -1.0f;
const mm_vec3 LAMP_COLOR = {1.0f, 0.8f, 0.55f};
const float PLATFORM_LAMP_X = TRAIN_X - 6.0f;
const float CABIN_LAMP_Z = CABIN_PASS_Z - 2.5f;
const float CABIN_LAMP_HEIGHT = 1.6f;
const float CABIN_LAMP_INTENSITY = 12.0f;
mm_vec3 upper_floor_min(float floor)
{
    return {LIFT_X + 1.0f, floor * FLOOR_HEIGHT - 0.2f, -2.0f};
}
mm_vec3 upper_floor_max(float floor)
{
    return {LIFT_X + 8.0f, floor * FLOOR_HEIGHT, 2.0f};
}

// A carriage with its floor's top at the origin (riders stand on the hall's
// floor under it): floor, roof, ends and back side whole; the front side (toward the camera) a wall under the sill and over
// the lintel with posts between its windows.
void add_carriage(lb_mesh_file& mesh)
{
    const float l = TRAIN_HALF_LENGTH, d = TRAIN_HALF_DEPTH, w = TRAIN_WALL;
    mesh.add_box({-l, -w, -d}, {l, 0.0f, d}, 2.0f);
    mesh.add_box({-l, TRAIN_HEIGHT - w, -d}, {l, TRAIN_HEIGHT, d}, 2.0f);
    mesh.add_box({-l, 0.0f, d - w}, {l, TRAIN_HEIGHT - w, d}, 2.0f);
    for (float x : {-l, l - w})
        mesh.add_box({x, 0.0f, -d}, {x + w, TRAIN_HEIGHT - w, d - w}, 2.0f);
    mesh.add_box({-l, 0.0f, -d}, {l, TRAIN_SILL, -d + w}, 2.0f);
    mesh.add_box({-l, TRAIN_LINTEL, -d}, {l, TRAIN_HEIGHT - w, -d + w}, 2.0f);
    for (float x = -l; x <= l + 0.01f; x += 4.0f)
        mesh.add_box({x - 0.15f, TRAIN_SILL, -d}, {x + 0.15f, TRAIN_LINTEL, -d + w}, 2.0f);
}

} // namespace

// ---- Meshes ----

bool lb_write_stn_meshes(mm_file_system& files, uint32_t* count)
{
    lb_mesh_file hall;
    hall.begin_part("floor", 0, LB_GROUP_LIT);
    hall.add_box({-4.0f, -1.0f, -5.0f}, {END_X + 4.0f, 0.0f, WALKWAY_BACK_Z}, 2.0f);
    // The tracks' bed behind the walkway, as dark as the wall: the walkway's
    // people stand out against it.
    hall.begin_part("back_wall", 2, LB_GROUP_LIT);
    hall.add_box({-4.0f, -1.0f, WALKWAY_BACK_Z}, {END_X + 4.0f, 0.0f, BACK_Z}, 2.0f);
    hall.add_quad({-4.0f, 0.0f, BACK_Z}, {0.0f, 8.0f, 0.0f}, {END_X + 8.0f, 0.0f, 0.0f}, 2.0f);
    hall.add_box({TUNNEL_X, -1.0f, TUNNEL_FRONT_Z}, {TUNNEL_X + TUNNEL_LENGTH, 8.0f, TUNNEL_FRONT_Z + 0.4f}, 2.0f);
    hall.begin_part("upper_floors", 1, LB_GROUP_LIT);
    for (float floor = 1.0f; floor <= UPPER_FLOORS; floor += 1.0f)
        hall.add_box(upper_floor_min(floor), upper_floor_max(floor), 2.0f);
    hall.begin_part("front_wall", 0, LB_GROUP_CUT);
    hall.add_quad({-4.0f, 0.0f, -5.0f}, {0.0f, 2.0f, 0.0f}, {END_X + 8.0f, 0.0f, 0.0f}, 2.0f);

    lb_mesh_file train;
    train.begin_part("carriage", 0, LB_GROUP_LIT);
    add_carriage(train);
    lb_mesh_file underground;
    underground.begin_part("carriage", 0, LB_GROUP_LIT);
    underground.add_box({-5.0f, 0.0f, -1.0f}, {5.0f, 2.6f, 1.0f}, 2.0f);

    if (!hall.write(files, mm_string(MESH_HALL),
                    {{LB_NIGHT_FLOOR, LB_FLAT_NORMAL, nullptr},
                     {LB_NIGHT_BOARDS, LB_FLAT_NORMAL, nullptr},
                     {LB_NIGHT_WALL, LB_FLAT_NORMAL, nullptr}}) ||
        !train.write(files, mm_string(MESH_TRAIN), {{LB_NIGHT_METAL, LB_FLAT_NORMAL, nullptr}}) ||
        !underground.write(files, mm_string(MESH_UNDERGROUND_TRAIN), {{LB_NIGHT_METAL, LB_FLAT_NORMAL, nullptr}}))
        return false;
    *count += 3;
    return true;
}

// ---- The level ----

namespace {

struct named_point {
    const char* name;
    mm_vec3 position;
};

// Characters stand and named positions lie on the walkway (z 0); the
// points of interest's markers stand 2 above the floor (their entity is
// made 2 below).
const named_point MARKERS[] = {
    {"trigger_intro", {10.0f, 0.0f, 0.0f}},
    {"entity_bruneth", {22.0f, 2.0f, 0.0f}},
    {"cp_print_brask", {19.0f, 0.0f, 0.0f}},
    {"cp_print_lirenne", {20.0f, 0.0f, 0.0f}},
    {"cp_print_kovrin", {23.5f, 0.0f, 0.0f}},
    {"cp_print_vimsel", {24.5f, 0.0f, 0.0f}},
    {"secondary_printing", {27.0f, 2.0f, 0.0f}},
    {"entity_certificates", {36.0f, 2.0f, 0.0f}},
    {"cp_cert_brask", {34.5f, 0.0f, 0.0f}},
    {"secondary_academy", {40.0f, 2.0f, 0.0f}},
    {"secondary_arcade1", {43.0f, 2.0f, 0.0f}},
    {"secondary_arcade2", {46.0f, 2.0f, 0.0f}},
    {"npc_wp1", {62.0f, 0.0f, 0.0f}},
    {"npc_wp2", {67.0f, 0.0f, 0.0f}},
    {"npc_wp3", {72.0f, 0.0f, 0.0f}},
    {"npc_wp4", {77.0f, 0.0f, 0.0f}},
    {"npc_wp5", {82.0f, 0.0f, 0.0f}},
    {"entity_platform", {92.0f, 2.0f, 0.0f}},
    {"cp_platform_brask", {89.0f, 0.0f, 0.0f}},
    {"cp_platform_lirenne", {90.0f, 0.0f, 0.0f}},
    {"train_i", {TRAIN_X - 1.0f, 0.0f, TRACK_Z}},
    {"train_e", {TRAIN_X + 1.0f, 0.0f, TRACK_Z}},
    {"entity_underground", {UNDERGROUND_X, 2.0f, 0.0f}},
    {"wp_brask_end", {END_X, 0.0f, 0.0f}},
};

struct stub_place {
    const char* name;
    int32_t type;
    float x;
};

// Kovrin and Vimsel wait on the way to Bruneth, turned toward the arrivals;
// Bruneth (drawn with the workers' figure) stands at his print shop, just
// past his talk point: who comes to talk stops beside him.
const stub_place STUBS[] = {
    {"brask", 2, 1.0f},
    {"lirenne", 1, 2.5f},
    {"kovrin", 6, 13.0f},
    {"vimsel", 9, 14.0f},
    {"bruneth", 12, 22.8f},
};

c_scene_path_node* add_node(c_scene& scene, const char* name, const mm_vec3& p)
{
    c_scene_path_node* node = scene.paths.add_node(p.x, p.y, p.z);
    node->name.assign(name);
    return node;
}

// The walkway from x 0 to END_X, split at the lift's ground floor node and
// passing in front of the cabin (a walk past the lift never crosses its
// floor, where a rider stands); the lift's cabin nodes and its upper floors
// (each with a landing beside it); the nodes inside the departing train on
// their own.
void build_paths(c_scene& scene)
{
    c_scene_path_node* floor0 = nullptr;
    c_scene_path_node* previous = nullptr;
    for (float x = 0.0f; x <= END_X; x += NODE_SPACING) {
        const bool lift_floor = x == LIFT_X - 2.0f;
        c_scene_path_node* node = add_node(scene, lift_floor ? "liftfloor0" : "", {x, 0.0f, 0.0f});
        if (previous == floor0 && floor0) {
            for (float side : {-1.0f, 1.0f}) {
                c_scene_path_node* front =
                    add_node(scene, "", {LIFT_X + side * CABIN_PASS_HALF_WIDTH, 0.0f, CABIN_PASS_Z});
                c_scene_path::link_nodes(previous, front);
                previous = front;
            }
        }
        if (lift_floor)
            floor0 = node;
        if (previous)
            c_scene_path::link_nodes(previous, node);
        previous = node;
    }
    c_scene_path_node* cabin[3];
    const char* const cabin_names[3] = {"lift0", "lift1", "lift2"};
    for (int i = 0; i < 3; ++i)
        cabin[i] = add_node(scene, cabin_names[i], {LIFT_X + float(i - 1) * CABIN_NODE_SPACING, 0.0f, 0.0f});
    c_scene_path::link_nodes(cabin[0], cabin[1]);
    c_scene_path::link_nodes(cabin[1], cabin[2]);
    if (floor0)
        c_scene_path::link_nodes(floor0, cabin[0]);
    const char* const floors[2] = {"liftfloor1", "liftfloor2"};
    for (int i = 0; i < 2; ++i) {
        const float y = FLOOR_HEIGHT * float(i + 1);
        c_scene_path_node* floor = add_node(scene, floors[i], {LIFT_X + 1.2f, y, 0.0f});
        c_scene_path_node* landing = add_node(scene, "", {LIFT_X + 6.0f, y, 0.0f});
        c_scene_path::link_nodes(floor, landing);
    }
    c_scene_path_node* train1 = add_node(scene, "train1", {TRAIN_X - 5.0f, 0.0f, TRACK_Z});
    c_scene_path_node* train2 = add_node(scene, "train2", {TRAIN_X + 5.0f, 0.0f, TRACK_Z});
    c_scene_path::link_nodes(train1, train2);
    lb_settle_links(scene);
}

} // namespace

void lb_build_stn(mm_context* context, c_scene& scene)
{
    scene.physics.add_box(0.0f, {END_X * 0.5f + 4.0f, 0.5f, (BACK_Z + 5.0f) * 0.5f},
                          lb_at(END_X * 0.5f, -0.5f, (BACK_Z - 5.0f) * 0.5f));
    for (float floor = 1.0f; floor <= UPPER_FLOORS; floor += 1.0f)
        lb_add_floor_box(scene, upper_floor_min(floor), upper_floor_max(floor));
    build_paths(scene);

    for (const stub_place& s : STUBS) {
        c_scene_character_stub* stub = scene.characters.add_stub(s.x, 0.0f, 0.0f);
        stub->name.assign(s.name);
        stub->type = s.type;
    }
    for (const named_point& m : MARKERS)
        scene.positions.add_marker(mm_string(m.name), m.position.x, m.position.y, m.position.z);

    scene.meshes.add_mesh(context, mm_string(MESH_HALL), mm_transform());
    scene.meshes.add_mesh(context, mm_string(MESH_TRAIN), lb_at(TRAIN_X, 0.0f, TRACK_Z));
    // A second carriage, stabled: the chapter takes the one nearest in x to
    // "train_i" and leaves this one standing.
    scene.meshes.add_mesh(context, mm_string(MESH_TRAIN), lb_at(STABLED_X, 0.0f, TRACK_Z));
    scene.meshes.add_mesh(context, mm_string(MESH_UNDERGROUND_TRAIN), lb_at(UNDERGROUND_X, 0.0f, UNDERGROUND_TRACK_Z));

    // The lift's parts, as the chapter's lift finds them.
    const struct {
        const char* file;
        mm_vec3 position;
    } lift_parts[] = {
        {LB_NIGHT_LIFT_CABIN, {LIFT_X, 0.0f, 0.0f}},
        {LB_LIFT_ROOF_WHEEL, {LIFT_X, 2.4f, 0.0f}},
        {LB_LIFT_COUNTERWEIGHT, {LIFT_X + 1.4f, 4.2f, 1.2f}},
        {LB_LIFT_PULLEY_WHEEL, {LIFT_X + 1.4f, 7.4f, 1.2f}},
        {LB_LIFT_ENGINE_WHEEL, {LIFT_X + 0.7f, 8.8f, 1.2f}},
    };
    for (const auto& part : lift_parts)
        scene.meshes.add_mesh(context, mm_string(part.file), lb_at(part.position.x, part.position.y, part.position.z));

    lb_set_night(scene);
    for (float floor = 1.0f; floor <= UPPER_FLOORS; floor += 1.0f)
        for (float x : LAMP_XS)
            lb_add_walk_lamp(context, scene, {x, floor * FLOOR_HEIGHT - LAMP_DROP, LAMP_Z});
    lb_add_walk_lamp(context, scene, {PLATFORM_LAMP_X, FLOOR_HEIGHT - LAMP_DROP, LAMP_Z});
    lb_add_lamp(context, scene, {LIFT_X, CABIN_LAMP_HEIGHT, CABIN_LAMP_Z}, LAMP_COLOR, CABIN_LAMP_INTENSITY);
}

// ---- The script ----

namespace {

// Portraits of the dialogue lines.
enum : int { BRASK = 0, LIRENNE = 1, KOVRIN = 4, VIMSEL = 8, BRUNETH = 9 };

const char* speaker_key(int portrait)
{
    switch (portrait) {
    case BRASK:
        return "LOC_CHARACTER_NAME_BRASK";
    case LIRENNE:
        return "LOC_CHARACTER_NAME_LIRENNE";
    case KOVRIN:
        return "LOC_CHARACTER_NAME_KOVRIN";
    case VIMSEL:
        return "LOC_CHARACTER_NAME_VIMSEL";
    default:
        return "LOC_CHARACTER_NAME_BRUNETH";
    }
}

struct sequence_lines {
    const char* name;
    const char* key; // lines are <key>_1, <key>_2, ...
    std::vector<int> speakers;
};

const sequence_lines SEQUENCES[] = {
    {"dialogue1", "LOC_CH4_DIALOGUE1", {KOVRIN, BRASK, VIMSEL, LIRENNE}},
    {"dialogue2", "LOC_CH4_DIALOGUE2", {BRUNETH, BRASK, BRUNETH}},
    {"documents", "LOC_CH4_DOCUMENTS", {BRASK}},
    {"dialogue3", "LOC_CH4_DIALOGUE3", {BRUNETH, BRASK, LIRENNE}},
    {"dialogue6", "LOC_CH4_DIALOGUE6", {KOVRIN, VIMSEL, LIRENNE}},
    {"dialogue7", "LOC_CH4_DIALOGUE7", {BRASK, LIRENNE}},
    {"arcadeobsvervation1", "LOC_CH4_ARCADE1", {LIRENNE}},
    {"arcadeobservation2", "LOC_CH4_ARCADE2", {BRASK}},
    {"printshop1", "LOC_CH4_PRINTSHOP", {BRASK}},
    {"artsacademy1", "LOC_CH4_ACADEMY", {LIRENNE}},
};

bool write_script(mm_file_system& files)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<script><sequences>\n";
    for (const sequence_lines& s : SEQUENCES) {
        text += std::string("<sequence name=\"") + s.name + "\"><messages>\n";
        for (size_t i = 0; i < s.speakers.size(); ++i) {
            text += std::string("  <message character_name=\"") + speaker_key(s.speakers[i]) + "\" dialogue=\"" +
                    s.key + "_" + std::to_string(i + 1) + "\" audio=\"\" portrait=\"" +
                    std::to_string(s.speakers[i]) + "\" r1=\"-1\" r2=\"-1\" r3=\"-1\" jump=\"-1\"/>\n";
        }
        text += "</messages></sequence>\n";
    }
    text += "</sequences></script>\n";
    const mm_string path(SCRIPT);
    files.create_directories(mm_file_system::ROOT_CONTENT_FOLDER, path);
    if (!files.write(mm_file_system::ROOT_CONTENT_FOLDER, path, mm_string(text.c_str()))) {
        printf("mm_level_builder: cannot write %s\n", SCRIPT);
        return false;
    }
    return true;
}

// ---- The tickets icon and the train's sound ----

// Two overlapping tickets, cream on a transparent ground, each with a
// punched stub line.
bool write_tickets_icon(mm_file_system& files)
{
    const int32_t size = 64;
    mm_byte_buffer pixels;
    pixels.allocate(uint32_t(size * size * 4));
    uint8_t* p = pixels.data();
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            uint8_t* px = p + (y * size + x) * 4;
            const bool back = x >= 8 && x < 48 && y >= 28 && y < 52;
            const bool front = x >= 16 && x < 56 && y >= 12 && y < 36;
            const bool stub_line = (front && x == 44 && y % 4 < 2) || (back && !front && x == 36 && y % 4 < 2);
            const bool edge = (front && (x == 16 || x == 55 || y == 12 || y == 35)) ||
                              (back && !front && (x == 8 || x == 47 || y == 28 || y == 51));
            if (!back && !front) {
                px[0] = px[1] = px[2] = px[3] = 0;
            } else if (edge || stub_line) {
                px[0] = 90, px[1] = 60, px[2] = 30, px[3] = 255;
            } else {
                px[0] = front ? 250 : 220, px[1] = front ? 236 : 206, px[2] = front ? 190 : 160, px[3] = 255;
            }
        }
    }
    return cb_bmp_write(files, mm_file_system::ROOT_CONTENT_FOLDER, mm_string(TICKETS_ICON), size, size, 32, pixels);
}

// A whistle, then the carriages' rumble fading as the train pulls away.
bool write_train_sound(mm_file_system& files)
{
    lb_synth synth(4.0f);
    synth.add_tone(880.0f, 0.4f, 0.0f, 0.8f, 0.02f, 0.0f);
    synth.add_tone(1108.0f, 0.3f, 0.0f, 0.8f, 0.02f, 0.0f);
    synth.add_noise(300.0f, 0.8f, 0.5f, 4.0f, 0.5f, 1.5f);
    synth.modulate(3.0f, 0.5f);
    const std::vector<int16_t> pcm = synth.to_pcm(0.8f);
    return cb_wav_write(files, mm_file_system::ROOT_CONTENT_FOLDER, mm_string(TRAIN_SOUND), pcm.data(),
                        uint32_t(pcm.size()));
}

} // namespace

bool lb_write_stn_script(mm_context* context)
{
    mm_file_system& files = context->file_system;
    return write_script(files) && write_tickets_icon(files) && write_train_sound(files);
}
