/*
 * Connects a door to the path links, shrouds, sounds and Bullet body around it. The door's other
 * methods call the link, shroud and sound helpers, while update_body follows each leaf placement
 * in update and refits the collision box.
 */
#include "game/world/audio/c_scene_audio.h"
#include "game/world/doors/c_scene_door_local.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/c_scene_mesh_shroud.h"
#include "game/world/c_scene_path_node.h"
#include "game/world/c_scene_physics.h"
#include "platform/system/mm_random.h"

#include <btBulletDynamicsCommon.h>

// The outputs are written only when both directions exist, so a caller gets either a full pair or
// false with its pointers unchanged.
bool c_scene_door_find_links(const c_scene_door_object* door, c_scene_path_link** there, c_scene_path_link** back)
{
    c_scene_path_node* a = door->path_node_0;
    c_scene_path_node* b = door->path_node_1;
    if (!a || !b)
        return false;
    c_scene_path_link* forward = a->find_link_to(b);
    c_scene_path_link* backward = b->find_link_to(a);
    if (!forward || !backward)
        return false;
    *there = forward;
    *back = backward;
    return true;
}

bool c_scene_door_shroud_visible(const c_scene_mesh_shroud* shroud)
{
    return shroud && shroud->visible;
}

void c_scene_door_hide_shroud(c_scene_mesh_shroud* shroud)
{
    if (shroud)
        shroud->visible = false;
}

void c_scene_door_play_sound(mm_context* context, c_scene_audio* audio, const c_scene_door_object* door, bool opening)
{
    const mm_vec3* at = &door->transform.position;
    const mm_vec3& listener = audio->listener_position;
    // A pivot outside 0 to 5 matches neither branch and stays silent.
    if (door->pivot == 0 || door->pivot == 1) {
        if (opening)
            audio->play_door_open(context, at);
        else
            audio->door_close[mm_rand() % 3].play_at(context, listener.x, listener.y, at);
    } else if (door->pivot >= 2 && door->pivot <= 5) {
        c_sound_positional& hatch = opening ? audio->hatch_open : audio->hatch_close;
        hatch.play_at(context, listener.x, listener.y, at);
    }
}

void c_scene_door_object::update_body(c_scene_physics* physics)
{
    if (!body)
        return;
    body->half_size = (leaf_max - leaf_min) * 0.5f;
    // The two turned corners need not be the extremes any more, but their midpoint is still the
    // leaf's centre. The size comes from the unturned bounds, because the box gets the leaf's
    // rotation separately.
    body->transform.position = (leaf_transform.apply(leaf_min) + leaf_transform.apply(leaf_max)) * 0.5f;
    body->transform.rotation = leaf_transform.rotation;
    // A rigid body from an earlier fit leaves the world before the box is built again.
    if (body->body)
        physics->world->removeRigidBody(body->body);
    body->create_body(physics->world);
}
