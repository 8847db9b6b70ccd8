#include "tools/level_builder/lb_sprite_sets.h"

#include "tools/content_writers/cb_bmp_writer.h"
#include "engine/core/mm_byte_buffer.h"
#include "engine/core/mm_string.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_xml_archive.h"
#include "engine/math/mm_transform_angle.h"
#include "engine/math/mm_vec2.h"
#include "engine/math/mm_vec3.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

typedef mm_xml_archive::node node;

// The figure is laid out in metres; the game loads every set at this scale
// (the smaller Vimsel at 0.0021), so the files hold metres / SCALE.
const float SCALE = 0.0026f;

// Frames run over the whole 16-bit range and wrap: a cycle keyed at these
// quarters repeats smoothly.
const uint16_t QUARTER_TURN = 16384;
const uint16_t HALF_TURN = 32768;
const uint16_t THREE_QUARTERS = 49152;
const uint16_t LAST_FRAME = 65534; // the aim clips' range ends here

enum view_kind { SIDE, QUARTER, BACK };

struct view_file {
    const char* file;
    // The game draws each view this far above the character's position; the
    // feet stand that far below the model's origin, on the floor.
    float feet;
    const char* holster;
    const char* beam;
    bool armed; // the pistol hand carries a muzzle
};

const view_file VIEWS[] = {
    {"side0.xml", -1.0f, "pistol_holstered", "beam", true},
    {"quarter0.xml", -0.94f, "pistol_holster", "beam", true},
    {"back0.xml", -0.96f, "holster", "torch", false},
};

// Packed as the texture's cells: skin, hair, coat, trousers.
struct colour {
    uint8_t r, g, b;
};

struct character_set {
    const char* folder;
    bool back_view;
    colour skin, hair, coat, trousers;
};

const character_set CHARACTERS[] = {
    {"lirenne", true, {236, 200, 176}, {170, 64, 34}, {64, 52, 124}, {40, 36, 60}},
    {"brask", true, {222, 184, 150}, {60, 40, 30}, {112, 72, 40}, {52, 48, 44}},
    {"police", true, {214, 176, 146}, {24, 24, 30}, {30, 44, 96}, {22, 28, 56}},
    {"police02", true, {200, 160, 130}, {40, 30, 22}, {54, 62, 74}, {30, 34, 40}},
    {"police03", true, {226, 190, 160}, {90, 60, 30}, {36, 70, 50}, {24, 40, 30}},
    {"tunnick", true, {206, 168, 136}, {140, 140, 140}, {70, 96, 58}, {60, 52, 40}},
    {"tobel", true, {200, 160, 120}, {150, 150, 150}, {50, 80, 60}, {44, 44, 48}},
    {"kovrin", true, {220, 186, 160}, {20, 18, 18}, {120, 24, 30}, {26, 22, 24}},
    {"vimsel", true, {240, 206, 184}, {230, 200, 90}, {222, 190, 40}, {90, 70, 140}},
    {"bellhop", true, {214, 178, 150}, {50, 34, 24}, {176, 30, 36}, {40, 30, 30}},
    {"oszlan", true, {210, 176, 150}, {236, 236, 236}, {22, 22, 26}, {34, 34, 38}},
    {"ftyworker01", false, {204, 166, 134}, {70, 50, 36}, {230, 120, 30}, {70, 60, 50}},
};

// The station's passengers: side and quarter views only, the back view
// being Tunnick's; not among the game state's sets.
const character_set PASSENGERS[] = {
    {"passenger1", false, {230, 196, 170}, {90, 60, 40}, {120, 110, 90}, {50, 50, 56}},
    {"passenger2", false, {200, 156, 120}, {30, 26, 24}, {40, 90, 110}, {70, 64, 56}},
    {"passenger3", false, {236, 204, 180}, {200, 170, 110}, {140, 40, 60}, {36, 36, 44}},
    {"passenger4", false, {180, 140, 110}, {60, 60, 60}, {90, 90, 40}, {60, 44, 34}},
};

// ---- The figure ----

enum : uint16_t { GRAPHIC_BODY, GRAPHIC_HEAD, GRAPHIC_LEG, GRAPHIC_ARM, GRAPHIC_BLANK, GRAPHIC_PISTOL };
const uint16_t NO_GRAPHIC = 65535;

enum : int { ROOT, LEG_BACK, BODY, HEAD, HOLSTER, LEG_FRONT, ARM, HAND, BEAM, MUZZLE, NODE_COUNT };

const float HIP = 0.9f; // above the feet
const float SHOULDER = 0.55f; // above the hip
const float ARM_LENGTH = 0.58f;
const float ARM_REST = -0.9f; // hanging forward and down
const float DEPTH = 0.02f; // between layers

struct graphic_shape {
    const char* name;
    float x0, y0, x1, y1; // metres around the node
    float u0, v0, u1, v1; // texture cells: skin bottom left, hair top left,
                          // coat top right, trousers bottom right
};

const graphic_shape GRAPHICS[] = {
    {"body", -0.17f, 0.0f, 0.17f, 0.62f, 0.6f, 0.6f, 0.9f, 0.9f},
    {"head", -0.12f, 0.0f, 0.12f, 0.26f, 0.1f, 0.1f, 0.4f, 0.65f},
    {"leg", -0.07f, -HIP, 0.07f, 0.0f, 0.6f, 0.1f, 0.9f, 0.4f},
    {"arm", -0.04f, -0.05f, ARM_LENGTH, 0.05f, 0.6f, 0.6f, 0.9f, 0.9f},
    {"blank", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {"pistol", -0.02f, -0.03f, 0.2f, 0.05f, 0.15f, 0.75f, 0.35f, 0.9f},
};

struct figure_node {
    const char* name; // null: named by the view (holster, beam)
    uint16_t graphic;
    int16_t parent;
    std::vector<uint16_t> children;
    float x, y, z, angle; // the stand pose; y above the feet for the root's children
};

// In file order; the root stands at the model's origin.
std::vector<figure_node> figure(const view_file& view)
{
    const float y_hip = view.feet + HIP;
    std::vector<figure_node> nodes = {
        {"root", NO_GRAPHIC, -1, {LEG_BACK, BODY, LEG_FRONT, ARM}, 0.0f, 0.0f, 0.0f, 0.0f},
        {"leg_back", GRAPHIC_LEG, ROOT, {}, 0.0f, y_hip, 2 * DEPTH, 0.0f},
        {"body", GRAPHIC_BODY, ROOT, {HEAD, HOLSTER}, 0.0f, y_hip, 0.0f, 0.0f},
        {"head", GRAPHIC_HEAD, BODY, {}, 0.0f, 0.62f, -DEPTH, 0.0f},
        {nullptr, GRAPHIC_PISTOL, BODY, {}, 0.12f, 0.05f, -DEPTH, -1.4f},
        {"leg_front", GRAPHIC_LEG, ROOT, {}, 0.0f, y_hip, -DEPTH, 0.0f},
        {"arm", GRAPHIC_ARM, ROOT, {HAND, BEAM}, 0.0f, y_hip + SHOULDER, -2 * DEPTH, ARM_REST},
        {"pistol_hand", GRAPHIC_PISTOL, ARM, {}, ARM_LENGTH - 0.04f, 0.0f, -DEPTH, 0.0f},
        {nullptr, NO_GRAPHIC, ARM, {}, ARM_LENGTH, 0.0f, 0.0f, 0.0f},
    };
    if (view.armed) {
        nodes[HAND].children.push_back(MUZZLE);
        nodes.push_back({"pistol_muzzle", NO_GRAPHIC, HAND, {}, 0.2f, 0.03f, 0.0f, 0.0f});
    }
    return nodes;
}

// ---- The clips ----

struct key {
    uint16_t frame;
    float x, y, angle; // added to the stand pose (metres, radians)
};

struct track {
    int node;
    std::vector<key> keys;
};

struct graphic_key {
    uint16_t frame;
    uint16_t graphic;
};

struct graphic_track {
    int node;
    std::vector<graphic_key> keys;
};

struct clip {
    std::string name;
    std::vector<track> tracks;
    std::vector<graphic_track> graphics;
};

// A stride: the legs swing by legs, the arm by arm, the body leans by lean
// and bobs twice per cycle; drop lowers the whole figure (a crouch).
clip stride(const char* name, float legs, float arm, float lean, float drop)
{
    const float bob = 0.02f + 0.05f * legs;
    return {name,
            {{LEG_FRONT, {{0, 0, 0, legs}, {HALF_TURN, 0, 0, -legs}}},
             {LEG_BACK, {{0, 0, 0, -legs}, {HALF_TURN, 0, 0, legs}}},
             {ARM, {{0, 0, 0, -arm}, {HALF_TURN, 0, 0, arm}}},
             {BODY, {{0, 0, -drop, lean}, {QUARTER_TURN, 0, bob - drop, lean}, {HALF_TURN, 0, -drop, lean},
                     {THREE_QUARTERS, 0, bob - drop, lean}}},
             {ROOT, {{0, 0, -drop, 0}}}},
            {}};
}

// A slow breath: the named node sways by angle and lifts by lift.
clip breath(const char* name, int node, float angle, float lift)
{
    return {name, {{node, {{0, 0, 0, 0}, {HALF_TURN, 0, lift, angle}}}}, {}};
}

// A fast shake of node by angle, four times per cycle.
clip shake(const char* name, int node, float angle)
{
    std::vector<key> keys;
    for (int i = 0; i < 8; ++i)
        keys.push_back({uint16_t(i * 8192), 0, 0, i % 2 ? angle : -angle});
    return {name, {{node, keys}}, {}};
}

// The pistol comes out: the arm rises from rest to level while the pistol
// moves from the holster to the hand halfway.
clip draw(const char* name)
{
    return {name,
            {{ARM, {{0, 0, 0, 0}, {65535, 0, 0, -ARM_REST}}}},
            {{HAND, {{0, GRAPHIC_BLANK}, {HALF_TURN, GRAPHIC_PISTOL}}},
             {HOLSTER, {{0, GRAPHIC_PISTOL}, {HALF_TURN, GRAPHIC_BLANK}}}}};
}

// Aiming from one radian down (frame 0) to one up (LAST_FRAME), level in
// the middle.
clip aim(const char* name)
{
    return {name,
            {{ARM, {{0, 0, 0, -1.0f - ARM_REST}, {LAST_FRAME, 0, 0, 1.0f - ARM_REST}}}},
            {{HAND, {{0, GRAPHIC_PISTOL}}}, {HOLSTER, {{0, GRAPHIC_BLANK}}}}};
}

// Added to the arm: the torch follows the aim around its rest.
clip torch_aim()
{
    return {"torch_aim", {{ARM, {{0, 0, 0, -0.5f}, {LAST_FRAME, 0, 0, 0.5f}}}}, {}};
}

// Added to body and head: a gust bends the figure one way and lets go.
clip wind(const char* name, float sign)
{
    return {name,
            {{BODY, {{0, 0, 0, 0}, {HALF_TURN, 0, 0, 0.04f * sign}}},
             {HEAD, {{0, 0, 0, 0}, {HALF_TURN, 0, 0, 0.03f * sign}}}},
            {}};
}

std::vector<clip> clips(view_kind view)
{
    switch (view) {
    case SIDE:
        return {stride("walk", 0.35f, 0.15f, -0.03f, 0.0f),
                stride("run", 0.6f, 0.35f, -0.15f, 0.0f),
                stride("walk_crouched", 0.25f, 0.1f, -0.3f, 0.2f),
                stride("run_crouched", 0.45f, 0.2f, -0.35f, 0.2f),
                stride("stairs_down", 0.3f, 0.12f, 0.05f, 0.0f),
                stride("stairs_up", 0.45f, 0.12f, -0.1f, 0.0f),
                stride("run_DownStairQuick", 0.5f, 0.3f, 0.0f, 0.0f),
                stride("run_UpstairsQuick", 0.65f, 0.3f, -0.2f, 0.0f),
                draw("draw"),
                aim("aim"),
                torch_aim(),
                wind("wind_left", 1.0f),
                wind("wind_right", -1.0f)};
    case QUARTER: {
        // Lying down: the figure turns about its origin and sinks to the floor.
        const clip death = {"death", {{ROOT, {{0, 0, 0, 0}, {QUARTER_TURN, 0, -0.85f, -1.5f}, {65535, 0, -0.85f, -1.5f}}}}, {}};
        const clip low_cover = {"cover_idle02",
                                {{ROOT, {{0, 0, -0.35f, 0}}},
                                 {LEG_FRONT, {{0, 0, 0, 0.9f}}},
                                 {LEG_BACK, {{0, 0, 0, -0.9f}}},
                                 {BODY, {{0, 0, 0, 0}, {HALF_TURN, 0, 0.01f, 0}}}},
                                {}};
        return {breath("idle_01", BODY, 0.0f, 0.012f),
                breath("idle_02", HEAD, 0.06f, 0.0f),
                breath("idle_03", ARM, 0.12f, 0.0f),
                breath("cover_idle01", BODY, 0.04f, 0.008f),
                low_cover,
                death,
                shake("choke", BODY, 0.08f),
                shake("struggle", ARM, 0.5f),
                draw("pistol_draw"),
                aim("pistol_aim"),
                torch_aim(),
                wind("wind_left", 1.0f),
                wind("wind_right", -1.0f)};
    }
    case BACK:
        break;
    }
    // Climbing: the arm reaches up and the legs step in turn; at the top the
    // arm comes down onto the deck. The climb itself lifts the figure over
    // the edge, its feet on the rungs: a rise of the root as well would
    // stand it above the deck as it steps off.
    const float reach = 2.4f;
    return {{"ladder",
             {{ARM, {{0, 0, 0, reach - 0.3f}, {HALF_TURN, 0, 0, reach + 0.3f}}},
              {LEG_FRONT, {{0, 0, 0, 0.3f}, {HALF_TURN, 0, 0, -0.3f}}},
              {LEG_BACK, {{0, 0, 0, -0.3f}, {HALF_TURN, 0, 0, 0.3f}}}},
             {}},
            {"ladder_top",
             {{ARM, {{0, 0, 0, reach}, {65535, 0, 0, 0}}}},
             {}}};
}

// ---- Writing ----

void write_frame(mm_xml_archive& archive, node* element, const char* name, float x, float y, float z, float angle)
{
    mm_transform_angle frame;
    frame.position = {x / SCALE, y / SCALE, z / SCALE};
    frame.angle = angle;
    archive.bind_transform_angle(element, name, &frame);
}

std::string node_name(const figure_node& n, const view_file& view, int index)
{
    if (n.name)
        return n.name;
    return index == HOLSTER ? view.holster : view.beam;
}

bool write_view(mm_file_system& files, const character_set& character, const view_file& view, view_kind kind)
{
    mm_xml_archive archive(true);

    mm_string texture((std::string("characters/") + character.folder + "/figure_d.bmp").c_str());
    archive.bind_string(archive.bind_element(archive.bind_root("materials"), "material"), "texture_file_name",
                        &texture);

    node* graphics = archive.bind_root("graphics");
    const char* const corners[4] = {"v0", "v1", "v2", "v3"};
    const char* const coords[4] = {"t0", "t1", "t2", "t3"};
    for (const graphic_shape& shape : GRAPHICS) {
        node* graphic = archive.bind_element(graphics, "graphic");
        mm_string name(shape.name);
        uint16_t material_index = 0;
        archive.bind_string(graphic, "name", &name);
        archive.bind_u16(graphic, "material_index", &material_index);
        const float xs[4] = {shape.x0, shape.x1, shape.x1, shape.x0};
        const float ys[4] = {shape.y0, shape.y0, shape.y1, shape.y1};
        const float us[4] = {shape.u0, shape.u1, shape.u1, shape.u0};
        const float vs[4] = {shape.v0, shape.v0, shape.v1, shape.v1};
        for (int k = 0; k < 4; ++k) {
            mm_vec3 corner = {xs[k] / SCALE, ys[k] / SCALE, 0.0f};
            // The file measures texture coordinates from the picture's top.
            mm_vec2 coord = {us[k], 1.0f - vs[k]};
            archive.bind_vec3(graphic, corners[k], &corner);
            archive.bind_vec2(graphic, coords[k], &coord);
        }
    }

    const std::vector<figure_node> nodes = figure(view);
    node* node_list = archive.bind_root("nodes");
    for (size_t i = 0; i < nodes.size(); ++i) {
        const figure_node& n = nodes[i];
        node* element = archive.bind_element(node_list, "node");
        mm_string name(node_name(n, view, int(i)).c_str());
        uint16_t graphic = n.graphic;
        int16_t parent = n.parent;
        archive.bind_string(element, "name", &name);
        write_frame(archive, element, "transform", n.x, n.y, n.z, n.angle);
        archive.bind_u16(element, "graphic_index", &graphic);
        archive.bind_s16(element, "parent_index", &parent);
        node* children = archive.bind_element(element, "children");
        for (uint16_t child : n.children) {
            uint16_t value = child;
            archive.bind_u16(archive.bind_element(children, "index"), "value", &value);
        }
    }

    node* pose = archive.bind_element(archive.bind_root("poses"), "pose");
    mm_string pose_name("stand");
    archive.bind_string(pose, "name", &pose_name);
    node* pose_list = archive.bind_element(pose, "transforms");
    for (size_t i = 0; i < nodes.size(); ++i) {
        node* entry = archive.bind_element(pose_list, "transform");
        uint16_t index = uint16_t(i);
        archive.bind_u16(entry, "node_index", &index);
        write_frame(archive, entry, "transform", nodes[i].x, nodes[i].y, nodes[i].z, nodes[i].angle);
    }

    node* clip_list = archive.bind_root("graphs");
    for (const clip& c : clips(kind)) {
        node* element = archive.bind_element(clip_list, "graph");
        mm_string name(c.name.c_str());
        uint16_t pose_index = 0;
        archive.bind_string(element, "name", &name);
        archive.bind_u16(element, "pose_index", &pose_index);
        node* transforms = archive.bind_element(element, "transforms");
        for (const track& t : c.tracks) {
            node* graph = archive.bind_element(transforms, "graph");
            uint16_t node_index = uint16_t(t.node);
            archive.bind_u16(graph, "node_index", &node_index);
            node* values = archive.bind_element(graph, "values");
            for (const key& k : t.keys) {
                node* value = archive.bind_element(values, "value");
                uint16_t frame = k.frame;
                archive.bind_u16(value, "index", &frame);
                write_frame(archive, value, "value", k.x, k.y, 0.0f, k.angle);
            }
        }
        node* graphic_tracks = archive.bind_element(element, "graphics");
        for (const graphic_track& t : c.graphics) {
            node* graph = archive.bind_element(graphic_tracks, "graph");
            uint16_t node_index = uint16_t(t.node);
            archive.bind_u16(graph, "node_index", &node_index);
            node* values = archive.bind_element(graph, "values");
            for (const graphic_key& k : t.keys) {
                node* value = archive.bind_element(values, "value");
                uint16_t frame = k.frame;
                uint16_t graphic = k.graphic;
                archive.bind_u16(value, "index", &frame);
                archive.bind_u16(archive.bind_element(value, "object"), "graphic_index", &graphic);
            }
        }
    }

    const mm_string path((std::string("characters/") + character.folder + "/" + view.file).c_str());
    files.create_directories(mm_file_system::ROOT_CONTENT_FOLDER, path);
    archive.save(&files, mm_file_system::ROOT_CONTENT_FOLDER, path);
    mm_string written;
    if (!files.read_text(mm_file_system::ROOT_CONTENT_FOLDER, path, written) || !written.length()) {
        printf("mm_level_builder: cannot write %s\n", path.data());
        return false;
    }
    return true;
}

// The colour map: four cells, skin and hair on the left (bottom, top), coat
// and trousers on the right (top, bottom); opaque alpha; a flat normal map.
bool write_textures(mm_file_system& files, const character_set& character)
{
    const int32_t size = 8;
    const uint32_t row = cb_bmp_row_size(size, 24);
    const colour white = {255, 255, 255};
    const colour flat = {128, 128, 255};
    const struct {
        const char* suffix;
        colour cells[4]; // bottom left, top left, top right, bottom right
    } maps[] = {
        {"figure_d.bmp", {character.skin, character.hair, character.coat, character.trousers}},
        {"figure_a.bmp", {white, white, white, white}},
        {"figure_n.bmp", {flat, flat, flat, flat}},
    };
    for (const auto& map : maps) {
        mm_byte_buffer pixels;
        pixels.allocate(row * uint32_t(size));
        for (uint32_t i = 0; i < pixels.size(); ++i)
            pixels.data()[i] = 0;
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                const bool right = x >= size / 2, top = y >= size / 2; // rows run from the bottom up
                const colour c = map.cells[right ? (top ? 2 : 3) : (top ? 1 : 0)];
                unsigned char* p = pixels.data() + uint32_t(y) * row + uint32_t(x) * 3u;
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
        const mm_string path((std::string("characters/") + character.folder + "/" + map.suffix).c_str());
        if (!cb_bmp_write(files, mm_file_system::ROOT_CONTENT_FOLDER, path, size, size, 24, pixels))
            return false;
    }
    return true;
}

} // namespace

const uint32_t LB_SPRITE_SET_COUNT = 35;

bool lb_build_sprite_sets(mm_file_system& files, uint32_t* count)
{
    uint32_t views = 0;
    for (const character_set& character : CHARACTERS) {
        if (!write_textures(files, character))
            return false;
        for (int v = SIDE; v <= BACK; ++v) {
            if (v == BACK && !character.back_view)
                continue;
            if (!write_view(files, character, VIEWS[v], view_kind(v)))
                return false;
            ++views;
        }
        *count += 3;
    }
    *count += views;
    if (views != LB_SPRITE_SET_COUNT) {
        printf("mm_level_builder: %u sprite sets written, %u expected\n", views, LB_SPRITE_SET_COUNT);
        return false;
    }
    for (const character_set& passenger : PASSENGERS) {
        if (!write_textures(files, passenger) || !write_view(files, passenger, VIEWS[SIDE], SIDE) ||
            !write_view(files, passenger, VIEWS[QUARTER], QUARTER))
            return false;
        *count += 5;
    }
    return true;
}
