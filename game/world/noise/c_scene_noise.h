// c_scene_noise: this step's noise events and torch spots, heard and seen by
// the guards of the same step, in push order.
//
// Anything may push during a step; the character update empties both arrays
// at its end, so a stimulus pushed after it is noticed in the next step and
// then dropped. Held by value in c_scene. Main thread only.
#pragma once

#include "game/world/c_scene_faction.h"
#include "game/world/noise/c_scene_noise_event.h"
#include "game/world/noise/c_scene_torch_spot.h"
#include "engine/core/mm_array.h"
#include "engine/math/mm_vec3.h"

class c_scene_physics;

class c_scene_noise {
public:
    c_scene_noise() = default;
    c_scene_noise(const c_scene_noise&) = delete;
    c_scene_noise& operator=(const c_scene_noise&) = delete;

    // A noise heard within radius of (x, y, z).
    void add_noise(float x, float y, float z, float radius, c_scene_faction faction, float strength);
    // A torch beam from its bearer at source landing on point.
    void add_torch_spot(float source_x, float source_y, float source_z, float point_x, float point_y, float point_z,
                        c_scene_faction faction);
    // Empties both arrays and releases their storage.
    void clear();

    // What a listener standing at position (feet) and facing along facing
    // (+x or -x) hears of this step's noises, skipping its own faction's and
    // the bystanders'. Adds to level and moves point to the last noise heard;
    // both stay as they were when nothing is heard.
    void listen(const mm_vec3& position, const mm_vec3& facing, c_scene_faction faction, mm_vec3& point,
                float& level) const;
    // The same for torch spots within 8 units in front of the listener with a
    // clear ray from its feet; point becomes the torch bearer's position.
    void watch_torch_spots(c_scene_physics& physics, const mm_vec3& position, const mm_vec3& facing,
                           c_scene_faction faction, mm_vec3& point, float& level) const;

    mm_array<c_scene_noise_event> events;
    mm_array<c_scene_torch_spot> torch_spots;
};
