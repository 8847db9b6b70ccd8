// c_scene_noise: this step's noise events and torch spots, heard and seen by
// the guards of the same step, in push order.
//
// Anything may push during a step; the character update empties both arrays
// at its end, so a stimulus pushed after it is noticed in the next step and
// then dropped. Held by value in c_scene. Main thread only.
#pragma once

#include "c_scene_faction.h"
#include "c_scene_noise_event.h"
#include "c_scene_torch_spot.h"
#include "mm_array.h"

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

    mm_array<c_scene_noise_event> events;
    mm_array<c_scene_torch_spot> torch_spots;
};
