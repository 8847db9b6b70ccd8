// c_scene_machinery: the moving installations of a level: lifts, cranes and
// models attached to physics bodies, in the order the chapter scripts built
// them. Stepped once per world step after the animated props; the renderers
// draw the lift cables and crane ropes it collects.
//
// Owns its lifts, cranes and attached bodies (none of them is in the level
// file). clear deletes the lifts, then the cranes, then the attached bodies;
// the destructor goes the other way round. Cranes take their constraints out of the physics
// world as they go, so the scene empties its machinery before its physics.
// Held by value in c_scene. Main thread only.
#pragma once

#include "game/world/machinery/c_scene_attached_body.h"
#include "game/world/machinery/c_scene_crane.h"
#include "game/world/c_scene_draw_item.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_list.h"

class c_scene_audio;
class c_scene_noise;
class mm_context;

class c_scene_machinery {
public:
    c_scene_machinery() = default;
    ~c_scene_machinery();
    c_scene_machinery(const c_scene_machinery&) = delete;
    c_scene_machinery& operator=(const c_scene_machinery&) = delete;

    // Each a new default record at the end of its list, for the builder to fill.
    c_scene_lift* add_lift();
    c_scene_crane* add_crane();
    c_scene_attached_body* add_attached_body();

    // Every lift, then every crane, then every attached body, in list order.
    void update(mm_context* context, c_scene_audio* audio, c_scene_noise* noise);
    // One item per lift (its cables at the identity transform), then one per
    // crane (its rope at the rope body's transform); no alpha textures.
    void collect_draw_items(mm_array<c_scene_draw_item>& out) const;

    void clear();

    mm_owning_list<c_scene_lift> lifts;
    mm_owning_list<c_scene_crane> cranes;
    mm_owning_list<c_scene_attached_body> attached_bodies;
};
