/*
 * Runs the level's animated props as one list, with a linear pass for each job. Props enter
 * through serialize(), which loads their models, or through add_anim(), which leaves them without
 * one. update() moves each prop's clip time on, and collect_visible() then hands out pointers to
 * the props near enough to the view. Those pointers and the ones from pick() are borrowed:
 * remove_anim() and clear() delete the props behind them.
 */
#include "game/world/props/c_scene_anim.h"

#include "game/world/c_scene_level_file.h"
#include "engine/app/mm_context.h"

namespace {

const float CULL_RADIUS = 2.0f;

} // namespace

void c_scene_anim::serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element)
{
    // Taken before the read, so that only props added by it are loaded; load_model() on an earlier
    // prop would restart its clip at 0.
    uint32_t first = anims.count();
    bind_object_list(archive, element, "anims", "anim", anims, read_default_then_bind<c_scene_anim_object>);
    if (archive.is_writing())
        return;
    for (uint32_t i = first; i < anims.count(); ++i)
        anims[i]->load_model(context);
}

void c_scene_anim::update()
{
    // The sum is computed as int and cut back to 16 bits: time 65530 at speed 10 gives 65540,
    // stored as 4.
    for (uint32_t i = 0; i < anims.count(); ++i)
        anims[i]->time = uint16_t(anims[i]->time + anims[i]->speed);
}

void c_scene_anim::collect_visible(const mm_array<mm_plane>& planes, mm_array<c_scene_anim_object*>& out) const
{
    for (uint32_t i = 0; i < anims.count(); ++i) {
        c_scene_anim_object* anim = anims[i];
        bool inside = true;
        // For normal (1, 0, 0) and d 5, a prop at x 3.5 stays (5 is not above 5.5) and one at x
        // 2.5 goes (5 is above 4.5). The first plane that rejects a prop ends its loop; with no
        // planes every prop is kept.
        for (uint32_t p = 0; p < planes.count() && inside; ++p)
            inside = !(planes[p].d > mm_vec3_dot(planes[p].normal, anim->transform.position) + CULL_RADIUS);
        if (inside)
            *out.add() = anim;
    }
}

c_scene_anim_object* c_scene_anim::add_anim(float x, float y, float z)
{
    c_scene_anim_object* anim = new c_scene_anim_object;
    anim->transform.position = {x, y, z};
    return anims.add(anim);
}

void c_scene_anim::remove_anim(c_scene_anim_object* anim)
{
    for (uint32_t i = 0; i < anims.count(); ++i) {
        if (anims[i] == anim) {
            anims.delete_at(i);
            return;
        }
    }
}

c_scene_anim_object* c_scene_anim::pick(const mm_segment& segment) const
{
    c_scene_anim_object* best = nullptr;
    float best_sq = 0.0f;
    for (uint32_t i = 0; i < anims.count(); ++i) {
        const float sq = segment.distance_sq(anims[i]->transform.position);
        // The first prop is taken whatever its distance, so the starting best_sq is never
        // compared. There is no distance limit.
        if (!best || sq < best_sq) {
            best = anims[i];
            best_sq = sq;
        }
    }
    return best;
}

void c_scene_anim::draw_editor(mm_context* context) const
{
    for (uint32_t i = 0; i < anims.count(); ++i) {
        const mm_vec3& p = anims[i]->transform.position;
        const mm_vec3 corners[4] = {
            {p.x - 1, p.y - 1, p.z}, {p.x + 1, p.y - 1, p.z}, {p.x + 1, p.y + 1, p.z}, {p.x - 1, p.y + 1, p.z}};
        for (int c = 0; c < 4; ++c)
            context->draw_line(corners[c], corners[(c + 1) % 4], EDITOR_COLOR);
    }
}

void c_scene_anim::clear()
{
    anims.delete_all();
}
