// c_scene_anim: the level's animated props in file order: stepped by the
// world update, culled against the view planes for the renderers, and added,
// removed and marked by the level editor.
//
// Owns its props. Main thread only.
#pragma once

#include "game/world/props/c_scene_anim_object.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_paged_array.h"
#include "engine/math/mm_plane.h"
#include "engine/math/mm_segment.h"
#include "engine/files/mm_xml_archive.h"

class mm_context;

class c_scene_anim {
public:
    enum : uint32_t {
        EDITOR_COLOR = 0xbb00ffffu, // (255, 255, 0, 187)
    };

    c_scene_anim() = default;
    c_scene_anim(const c_scene_anim&) = delete;
    c_scene_anim& operator=(const c_scene_anim&) = delete;

    // The list "anims" of "anim"; every prop read loads its model.
    void serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element);
    // Every prop's clip time advances by its speed, wrapping at 65536.
    void update();
    // Appends every prop whose sphere of radius 2 about its position no plane
    // puts wholly outside.
    void collect_visible(const mm_array<mm_plane>& planes, mm_array<c_scene_anim_object*>& out) const;

    // A prop without file or model at (x, y, z), appended.
    c_scene_anim_object* add_anim(float x, float y, float z);
    // Deletes the prop, keeping the others' order; nothing when it is not
    // in the list.
    void remove_anim(c_scene_anim_object* anim);
    // The prop whose position lies nearest the segment; the first on a tie;
    // null without props.
    c_scene_anim_object* pick(const mm_segment& segment) const;
    // A square of side 2 about each prop's position (at its z), in
    // EDITOR_COLOR.
    void draw_editor(mm_context* context) const;

    void clear();

    mm_owning_paged_array<c_scene_anim_object> anims;
};
