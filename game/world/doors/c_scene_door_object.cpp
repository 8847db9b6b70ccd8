/*
 * Swings a door leaf between shut and open and keeps what depends on it in step. set_open and peek
 * do not move the leaf themselves: update changes open_fraction a little each step, then calls
 * place_leaf before update_body, since the body is fitted around the placed leaf. The path links
 * follow is_open at once, not the leaf's progress, and they are touched only when both path nodes
 * are set and linked to each other.
 */
#include "game/world/doors/c_scene_door_object.h"

#include "game/world/doors/c_scene_door_local.h"
#include "game/world/c_scene_path_node.h"

#include <cmath>

namespace {

const float STEP = 0.03f;
const float DIAGONAL = 0.7071f;

// The leaf's turn relative to the door's frame for an open angle.
mm_mat3 pivot_matrix(int32_t pivot, float angle)
{
    const float k = cosf(angle);
    const float m = sinf(angle);
    const float r = DIAGONAL;
    // DIAGONAL squared is about 0.5, so q is half of 1 - k. At a quarter turn k is 0, m is 1 and q
    // is 0.5, which makes row 0 of case 4 (0.5, 0.5, -0.7071).
    const float q = (1.0f - k) * r * r;
    mm_mat3 p;
    switch (pivot) {
    case 0:
        return mm_mat3_rotation_y(angle);
    case 1:
        return mm_mat3_rotation_y(-angle);
    case 2:
        return mm_mat3_rotation_z(-angle);
    case 3:
        return mm_mat3_rotation_z(angle);
    case 4: // about (r, r, 0)
        p.rows[0] = {k + q, q, -m * r};
        p.rows[1] = {q, k + q, m * r};
        p.rows[2] = {m * r, -m * r, k};
        return p;
    case 5: // about (r, -r, 0)
        p.rows[0] = {k + q, -q, m * r};
        p.rows[1] = {-q, k + q, m * r};
        p.rows[2] = {-m * r, -m * r, k};
        return p;
    default:
        return p;
    }
}

} // namespace

c_scene_door_object::c_scene_door_object(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    serialize(archive, element);
    // Starting at the matching end keeps a door read as open from swinging open during the first
    // updates.
    open_fraction = is_open ? 1.0f : 0.0f;
    place_leaf();
}

void c_scene_door_object::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "name", &name);
    archive.bind_transform(element, "position", &transform);
    archive.bind_bool(element, "is_open", &is_open);
    archive.bind_bool(element, "is_locked", &is_locked);
    archive.bind_bool(element, "is_peakable", &is_peakable);
    archive.bind_string(element, "filename", &filename);
    archive.bind_int(element, "pivot", &pivot);
    archive.bind_int(element, "node_0", &node_0);
    archive.bind_int(element, "node_1", &node_1);
    archive.bind_bool(element, "is_shroud_0", &is_shroud_0);
    archive.bind_bool(element, "is_shroud_1", &is_shroud_1);
    archive.bind_vec3(element, "shroud_pos_0", &shroud_pos_0);
    archive.bind_vec3(element, "shroud_pos_1", &shroud_pos_1);
}

void c_scene_door_object::place_leaf()
{
    // A fraction of 1 is a quarter turn; 0.5 is 45 degrees.
    const float angle = open_fraction * 3.1415927f / 2.0f;
    mm_mat3_multiply(leaf_transform.rotation, pivot_matrix(pivot, angle), transform.rotation);
    leaf_transform.position = transform.position;
}

void c_scene_door_object::update(c_scene_physics* physics)
{
    if (is_open && open_fraction < 1.0f) {
        // The clamp lands exactly on 1, which ends the motion: from 0, 33 steps reach about 0.99
        // and the 34th finishes.
        open_fraction = open_fraction + STEP > 1.0f ? 1.0f : open_fraction + STEP;
        place_leaf();
        update_body(physics);
    } else if (!is_open && open_fraction > 0.0f) {
        open_fraction = open_fraction - STEP < 0.0f ? 0.0f : open_fraction - STEP;
        place_leaf();
        update_body(physics);
    }
    if (peek_countdown > 0) {
        // The fraction rises, then falls: the first step has n = 79 and gives 1/40, n = 40 gives 1
        // and n = 0 gives 0. A closed door therefore ends the peek shut, while one with is_open
        // set swings open again from 0.
        const uint32_t n = --peek_countdown;
        const uint32_t half = PEEK_FRAMES / 2;
        open_fraction = float(n < half ? n : PEEK_FRAMES - n) / float(half);
        place_leaf();
        update_body(physics);
    }
}

bool c_scene_door_object::set_open(mm_context* context, c_scene_audio* audio, bool open, bool peek_if_shrouded)
{
    if (peek_if_shrouded && is_shrouded()) {
        peek(context, audio);
        return false;
    }
    // is_open has to change before update_path_links, which copies it to both links.
    is_open = open;
    if (open) {
        c_scene_door_hide_shroud(shroud_0);
        c_scene_door_hide_shroud(shroud_1);
    }
    c_scene_door_play_sound(context, audio, this, open);
    update_path_links();
    return open;
}

void c_scene_door_object::peek(mm_context* context, c_scene_audio* audio)
{
    peek_countdown = PEEK_FRAMES;
    c_scene_door_play_sound(context, audio, this, true);
}

bool c_scene_door_object::is_shrouded() const
{
    return c_scene_door_shroud_visible(shroud_0) || c_scene_door_shroud_visible(shroud_1);
}

void c_scene_door_object::update_path_links()
{
    c_scene_path_link* there = nullptr;
    c_scene_path_link* back = nullptr;
    if (!c_scene_door_find_links(this, &there, &back))
        return;
    path_node_0->set_passable(there, is_open);
    path_node_1->set_passable(back, is_open);
}

void c_scene_door_object::attach_to_path_links()
{
    c_scene_path_link* there = nullptr;
    c_scene_path_link* back = nullptr;
    if (!c_scene_door_find_links(this, &there, &back))
        return;
    there->door = this;
    back->door = this;
    path_node_0->refresh_search_link(there);
    path_node_1->refresh_search_link(back);
}
