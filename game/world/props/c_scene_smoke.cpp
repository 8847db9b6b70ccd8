/*
 * Runs the level's smoke sheets as one list. A sheet needs its quad before the first update(),
 * which rewrites the quad's texture coordinates and queues its buffer; serialize() gets it through
 * load(), add_effect() through create_quad(). Culling and picking hand out borrowed pointers,
 * which remove_effect() and clear() leave dangling.
 */
#include "game/world/props/c_scene_smoke.h"

#include "game/world/c_scene_level_file.h"
#include "engine/app/mm_context.h"

void c_scene_smoke::serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element)
{
    // Marks where the newly read sheets begin, so that sheets already in the list do not have
    // their quads built again.
    uint32_t first = effects.count();
    bind_object_list(archive, element, "effects", "effect", effects, read_default_then_bind<c_scene_smoke_effect>);
    if (archive.is_writing())
        return;
    for (uint32_t i = first; i < effects.count(); ++i)
        effects[i]->load(context);
}

void c_scene_smoke::update(mm_context* context)
{
    for (uint32_t i = 0; i < effects.count(); ++i)
        effects[i]->update(context);
}

void c_scene_smoke::collect_visible(const mm_array<mm_plane>& planes, mm_array<c_scene_smoke_effect*>& out) const
{
    for (uint32_t i = 0; i < effects.count(); ++i) {
        c_scene_smoke_effect* effect = effects[i];
        // width and height are half extents, so a corner lies sqrt(width² + height²) from the
        // position, which the sum never falls short of for sizes of 0 or more. With 3 and 4 the
        // corner is 5 away and the radius 7.
        const float radius = effect->width + effect->height;
        bool inside = true;
        for (uint32_t p = 0; p < planes.count() && inside; ++p)
            inside = !(planes[p].d > mm_vec3_dot(planes[p].normal, effect->position) + radius);
        if (inside)
            *out.add() = effect;
    }
}

c_scene_smoke_effect* c_scene_smoke::add_effect(mm_context* context, float x, float y, float z)
{
    c_scene_smoke_effect* effect = new c_scene_smoke_effect;
    effect->position = {x, y, z};
    // The quad is built with both sizes still 0; after changing width or height, call resize() to
    // move its corners.
    effect->create_quad(context);
    return effects.add(effect);
}

c_scene_smoke_effect* c_scene_smoke::pick(const mm_segment& segment) const
{
    c_scene_smoke_effect* best = nullptr;
    float best_sq = 0.0f;
    for (uint32_t i = 0; i < effects.count(); ++i) {
        const float sq = segment.distance_sq(effects[i]->position);
        // Strictly less, so that of two equally near sheets the earlier one stays.
        if (!best || sq < best_sq) {
            best = effects[i];
            best_sq = sq;
        }
    }
    return best;
}

void c_scene_smoke::remove_effect(c_scene_smoke_effect* effect)
{
    for (uint32_t i = 0; i < effects.count(); ++i) {
        if (effects[i] == effect) {
            // Later sheets move down one index, so the loop must not go on from here.
            effects.delete_at(i);
            return;
        }
    }
}

void c_scene_smoke::draw_editor(mm_context* context) const
{
    for (uint32_t i = 0; i < effects.count(); ++i) {
        const c_scene_smoke_effect* e = effects[i];
        // The full size is twice the stored one: width 3 at x 10 spans 7 to 13.
        const float x0 = e->position.x - e->width, x1 = e->position.x + e->width;
        const float y0 = e->position.y - e->height, y1 = e->position.y + e->height;
        const float z = e->position.z;
        const mm_vec3 corners[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
        // The modulo joins the last corner to the first, closing the outline.
        for (int c = 0; c < 4; ++c)
            context->draw_line(corners[c], corners[(c + 1) % 4], EDITOR_COLOR);
    }
}

void c_scene_smoke::clear()
{
    effects.delete_all();
}
