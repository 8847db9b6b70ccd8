/*
 * Steps and draws the doors for the level editor. Stepping moves each door's open_fraction a fixed
 * amount toward its open or closed end and then places the leaf from it, while drawing only reads
 * the doors and sends lines to the context.
 */
#include "game/world/doors/c_scene_door.h"

#include "game/world/c_scene_path_node.h"
#include "engine/app/mm_context.h"

namespace {

// Colour words, red in the low byte.
const uint32_t SELECTED_CROSS_COLOUR = 0xffffffff;
const uint32_t CROSS_COLOUR = 0xff808080;
const uint32_t DOWN_LINE_COLOUR = 0xaaffaaff;
// With red in the low byte this is a light red, not a light blue.
const uint32_t NODE_LINE_COLOUR = 0xaa8888ff;
const uint32_t SHROUD_LINE_COLOUR = 0xaaff00ff;

const float EDITOR_STEP = 0.03f;

} // namespace

void c_scene_door::animate_all()
{
    for (uint32_t i = 0; i < doors.count(); ++i) {
        c_scene_door_object* door = doors[i];
        float f = door->open_fraction + (door->is_open ? EDITOR_STEP : -EDITOR_STEP);
        // The step is per call, not per second, so a full opening from 0 takes 34 calls: 33 bring
        // it to about 0.99, and the next, about 1.02, is held at 1.
        door->open_fraction = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
        door->place_leaf();
    }
}

void c_scene_door::draw_editor(mm_context* context, const c_scene_door_object* selected) const
{
    for (uint32_t i = 0; i < doors.count(); ++i) {
        const c_scene_door_object* door = doors[i];
        const mm_vec3& p = door->transform.position;
        const uint32_t cross = door == selected ? SELECTED_CROSS_COLOUR : CROSS_COLOUR;
        context->draw_line({p.x - 1.0f, p.y, p.z}, {p.x + 1.0f, p.y, p.z}, cross);
        context->draw_line({p.x, p.y - 1.0f, p.z}, {p.x, p.y + 1.0f, p.z}, cross);
        context->draw_line({p.x, p.y, p.z - 1.0f}, {p.x, p.y, p.z + 1.0f}, cross);
        context->draw_line(p, {p.x, p.y - 3.0f, p.z}, DOWN_LINE_COLOUR);
        if (door->path_node_0)
            context->draw_line(p, door->path_node_0->position, NODE_LINE_COLOUR);
        if (door->path_node_1)
            context->draw_line(p, door->path_node_1->position, NODE_LINE_COLOUR);
        if (door->is_shroud_0)
            context->draw_line(p, door->shroud_pos_0, SHROUD_LINE_COLOUR);
        if (door->is_shroud_1)
            context->draw_line(p, door->shroud_pos_1, SHROUD_LINE_COLOUR);
    }
}
