#include "tools/level_builder/lb_levels.h"

#include "tools/level_builder/lb_level_htl.h"
#include "tools/level_builder/lb_level_cpl.h"
#include "tools/level_builder/lb_level_fty.h"
#include "tools/level_builder/lb_level_oph.h"
#include "tools/level_builder/lb_level_stn.h"
#include "tools/level_builder/lb_level_tnh.h"
#include "tools/level_builder/lb_machinery.h"
#include "tools/level_builder/lb_mesh_file.h"
#include "tools/level_builder/lb_prop_model.h"
#include "tools/level_builder/lb_sounds.h"
#include "tools/level_builder/lb_textures.h"

#include "game/world/c_scene.h"
#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const char* const MESH_CRATE = "meshes/tex/crate.mmm";
const char* const MESH_ROOMS = "meshes/tex/rooms.mmm";
const char* const MESH_DOOR_LEAF = "meshes/tex/door_leaf.mmm";
const char* const MESH_HATCH_LEAF = "meshes/tex/hatch_leaf.mmm";
const char* const MESH_BACKDROP = "meshes/mnu/backdrop.mmm";

// ---- Meshes ----

bool write_crate(mm_file_system& files)
{
    lb_mesh_file mesh;
    mesh.begin_part("crate", 0, LB_GROUP_LIT);
    mesh.add_box({-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, 1.0f);
    return mesh.write(files, mm_string(MESH_CRATE), {{LB_CRATE, LB_FLAT_NORMAL, nullptr}});
}

// The test level's rooms: one part in each of the nine render groups, the
// shrouds over the two rooms beside the first door.
bool write_rooms(mm_file_system& files)
{
    enum { CONCRETE, WOOD, METAL, GLOW, WATER, PUDDLE };
    const std::vector<lb_material> materials = {
        {LB_CONCRETE, LB_FLAT_NORMAL, nullptr}, {LB_WOOD, LB_FLAT_NORMAL, nullptr},
        {LB_METAL, LB_FLAT_NORMAL, nullptr},    {LB_GLOW, LB_FLAT_NORMAL, nullptr},
        {LB_WATER, LB_FLAT_NORMAL, nullptr},    {LB_PUDDLE, LB_FLAT_NORMAL, LB_PUDDLE_ALPHA},
    };
    lb_mesh_file mesh;
    mesh.begin_part("ground", CONCRETE, LB_GROUP_LIT);
    mesh.add_box({-4.0f, -1.0f, -2.0f}, {30.0f, 0.0f, 2.0f}, 2.0f);
    mesh.add_quad({-4.0f, 0.0f, 2.0f}, {0.0f, 8.0f, 0.0f}, {34.0f, 0.0f, 0.0f}, 2.0f);
    mesh.begin_part("upper_floor", WOOD, LB_GROUP_LIT);
    mesh.add_box({16.0f, 2.0f, -2.0f}, {25.0f, 3.0f, 2.0f}, 2.0f);
    mesh.add_box({-3.0f, 5.0f, -2.0f}, {2.0f, 6.0f, 2.0f}, 2.0f);
    mesh.begin_part("front_wall", CONCRETE, LB_GROUP_CUT);
    mesh.add_quad({-4.0f, 0.0f, -2.0f}, {0.0f, 2.0f, 0.0f}, {34.0f, 0.0f, 0.0f}, 2.0f);
    mesh.begin_part("beam", METAL, LB_GROUP_SHADOW_ONLY);
    mesh.add_box({10.0f, 5.0f, -0.5f}, {20.0f, 5.4f, 0.5f}, 1.0f);
    mesh.begin_part("lamp_glow", GLOW, LB_GROUP_ADDITIVE);
    mesh.add_quad({11.25f, 3.25f, 1.9f}, {0.0f, 1.5f, 0.0f}, {1.5f, 0.0f, 0.0f}, 1.5f);
    mesh.begin_part("rain", WATER, LB_GROUP_RAIN);
    mesh.add_box({26.0f, 0.0f, -2.0f}, {30.0f, 8.0f, 2.0f}, 4.0f);
    mesh.begin_part("water_surface", WATER, LB_GROUP_WATER_SURFACE);
    mesh.add_quad({26.0f, -0.05f, -2.0f}, {0.0f, 0.0f, 4.0f}, {4.0f, 0.0f, 0.0f}, 4.0f);
    mesh.begin_part("water_volume", WATER, LB_GROUP_WATER_VOLUME);
    mesh.add_box({26.0f, -1.0f, -2.0f}, {30.0f, -0.05f, 2.0f}, 4.0f);
    mesh.begin_part("puddle", PUDDLE, LB_GROUP_PUDDLE);
    mesh.add_quad({4.0f, 0.01f, -1.0f}, {0.0f, 0.0f, 2.0f}, {1.5f, 0.0f, 0.0f}, 2.0f);
    mesh.begin_part("shroud_west", CONCRETE, LB_GROUP_SHROUD);
    mesh.add_box({3.5f, 0.0f, -2.0f}, {6.5f, 3.0f, 2.0f}, 3.0f);
    mesh.begin_part("shroud_east", CONCRETE, LB_GROUP_SHROUD);
    mesh.add_box({7.5f, 0.0f, -2.0f}, {12.5f, 3.0f, 2.0f}, 3.0f);
    return mesh.write(files, mm_string(MESH_ROOMS), materials);
}

bool write_leaves(mm_file_system& files)
{
    lb_mesh_file door;
    door.begin_part("leaf", 0, LB_GROUP_LIT);
    // The leaf hangs half a unit west of the axis it turns about: shut, it
    // stands across the walkway; open (turned a quarter about y by pivot
    // 0), it stands behind the walkway, not in it, so whoever stands in the
    // doorway is drawn in front of it.
    door.add_box({-0.55f, 0.0f, -0.5f}, {-0.45f, 2.2f, 0.5f}, 1.0f);
    lb_mesh_file hatch;
    hatch.begin_part("leaf", 0, LB_GROUP_LIT);
    hatch.add_box({-0.5f, -0.05f, -0.5f}, {0.5f, 0.05f, 0.5f}, 1.0f);
    return door.write(files, mm_string(MESH_DOOR_LEAF), {{LB_WOOD, LB_FLAT_NORMAL, nullptr}}) &&
           hatch.write(files, mm_string(MESH_HATCH_LEAF), {{LB_METAL, LB_FLAT_NORMAL, nullptr}});
}

// The menu's street, seen from z -16 along +z: everything lies beyond the
// near plane (z -2) and fills the view around the camera marker.
bool write_backdrop(mm_file_system& files)
{
    enum { CONCRETE, BRICK, WINDOWS, GLOW, PUDDLE };
    const std::vector<lb_material> materials = {
        {LB_CONCRETE, LB_FLAT_NORMAL, nullptr}, {LB_BRICK, LB_FLAT_NORMAL, nullptr},
        {LB_WINDOWS, LB_FLAT_NORMAL, nullptr},  {LB_GLOW, LB_FLAT_NORMAL, nullptr},
        {LB_PUDDLE, LB_FLAT_NORMAL, LB_PUDDLE_ALPHA},
    };
    lb_mesh_file mesh;
    mesh.begin_part("street", CONCRETE, LB_GROUP_LIT);
    // Deep enough that its front fills the bottom of the view.
    mesh.add_box({-30.0f, -6.0f, -1.0f}, {30.0f, 0.0f, 10.0f}, 2.0f);
    mesh.begin_part("facade", BRICK, LB_GROUP_LIT);
    mesh.add_box({-30.0f, 0.0f, 8.0f}, {30.0f, 20.0f, 9.0f}, 4.0f);
    mesh.add_box({-14.0f, 0.0f, 2.0f}, {-8.0f, 10.0f, 6.0f}, 4.0f);
    mesh.begin_part("windows", WINDOWS, LB_GROUP_LIT);
    mesh.add_box({-8.0f, 3.0f, 7.8f}, {8.0f, 9.0f, 8.0f}, 6.0f);
    // The street lamp stands at the right edge of the view, where no
    // control of the menu's pages lies.
    mesh.begin_part("lamp_glow", GLOW, LB_GROUP_ADDITIVE);
    mesh.add_quad({15.0f, 4.0f, 3.9f}, {0.0f, 2.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, 2.0f);
    mesh.begin_part("puddle", PUDDLE, LB_GROUP_PUDDLE);
    mesh.add_quad({-3.0f, 0.01f, 0.0f}, {0.0f, 0.0f, 2.0f}, {4.0f, 0.0f, 0.0f}, 4.0f);
    return mesh.write(files, mm_string(MESH_BACKDROP), materials);
}

// ---- Level helpers ----

} // namespace

mm_transform lb_at(float x, float y, float z)
{
    mm_transform t;
    t.position = {x, y, z};
    return t;
}

bool lb_write_meshes(mm_file_system& files, const lb_mesh_out* meshes, size_t mesh_count, uint32_t* count)
{
    for (size_t i = 0; i < mesh_count; ++i) {
        if (!meshes[i].mesh->write(files, mm_string(meshes[i].path), {{meshes[i].texture, LB_FLAT_NORMAL, nullptr}}))
            return false;
        if (count)
            ++*count;
    }
    return true;
}

void lb_add_stretch(c_scene& scene, const lb_node_place* nodes, size_t count)
{
    c_scene_path_node* previous = nullptr;
    for (size_t i = 0; i < count; ++i) {
        c_scene_path_node* node = scene.paths.find_node(mm_string(nodes[i].name));
        if (!node) {
            const mm_vec3& p = nodes[i].position;
            node = scene.paths.add_node(p.x, p.y, p.z);
            node->name.assign(nodes[i].name);
        }
        if (previous)
            c_scene_path::link_nodes(previous, node);
        previous = node;
    }
}

void lb_add_phone_box(lb_mesh_file& mesh, uint32_t box_material, uint32_t phone_material, float x, float floor_y)
{
    const float y = floor_y;
    mesh.begin_part("phone_box", box_material, LB_GROUP_LIT);
    mesh.add_box({x - 0.7f, y, 1.4f}, {x + 0.7f, y + 2.4f, 1.5f}, 1.0f);
    mesh.add_box({x - 0.7f, y, 0.5f}, {x - 0.6f, y + 2.4f, 1.4f}, 1.0f);
    mesh.add_box({x + 0.6f, y, 0.5f}, {x + 0.7f, y + 2.4f, 1.4f}, 1.0f);
    mesh.add_box({x - 0.75f, y + 2.4f, 0.45f}, {x + 0.75f, y + 2.6f, 1.55f}, 1.0f);
    mesh.begin_part("telephone", phone_material, LB_GROUP_LIT);
    mesh.add_box({x - 0.18f, y + 1.1f, 1.2f}, {x + 0.18f, y + 1.5f, 1.4f}, 0.4f);
}

void lb_add_ladder(lb_mesh_file& mesh, float x, float y0, float y1, float z)
{
    const float half_width = 0.3f, rail = 0.04f, rung_step = 0.35f, top = y1 + 1.0f;
    for (float side : {-1.0f, 1.0f}) {
        const float rx = x + side * half_width;
        mesh.add_box({rx - rail, y0, z - rail}, {rx + rail, top, z + rail}, 1.0f);
    }
    for (float y = y0 + rung_step; y < top; y += rung_step)
        mesh.add_box({x - half_width, y - 0.02f, z - 0.02f}, {x + half_width, y + 0.02f, z + 0.02f}, 1.0f);
}

void lb_add_stairs(lb_mesh_file& mesh, const mm_vec3& foot, const mm_vec3& head, float half_depth)
{
    // Steps about a hand high; each block reaches a little below the tread
    // before it, so the flight reads as one piece from the side.
    const float step_height = 0.25f, overlap = 0.05f;
    const mm_vec3& low = foot.y <= head.y ? foot : head;
    const mm_vec3& high = foot.y <= head.y ? head : foot;
    const int steps = std::max(1, int(ceilf((high.y - low.y) / step_height)));
    const float rise = (high.y - low.y) / float(steps);
    const float run = (high.x - low.x) / float(steps);
    const float z = (low.z + high.z) * 0.5f;
    for (int i = 0; i < steps; ++i) {
        const float x0 = low.x + run * float(i), x1 = low.x + run * float(i + 1);
        const float top = low.y + rise * float(i + 1);
        mesh.add_box({std::min(x0, x1), top - rise - overlap, z - half_depth},
                     {std::max(x0, x1), top, z + half_depth}, 1.0f);
    }
}

void lb_add_floor_box(c_scene& scene, const mm_vec3& min, const mm_vec3& max)
{
    const mm_vec3 half = (max - min) * 0.5f;
    const mm_vec3 middle = min + half;
    scene.physics.add_box(0.0f, half, lb_at(middle.x, middle.y, middle.z));
}

void lb_add_stub(c_scene& scene, const char* name, int32_t type, const mm_vec3& position,
                 c_scene_route_object* route)
{
    c_scene_character_stub* stub = scene.characters.add_stub(position.x, position.y, position.z);
    stub->name.assign(name);
    stub->type = type;
    stub->route = route;
}

c_scene_door_object* lb_add_door(mm_context* context, c_scene& scene, const char* name, const char* leaf,
                                 const mm_vec3& position, int32_t pivot, c_scene_path_node* a, c_scene_path_node* b)
{
    c_scene_door_object* door =
        scene.doors.add_door(context, mm_string(name), mm_string(leaf), position.x, position.y, position.z);
    door->pivot = pivot;
    door->path_node_0 = a;
    door->path_node_1 = b;
    door->attach_to_path_links();
    door->update_path_links();
    return door;
}

namespace {

// A light camera with its side along x, its up along z, looking down -y.
mm_mat3 looking_down()
{
    mm_mat3 r;
    r.rows[1] = {0.0f, 0.0f, 1.0f};
    r.rows[2] = {0.0f, -1.0f, 0.0f};
    return r;
}

void add_smoke(mm_context* context, c_scene& scene, const char* texture, const mm_vec3& position, float width,
               float height, float texture_aspect, float scroll_speed)
{
    c_scene_smoke_effect* effect = scene.smoke.add_effect(context, position.x, position.y, position.z);
    effect->filename.assign(texture);
    effect->width = width;
    effect->height = height;
    effect->texture_aspect = texture_aspect;
    effect->scroll_speed = scroll_speed;
    effect->resize();
}

} // namespace

void lb_settle_links(c_scene& scene)
{
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i)
        scene.paths.nodes[i]->update_links();
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i)
        scene.paths.nodes[i]->classify_ladders();
}

void lb_set_night(c_scene& scene)
{
    c_scene_light_directional& moon = scene.lights.directional;
    moon.light_color = {0.75f, 0.8f, 1.0f};
    moon.light_intensity = 2.2f;
    moon.ambient_color = {0.55f, 0.6f, 0.8f};
    moon.ambient_intensity = 0.45f;
    moon.fog_color = {0.05f, 0.06f, 0.1f};
    moon.fog_intensity = 1.0f;
}

c_scene_light_omni* lb_add_lamp(mm_context* context, c_scene& scene, const mm_vec3& position, const mm_vec3& color,
                                float intensity)
{
    c_scene_light_omni* omni = scene.lights.add_omni(context);
    omni->position = position;
    omni->bounds[0] = position.x - 6.0f;
    omni->bounds[1] = position.x + 6.0f;
    omni->bounds[2] = position.y - 6.0f;
    omni->bounds[3] = position.y + 6.0f;
    omni->range = 6.0f;
    omni->color = color;
    omni->intensity = intensity;
    omni->volume = false;
    omni->update_volume();
    return omni;
}

c_scene_light_omni* lb_add_alarm_lamp(mm_context* context, c_scene& scene, const mm_vec3& position)
{
    return lb_add_lamp(context, scene, position, {0.05f, 0.005f, 0.0025f}, 1.7f);
}

namespace {

// Every walkway's lamps alike: how high over the floor they hang, how far
// they reach, how far down they light, how bright and what colour they are.
// A figure right under one, lit by the moon and by a coloured lamp beside (a
// fire alarm's), keeps the colour of its clothes: brighter, the sum of the
// lights washes a coat out to white; dimmer, a figure between two lamps
// fades into the dark walls behind it. Hung 1.6 to 2.2 over a walkway, a
// lamp lights a figure from the shins up and leaves the floor at its feet
// to the moon: a lit floor round the feet is what the figure would be seen
// against.
const struct {
    float rise, range, down, intensity;
    mm_vec3 color;
} WALK_LAMP = {1.8f, 4.0f, 1.5f, 4.0f, {1.0f, 0.9f, 0.75f}};

} // namespace

c_scene_light_omni* lb_add_walk_lamp(mm_context* context, c_scene& scene, const mm_vec3& position)
{
    c_scene_light_omni* lamp = lb_add_lamp(context, scene, position, WALK_LAMP.color, WALK_LAMP.intensity);
    lamp->range = WALK_LAMP.range;
    lamp->bounds[0] = position.x - WALK_LAMP.range;
    lamp->bounds[1] = position.x + WALK_LAMP.range;
    lamp->bounds[2] = position.y - WALK_LAMP.down;
    lamp->bounds[3] = position.y + WALK_LAMP.range;
    lamp->update_volume();
    return lamp;
}

void lb_add_walk_lamps(mm_context* context, c_scene& scene, const lb_lamp_run* runs, size_t count, float spacing)
{
    for (size_t r = 0; r < count; ++r) {
        const lb_lamp_run& run = runs[r];
        const int lamp_count = std::max(1, int(std::lround((run.x1 - run.x0) / spacing)));
        const float step = (run.x1 - run.x0) / float(lamp_count);
        for (int i = 0; i < lamp_count; ++i) {
            const mm_vec3 at = {run.x0 + step * (float(i) + 0.5f), run.floor_y + WALK_LAMP.rise, run.z};
            lb_add_walk_lamp(context, scene, at);
        }
    }
}

bool lb_save_level(mm_context* context, c_scene& scene, const char* path)
{
    const mm_string name(path);
    context->file_system.create_directories(mm_file_system::ROOT_CONTENT_FOLDER, name);
    scene.save(context, name);
    // The scene's save reports nothing; the file read back tells.
    mm_string written;
    if (!context->file_system.read_text(mm_file_system::ROOT_CONTENT_FOLDER, name, written) || !written.length()) {
        printf("mm_level_builder: cannot write %s\n", path);
        return false;
    }
    return true;
}

namespace {

// ---- "tex" ----

struct node_place {
    const char* name;
    mm_vec3 position;
    int32_t cover_type;
};

// Ground floor at y 0 with the first door between nodes 2 and 3, stairs up
// (5-6) and down again (9-10) around the upper floor at y 3 with the second
// door between 7 and 8, a three-node ladder at x -2 with the hatch between
// 12 and 13, and two cover nodes in front of the corridor.
const node_place TEX_NODES[] = {
    {"west_end", {0.0f, 0.0f, 0.0f}, 0},         {"", {3.0f, 0.0f, 0.0f}, 0},
    {"door_a_west", {6.0f, 0.0f, 0.0f}, 0},      {"door_a_east", {8.0f, 0.0f, 0.0f}, 0},
    {"corridor", {11.0f, 0.0f, 0.0f}, 0},        {"stairs_foot", {14.0f, 0.0f, 0.0f}, 0},
    {"stairs_head", {17.0f, 3.0f, 0.0f}, 0},     {"door_b_west", {20.0f, 3.0f, 0.0f}, 0},
    {"door_b_east", {22.0f, 3.0f, 0.0f}, 0},     {"steps_head", {25.0f, 3.0f, 0.0f}, 0},
    {"steps_foot", {28.0f, 0.0f, 0.0f}, 0},      {"ladder_foot", {-2.0f, 0.0f, 0.0f}, 0},
    {"ladder_middle", {-2.0f, 3.0f, 0.0f}, 0},   {"ladder_top", {-2.0f, 6.0f, 0.0f}, 0},
    {"loft", {1.0f, 6.0f, 0.0f}, 0},             {"cover_low", {9.5f, 0.0f, -1.0f}, 3},
    {"cover_wall", {12.5f, 0.0f, -1.0f}, 1},
};

struct link_place {
    int a, b;
    int32_t surface; // both directions
};

// Every footstep surface 0 to 6 appears.
const link_place TEX_LINKS[] = {
    {0, 1, 0}, {1, 2, 0}, {2, 3, 4}, {3, 4, 1}, {4, 5, 6}, {5, 6, 2}, {6, 7, 5},  {7, 8, 4}, {8, 9, 5},
    {9, 10, 2}, {0, 11, 0}, {11, 12, 3}, {12, 13, 3}, {13, 14, 4}, {3, 15, 1}, {15, 4, 1}, {4, 16, 6}, {16, 5, 6},
};

void build_tex_paths(c_scene& scene)
{
    for (const node_place& n : TEX_NODES) {
        c_scene_path_node* node = scene.paths.add_node(n.position.x, n.position.y, n.position.z);
        node->name.assign(n.name);
        node->cover_type = n.cover_type;
    }
    for (const link_place& l : TEX_LINKS) {
        c_scene_path_node* a = scene.paths.nodes[uint32_t(l.a)];
        c_scene_path_node* b = scene.paths.nodes[uint32_t(l.b)];
        c_scene_path_link* back = scene.paths.link_nodes(a, b);
        back->surface = l.surface;
        back->opposite->surface = l.surface;
    }
    lb_settle_links(scene);
    // One in the middle of the first link, one near the end of the second.
    scene.paths.add_cover_point(1.5f, 0.0f, 0.0f)->cover_type = 2;
    scene.paths.add_cover_point(5.8f, 0.0f, 0.0f)->cover_type = 4;
}

void build_tex(mm_context* context, c_scene& scene)
{
    scene.physics.add_box(0.0f, {17.0f, 0.5f, 3.0f}, lb_at(12.0f, -0.5f, 0.0f));
    scene.physics.add_box(0.0f, {4.5f, 0.5f, 2.0f}, lb_at(20.5f, 2.5f, 0.0f));
    scene.physics.add_box(1.0f, {0.5f, 0.5f, 0.5f}, lb_at(-1.0f, 2.0f, 1.5f));

    build_tex_paths(scene);
    c_scene_path_node* const* nodes = &scene.paths.nodes[0];

    c_scene_route_object* patrol = scene.routes.add_route(9.0f, 0.0f, 0.0f);
    patrol->points[0].wait = 0.5f;
    c_scene_route_point* second = patrol->points.add();
    second->position = {13.0f, 0.0f, 0.0f};
    second->wait = 0.0f;

    lb_add_stub(scene, "Brask", 2, {0.0f, 0.0f, 0.0f}, nullptr);
    lb_add_stub(scene, "Lirenne", 1, {3.0f, 0.0f, 0.0f}, nullptr);
    // Away from both patrol points: a patrol heading for the point it stands
    // on would wait there for good.
    lb_add_stub(scene, "guard", 0, {10.0f, 0.0f, 0.0f}, patrol);
    lb_add_stub(scene, "bellhop", 5, {20.0f, 3.0f, 0.0f}, nullptr);
    // Left of both shrouds, so the rooms beside the first door stay hidden.
    lb_add_stub(scene, "Tobel", 4, {1.5f, 0.0f, 0.0f}, nullptr);
    // Past the locked door upstairs: a bodyguard between the two points of a
    // patrol of its own, and a guard without a route beside it.
    c_scene_route_object* upper_patrol = scene.routes.add_route(22.5f, 3.0f, 0.0f);
    c_scene_route_point* upper_second = upper_patrol->points.add();
    upper_second->position = {24.5f, 3.0f, 0.0f};
    upper_second->wait = 0.0f;
    lb_add_stub(scene, "bodyguard", 7, {23.5f, 3.0f, 0.0f}, upper_patrol);
    lb_add_stub(scene, "marskguard", 8, {24.8f, 3.0f, 0.0f}, nullptr);

    scene.meshes.add_mesh(context, mm_string(MESH_ROOMS), mm_transform());
    scene.meshes.add_mesh(context, mm_string(MESH_CRATE), lb_at(2.0f, 0.0f, 1.2f));
    scene.meshes.add_mesh(context, mm_string(MESH_CRATE), lb_at(23.5f, 3.0f, 1.2f));

    c_scene_light_directional& sun = scene.lights.directional;
    sun.light_color = {0.9f, 0.85f, 0.8f};
    sun.light_intensity = 0.8f;
    sun.ambient_color = {0.4f, 0.45f, 0.55f};
    sun.ambient_intensity = 0.3f;
    sun.fog_color = {0.3f, 0.35f, 0.4f};
    sun.fog_intensity = 0.6f;
    // Shining straight down from above the corridor; its reach (max_range 0)
    // is left to the range.
    c_scene_light_spot* spot = scene.lights.add_spot(8.0f, 0.9f, context);
    spot->camera.position = {11.0f, 5.0f, 0.0f};
    spot->camera.rotation = looking_down();
    spot->max_range = 0.0f;
    spot->color = {1.0f, 0.9f, 0.7f};
    spot->intensity = 6.0f;
    spot->update_frustum();
    c_scene_light_omni* omni = scene.lights.add_omni(context);
    omni->position = {20.0f, 5.0f, -1.0f};
    omni->bounds[0] = 16.0f;
    omni->bounds[1] = 25.0f;
    omni->bounds[2] = 3.0f;
    omni->bounds[3] = 8.0f;
    omni->range = 6.0f;
    omni->color = {0.6f, 0.7f, 1.0f};
    omni->intensity = 4.0f;
    omni->volume = false;
    omni->update_volume();

    scene.audio.add_ambient(mm_string(LB_TEX_AMBIENT_LOOP), 27.0f, 2.0f, 0.0f, 3.0f);

    scene.positions.add_marker(mm_string("spawn"), 0.0f, 0.0f, 0.0f);
    scene.positions.add_marker(mm_string("coin01"), 3.0f, 0.5f, 0.0f);
    scene.positions.add_marker(mm_string("coin02"), 11.0f, 0.5f, 0.0f);
    scene.positions.add_marker(mm_string("coin03"), 20.0f, 3.5f, 0.0f);
    scene.positions.add_marker(mm_string("key01"), 1.0f, 6.5f, 0.0f);
    scene.positions.add_linear_area(mm_string("wind_a"), 27.0f, 2.0f, 0.0f);
    scene.positions.add_linear_area(mm_string("awind"), -2.0f, 4.0f, 0.0f);
    c_scene_position_horizontal_area* splash = scene.positions.add_horizontal_area(mm_string("splash_a"), 0, 0, 0);
    splash->min = {26.0f, 0.0f, -2.0f};
    splash->max = {30.0f, 0.0f, 2.0f};

    c_scene_door_object* door_a =
        lb_add_door(context, scene, "door_a", MESH_DOOR_LEAF, {7.0f, 0.0f, 0.0f}, 0, nodes[2], nodes[3]);
    door_a->is_shroud_0 = true;
    door_a->is_shroud_1 = true;
    door_a->shroud_pos_0 = {5.0f, 1.5f, 0.0f};
    door_a->shroud_pos_1 = {10.0f, 1.5f, 0.0f};
    c_scene_door_object* door_b =
        lb_add_door(context, scene, "door_b", MESH_DOOR_LEAF, {21.0f, 3.0f, 0.0f}, 1, nodes[7], nodes[8]);
    door_b->is_locked = true;
    door_b->is_peakable = false;
    c_scene_door_object* hatch =
        lb_add_door(context, scene, "hatch", MESH_HATCH_LEAF, {-2.0f, 4.5f, 0.0f}, 2, nodes[12], nodes[13]);
    hatch->is_open = true;
    hatch->open_fraction = 1.0f;
    hatch->place_leaf();
    hatch->update_path_links();

    add_smoke(context, scene, LB_SMOKE, {24.0f, 1.5f, 1.0f}, 2.0f, 1.5f, 1.0f, 0.002f);
    c_scene_anim_object* lamp = scene.anims.add_anim(12.0f, 4.9f, 0.5f);
    lamp->filename.assign(LB_PROP_MODEL);
    lamp->scale = 1.0f;
    lamp->speed = 300;

    // ---- The machines a chapter script builds: a lift and a winch ----
    lb_add_tex_machinery(context, scene);
    lb_settle_links(scene);
}

// ---- "mnu" ----

void build_mnu(mm_context* context, c_scene& scene)
{
    scene.positions.add_marker(mm_string("camera"), 0.0f, 4.0f, 0.0f);
    scene.physics.add_box(0.0f, {30.0f, 0.5f, 6.0f}, lb_at(0.0f, -0.5f, 4.0f));
    scene.meshes.add_mesh(context, mm_string(MESH_BACKDROP), mm_transform());

    // A night street the menu's white text stands out on: the fog (which
    // also sets the clear colour, a quarter of colour x intensity) and the
    // moon are dark, and the lights that glow (the lamp with its warm omni,
    // a cold omni, the spot's cone and the pool it throws) stand at the
    // edges of the view, beside the pages' controls rather than behind them.
    c_scene_light_directional& moon = scene.lights.directional;
    moon.light_color = {0.5f, 0.55f, 0.8f};
    moon.light_intensity = 0.3f;
    moon.ambient_color = {0.3f, 0.35f, 0.5f};
    moon.ambient_intensity = 0.5f;
    moon.fog_color = {0.1f, 0.12f, 0.2f};
    moon.fog_intensity = 1.0f;

    const struct {
        mm_vec3 position;
        mm_vec3 color;
    } omnis[] = {
        {{16.0f, 5.0f, 3.0f}, {1.0f, 0.8f, 0.5f}},
        {{-16.0f, 3.0f, 1.0f}, {0.5f, 0.6f, 1.0f}},
    };
    for (const auto& o : omnis) {
        c_scene_light_omni* omni = scene.lights.add_omni(context);
        omni->position = o.position;
        omni->bounds[0] = o.position.x - 8.0f;
        omni->bounds[1] = o.position.x + 8.0f;
        omni->bounds[2] = 0.0f;
        omni->bounds[3] = 12.0f;
        omni->range = 6.0f;
        omni->color = o.color;
        omni->intensity = 3.0f;
        omni->update_volume();
    }
    c_scene_light_spot* spot = scene.lights.add_spot(14.0f, 0.6f, context);
    spot->camera.position = {-17.0f, 9.0f, 2.0f};
    spot->camera.rotation = looking_down();
    spot->color = {0.9f, 0.9f, 1.0f};
    spot->intensity = 4.0f;
    spot->update_frustum();

    scene.audio.add_ambient(mm_string(LB_MNU_AMBIENT_LOOP), 0.0f, 4.0f, 0.0f, 20.0f);
    c_scene_position_linear_area* wind = scene.positions.add_linear_area(mm_string("wind_street"), 0, 0, 0);
    wind->inner_min = {-10.0f, 0.0f, 0.0f};
    wind->inner_max = {10.0f, 8.0f, 0.0f};
    wind->outer_min = {-16.0f, -2.0f, 0.0f};
    wind->outer_max = {16.0f, 10.0f, 0.0f};

    // A low mist drifting along the street.
    add_smoke(context, scene, LB_MIST, {0.0f, 0.6f, 3.0f}, 40.0f, 1.2f, 4.0f, 0.001f);
}

} // namespace

bool lb_build_meshes(mm_context* context, uint32_t* count)
{
    mm_file_system& files = context->file_system;
    bool (*const writers[])(mm_file_system&) = {write_crate, write_rooms, write_leaves, write_backdrop};
    for (auto write : writers) {
        if (!write(files))
            return false;
        ++*count;
    }
    ++*count; // the leaves are two files
    if (!lb_write_prop_model(files, LB_LAMP))
        return false;
    ++*count;
    return lb_write_machinery_meshes(files, count) && lb_write_tnh_meshes(files, count) &&
           lb_write_htl_meshes(files, count) && lb_write_stn_meshes(files, count) &&
           lb_write_oph_meshes(files, count) && lb_write_fty_meshes(files, count) &&
           lb_write_cpl_meshes(files, count);
}

bool lb_build_levels(mm_context* context, uint32_t* count)
{
    const struct {
        const char* path;
        void (*build)(mm_context*, c_scene&);
    } levels[] = {
        {"tex/scene.xml", build_tex},
        {"mnu/scene.xml", build_mnu},
        {"tnh/scene.xml", lb_build_tnh},
        {"htl/scene.xml", lb_build_htl},
        {"stn/scene.xml", lb_build_stn},
        {"oph/scene.xml", lb_build_oph},
        {"fty/scene.xml", lb_build_fty},
        {"cpl/scene.xml", lb_build_cpl},
    };
    for (const auto& level : levels) {
        c_scene scene;
        level.build(context, scene);
        const bool saved = lb_save_level(context, scene, level.path);
        scene.clear(context);
        if (!saved)
            return false;
        ++*count;
    }
    return lb_write_tnh_script(context) && lb_write_htl_script(context->file_system) &&
           lb_write_stn_script(context) && lb_write_oph_content(context->file_system) &&
           lb_write_fty_script(context->file_system) && lb_write_cpl_script(context->file_system);
}
