#include "tools/level_builder/lb_machinery.h"

#include "tools/level_builder/lb_mesh_file.h"
#include "tools/level_builder/lb_textures.h"

#include "game/world/c_scene.h"
#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_transform.h"

#include <cstdio>

const char* const LB_LIFT_CABIN = "props/liftcar.mmm";
const char* const LB_NIGHT_LIFT_CABIN = "stn/liftcar.mmm";
const char* const LB_LIFT_ROOF_WHEEL = "props/liftroofwheel.mmm";
const char* const LB_LIFT_COUNTERWEIGHT = "props/liftcounterweight.mmm";
const char* const LB_LIFT_PULLEY_WHEEL = "props/liftpulleywheel.mmm";
const char* const LB_LIFT_ENGINE_WHEEL = "props/liftenginewheel.mmm";
const char* const LB_WINCH_BODY = "props/gantrycrane.mmm";
const char* const LB_WINCH_HOOK = "props/cranehook.mmm";

namespace {

const float LIFT_X = 15.0f;
// The cabin's side nodes stand 0.75 either side of its middle one: three
// riders stand a step apart inside its 1.8 width.
const float CABIN_NODE_SPACING = 0.75f;
const float UPPER_FLOOR_Y = 3.0f;
const mm_vec3 WINCH_AT = {18.0f, 4.7f, 0.0f};

mm_transform at(const mm_vec3& p)
{
    mm_transform t;
    t.position = p;
    return t;
}

// A wheel seen from the front: a square rim round a hub, so that its turning
// shows.
void add_wheel(lb_mesh_file& mesh, float radius)
{
    const float t = radius * 0.2f;
    mesh.add_box({-radius, -radius, -0.05f}, {radius, -radius + t, 0.05f}, 1.0f);
    mesh.add_box({-radius, radius - t, -0.05f}, {radius, radius, 0.05f}, 1.0f);
    mesh.add_box({-radius, -radius + t, -0.05f}, {-radius + t, radius - t, 0.05f}, 1.0f);
    mesh.add_box({radius - t, -radius + t, -0.05f}, {radius, radius - t, 0.05f}, 1.0f);
    mesh.add_box({-t, -radius + t, -0.06f}, {t, radius - t, 0.06f}, 1.0f);
}

bool write_mesh(mm_file_system& files, const lb_mesh_file& mesh, const char* path, const char* texture)
{
    return mesh.write(files, mm_string(path), {{texture, LB_FLAT_NORMAL, nullptr}});
}

} // namespace

void lb_add_lift_cabin(lb_mesh_file& mesh, bool posts)
{
    mesh.begin_part("cabin", 0, LB_GROUP_LIT);
    mesh.add_box({-0.9f, -0.1f, -0.9f}, {0.9f, 0.0f, 0.9f}, 1.0f);
    mesh.add_box({-0.9f, 2.2f, -0.9f}, {0.9f, 2.3f, 0.9f}, 1.0f);
    mesh.add_box({-0.9f, 0.0f, 0.8f}, {0.9f, 2.2f, 0.9f}, 1.0f);
    if (posts)
        for (float x : {-0.9f, 0.8f})
            mesh.add_box({x, 0.0f, -0.9f}, {x + 0.1f, 2.2f, -0.8f}, 1.0f);
}

bool lb_write_machinery_meshes(mm_file_system& files, uint32_t* count)
{
    // Origins: the cabin's at its floor, the others at their middle (the
    // winch's carriage and hook meshes follow boxes about their centres).
    lb_mesh_file cabin;
    lb_add_lift_cabin(cabin, true);

    lb_mesh_file counterweight;
    counterweight.begin_part("counterweight", 0, LB_GROUP_LIT);
    counterweight.add_box({-0.3f, -0.6f, -0.2f}, {0.3f, 0.6f, 0.2f}, 1.0f);

    lb_mesh_file roof_wheel, pulley_wheel, engine_wheel;
    roof_wheel.begin_part("wheel", 0, LB_GROUP_LIT);
    add_wheel(roof_wheel, 0.43f);
    pulley_wheel.begin_part("wheel", 0, LB_GROUP_LIT);
    add_wheel(pulley_wheel, 0.43f);
    engine_wheel.begin_part("wheel", 0, LB_GROUP_LIT);
    add_wheel(engine_wheel, 0.6f);

    lb_mesh_file carriage;
    carriage.begin_part("carriage", 0, LB_GROUP_LIT);
    carriage.add_box({-0.5f, -0.25f, -0.25f}, {0.5f, 0.25f, 0.25f}, 1.0f);

    lb_mesh_file hook;
    hook.begin_part("hook", 0, LB_GROUP_LIT);
    hook.add_box({-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}, 1.0f);
    hook.add_box({-0.03f, -0.3f, -0.03f}, {0.03f, -0.1f, 0.03f}, 1.0f);
    hook.add_box({-0.03f, -0.36f, -0.03f}, {0.15f, -0.3f, 0.03f}, 1.0f);
    hook.add_box({0.09f, -0.3f, -0.03f}, {0.15f, -0.22f, 0.03f}, 1.0f);

    const struct {
        const lb_mesh_file* mesh;
        const char* path;
        const char* texture;
    } files_out[] = {
        {&cabin, LB_LIFT_CABIN, LB_METAL},
        {&cabin, LB_NIGHT_LIFT_CABIN, LB_NIGHT_METAL},
        {&roof_wheel, LB_LIFT_ROOF_WHEEL, LB_METAL},
        {&counterweight, LB_LIFT_COUNTERWEIGHT, LB_CONCRETE},
        {&pulley_wheel, LB_LIFT_PULLEY_WHEEL, LB_METAL},
        {&engine_wheel, LB_LIFT_ENGINE_WHEEL, LB_METAL},
        {&carriage, LB_WINCH_BODY, LB_METAL},
        {&hook, LB_WINCH_HOOK, LB_METAL},
    };
    for (const auto& f : files_out) {
        if (!write_mesh(files, *f.mesh, f.path, f.texture))
            return false;
        ++*count;
    }
    return true;
}

void lb_add_tex_machinery(mm_context* context, c_scene& scene)
{
    // The lift beside the stairs, standing at the ground floor; the
    // counterweight hangs behind the cabin, opposite to it on the cables.
    const struct {
        const char* file;
        mm_vec3 position;
    } lift_parts[] = {
        {LB_LIFT_CABIN, {LIFT_X, 0.0f, 0.0f}},
        {LB_LIFT_ROOF_WHEEL, {LIFT_X, 2.4f, 0.0f}},
        {LB_LIFT_COUNTERWEIGHT, {LIFT_X + 1.4f, 4.2f, 1.2f}},
        {LB_LIFT_PULLEY_WHEEL, {LIFT_X + 1.4f, 5.4f, 1.2f}},
        {LB_LIFT_ENGINE_WHEEL, {LIFT_X + 0.7f, 6.8f, 1.2f}},
    };
    for (const auto& part : lift_parts)
        scene.meshes.add_mesh(context, mm_string(part.file), at(part.position));

    const struct {
        const char* name;
        mm_vec3 position;
    } lift_nodes[] = {
        {"lift0", {LIFT_X - CABIN_NODE_SPACING, 0.0f, 0.0f}},
        {"lift1", {LIFT_X, 0.0f, 0.0f}},
        {"lift2", {LIFT_X + CABIN_NODE_SPACING, 0.0f, 0.0f}},
        {"floor0", {LIFT_X - 1.5f, 0.0f, 0.0f}},
        {"floor1", {LIFT_X + 1.2f, UPPER_FLOOR_Y, 0.0f}},
    };
    c_scene_path_node* node[5];
    for (uint32_t i = 0; i < 5; ++i) {
        node[i] = scene.paths.add_node(lift_nodes[i].position.x, lift_nodes[i].position.y, lift_nodes[i].position.z);
        node[i]->name.assign(lift_nodes[i].name);
    }
    c_scene_path_node* stairs_foot = nullptr;
    c_scene_path_node* stairs_head = nullptr;
    for (uint32_t i = 0; i < scene.paths.nodes.count(); ++i) {
        c_scene_path_node* n = scene.paths.nodes[i];
        if (mm_string_compare(n->name.data(), "stairs_foot") == 0)
            stairs_foot = n;
        else if (mm_string_compare(n->name.data(), "stairs_head") == 0)
            stairs_head = n;
    }
    c_scene_path::link_nodes(node[0], node[1]);
    c_scene_path::link_nodes(node[1], node[2]);
    // Standing at the ground floor: the cabin's left node joins floor0.
    c_scene_path::link_nodes(node[3], node[0]);
    if (stairs_foot)
        c_scene_path::link_nodes(node[3], stairs_foot);
    if (stairs_head)
        c_scene_path::link_nodes(node[4], stairs_head);

    // The winch's carriage on the beam; the hook under it hangs low, the
    // other one, further along the beam, nearer the carriage's height.
    scene.meshes.add_mesh(context, mm_string(LB_WINCH_BODY), at(WINCH_AT));
    scene.meshes.add_mesh(context, mm_string(LB_WINCH_HOOK), at({WINCH_AT.x + 0.2f, 3.3f, 0.0f}));
    scene.meshes.add_mesh(context, mm_string(LB_WINCH_HOOK), at({WINCH_AT.x - 1.5f, 4.3f, 0.0f}));

    // A light riding with each machine: over the winch, and in the cabin
    // half a unit above its middle node.
    mm_mat3 down;
    down.rows[1] = {0.0f, 0.0f, 1.0f};
    down.rows[2] = {0.0f, -1.0f, 0.0f};
    const mm_vec3 spots[] = {{WINCH_AT.x, WINCH_AT.y + 1.5f, 0.0f}, {LIFT_X, 0.5f, 0.0f}};
    for (const mm_vec3& p : spots) {
        c_scene_light_spot* spot = scene.lights.add_spot(6.0f, 0.9f, context);
        spot->camera.position = p;
        spot->camera.rotation = down;
        spot->max_range = spot->range;
        spot->color = {1.0f, 0.95f, 0.8f};
        spot->intensity = 4.0f;
        // Lamps, not beams through haze: the cabin's would fill the floor.
        spot->volume = false;
        spot->update_frustum();
    }
}
