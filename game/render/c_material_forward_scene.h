// The lit scene materials of the forward renderer: one pass per object with
// the main light and its shadow map, up to 8 omni and 4 spot lights of the
// object's light set with the spots' shadow maps, and fog.
//
// The program has 80 uniform slots (mm_shader_program_extended), 0 to 64 used:
// the per-pass values (set_frame) once per pass, the per-object ones
// (set_item) for each object. Every light slot is uploaded, empty ones too;
// an empty slot has range and relevance 0. Textures are bound by GL name, a
// null one as texture 0. c_material_forward_scene_alpha adds the alpha
// texture. Built empty by the forward renderer; init makes the program, owned
// by the context's resource queue. Main thread only, with the material bound.
#pragma once

#include "engine/gpu/mm_material_slots.h"

#include <cstdint>

class c_renderer_forward_light_set;
class c_scene_light_directional;
class mm_render_target;
class mm_texture;

class c_material_forward_scene : public mm_material_slots {
public:
    enum : uint32_t {
        UNIFORM_MAT_VIEW_PROJ = 0,
        UNIFORM_MAT_WORLD = 1,
        UNIFORM_TEXTURE_DIFFUSE = 2,
        UNIFORM_MAT_VIEW = 3,
        UNIFORM_TEXTURE_NORMAL = 4,
        UNIFORM_TEXTURE_SHADOW = 5,
        UNIFORM_CAMERA_POS = 6,
        UNIFORM_TEXTURE_SHADOW_1 = 7, // to 10, the spot slots' maps
        UNIFORM_TEXTURE_ALPHA = 11, // the alpha variant only
        UNIFORM_MAIN_LIGHT_MAT_WORLD_TO_LIGHT = 16,
        UNIFORM_MAIN_LIGHT_LIGHT_DIR = 17,
        UNIFORM_MAIN_LIGHT_LIGHT_COLOR = 18,
        UNIFORM_MAIN_LIGHT_AMBIENT_COLOR = 19,
        UNIFORM_MAIN_LIGHT_FOG_COLOR = 20,
        UNIFORM_OMNIS = 21, // three slots per omni slot
        UNIFORM_SPOTS = 45, // five slots per spot slot
        UNIFORM_LAST = 64,
        OMNI_UNIFORMS = 3,
        SPOT_UNIFORMS = 5,
        UNIT_DIFFUSE = 0,
        UNIT_NORMAL = 1,
        UNIT_SHADOW = 2,
        UNIT_SPOT_SHADOW = 3, // to 6
        UNIT_ALPHA = 7,
    };
    static const mm_material_layout LAYOUT;
    // Names of slots 16 to 64, shared by both scene programs.
    static const char* const EXTRA_UNIFORMS[UNIFORM_LAST + 1 - mm_shader_program::UNIFORM_SLOT_COUNT];

    c_material_forward_scene()
        : mm_material_slots(LAYOUT)
    {
    }

    // A new program of layout with slots 16 to 64 named, for root 1, not
    // loaded; the caller owns it.
    static mm_shader_program_extended* make_program(const mm_material_layout& layout);
    // The program, queued for loading; program and extended both point at it.
    void init(mm_context* context);

    // Samplers, camera position, the main shadow map on unit 2 and the main
    // light's values from the scene's directional light.
    void set_frame(const c_scene_light_directional& light, const mm_render_target* shadow_target, float camera_x,
                   float camera_y, float camera_z);
    // The object's textures on units 0 and 1, its twelve light slots and the
    // spot slots' shadow maps on units 3 to 6.
    void set_item(const mm_texture* color, const mm_texture* normal, const c_renderer_forward_light_set& lights);

protected:
    explicit c_material_forward_scene(const mm_material_layout& layout)
        : mm_material_slots(layout)
    {
    }

    void set_lights(const c_renderer_forward_light_set& lights);
};
