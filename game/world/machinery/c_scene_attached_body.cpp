/*
 * Copies a physics body's pose onto a model, corrected for the body's offset centre.
 */
#include "game/world/machinery/c_scene_attached_body.h"

#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/c_scene_physics.h"

#include <btBulletDynamicsCommon.h>

void c_scene_attached_body::update()
{
    if (!body || !body->body)
        return;
    mm_transform frame = c_scene_physics_transform_from_bullet(body->body->getWorldTransform());
    const mm_mat3& r = frame.rotation;
    // The rows are the body's axes, so their weighted sum is offset in world space.
    frame.position = frame.position - (r.rows[0] * offset.x + r.rows[1] * offset.y + r.rows[2] * offset.z);
    target->transform = frame;
    target->centre = frame.position;
}
