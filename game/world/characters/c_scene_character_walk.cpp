/*
 * Interpolates the walker's point between its node and its link's target, falling back to the
 * node, then the feet.
 */
#include "game/world/characters/c_scene_character_walk.h"

mm_vec3 c_scene_character_walk::walker_position() const
{
    const c_scene_path_node* node = walker.node;
    if (!node)
        return position;
    if (!walker.link)
        return node->position;
    return node->position + walker.fraction * (walker.link->target->position - node->position);
}
