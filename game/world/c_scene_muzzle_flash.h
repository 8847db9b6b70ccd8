// c_scene_muzzle_flash: the live muzzle flashes of pistol shots, oldest
// first, with the colour-texture material they are drawn with.
//
// A shot spawns a flash during a step's character update; the same step's
// update ages it and the next step's update retires it (the renderer's
// drawn frame counts as a step of age too), handing its quad buffer back to
// the resource queue and its omni light back to the light set. The flash
// list owns its flashes; the program and texture belong to the context's
// queues, the light set to the scene. Held by value in c_scene. Main thread
// only.
#pragma once

#include "game/world/c_scene_muzzle_flash_object.h"
#include "engine/core/mm_list.h"
#include "engine/gpu/mm_material_basic_color_texture.h"

class c_scene_light;
class mm_context;
class mm_shader_program_color_texture;
struct mm_transform;

class c_scene_muzzle_flash {
public:
    enum : int32_t { RETIRE_AGE = 2 };

    c_scene_muzzle_flash() = default;
    c_scene_muzzle_flash(const c_scene_muzzle_flash&) = delete;
    c_scene_muzzle_flash& operator=(const c_scene_muzzle_flash&) = delete;

    // Keeps the light set, queues the flash program and takes the flash
    // texture "textures/particles/muzzle.bmp" from the content root.
    void init(mm_context* context, c_scene_light* light_set);
    // A new flash at the muzzle's world transform, appended.
    void spawn(mm_context* context, const mm_transform& transform);
    // Ages every flash by one and retires those that reach RETIRE_AGE.
    void update(mm_context* context);

    mm_owning_list<c_scene_muzzle_flash_object> flashes;
    c_scene_light* light_set = nullptr;
    mm_shader_program_color_texture* program = nullptr;
    mm_material_basic_color_texture material;
};
