#include "tools/level_builder/lb_level_oph.h"

#include "tools/content_writers/cb_bmp_writer.h"
#include "tools/level_builder/lb_levels.h"
#include "tools/level_builder/lb_mesh_file.h"
#include "tools/level_builder/lb_textures.h"

#include "game/chapters/ch6/c_stage_lift.h"
#include "game/records/c_dialogue_script.h"
#include "game/world/c_scene.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_byte_buffer.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_xml_archive.h"
#include "engine/math/mm_transform.h"

#include <cstdio>
#include <iterator>
#include <vector>

namespace {

const char* const SCRIPT = "script/ch6.xml";
const char* const WEIGHT_ICON = "icons/weight.bmp";
const char* const MESH_PLATFORM = "props/stagelift01.mmm";
const char* const MESH_WHEEL = "props/stageliftwheel.mmm";
const char* const MESH_SANDBAG = "props/ophsandbag.mmm";
const char* const MESH_OPERA = "meshes/oph/opera.mmm";
// The test level's door leaf.
const char* const MESH_DOOR_LEAF = "meshes/tex/door_leaf.mmm";
const char* const PULLEY_SOUNDS[] = {"audio/misc/jh_06_pulley_start.wav", "audio/misc/jh_06_pulley_lp.wav",
                                     "audio/misc/jh_06_pulley_end.wav"};

const float LOW = 0.0f;
const float MID = 4.0f;
const float TOP = 8.0f;
// Named markers stand this far above the path they belong to.
const float MARKER_RISE = 2.0f;
// The wheel hangs this far above its platform's floor.
const float WHEEL_RISE = 3.0f;

using node_place = lb_node_place;

// A stage-lift platform: its x and the stop it stands at.
struct platform_place {
    float x;
    float height;
};
// In platform order 1 to 4, at growing distance of x from 0.
const platform_place PLATFORMS[] = {{10.0f, LOW}, {14.0f, MID}, {19.0f, MID}, {23.0f, MID}};
// Each platform's stops: pair one serves LOW and MID, pair two MID and TOP.
const float PLATFORM_LOWER[] = {LOW, LOW, MID, MID};
const float PLATFORM_UPPER[] = {MID, MID, TOP, TOP};
// A platform's floor reaches this far either side of its x. Its two path
// nodes stand at the floor's edges, so that whoever stands anywhere on it
// stands between them and weighs on it.
const float PLATFORM_HALF_WIDTH = 1.0f;
// The free sandbags lie farther from x 0 than every platform's.
const float FREE_SANDBAG_X[] = {26.0f, 27.5f};
// Every sandbag lies behind the walkway, so that whoever stands at one is
// seen in front of it, not inside it.
const float SANDBAG_Z = 0.6f;

// Street, stage, mezzanine, top and roof; the platforms' nodes and landings
// come from the platform table.
const node_place OPH_NODES[] = {
    {"st_38", {-38.0f, LOW, 0.0f}},       {"st_34", {-34.0f, LOW, 0.0f}},      {"st_30", {-30.0f, LOW, 0.0f}},
    {"st_26", {-26.0f, LOW, 0.0f}},       {"st_22", {-22.0f, LOW, 0.0f}},      {"st_18", {-18.0f, LOW, 0.0f}},
    {"st_14", {-14.0f, LOW, 0.0f}},       {"door1_w", {-11.0f, LOW, 0.0f}},    {"door1_e", {-9.0f, LOW, 0.0f}},
    {"foyer_7", {-7.0f, LOW, 0.0f}},      {"door2_w", {-5.0f, LOW, 0.0f}},     {"door2_e", {-3.0f, LOW, 0.0f}},
    {"stage_0", {0.0f, LOW, 0.0f}},       {"stage_3", {3.0f, LOW, 0.0f}},      {"stage_6", {6.0f, LOW, 0.0f}},
    {"ladder1_foot", {12.0f, LOW, 0.0f}}, {"ladder1_head", {12.0f, MID, 0.0f}}, {"ladder2_foot", {16.0f, LOW, 0.0f}},
    {"ladder2_head", {16.0f, MID, 0.0f}}, {"stage_26", {26.0f, LOW, 0.0f}},    {"stage_28", {28.0f, LOW, 0.0f}},
    {"balcony_7", {7.0f, MID, 0.0f}},     {"mezz_21", {21.0f, MID, 0.0f}},     {"mezz_26", {26.0f, MID, 0.0f}},
    {"top_16", {16.0f, TOP, 0.0f}},       {"top_21", {21.0f, TOP, 0.0f}},      {"top_26", {26.0f, TOP, 0.0f}},
    {"exit_w", {28.0f, TOP, 0.0f}},       {"exit_e", {30.0f, TOP, 0.0f}},      {"roof_34", {34.0f, TOP, 0.0f}},
    {"roof_38", {38.0f, TOP, 0.0f}},      {"roof_42", {42.0f, TOP, 0.0f}},
};

// Walkways, each linked in order. A floor stops at a platform's landing and
// goes on from the landing across: the platform bridges the gap while it
// stands at that stop (a walkway under or over it would take the clicks
// meant for it). Two ladders join the stage and the mezzanine on both sides
// of platform 2, so every walkway stays reachable whichever stop a platform
// stands at.
const char* const STREET_AND_STAGE[] = {
    "st_38",   "st_34",   "st_30",   "st_26",   "st_22",   "st_18",   "st_14",  "door1_w",
    "door1_e", "foyer_7", "door2_w", "door2_e", "stage_0", "stage_3", "stage_6", "lpa1l1",
};
const char* const STAGE_MIDDLE[] = {"lpa1l2", "ladder1_foot", "lpa2l1"};
const char* const STAGE_EAST[] = {"lpa2l2", "ladder2_foot", "stage_26", "stage_28"};
const char* const BALCONY[] = {"balcony_7", "lpa1u1"};
const char* const MEZZANINE_MIDDLE[] = {"lpa1u2", "ladder1_head", "lpa2u1"};
const char* const MEZZANINE_EAST[] = {"lpa2u2", "ladder2_head", "lpa3l1"};
const char* const MEZZANINE_LIFTS[] = {"lpa3l2", "mezz_21", "lpa4l1"};
const char* const MEZZANINE_END[] = {"lpa4l2", "mezz_26"};
const char* const TOP_WEST[] = {"top_16", "lpa3u1"};
const char* const TOP_LIFTS[] = {"lpa3u2", "top_21", "lpa4u1"};
const char* const TOP_AND_ROOF[] = {"lpa4u2", "top_26", "exit_w", "exit_e", "roof_34", "roof_38", "roof_42"};
const char* const LADDER_1[] = {"ladder1_foot", "ladder1_head"};
const char* const LADDER_2[] = {"ladder2_foot", "ladder2_head"};

struct door_place {
    const char* name;
    const char* west;
    const char* east;
};
const door_place OPH_DOORS[] = {
    {"oph_door_1", "door1_w", "door1_e"},
    {"oph_door_2", "door2_w", "door2_e"},
    {"oph_exit", "exit_w", "exit_e"},
};

struct marker_place {
    const char* name;
    float x;
    float path_y;
};
// Fennick's talk point stands a step east of him: whoever comes to talk
// stops beside him from either side, never on his spot.
const marker_place OPH_MARKERS[] = {
    {"entity_phone_box", -35.0f, LOW},  {"street_obs_1", -32.0f, LOW},   {"entity_fennick", -26.8f, LOW},
    {"cp_fennick_f", -27.0f, LOW},      {"cp_fennick_l", -26.0f, LOW},   {"street_obs_2", -24.0f, LOW},
    {"entity_access_1", -18.0f, LOW},   {"entity_access_2", -14.0f, LOW}, {"opera_obs_1", -7.0f, LOW},
    {"power_switch", 1.0f, LOW},        {"cp_power_f", 2.0f, LOW},       {"cp_lifts_l", 4.0f, LOW},
    {"cp_lifts_f", 5.0f, LOW},          {"lifter_button_1", 7.0f, LOW},  {"lifter_button_2", 12.5f, MID},
    {"lifter_button_3", 21.0f, MID}, {"lifter_button_4", 21.0f, TOP}, {"sandbag_a", 26.0f, LOW},
    {"sandbag_b", 27.5f, LOW},          {"office_obs_1", 25.0f, TOP},    {"cp_office_l", 25.0f, TOP},
    {"cp_office_f", 26.0f, TOP},        {"entity_exit", 27.0f, TOP},     {"cp_kovrin_l", 31.0f, TOP},
    {"cp_kovrin_f", 32.0f, TOP},        {"entity_kovrin", 34.0f, TOP},   {"entity_escape", 41.0f, TOP},
};

struct cast_place {
    const char* name;
    int32_t type;
    float x;
    float path_y;
};
// Fennick is a faction-2 type with a card until he joins. Kovrin waits on
// the top floor a step past his talk point, for the party coming from the
// west.
const cast_place OPH_CAST[] = {{"lirenne", 1, -38.0f, LOW}, {"fennick", 6, -28.0f, LOW}, {"kovrin", 6, 35.0f, TOP}};

c_scene_path_node* find_node(c_scene& scene, const char* name)
{
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i) {
        if (mm_string_compare(scene.paths.nodes[i]->name.data(), name) == 0)
            return scene.paths.nodes[i];
    }
    printf("mm_level_builder: oph has no node %s\n", name);
    return nullptr;
}

void add_node(c_scene& scene, const char* name, float x, float y, float z)
{
    scene.paths.add_node(x, y, z)->name.assign(name);
}

void link_chain(c_scene& scene, const char* const* names, size_t count)
{
    for (size_t i = 1; i < count; ++i) {
        c_scene_path_node* a = find_node(scene, names[i - 1]);
        c_scene_path_node* b = find_node(scene, names[i]);
        if (a && b)
            c_scene_path::link_nodes(a, b);
    }
}

// The platform nodes (linked to each other; the platform links itself to
// its stop's landings when the chapter starts), the landings on both
// floors, the props and the sandbag point standing on the platform.
void add_platform(mm_context* context, c_scene& scene, int number)
{
    const platform_place& p = PLATFORMS[number - 1];
    char name[32];
    snprintf(name, sizeof name, "lpp%d1", number);
    add_node(scene, name, p.x - PLATFORM_HALF_WIDTH, p.height, 0.0f);
    snprintf(name, sizeof name, "lpp%d2", number);
    add_node(scene, name, p.x + PLATFORM_HALF_WIDTH, p.height, 0.0f);
    snprintf(name, sizeof name, "lpp%d1", number);
    c_scene_path_node* first = find_node(scene, name);
    snprintf(name, sizeof name, "lpp%d2", number);
    c_scene_path::link_nodes(first, find_node(scene, name));
    const struct {
        const char* format;
        float dx;
        float y;
    } landings[] = {{"lpa%dl1", -1.5f, PLATFORM_LOWER[number - 1]},
                    {"lpa%dl2", 1.5f, PLATFORM_LOWER[number - 1]},
                    {"lpa%du1", -1.5f, PLATFORM_UPPER[number - 1]},
                    {"lpa%du2", 1.5f, PLATFORM_UPPER[number - 1]}};
    for (const auto& l : landings) {
        snprintf(name, sizeof name, l.format, number);
        add_node(scene, name, p.x + l.dx, l.y, 0.0f);
    }
    scene.meshes.add_mesh(context, mm_string(MESH_PLATFORM), lb_at(p.x, p.height, 0.0f));
    scene.meshes.add_mesh(context, mm_string(MESH_WHEEL), lb_at(p.x, p.height + WHEEL_RISE, -1.2f));
    scene.meshes.add_mesh(context, mm_string(MESH_SANDBAG), lb_at(p.x, p.height, SANDBAG_Z));
    snprintf(name, sizeof name, "sandbag_%d", number);
    scene.positions.add_marker(mm_string(name), p.x, p.height + MARKER_RISE, 0.0f);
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

bool write_script(mm_file_system& files)
{
    struct line {
        const char* speaker;
        int32_t portrait;
        const char* text;
    };
    const char* const LIRENNE = "LOC_CHARACTER_NAME_LIRENNE";
    const char* const FENNICK = "LOC_CHARACTER_NAME_FENNICK";
    const char* const KOVRIN = "LOC_CHARACTER_NAME_KOVRIN";
    // Fennick has no portrait of his own: he speaks with the one his card
    // shows, that of the type the level gives him (OPH_CAST), whose figure
    // he wears too.
    const int32_t LIRENNE_PORTRAIT = 1;
    const int32_t KOVRIN_PORTRAIT = 4;
    const int32_t FENNICK_PORTRAIT = KOVRIN_PORTRAIT;
    const struct {
        const char* name;
        std::vector<line> lines;
    } sequences[] = {
        {"Phone1", {{LIRENNE, LIRENNE_PORTRAIT, "LOC_CH6_PHONE1_0"}, {LIRENNE, LIRENNE_PORTRAIT, "LOC_CH6_PHONE1_1"}}},
        {"Dialogue1", {{FENNICK, FENNICK_PORTRAIT, "LOC_CH6_DIALOGUE1_0"}, {LIRENNE, LIRENNE_PORTRAIT, "LOC_CH6_DIALOGUE1_1"}}},
        {"dialogue2", {{FENNICK, FENNICK_PORTRAIT, "LOC_CH6_DIALOGUE2_0"}}},
        {"dialogue3", {{FENNICK, FENNICK_PORTRAIT, "LOC_CH6_DIALOGUE3_0"}, {LIRENNE, LIRENNE_PORTRAIT, "LOC_CH6_DIALOGUE3_1"}}},
        {"dialogue4", {{LIRENNE, LIRENNE_PORTRAIT, "LOC_CH6_DIALOGUE4_0"}}},
        {"dialogue5", {{KOVRIN, KOVRIN_PORTRAIT, "LOC_CH6_DIALOGUE5_0"}, {LIRENNE, LIRENNE_PORTRAIT, "LOC_CH6_DIALOGUE5_1"}}},
        {"streetobservationfinal", {{LIRENNE, LIRENNE_PORTRAIT, "LOC_CH6_STREETOBSERVATIONFINAL_0"}}},
        {"streetobservation1", {{LIRENNE, LIRENNE_PORTRAIT, "LOC_CH6_STREETOBSERVATION1_0"}}},
        {"streetobservation2", {{LIRENNE, LIRENNE_PORTRAIT, "LOC_CH6_STREETOBSERVATION2_0"}}},
        {"Operaobservation1", {{FENNICK, FENNICK_PORTRAIT, "LOC_CH6_OPERAOBSERVATION1_0"}}},
        {"Officeobservation1", {{LIRENNE, LIRENNE_PORTRAIT, "LOC_CH6_OFFICEOBSERVATION1_0"}}},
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

// A sandbag on a light disc: a dark sack with a tied neck.
bool write_weight_icon(mm_file_system& files)
{
    const int32_t SIZE = 64;
    mm_byte_buffer pixels;
    pixels.allocate(uint32_t(SIZE * SIZE * 4));
    uint8_t* p = pixels.data();
    for (int32_t y = 0; y < SIZE; ++y) {
        for (int32_t x = 0; x < SIZE; ++x) {
            const float dx = float(x) - 31.5f;
            const float dy = float(y) - 31.5f;
            const bool disc = dx * dx + dy * dy < 30.0f * 30.0f;
            const float sx = dx / 18.0f;
            const float sy = (float(y) - 24.0f) / 14.0f;
            const bool sack = sx * sx + sy * sy < 1.0f;
            const bool neck = y >= 37 && y < 46 && dx > -5.0f && dx < 5.0f;
            uint8_t* out = p + (y * SIZE + x) * 4;
            const uint8_t r = sack || neck ? 120 : 235;
            const uint8_t g = sack || neck ? 90 : 225;
            const uint8_t b = sack || neck ? 50 : 200;
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = disc ? 255 : 0;
        }
    }
    return cb_bmp_write(files, mm_file_system::ROOT_CONTENT_FOLDER, mm_string(WEIGHT_ICON), SIZE, SIZE, 32, pixels);
}

} // namespace

namespace {

struct slab {
    float x0, x1, y;
};
// The walkways' floors: the street, the foyer and stage, and the floors
// above; gaps where a platform bridges them.
const slab STREET[] = {{-42.0f, -11.0f, LOW}};
const slab BOARDS[] = {
    {-11.0f, 9.0f, LOW}, {11.0f, 13.0f, LOW},  {15.0f, 30.0f, LOW},  {6.0f, 9.0f, MID},
    {11.0f, 13.0f, MID}, {15.0f, 18.0f, MID},  {20.0f, 22.0f, MID},  {24.0f, 27.0f, MID},
    {15.5f, 18.0f, TOP}, {20.0f, 22.0f, TOP},  {24.0f, 29.0f, TOP},
};
const slab ROOF[] = {{29.0f, 43.0f, TOP}};
// A slab's box: a ground slab a unit deep, the others a board's depth.
mm_vec3 slab_min(const slab& s)
{
    return {s.x0, s.y - (s.y == LOW ? 1.0f : 0.3f), -2.0f};
}
mm_vec3 slab_max(const slab& s)
{
    return {s.x1, s.y, 2.0f};
}
const float LADDER_X[] = {12.0f, 16.0f};
// Lamps along every floor, and one halfway up each ladder, where the floor
// above keeps the moon off whoever climbs.
const float WALK_LAMP_Z = -1.5f;
const float LADDER_LAMP_FLOOR = LOW + 1.0f;
const lb_lamp_run WALK_LAMP_RUNS[] = {
    {-42.0f, -11.0f, LOW, WALK_LAMP_Z}, {-11.0f, 30.0f, LOW, WALK_LAMP_Z}, {6.0f, 27.0f, MID, WALK_LAMP_Z},
    {15.5f, 29.0f, TOP, WALK_LAMP_Z},   {29.0f, 43.0f, TOP, WALK_LAMP_Z},
    {LADDER_X[0], LADDER_X[0], LADDER_LAMP_FLOOR, WALK_LAMP_Z}, {LADDER_X[1], LADDER_X[1], LADDER_LAMP_FLOOR, WALK_LAMP_Z},
};
// Four units apart: the floors stand four units apart too, and the forward
// renderer lights a figure with at most eight of the lamps that reach it.
const float WALK_LAMP_SPACING = 4.0f;
// The telephone box stands behind the street's walkway at the phone's
// point, open toward the street, its telephone on the back panel.
const float PHONE_BOX_X = -35.0f;

// The street, the opera house and its roof, their ladders and the
// telephone box.
bool write_opera(mm_file_system& files)
{
    enum { FLOOR, BOARDS_MATERIAL, WALL, BOX, PHONE };
    const std::vector<lb_material> materials = {
        {LB_NIGHT_FLOOR, LB_FLAT_NORMAL, nullptr}, {LB_NIGHT_BOARDS, LB_FLAT_NORMAL, nullptr},
        {LB_NIGHT_WALL, LB_FLAT_NORMAL, nullptr},
        {LB_PHONE_BOX, LB_FLAT_NORMAL, nullptr},   {LB_TELEPHONE, LB_FLAT_NORMAL, nullptr},
    };
    lb_mesh_file mesh;
    const struct {
        const char* name;
        uint32_t material;
        const slab* slabs;
        size_t count;
    } floors[] = {
        {"street", FLOOR, STREET, std::size(STREET)},
        {"stage", BOARDS_MATERIAL, BOARDS, std::size(BOARDS)},
        {"roof", FLOOR, ROOF, std::size(ROOF)},
    };
    for (const auto& f : floors) {
        mesh.begin_part(f.name, f.material, LB_GROUP_LIT);
        for (size_t i = 0; i < f.count; ++i) {
            mesh.add_box(slab_min(f.slabs[i]), slab_max(f.slabs[i]), 2.0f);
        }
    }
    mesh.begin_part("back_wall", WALL, LB_GROUP_LIT);
    mesh.add_box({-42.0f, -1.0f, 2.0f}, {30.0f, 13.0f, 2.5f}, 2.0f);
    // The stage house rises behind the roof, so that whoever stands there
    // is seen against its wall rather than the sky.
    mesh.add_box({30.0f, -1.0f, 2.0f}, {44.0f, 13.0f, 2.5f}, 2.0f);
    // Wooden ladders in the boards' dark stain: whoever climbs is seen
    // against their rails.
    mesh.begin_part("ladders", BOARDS_MATERIAL, LB_GROUP_LIT);
    for (float x : LADDER_X)
        lb_add_ladder(mesh, x, LOW, MID, 0.6f);
    lb_add_phone_box(mesh, BOX, PHONE, PHONE_BOX_X, LOW);
    return mesh.write(files, mm_string(MESH_OPERA), materials);
}

} // namespace

bool lb_write_oph_meshes(mm_file_system& files, uint32_t* count)
{
    if (!write_opera(files))
        return false;
    ++*count;
    lb_mesh_file platform;
    platform.begin_part("platform", 0, LB_GROUP_LIT);
    platform.add_box({-PLATFORM_HALF_WIDTH, -c_stage_lift::SLAB_THICKNESS, -c_stage_lift::SLAB_HALF_DEPTH},
                     {PLATFORM_HALF_WIDTH, 0.0f, c_stage_lift::SLAB_HALF_DEPTH}, 1.0f);
    lb_mesh_file wheel;
    wheel.begin_part("wheel", 0, LB_GROUP_LIT);
    wheel.add_box({-0.5f, -0.08f, -0.05f}, {0.5f, 0.08f, 0.05f}, 1.0f);
    wheel.add_box({-0.08f, -0.5f, -0.05f}, {0.08f, 0.5f, 0.05f}, 1.0f);
    lb_mesh_file sandbag;
    sandbag.begin_part("sandbag", 0, LB_GROUP_LIT);
    sandbag.add_box({-0.25f, 0.0f, -0.2f}, {0.25f, 0.4f, 0.2f}, 1.0f);
    // The platforms and the sandbags in the stage's dark boards: whoever
    // stands on a platform or beside a sandbag is seen against them.
    const lb_mesh_out out[] = {
        {&platform, MESH_PLATFORM, LB_NIGHT_BOARDS},
        {&wheel, MESH_WHEEL, LB_METAL},
        {&sandbag, MESH_SANDBAG, LB_NIGHT_BOARDS},
    };
    return lb_write_meshes(files, out, sizeof out / sizeof out[0], count);
}

void lb_build_oph(mm_context* context, c_scene& scene)
{
    scene.physics.add_box(0.0f, {36.0f, 0.5f, 2.0f}, lb_at(-5.0f, LOW - 0.5f, 0.0f));
    // The ground's box holds the street and the stage; every floor above
    // stands on a box of its own.
    for (const slab& s : BOARDS)
        if (s.y != LOW)
            lb_add_floor_box(scene, slab_min(s), slab_max(s));
    for (const slab& s : ROOF)
        lb_add_floor_box(scene, slab_min(s), slab_max(s));

    for (const node_place& n : OPH_NODES)
        add_node(scene, n.name, n.position.x, n.position.y, n.position.z);
    for (int number = 1; number <= 4; ++number)
        add_platform(context, scene, number);
    const struct {
        const char* const* names;
        size_t count;
    } walkways[] = {
        {STREET_AND_STAGE, std::size(STREET_AND_STAGE)}, {STAGE_MIDDLE, std::size(STAGE_MIDDLE)},
        {STAGE_EAST, std::size(STAGE_EAST)},             {BALCONY, std::size(BALCONY)},
        {MEZZANINE_MIDDLE, std::size(MEZZANINE_MIDDLE)}, {MEZZANINE_EAST, std::size(MEZZANINE_EAST)},
        {MEZZANINE_LIFTS, std::size(MEZZANINE_LIFTS)},   {MEZZANINE_END, std::size(MEZZANINE_END)},
        {TOP_WEST, std::size(TOP_WEST)},                 {TOP_LIFTS, std::size(TOP_LIFTS)},
        {TOP_AND_ROOF, std::size(TOP_AND_ROOF)},         {LADDER_1, std::size(LADDER_1)},
        {LADDER_2, std::size(LADDER_2)},
    };
    for (const auto& w : walkways)
        link_chain(scene, w.names, w.count);
    for (float x : FREE_SANDBAG_X)
        scene.meshes.add_mesh(context, mm_string(MESH_SANDBAG), lb_at(x, LOW, SANDBAG_Z));
    scene.meshes.add_mesh(context, mm_string(MESH_OPERA), mm_transform());

    lb_set_night(scene);
    // The telephone box's lamp.
    c_scene_light_omni* lamp = scene.lights.add_omni(context);
    lamp->position = {PHONE_BOX_X, 2.2f, 0.9f};
    lamp->bounds[0] = PHONE_BOX_X - 3.0f;
    lamp->bounds[1] = PHONE_BOX_X + 3.0f;
    lamp->bounds[2] = LOW;
    lamp->bounds[3] = LOW + 4.0f;
    lamp->range = 3.0f;
    lamp->color = {1.0f, 0.9f, 0.7f};
    lamp->intensity = 1.5f;
    lamp->volume = false;
    lamp->update_volume();
    lb_add_walk_lamps(context, scene, WALK_LAMP_RUNS, std::size(WALK_LAMP_RUNS), WALK_LAMP_SPACING);

    for (const marker_place& m : OPH_MARKERS)
        scene.positions.add_marker(mm_string(m.name), m.x, m.path_y + MARKER_RISE, 0.0f);
    for (const cast_place& c : OPH_CAST) {
        c_scene_character_stub* stub = scene.characters.add_stub(c.x, c.path_y, 0.0f);
        stub->name.assign(c.name);
        stub->type = c.type;
    }
    for (const door_place& d : OPH_DOORS) {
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
    for (const char* sound : PULLEY_SOUNDS)
        context->sound_device.find_or_add_name(mm_string(sound));
}

bool lb_write_oph_content(mm_file_system& files)
{
    if (!write_weight_icon(files)) {
        printf("mm_level_builder: cannot write %s\n", WEIGHT_ICON);
        return false;
    }
    return write_script(files);
}
