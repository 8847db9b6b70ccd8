/*
 * Measures and classifies one link and binds its stored fields. A link read from a file has only
 * indices for its target and opposite; the network turns them into pointers, then calls
 * update_geometry, then classify_ladder_top. That order matters: measuring needs target set and
 * puts a ladder top back to a plain ladder, so classification has to follow it.
 */
#include "game/world/c_scene_path_link.h"

#include "game/world/c_scene_path_node.h"

#include <cmath>

c_scene_path_link::c_scene_path_link()
    : target(nullptr), opposite(nullptr), door(nullptr), length(1.0f), target_index(0), opposite_index(0),
      kind(C_SCENE_PATH_LINK_LEVEL), surface(0), passable(true)
{
}

void c_scene_path_link::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_int(element, "target_id", &target_index);
    archive.bind_int(element, "opposite_index", &opposite_index);
    archive.bind_vec3(element, "normal", &direction);
    archive.bind_float(element, "length", &length);
    archive.bind_int(element, "type", &surface);
}

void c_scene_path_link::update_geometry(c_scene_path_node* source)
{
    mm_vec3 d = target->position - source->position;
    // An offset of (3, 4, 10) measures 5 + 1 = 6, so this is not the straight distance between the
    // nodes.
    length = sqrtf(d.x * d.x + d.y * d.y) + fabsf(0.1f * d.z);
    direction = d;
    direction.normalize();
    // The y part of the unit direction picks the kind: an offset of (3, 4, 0) gives 0.8, rising.
    // Exactly 0.5 or -0.5 is still level.
    float v = direction.y;
    if (fabsf(v) > 0.95f)
        kind = C_SCENE_PATH_LINK_LADDER;
    else if (v > 0.5f)
        kind = C_SCENE_PATH_LINK_RISING;
    else if (v < -0.5f)
        kind = C_SCENE_PATH_LINK_FALLING;
    else
        kind = C_SCENE_PATH_LINK_LEVEL;
    source->refresh_search_link(this);
}

void c_scene_path_link::classify_ladder_top(const c_scene_path_node* source)
{
    if (kind != C_SCENE_PATH_LINK_LADDER)
        return;
    if (direction.y > 0.0f) {
        for (uint32_t i = 0; i < target->links.count(); ++i) {
            const c_scene_path_link* other = target->links[i];
            // The opposite is this same stretch leading back down, so it does not count as the
            // ladder going on.
            if (other != opposite && other->is_ladder())
                return;
        }
    } else {
        for (uint32_t i = 0; i < source->links.count(); ++i) {
            const c_scene_path_link* other = source->links[i];
            // Only plain ladders count here, so a link already turned into a ladder top no longer
            // holds this one back; the upward test counts both kinds.
            if (other != this && other->kind == C_SCENE_PATH_LINK_LADDER)
                return;
        }
    }
    if (target->links.count())
        kind = C_SCENE_PATH_LINK_LADDER_TOP;
}
