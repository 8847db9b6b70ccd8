// c_scene_noise: this step's noise events and torch spots, heard and seen by the guards of the same step.
// Held by value in c_scene. Main thread only.
#pragma once

class c_scene_noise {
public:
    c_scene_noise() = default;
    c_scene_noise(const c_scene_noise&) = delete;
    c_scene_noise& operator=(const c_scene_noise&) = delete;
};
