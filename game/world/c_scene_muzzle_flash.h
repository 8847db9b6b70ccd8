// c_scene_muzzle_flash: the live muzzle flashes of shots.
// Held by value in c_scene. Main thread only.
#pragma once

class c_scene_muzzle_flash {
public:
    c_scene_muzzle_flash() = default;
    c_scene_muzzle_flash(const c_scene_muzzle_flash&) = delete;
    c_scene_muzzle_flash& operator=(const c_scene_muzzle_flash&) = delete;
};
