#include "tools/level_builder/lb_level_tnh.h"

#include "tools/content_writers/cb_bmp_writer.h"
#include "tools/level_builder/lb_levels.h"
#include "tools/level_builder/lb_machinery.h"
#include "tools/level_builder/lb_mesh_file.h"
#include "tools/level_builder/lb_textures.h"

#include "game/records/c_dialogue_script.h"
#include "game/world/c_scene.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_byte_buffer.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

const char* const LB_TNH_BELL = "audio/misc/jh_01_bong.wav";
const char* const LB_TNH_TELEPHONE_LOOP = "audio/misc/jh_telephone_lp.wav";

namespace {

const char* const MESH_ROOMS = "meshes/tnh/rooms.mmm";
const char* const MESH_DOOR_LEAF = "meshes/tex/door_leaf.mmm";
const char* const MESH_HATCH_LEAF = "meshes/tex/hatch_leaf.mmm";
const char* const SCRIPT_PATH = "script/ch1.xml";
const int32_t TYPE_BRASK = 2;
const int32_t TYPE_TUNNICK = 3;
const int32_t TYPE_LIRENNE = 1;
// The bartender is drawn with the hotel staff's figure.
const int32_t TYPE_BARTENDER = 5;
// Hatches turn about a horizontal axis; doors about a vertical one.
const int32_t PIVOT_DOOR = 0;
const int32_t PIVOT_HATCH = 2;
// A hatch lies in the floor above its ladder, its leaf's top flush with the
// floor, so its approach point (a unit below it) is in reach from the
// ladder's head and foot alike.
const float HATCH_SINK = 0.05f;
// Points of interest stand a unit above the walkway, so the entity (two
// below its marker) sits a unit below the feet: in reach of a chat button
// and within the both-near distance of someone standing there. Each marker
// stays nearer its own walkway than any other.
const float POINT_RAISE = 1.0f;
const int PICTURE_SIZE = 64;

// ---- The network ----

struct tnh_node {
    const char* name;
    float x, y;
};

// Index order is the link table's.
const tnh_node NODES[] = {
    // 0-8: the bar, west to east, and the spur behind door01.
    {"bar_spur", -103.0f, 0.0f}, {"bar_west", -100.0f, 0.0f}, {"", -96.0f, 0.0f}, {"", -92.0f, 0.0f},
    {"", -88.0f, 0.0f}, {"stairs_foot", -80.0f, 0.0f}, {"", -76.0f, 0.0f}, {"hatch_top", -72.0f, 0.0f},
    {"", -84.0f, 0.0f},
    // 9-13: upstairs; Lirenne's room past her door.
    {"stairs_head", -77.0f, 3.0f}, {"", -82.0f, 3.0f}, {"", -86.0f, 3.0f}, {"", -88.0f, 3.0f},
    {"lirenne_room", -92.0f, 3.0f},
    // 14-20: the foot of the first hatch's ladder, and the cellar.
    {"hatch_middle", -72.0f, -2.0f}, {"cellar_west", -68.8f, -4.0f}, {"", -68.0f, -4.0f}, {"", -64.0f, -4.0f},
    {"", -60.0f, -4.0f}, {"", -56.0f, -4.0f}, {"cellar_east", -52.0f, -4.0f},
    // 21-33: the ladder up and the street to the stairs.
    {"", -52.0f, -2.0f}, {"street_west", -52.0f, 0.0f}, {"", -48.0f, 0.0f}, {"", -44.0f, 0.0f},
    {"", -40.0f, 0.0f}, {"", -36.0f, 0.0f}, {"", -32.0f, 0.0f}, {"library_outside", -25.0f, 0.0f},
    {"library_inside", -23.0f, 0.0f}, {"", -20.0f, 0.0f}, {"", -16.0f, 0.0f}, {"tower_stairs_foot", -12.0f, 0.0f},
    {"", -8.0f, 0.0f},
    // 34-37: the clock tower.
    {"tower_stairs_head", -8.0f, 6.0f}, {"", -4.0f, 6.0f}, {"", 0.0f, 6.0f}, {"", 3.0f, 6.0f},
    // 38-40: the street on to the sewer ladder.
    {"", -4.0f, 0.0f}, {"", 0.0f, 0.0f}, {"sewer_top", 4.0f, 0.0f},
    // 41-49: the sewers; the sewer door's spur west, the telephone box's east.
    {"", 4.0f, -2.0f}, {"sewer_west", 4.0f, -4.0f}, {"sewer_spur", 0.0f, -4.0f}, {"", 8.0f, -4.0f},
    {"", 12.0f, -4.0f}, {"", 16.0f, -4.0f}, {"", 20.0f, -4.0f}, {"phone_box", 24.0f, -4.0f},
    {"phone_box_back", 27.0f, -4.0f},
    // 50-52: the street east to the lift.
    {"", 8.0f, 0.0f}, {"", 16.0f, 0.0f}, {"", 24.0f, 0.0f},
    // 53-57: the lift's cabin nodes and floor 0 to its left.
    {"lift0", 29.25f, 0.0f}, {"lift1", 30.0f, 0.0f}, {"lift2", 30.75f, 0.0f}, {"floor0", 28.5f, 0.0f},
    {"floor1", 31.2f, 3.0f},
    // 58-60: floors 2 to 4, alternating sides.
    {"floor2", 28.5f, 6.0f}, {"floor3", 31.2f, 9.0f}, {"floor4", 28.5f, 12.0f},
    // 61-70: the service ladders beside the shaft, east and west.
    {"", 34.0f, 0.0f}, {"", 34.0f, 3.0f}, {"", 34.0f, 6.0f}, {"", 34.0f, 9.0f}, {"", 34.0f, 12.0f},
    {"", 26.0f, 3.0f}, {"", 26.0f, 6.0f}, {"", 26.0f, 9.0f}, {"", 26.0f, 12.0f}, {"", 26.0f, 0.0f},
    // 71-72: the second hatch's ladder, from the cellar floor up to the
    // landing between the two hatches.
    {"hatch_bottom", -70.0f, -4.0f}, {"hatch_landing", -70.0f, -2.0f},
};

const int LINKS[][2] = {
    {0, 1},   {1, 2},   {2, 3},   {3, 4},   {4, 8},   {8, 5},   {5, 6},   {6, 7},   {5, 9},   {9, 10},
    {10, 11}, {11, 12}, {12, 13}, {7, 14},  {14, 72}, {15, 16}, {16, 17}, {17, 18}, {18, 19}, {19, 20},
    {20, 21}, {21, 22}, {22, 23}, {23, 24}, {24, 25}, {25, 26}, {26, 27}, {27, 28}, {28, 29}, {29, 30},
    {30, 31}, {31, 32}, {32, 33}, {32, 34}, {34, 35}, {35, 36}, {36, 37}, {33, 38}, {38, 39}, {39, 40},
    {40, 41}, {41, 42}, {42, 43}, {42, 44}, {44, 45}, {45, 46}, {46, 47}, {47, 48}, {48, 49}, {40, 50},
    {50, 51}, {51, 52}, {52, 70}, {70, 56}, {56, 53}, {53, 54}, {54, 55}, {70, 66}, {66, 67}, {67, 68},
    {68, 69}, {58, 67}, {60, 69}, {55, 61}, {61, 62}, {62, 63}, {63, 64}, {64, 65}, {57, 62}, {59, 64},
    {72, 71}, {71, 15},
};

struct tnh_marker {
    const char* name;
    float x, y;
};

// The telephone box stands behind the sewer's walkway at its button's
// point, open toward the walkway: whoever calls faces its telephone.
const float PHONE_BOX_X = 22.0f;
const float SEWER_FLOOR = -4.0f;

// Points of interest (raised by POINT_RAISE) and plain positions.
const tnh_marker POINTS[] = {
    {"policenotice", -98.0f, 0.0f}, {"newspaper", -94.0f, 0.0f}, {"bartender", -88.0f, 0.0f},
    {"brask01", -90.0f, 0.0f},      {"brask02", -84.0f, 0.0f},   {"phone", -82.0f, 3.0f},
    {"lirenne", -91.0f, 3.0f},      {"brask03", -60.0f, -4.0f},  {"brask04", -44.0f, 0.0f},
    {"federaldocuments", -18.0f, 0.0f}, {"clock_tower", -2.0f, 6.0f}, {"key03", 2.0f, 6.0f},
    // The telephone box's button reaches only 0.75: its point lies half a
    // unit below the feet. Brask's look at the running water is down in
    // the sewer.
    {"brask05", 14.0f, -4.0f},      {"phonebox", PHONE_BOX_X, SEWER_FLOOR + 0.5f},  {"brask06", 1.0f, -4.0f},
};
const tnh_marker POSITIONS[] = {
    {"restaurant_cellar", -66.0f, -4.0f}, {"restaurant_alley", -46.0f, 0.0f}, {"back_entrance", -40.0f, 0.0f},
    {"checkpoint_2", -36.0f, 0.0f},       {"checkpoint_3_brask", -16.0f, 0.0f},
    {"checkpoint_3_tunnick", -14.5f, 0.0f}, {"sewer_entrance", 10.0f, -4.0f},
    // Keys lie half a unit above the walkway, on the near side of the door
    // they open: door01's in the bar, short of the spur behind it.
    {"key01", -99.75f, 0.5f},             {"key02", -28.0f, 0.5f},
};

struct tnh_door {
    const char* name;
    const char* leaf;
    int32_t pivot;
    int a, b; // node indices; a hatch's a is the head of its ladder
    bool locked;
};

const tnh_door DOORS[] = {
    {"door01", MESH_DOOR_LEAF, PIVOT_DOOR, 0, 1, false},
    {"lirenne_door", MESH_DOOR_LEAF, PIVOT_DOOR, 11, 12, false},
    {"start_hatch1", MESH_HATCH_LEAF, PIVOT_HATCH, 7, 14, false},
    {"start_hatch2", MESH_HATCH_LEAF, PIVOT_HATCH, 72, 71, false},
    {"librarydoor", MESH_DOOR_LEAF, PIVOT_DOOR, 28, 29, false},
    {"sewerdoor", MESH_DOOR_LEAF, PIVOT_DOOR, 42, 43, false},
    {"phone_box_door", MESH_DOOR_LEAF, PIVOT_DOOR, 48, 49, false},
};

// ---- The rooms ----

// The floors and the back wall. The lift's landings reach from a step off
// the cabin's side (the shaft spans x 29.1 to 30.9) to the service ladder
// past them, and stay in front of the counterweight's path behind the
// cabin at z 1.2.
enum { FLOOR, BOARDS, WALL, METAL, BOX, PHONE };
const struct {
    const char* part;
    uint32_t material;
    mm_vec3 min, max;
} SLABS[] = {
    {"bar_floor", BOARDS, {-104.0f, -1.0f, -2.0f}, {-72.5f, 0.0f, 2.0f}},
    {"bar_floor_east", BOARDS, {-71.5f, -1.0f, -2.0f}, {-71.0f, 0.0f, 2.0f}},
    {"hatch_landing", BOARDS, {-73.0f, -2.5f, -2.0f}, {-70.5f, -2.0f, 2.0f}},
    {"hatch_landing_east", BOARDS, {-69.5f, -2.5f, -2.0f}, {-69.0f, -2.0f, 2.0f}},
    {"upstairs", BOARDS, {-93.0f, 2.5f, -2.0f}, {-76.0f, 3.0f, 2.0f}},
    {"cellar", FLOOR, {-73.0f, -5.0f, -2.0f}, {-51.0f, -4.0f, 2.0f}},
    {"street", FLOOR, {-53.0f, -1.0f, -2.0f}, {35.0f, 0.0f, 2.0f}},
    {"tower", FLOOR, {-9.0f, 5.5f, -2.0f}, {4.0f, 6.0f, 2.0f}},
    {"sewers", FLOOR, {-1.0f, -5.0f, -2.0f}, {28.0f, -4.0f, 2.0f}},
    {"lift_landing_1", BOARDS, {31.0f, 2.7f, -2.0f}, {34.5f, 3.0f, 0.9f}},
    {"lift_landing_2", BOARDS, {25.5f, 5.7f, -2.0f}, {29.0f, 6.0f, 0.9f}},
    {"lift_landing_3", BOARDS, {31.0f, 8.7f, -2.0f}, {34.5f, 9.0f, 0.9f}},
    {"lift_landing_4", BOARDS, {25.5f, 11.7f, -2.0f}, {29.0f, 12.0f, 0.9f}},
    {"back_wall", WALL, {-104.0f, -5.0f, 2.0f}, {35.0f, 14.0f, 2.5f}},
};
// Lamps hang a step in front of the walkway wherever a floor above keeps
// the moon off it: the bar under its upper floor, the cellar and the sewers
// under the street, the foot of the clock tower's stairs, and beside the
// service ladders, whose climbers the landings shade. Close to whoever walks
// there and far from the back wall, they light a figure more than what is
// behind it.
const float LAMP_Z = -1.0f;
// The lamp between the two hatches hangs low and close, at the legs of
// whoever stands there under the bar's floor, and lights nothing lower
// than their ankles: the landing's boards at their feet stay dark.
const mm_vec3 LANDING_LAMP = {-71.0f, -1.5f, -0.5f};
const float LANDING_LAMP_LOWEST = -1.9f;
const float LANDING_LAMP_CEILING = -1.0f;
struct tnh_lamp {
    float x, y, ceiling;
};
const tnh_lamp LAMPS[] = {
    // The bar, under the upper floor.
    {-92.0f, 2.0f, 2.5f}, {-89.5f, 2.0f, 2.5f}, {-87.0f, 2.0f, 2.5f}, {-84.5f, 2.0f, 2.5f},
    {-82.0f, 2.0f, 2.5f}, {-79.5f, 2.0f, 2.5f}, {-77.0f, 2.0f, 2.5f},
    // The cellar under the hatches' landing; the cellar's ladder.
    {-68.5f, -3.0f, -1.0f}, {-52.8f, -2.0f, -1.0f},
    // Under the clock tower's stairs.
    {-10.0f, 1.5f, 6.0f},
    // The sewers, from their ladder east to the telephone box.
    {4.8f, -2.0f, -1.0f}, {8.0f, -2.0f, -1.0f}, {11.0f, -2.0f, -1.0f}, {14.0f, -2.0f, -1.0f},
    {17.0f, -2.0f, -1.0f}, {20.0f, -2.0f, -1.0f}, {23.0f, -2.0f, -1.0f},
    // Beside the service ladders, one between each pair of floors.
    {25.2f, 2.0f, 14.0f}, {25.2f, 5.0f, 14.0f}, {25.2f, 8.0f, 14.0f}, {25.2f, 11.0f, 14.0f},
    {34.8f, 2.0f, 14.0f}, {34.8f, 5.0f, 14.0f}, {34.8f, 8.0f, 14.0f}, {34.8f, 11.0f, 14.0f},
    // The ground's walkway past the lift's shaft, under the first landing;
    // the second landing's doorway, under the fourth.
    {32.5f, 2.0f, 2.7f}, {28.7f, 7.0f, 11.7f},
};

// The stairs up to the bar's upper floor and to the clock tower: the nodes
// they join.
const int STAIRS[][2] = {{5, 9}, {32, 34}};

bool write_rooms(mm_file_system& files)
{
    const std::vector<lb_material> materials = {
        {LB_NIGHT_FLOOR, LB_FLAT_NORMAL, nullptr}, {LB_NIGHT_BOARDS, LB_FLAT_NORMAL, nullptr},
        {LB_NIGHT_WALL, LB_FLAT_NORMAL, nullptr}, {LB_NIGHT_METAL, LB_FLAT_NORMAL, nullptr},
        {LB_PHONE_BOX, LB_FLAT_NORMAL, nullptr},  {LB_TELEPHONE, LB_FLAT_NORMAL, nullptr}};
    lb_mesh_file mesh;
    for (const auto& s : SLABS) {
        mesh.begin_part(s.part, s.material, LB_GROUP_LIT);
        mesh.add_box(s.min, s.max, 2.0f);
    }
    // The ladders under the two hatches, out of the cellar and into the
    // sewers, and the service ladders beside the lift's shaft, painted as
    // dark as the walls: bare metal lit by the lamps beside them would
    // outshine whoever climbs them.
    const struct {
        float x, y0, y1;
    } ladders[] = {{-72.0f, -2.0f, 0.0f}, {-70.0f, -4.0f, -2.0f}, {-52.0f, -4.0f, 0.0f},
                   {4.0f, -4.0f, 0.0f},   {26.0f, 0.0f, 12.0f},   {34.0f, 0.0f, 12.0f}};
    mesh.begin_part("ladders", METAL, LB_GROUP_LIT);
    for (const auto& l : ladders)
        lb_add_ladder(mesh, l.x, l.y0, l.y1, 0.6f);
    mesh.begin_part("stairs", BOARDS, LB_GROUP_LIT);
    for (const auto& flight : STAIRS) {
        const tnh_node& foot = NODES[flight[0]];
        const tnh_node& head = NODES[flight[1]];
        lb_add_stairs(mesh, {foot.x, foot.y, 0.0f}, {head.x, head.y, 0.0f}, 0.8f);
    }
    lb_add_phone_box(mesh, BOX, PHONE, PHONE_BOX_X, SEWER_FLOOR);
    return mesh.write(files, mm_string(MESH_ROOMS), materials);
}

// A picture of a figure walking or running, a torch off or on, behind cover,
// or two figures: a frame and a glyph of rectangles in light on dark.
struct rect {
    int x0, y0, x1, y1;
};
struct picture {
    const char* path;
    std::vector<rect> glyph;
};

bool write_picture(mm_file_system& files, const picture& p)
{
    const uint32_t row = cb_bmp_row_size(PICTURE_SIZE, 24);
    mm_byte_buffer pixels;
    pixels.allocate(row * uint32_t(PICTURE_SIZE));
    for (int y = 0; y < PICTURE_SIZE; ++y)
        for (int x = 0; x < PICTURE_SIZE; ++x) {
            const bool frame = x < 2 || y < 2 || x >= PICTURE_SIZE - 2 || y >= PICTURE_SIZE - 2;
            bool lit = false;
            for (const rect& r : p.glyph)
                lit = lit || (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1);
            const unsigned char v = frame ? 200 : lit ? 230 : 30;
            unsigned char* px = pixels.data() + uint32_t(y) * row + uint32_t(x) * 3;
            px[0] = px[1] = px[2] = v;
        }
    return cb_bmp_write(files, mm_file_system::ROOT_CONTENT_FOLDER, mm_string(p.path), PICTURE_SIZE, PICTURE_SIZE,
                        24, pixels);
}

// ---- The script ----

struct tnh_line {
    const char* speaker; // a name key, or "narrator"
    int32_t portrait;
    const char* voice; // file below "vo/", or empty
};

const tnh_line BRASK = {"LOC_CHARACTER_NAME_BRASK", 0, ""};
const tnh_line TUNNICK = {"LOC_CHARACTER_NAME_TUNNICK", 3, ""};
const tnh_line LIRENNE = {"LOC_CHARACTER_NAME_LIRENNE", 1, ""};
const tnh_line BARTENDER = {"LOC_CH1_NAME_BARTENDER", 2, ""};
const tnh_line NARRATOR = {"narrator", 0, ""};

struct tnh_sequence {
    const char* name;
    std::vector<tnh_line> lines;
};

std::vector<tnh_sequence> sequences()
{
    std::vector<tnh_line> prologue;
    static const char* const prologue_voices[] = {"ch1_prologue_01.ogg", "ch1_prologue_02.ogg",
                                                  "ch1_prologue_03.ogg", "ch1_prologue_04.ogg",
                                                  "ch1_prologue_05.ogg", "ch1_prologue_06.ogg",
                                                  "ch1_prologue_07.ogg"};
    for (const char* voice : prologue_voices)
        prologue.push_back({"narrator", 0, voice});
    std::vector<tnh_line> tower_talk;
    for (int i = 0; i < 11; ++i)
        tower_talk.push_back(i % 2 ? TUNNICK : BRASK);
    tower_talk.push_back(NARRATOR); // line 11: the blow
    return {
        {"policenotice1", {NARRATOR, BRASK}},
        {"newspaper1", {NARRATOR, BRASK}},
        {"bartender1", {BARTENDER, BRASK, BARTENDER}},
        {"braskroom1", {BRASK, BRASK}},
        {"lirenneroom1", {LIRENNE, BRASK, LIRENNE}},
        {"tunnick1", {TUNNICK, BRASK, TUNNICK}},
        {"tunnick2", {BRASK, TUNNICK}},
        {"tunnick3", tower_talk},
        {"tower1", {BRASK, BRASK}},
        {"phonebox1", {BRASK, BRASK}},
        {"Barscene1", {NARRATOR, BRASK}},
        {"Jazzroom1", {NARRATOR, BRASK}},
        {"Guestroom1", {NARRATOR, BRASK}},
        {"banquetroom", {NARRATOR, BRASK}},
        {"Sewerchamber1", {NARRATOR, BRASK}},
        {"portrait", {NARRATOR, BRASK}},
        {"Prologue", prologue},
    };
}

// "LOC_CH1_<NAME>_<nn>", the name upper-cased.
std::string line_key(const char* sequence, int index)
{
    std::string key = "LOC_CH1_";
    for (const char* c = sequence; *c; ++c)
        key += char(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
    char number[8];
    snprintf(number, sizeof number, "_%02d", index);
    return key + number;
}

} // namespace

bool lb_write_tnh_meshes(mm_file_system& files, uint32_t* count)
{
    if (!write_rooms(files))
        return false;
    ++*count;
    const picture pictures[] = {
        {"icons/tut_walk.bmp", {{28, 12, 36, 44}, {24, 44, 30, 56}, {34, 44, 40, 56}}},
        {"icons/tut_run.bmp", {{28, 12, 36, 40}, {16, 40, 28, 48}, {36, 40, 50, 48}}},
        {"icons/tut_torchoff.bmp", {{20, 28, 44, 36}}},
        {"icons/tut_torchon.bmp", {{20, 28, 44, 36}, {44, 20, 60, 44}}},
        {"icons/tut_cover01.bmp", {{12, 12, 20, 52}, {32, 20, 40, 52}}},
        {"icons/tut_cover02.bmp", {{12, 12, 20, 52}, {22, 20, 30, 52}}},
        {"icons/tut_characterswitch01.bmp", {{16, 16, 24, 52}, {40, 28, 46, 52}}},
        {"icons/tut_characterswitch02.bmp", {{16, 28, 22, 52}, {40, 16, 48, 52}}},
    };
    for (const picture& p : pictures) {
        if (!write_picture(files, p))
            return false;
        ++*count;
    }
    return true;
}

void lb_build_tnh(mm_context* context, c_scene& scene)
{
    for (const tnh_node& n : NODES)
        scene.paths.add_node(n.x, n.y, 0.0f)->name.assign(n.name);
    // The array grows in blocks: nodes are reached by index, never through
    // a pointer to the first.
    auto node = [&scene](int i) { return scene.paths.nodes[uint32_t(i)]; };
    for (const auto& l : LINKS)
        c_scene_path::link_nodes(node(l[0]), node(l[1]));
    lb_settle_links(scene);

    scene.physics.add_box(0.0f, {70.0f, 0.5f, 2.0f}, lb_at(-35.0f, -0.5f, 0.0f));
    // Every floor off the ground stands on a box of its own.
    for (const auto& s : SLABS)
        if (s.material != WALL && s.max.y != 0.0f)
            lb_add_floor_box(scene, s.min, s.max);
    scene.meshes.add_mesh(context, mm_string(MESH_ROOMS), mm_transform());
    // The lift's parts, the wheels and counterweight nearest the cabin in x.
    const struct {
        const char* file;
        mm_vec3 position;
    } lift_parts[] = {
        {LB_LIFT_CABIN, {30.0f, 0.0f, 0.0f}},
        {LB_LIFT_ROOF_WHEEL, {30.0f, 2.4f, 0.0f}},
        {LB_LIFT_COUNTERWEIGHT, {31.4f, 4.2f, 1.2f}},
        {LB_LIFT_PULLEY_WHEEL, {31.4f, 5.4f, 1.2f}},
        {LB_LIFT_ENGINE_WHEEL, {30.7f, 6.8f, 1.2f}},
    };
    for (const auto& part : lift_parts)
        scene.meshes.add_mesh(context, mm_string(part.file), lb_at(part.position.x, part.position.y,
                                                                    part.position.z));

    lb_add_stub(scene, "brask", TYPE_BRASK, {-95.0f, 0.0f, 0.0f}, nullptr);
    lb_add_stub(scene, "tunnick", TYPE_TUNNICK, {-32.0f, 0.0f, 0.0f}, nullptr);
    // Who Brask talks to stand a step past their talk points, so that he
    // stops beside them: the bartender east of his (Brask comes from the
    // west), Lirenne at the far end of her room (he comes in from the east).
    lb_add_stub(scene, "bartender", TYPE_BARTENDER, {-87.0f, 0.0f, 0.0f}, nullptr);
    lb_add_stub(scene, "lirenne", TYPE_LIRENNE, {-92.0f, 3.0f, 0.0f}, nullptr);

    for (const tnh_marker& m : POINTS)
        scene.positions.add_marker(mm_string(m.name), m.x, m.y + POINT_RAISE, 0.0f);
    for (const tnh_marker& m : POSITIONS)
        scene.positions.add_marker(mm_string(m.name), m.x, m.y, 0.0f);

    for (const tnh_door& d : DOORS) {
        const c_scene_path_node* a = node(d.a);
        const c_scene_path_node* b = node(d.b);
        mm_vec3 at = {(a->position.x + b->position.x) * 0.5f, (a->position.y + b->position.y) * 0.5f, 0.0f};
        if (d.pivot == PIVOT_HATCH)
            at = {a->position.x, a->position.y - HATCH_SINK, 0.0f};
        c_scene_door_object* door = lb_add_door(context, scene, d.name, d.leaf, at, d.pivot, node(d.a), node(d.b));
        door->is_locked = d.locked;
    }

    lb_set_night(scene);
    // Each lamp's light stops at the ceiling over it, so that a lamp under
    // a floor never lights the wall above that floor.
    for (const tnh_lamp& l : LAMPS) {
        c_scene_light_omni* lamp = lb_add_walk_lamp(context, scene, {l.x, l.y, LAMP_Z});
        lamp->bounds[3] = l.ceiling;
        lamp->update_volume();
    }
    c_scene_light_omni* landing = lb_add_walk_lamp(context, scene, LANDING_LAMP);
    landing->bounds[2] = LANDING_LAMP_LOWEST;
    landing->bounds[3] = LANDING_LAMP_CEILING;
    landing->update_volume();

    scene.audio.add_ambient(mm_string(LB_TNH_TELEPHONE_LOOP), -82.0f, 3.0f, 0.0f, 4.0f);
    lb_settle_links(scene);
}

bool lb_write_tnh_script(mm_context* context)
{
    c_dialogue_script script;
    for (const tnh_sequence& s : sequences()) {
        c_dialogue_sequence* sequence = script.sequences.add();
        sequence->name.assign(s.name);
        for (size_t i = 0; i < s.lines.size(); ++i) {
            c_dialogue_line* line = sequence->messages.add();
            line->character_name.assign(s.lines[i].speaker);
            line->dialogue.assign(line_key(s.name, int(i)).c_str());
            line->audio.assign(s.lines[i].voice);
            line->portrait = s.lines[i].portrait;
            line->r1 = line->r2 = line->r3 = line->jump = -1;
        }
    }
    const mm_string path(SCRIPT_PATH);
    context->file_system.create_directories(mm_file_system::ROOT_CONTENT_FOLDER, path);
    mm_xml_save(&context->file_system, mm_file_system::ROOT_CONTENT_FOLDER, path, &script, "script");
    mm_string written;
    if (!context->file_system.read_text(mm_file_system::ROOT_CONTENT_FOLDER, path, written) || !written.length()) {
        printf("mm_level_builder: cannot write %s\n", SCRIPT_PATH);
        return false;
    }
    return true;
}
