/*
 * Runs a cable car along a line of points read from the level. init takes the car's meshes out of
 * the level, measures the line and looks up the path nodes and the light; it has to run before
 * update. update does nothing until the chapter sets moving, then advances along the current
 * segment and shifts everything carried by the same step. The grip and its wheels also tilt with
 * the cable. At the last point it clears moving itself, which the chapter reads as the arrival.
 */
#include "game/chapters/ch7/c_cable_car.h"

#include "game/world/c_scene.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/math/mm_mat3.h"
#include "engine/math/mm_vec2.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

// Distance per tick, whatever the segment's length: 6 units take about 200 ticks.
const float c_cable_car::SPEED = 0.03f;
const char* const c_cable_car::BODY_MESH = "props/cablecar.mmm";
const char* const c_cable_car::GRIP_MESH = "props/cablecargrip.mmm";
const char* const c_cable_car::WHEEL_MESH = "props/cablecarwheel.mmm";

namespace {

// The mesh made a movable model instance and taken out of the level; null
// for a null mesh.
c_scene_mesh_model_instance* take_mesh(c_scene* scene, c_scene_mesh_object* mesh)
{
    if (!mesh)
        return nullptr;
    // The instance is made first because it needs the mesh's model and transform.
    c_scene_mesh_model_instance* instance = scene->meshes.add_model_instance(mesh->model, mesh->transform);
    scene->meshes.remove_mesh(mesh);
    return instance;
}

// Moves by a difference, not to a position, so each part keeps the offset it was given in the
// level.
void carry(c_scene_mesh_model_instance* model, const mm_vec3& delta)
{
    if (!model)
        return;
    model->transform.position = model->transform.position + delta;
    model->centre = model->centre + delta;
}

} // namespace

void c_cable_car::init(mm_context* context, c_scene* scene)
{
    (void)context;
    // Every wheel lookup starts after the one found before, so the four are
    // different; the taking waits until all are found, as removing a mesh
    // would end the walk.
    c_scene_mesh_object* body_mesh = scene->meshes.find_next(mm_string(BODY_MESH), nullptr);
    c_scene_mesh_object* grip_mesh = scene->meshes.find_next(mm_string(GRIP_MESH), nullptr);
    c_scene_mesh_object* wheel_meshes[WHEEL_COUNT] = {};
    const c_scene_mesh_object* after = nullptr;
    for (int k = 0; k < WHEEL_COUNT; ++k) {
        wheel_meshes[k] = scene->meshes.find_next(mm_string(WHEEL_MESH), after);
        // The wheels not found stay null and are skipped from here on.
        if (!wheel_meshes[k])
            break;
        after = wheel_meshes[k];
    }
    car = take_mesh(scene, body_mesh);
    grip = take_mesh(scene, grip_mesh);
    for (int k = 0; k < WHEEL_COUNT; ++k) {
        wheels[k] = take_mesh(scene, wheel_meshes[k]);
        // Measured from the grip in the level's untilted pose; update turns this offset with the
        // grip.
        wheel_offsets[k] = wheels[k] && grip ? wheels[k]->transform.position - grip->transform.position
                                             : mm_vec3{0, 0, 0};
    }

    for (int i = 0; i < POINT_COUNT; ++i) {
        char name[16];
        // i = 0 gives "cc01". A missing point falls back to the origin.
        snprintf(name, sizeof name, "cc%02d", i + 1);
        mm_transform at;
        points[i] = scene->positions.find(mm_string(name), at) ? at.position : mm_vec3{0, 0, 0};
    }

    // The grip hangs level at both ends of the line.
    angles[0] = 0.0f;
    angles[POINT_COUNT - 1] = 0.0f;
    // An inner point takes the direction from its previous to its next neighbour, so the tilt is
    // shared between the two segments. Neighbours at (0, 0) and (8, 4) give a slope of 4 in 8,
    // about 0.46 radians. If they coincide, the direction counts as level.
    for (int i = 1; i < POINT_COUNT - 1; ++i) {
        const mm_vec3 d = points[i + 1] - points[i - 1];
        const float length = d.length();
        const mm_vec3 n = length > 0.0f ? d * (1.0f / length) : mm_vec3{1, 0, 0};
        angles[i] = mm_vec2{1.0f, 0.0f}.signed_angle(mm_vec2{n.x, n.y});
    }
    for (int k = 0; k < SEGMENT_COUNT; ++k)
        lengths[k] = (points[k + 1] - points[k]).length();

    segment = 0;
    fraction = 0.0f;
    moving = false;
    car_position = points[0];

    node_entrance = scene->paths.find_node(mm_string("cc_entrance"));
    // Path nodes, found separately from the positions that use the same names above.
    node_car_1 = scene->paths.find_node(mm_string("cc01"));
    node_car_2 = scene->paths.find_node(mm_string("cc02"));
    node_exit = scene->paths.find_node(mm_string("cc_exit"));

    light = nullptr;
    if (car) {
        const mm_vec3& at = car->transform.position;
        light = scene->lights.find_nearest_omni(at.x, at.y, at.z);
    }
}

void c_cable_car::update(mm_context* context)
{
    if (!moving)
        return;

    fraction += SPEED / lengths[segment];
    // Whatever exceeds 1 is dropped at a corner. On a segment of length 1 the 34th tick gives
    // 1.02, and the next segment starts at 0.
    if (fraction > 1.0f) {
        if (segment < SEGMENT_COUNT - 1) {
            ++segment;
            fraction = 0.0f;
        } else {
            // Held at 1 so that the code below still moves the car exactly onto the last point in
            // this tick. The exit is linked only now, when the car stands beside it.
            fraction = 1.0f;
            moving = false;
            if (node_car_2 && node_exit)
                c_scene_path::link_nodes(node_car_2, node_exit);
        }
    }

    const mm_vec3& from = points[segment];
    const mm_vec3 p = from + (points[segment + 1] - from) * fraction;
    const mm_vec3 delta = p - car_position;
    car_position = p;

    carry(car, delta);
    carry(grip, delta);
    for (c_scene_mesh_model_instance* wheel : wheels)
        carry(wheel, delta);
    for (c_scene_path_node* node : {node_car_1, node_car_2})
        if (node)
            node->position = node->position + delta;
    if (light) {
        light->position = light->position + delta;
        // The first two bounds are shifted in x and the other two in y, before the volume is
        // rebuilt from the moved light.
        light->bounds[0] += delta.x;
        light->bounds[1] += delta.x;
        light->bounds[2] += delta.y;
        light->bounds[3] += delta.y;
        light->update_volume();
        if (light->volume_buffer)
            context->queue_update(light->volume_buffer);
    }

    // Blends the angles of the segment's two ends. Neighbouring segments share the angle at their
    // common point, so the grip doesn't jerk at a corner.
    const float a = angles[segment] + (angles[segment + 1] - angles[segment]) * fraction;
    const float c = cosf(a);
    const float s = sinf(a);
    // The wheels are placed from the grip, so without it there is nothing left to do.
    if (!grip)
        return;
    mm_mat3& r = grip->transform.rotation;
    r.rows[0] = {c, s, 0.0f};
    r.rows[1] = {-s, c, 0.0f};
    r.rows[2] = {0.0f, 0.0f, 1.0f};
    for (int k = 0; k < WHEEL_COUNT; ++k) {
        if (!wheels[k])
            continue;
        const mm_vec3& o = wheel_offsets[k];
        wheels[k]->transform.rotation = r;
        // Replaces the position that carry gave the wheel. At a = 0 this is the grip's position
        // plus the level's offset; at a quarter turn an offset of (2, 0, 0) becomes (0, 2, 0).
        wheels[k]->transform.position =
            grip->transform.position + r.rows[0] * o.x + r.rows[1] * o.y + r.rows[2] * o.z;
    }
}
