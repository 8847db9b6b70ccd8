// c_scene_smoke: the level's smoke sheets in file order: stepped by the
// world update, culled against the view planes for the renderers, and added,
// picked and outlined by the level editor.
//
// Owns its sheets. Main thread only.
#pragma once

#include "game/world/props/c_scene_smoke_effect.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_paged_array.h"
#include "engine/math/mm_plane.h"
#include "engine/math/mm_segment.h"
#include "engine/files/mm_xml_archive.h"

class mm_context;

class c_scene_smoke {
public:
    enum : uint32_t {
        EDITOR_COLOR = 0xbb00ffffu, // (255, 255, 0, 187)
    };

    c_scene_smoke() = default;
    c_scene_smoke(const c_scene_smoke&) = delete;
    c_scene_smoke& operator=(const c_scene_smoke&) = delete;

    // The list "effects" of "effect"; every effect read is loaded.
    void serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element);
    // Every sheet's scroll, in index order.
    void update(mm_context* context);
    // Appends every sheet that no plane puts wholly outside: a sheet is out
    // when d > normal . position + (width + height) for one plane.
    void collect_visible(const mm_array<mm_plane>& planes, mm_array<c_scene_smoke_effect*>& out) const;

    // A sheet of no size, speed or texture at (x, y, z), appended.
    c_scene_smoke_effect* add_effect(mm_context* context, float x, float y, float z);
    // The sheet whose position lies nearest the segment; the first on a tie;
    // null without sheets.
    c_scene_smoke_effect* pick(const mm_segment& segment) const;
    // Deletes the sheet, keeping the others' order; nothing when it is not
    // in the list.
    void remove_effect(c_scene_smoke_effect* effect);
    // Each sheet's rectangle, in EDITOR_COLOR.
    void draw_editor(mm_context* context) const;

    void clear();

    mm_owning_paged_array<c_scene_smoke_effect> effects;
};
