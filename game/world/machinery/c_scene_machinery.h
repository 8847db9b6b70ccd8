// c_scene_machinery: the level's lifts, cranes and the bodies attached to them.
// Held by value in c_scene. Main thread only.
#pragma once

class c_scene_machinery {
public:
    c_scene_machinery() = default;
    c_scene_machinery(const c_scene_machinery&) = delete;
    c_scene_machinery& operator=(const c_scene_machinery&) = delete;
};
