// c_scene_position: the level's named places and the effects tied to them.
//
// From the level file: markers (named transforms), linear areas (inner and
// outer boxes) and horizontal areas (one box on the ground). At run time:
// triggers that chapter scripts set around markers and the world update
// fires when a character comes close; wind areas (linear areas named "wind...")
// and splash emitters (horizontal areas named "splash...") collected once
// when a state enters the scene; rain splash particles spawned each rendered
// frame; flipbooks placed by chapter scripts and stepped each world step.
//
// Ownership: the part owns its markers, areas, triggers, splash particles and
// flipbooks; wind_areas points into linear_areas; splash_emitters are held by
// value. Flipbook quads belong to the context's resource queue. Names compare
// bytewise. Main thread only.
#pragma once

#include "game/world/c_scene_position_flipbook.h"
#include "game/world/c_scene_position_horizontal_area.h"
#include "game/world/c_scene_position_linear_area.h"
#include "game/world/c_scene_position_marker.h"
#include "game/world/c_scene_position_splash.h"
#include "game/world/c_scene_position_splash_emitter.h"
#include "game/world/c_scene_position_trigger.h"
#include "game/world/c_scene_level_file.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_list.h"
#include "engine/core/mm_paged_array.h"
#include "engine/math/mm_plane.h"
#include "engine/math/mm_segment.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_transform.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class mm_context;
class mm_texture;

class c_scene_position {
public:
    c_scene_position() = default;
    c_scene_position(const c_scene_position&) = delete;
    c_scene_position& operator=(const c_scene_position&) = delete;

    // "positions" of "position", "linear_areas" and "horizontal_areas" of
    // "area".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    // Copies the first marker named name into transform. False, with a
    // printed line and transform untouched, when there is none.
    bool find(const mm_string& name, mm_transform& transform) const;

    // A trigger of radius around the named marker, appended; null (after
    // find's line) when the marker is missing.
    c_scene_position_trigger* add_trigger(const mm_string& name, float radius);
    // The first trigger holding point strictly inside: it leaves the list and
    // replaces held (which is deleted). False, held untouched, when none.
    bool take_reached_trigger(const mm_vec3& point, c_scene_position_trigger*& held);
    // Deletes a listed trigger; nothing when it is not listed.
    void remove_trigger(c_scene_position_trigger* trigger);

    // Appends the wind areas and a splash emitter per splash area; run once
    // per level (the lists are not emptied first).
    void collect_effect_areas();
    // 0 outside every wind area, 1 inside an inner box, fading linearly in
    // between on x and y; the sum over the areas, at most 1.
    float get_wind_weight(float x, float y) const;
    // One rendered frame of rain: the emitters whose box is in view count
    // down and spawn, then every splash ages and the old ones go.
    void update_splashes(const mm_array<mm_plane>& planes);

    // One world step of every enabled flipbook.
    void update_flipbooks(mm_context* context);
    // A new enabled flipbook of width x height centred on transform, showing
    // cell 0 of texture.
    c_scene_position_flipbook* add_flipbook(float width, float height, mm_context* context, mm_texture* texture,
                                            const mm_transform& transform);

    // Level editor.
    c_scene_position_marker* add_marker(const mm_string& name, float x, float y, float z);
    c_scene_position_linear_area* add_linear_area(const mm_string& name, float x, float y, float z);
    c_scene_position_horizontal_area* add_horizontal_area(const mm_string& name, float x, float y, float z);
    // Delete a listed item, keeping the order of the rest; nothing when absent.
    void remove_marker(c_scene_position_marker* marker);
    void remove_linear_area(c_scene_position_linear_area* area);
    void remove_horizontal_area(c_scene_position_horizontal_area* area);
    // The item nearest to segment (a marker's position, a linear area's inner
    // box centre, a horizontal area's box centre), the first on a tie, with
    // its squared distance; null, distance_sq 3.4028235e38, when the list is
    // empty.
    c_scene_position_marker* pick_marker(const mm_segment& segment, float& distance_sq) const;
    c_scene_position_linear_area* pick_linear_area(const mm_segment& segment, float& distance_sq) const;
    c_scene_position_horizontal_area* pick_horizontal_area(const mm_segment& segment, float& distance_sq) const;
    // Markers as axis crosses, areas as boxes; the selected items (may be
    // null) stand out.
    void draw_editor(mm_context* context, const c_scene_position_marker* selected_marker,
                     const c_scene_position_linear_area* selected_linear_area,
                     const c_scene_position_horizontal_area* selected_horizontal_area) const;

    // Empties the part for another level: every list, with the wind areas'
    // and splash emitters' storage.
    void clear();

private:
    // Blocks of the records a level file reads; declared ahead of their
    // list, so they outlive its records.
    mm_block_pool m_marker_pool{c_scene_position_marker::slot_bytes(), C_SCENE_LEVEL_RECORD_BLOCK_SLOTS};
    mm_block_pool m_linear_area_pool{c_scene_position_linear_area::slot_bytes(), C_SCENE_LEVEL_RECORD_BLOCK_SLOTS};
    mm_block_pool m_horizontal_area_pool{c_scene_position_horizontal_area::slot_bytes(),
                                         C_SCENE_LEVEL_RECORD_BLOCK_SLOTS};

public:
    mm_owning_paged_array<c_scene_position_marker> markers;
    mm_owning_paged_array<c_scene_position_linear_area> linear_areas;
    mm_owning_paged_array<c_scene_position_horizontal_area> horizontal_areas;
    mm_owning_list<c_scene_position_trigger> triggers;
    mm_paged_array<c_scene_position_linear_area*> wind_areas;
    mm_array<c_scene_position_splash_emitter> splash_emitters;
    mm_owning_list<c_scene_position_splash> splash_particles;
    mm_owning_list<c_scene_position_flipbook> flipbooks;
};
