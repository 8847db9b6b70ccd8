/*
 * Builds the forward scene program and uploads its lighting. init makes a program from the
 * material's layout and queues it; after that set_frame supplies what a whole pass shares, and
 * set_item supplies one object's textures and lights. Uniforms are addressed by slot number, so
 * the enum, the layout and the name table must agree. Samplers are pointed at fixed texture units
 * once per pass, and later calls only change which textures those units hold.
 */
#include "game/render/c_material_forward_scene.h"

#include "game/render/c_renderer_forward_light_set.h"
#include "game/world/lights/c_scene_light_directional.h"
#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"
#include "engine/gpu/mm_gl_calls.h"
#include "engine/gpu/mm_render_target.h"
#include "engine/gpu/mm_texture.h"
#include "engine/gpu/mm_vertex_format.h"

#include <cassert>

namespace {

const uint32_t TANGENT_FRAME_ATTRIBUTES[] = {
    mm_vertex_format::POSITION, mm_vertex_format::COORD0,    mm_vertex_format::NORMAL,
    mm_vertex_format::TANGENT,  mm_vertex_format::BITANGENT,
};

// A null texture becomes GL name 0, which unbinds the unit, so nothing from the previous object
// stays bound.
uint32_t texture_name(const mm_texture* texture)
{
    return texture ? texture->texture : 0;
}

uint32_t target_name(const mm_render_target* target)
{
    return target ? target->texture : 0;
}

} // namespace

// The eleven names fill slots 0 to 10. Slots 11 to 15 stay null and make_program skips them; slot
// 11 is where the alpha variant puts its texture.
const mm_material_layout c_material_forward_scene::LAYOUT = {
    "forward/scene",
    {mm_vertex_format::POSITION, mm_vertex_format::COORD0, mm_vertex_format::NORMAL, mm_vertex_format::TANGENT,
     mm_vertex_format::BITANGENT},
    {"mat_view_proj", "mat_world", "texture_diffuse", "mat_view", "texture_normal", "texture_shadow", "camera_pos",
     "texture_shadow_1", "texture_shadow_2", "texture_shadow_3", "texture_shadow_4"},
    mm_material_layout::BIND_WITH_VIEW,
    UNIFORM_MAT_WORLD,
};

// Entry i names slot 16 + i, so the order here is the slot numbering: entry 5 is slot 21, the
// first omni value. Within a light, the order must also match the offsets used in set_lights.
const char* const c_material_forward_scene::EXTRA_UNIFORMS[] = {
    "main_light_mat_world_to_light", // 16
    "main_light_light_dir", // 17
    "main_light_light_color", // 18
    "main_light_ambient_color", // 19
    "main_light_fog_color", // 20
    "omnis[0].position_range", // 21
    "omnis[0].color_relevance", // 22
    "omnis[0].bounds", // 23
    "omnis[1].position_range", // 24
    "omnis[1].color_relevance", // 25
    "omnis[1].bounds", // 26
    "omnis[2].position_range", // 27
    "omnis[2].color_relevance", // 28
    "omnis[2].bounds", // 29
    "omnis[3].position_range", // 30
    "omnis[3].color_relevance", // 31
    "omnis[3].bounds", // 32
    "omnis[4].position_range", // 33
    "omnis[4].color_relevance", // 34
    "omnis[4].bounds", // 35
    "omnis[5].position_range", // 36
    "omnis[5].color_relevance", // 37
    "omnis[5].bounds", // 38
    "omnis[6].position_range", // 39
    "omnis[6].color_relevance", // 40
    "omnis[6].bounds", // 41
    "omnis[7].position_range", // 42
    "omnis[7].color_relevance", // 43
    "omnis[7].bounds", // 44
    "spots[0].matrix_world_to_light", // 45
    "spots[0].position_range", // 46
    "spots[0].direction_fov", // 47
    "spots[0].color_relevance", // 48
    "spots[0].max_range", // 49
    "spots[1].matrix_world_to_light", // 50
    "spots[1].position_range", // 51
    "spots[1].direction_fov", // 52
    "spots[1].color_relevance", // 53
    "spots[1].max_range", // 54
    "spots[2].matrix_world_to_light", // 55
    "spots[2].position_range", // 56
    "spots[2].direction_fov", // 57
    "spots[2].color_relevance", // 58
    "spots[2].max_range", // 59
    "spots[3].matrix_world_to_light", // 60
    "spots[3].position_range", // 61
    "spots[3].direction_fov", // 62
    "spots[3].color_relevance", // 63
    "spots[3].max_range", // 64
};
// 64 + 1 - 16 gives 49 names: 5 for the main light, 24 for omnis and 20 for spots.
static_assert(sizeof(c_material_forward_scene::EXTRA_UNIFORMS) / sizeof(c_material_forward_scene::EXTRA_UNIFORMS[0]) ==
                  c_material_forward_scene::UNIFORM_LAST + 1 - mm_shader_program::UNIFORM_SLOT_COUNT,
              "one name per slot from 16 to 64");
// 21 + 3 * 8 = 45. Changing the number of omni slots moves every spot slot and the name table with
// it.
static_assert(c_material_forward_scene::UNIFORM_OMNIS +
                      c_material_forward_scene::OMNI_UNIFORMS * c_renderer_forward_light_set::OMNI_SLOTS ==
                  c_material_forward_scene::UNIFORM_SPOTS,
              "the spot slots follow the omni slots");
// 45 + 5 * 4 = 65, one past the last slot.
static_assert(c_material_forward_scene::UNIFORM_SPOTS +
                      c_material_forward_scene::SPOT_UNIFORMS * c_renderer_forward_light_set::SPOT_SLOTS ==
                  c_material_forward_scene::UNIFORM_LAST + 1,
              "the last spot slot ends at 64");

// The pair name yields both shader files: "forward/scene" becomes "forward/scene.glslv" and
// "forward/scene.glslf".
mm_shader_program_extended* c_material_forward_scene::make_program(const mm_material_layout& layout)
{
    mm_string vertex_file(layout.pair);
    vertex_file.append(".glslv");
    mm_string fragment_file(layout.pair);
    fragment_file.append(".glslf");
    mm_shader_program_extended* program = new mm_shader_program_extended(vertex_file, fragment_file);
    for (uint32_t i = 0; i < mm_shader_program::ATTRIBUTE_SLOT_COUNT; ++i) {
        // A zero bit marks an unused attribute slot, which keeps the program's default entry.
        uint32_t bit = layout.attribute_bits[i];
        if (bit)
            program->attributes[i] = {-1, mm_material_layout::attribute_name(bit), bit};
    }
    for (uint32_t i = 0; i < mm_shader_program::UNIFORM_SLOT_COUNT; ++i) {
        if (layout.uniforms[i])
            program->uniforms[i] = {-1, layout.uniforms[i]};
    }
    // Slots from 16 up are reached through uniform(i), as the loop above covers just the layout's
    // own 16. The table index is shifted back by 16, so slot 64 reads entry 48.
    for (uint32_t i = mm_shader_program::UNIFORM_SLOT_COUNT; i <= UNIFORM_LAST; ++i)
        program->uniform(i) = {-1, EXTRA_UNIFORMS[i - mm_shader_program::UNIFORM_SLOT_COUNT]};
    return program;
}

void c_material_forward_scene::init(mm_context* context)
{
    // Uses the layout given to the constructor, so a derived material with its own layout gets its
    // own program from the same init.
    extended = context->queue_load(make_program(layout));
    program = extended;
}

void c_material_forward_scene::set_frame(const c_scene_light_directional& light,
                                         const mm_render_target* shadow_target, float camera_x, float camera_y,
                                         float camera_z)
{
    // Samplers hold unit numbers, not textures. As the units are constants, set_item can swap
    // textures without touching these again.
    set_int(UNIFORM_TEXTURE_DIFFUSE, UNIT_DIFFUSE);
    set_int(UNIFORM_TEXTURE_NORMAL, UNIT_NORMAL);
    set_int(UNIFORM_TEXTURE_SHADOW, UNIT_SHADOW);
    // Slots 7 to 10 map to units 3 to 6: for j = 2, slot 9 reads unit 5. The maps themselves are
    // bound per object in set_lights.
    for (uint32_t j = 0; j < c_renderer_forward_light_set::SPOT_SLOTS; ++j)
        set_int(UNIFORM_TEXTURE_SHADOW_1 + j, int(UNIT_SPOT_SHADOW + j));
    set_vec3(UNIFORM_CAMERA_POS, mm_vec3{camera_x, camera_y, camera_z});
    mm_gl_bind_texture_unit(UNIT_SHADOW, target_name(shadow_target));

    // view_proj starts from world space, so no inverse camera view is multiplied in, unlike the
    // deferred spot light.
    set_mat4(UNIFORM_MAIN_LIGHT_MAT_WORLD_TO_LIGHT, light.view_proj);
    set_vec3(UNIFORM_MAIN_LIGHT_LIGHT_DIR, light.forward);
    // Intensity is folded into each colour, so the shader receives no separate intensity for the
    // main light.
    set_vec3(UNIFORM_MAIN_LIGHT_LIGHT_COLOR, light.light_color * light.light_intensity);
    set_vec3(UNIFORM_MAIN_LIGHT_AMBIENT_COLOR, light.ambient_color * light.ambient_intensity);
    set_vec3(UNIFORM_MAIN_LIGHT_FOG_COLOR, light.fog_color * light.fog_intensity);
}

void c_material_forward_scene::set_item(const mm_texture* color, const mm_texture* normal,
                                        const c_renderer_forward_light_set& lights)
{
    mm_gl_bind_texture_unit(UNIT_DIFFUSE, texture_name(color));
    mm_gl_bind_texture_unit(UNIT_NORMAL, texture_name(normal));
    set_lights(lights);
}

// Expects the material's program to be bound, since uniforms go to the current program.
void c_material_forward_scene::set_lights(const c_renderer_forward_light_set& lights)
{
    // Uniforms keep their values between draws, so empty slots are written too; skipping them
    // would leave the previous object's lights on this one.
    for (uint32_t k = 0; k < c_renderer_forward_light_set::OMNI_SLOTS; ++k) {
        const c_renderer_forward_omni_slot& omni = lights.omnis[k];
        // For k = 2 this is 21 + 3 * 2 = 27, the slot of omnis[2].position_range.
        uint32_t slot = UNIFORM_OMNIS + OMNI_UNIFORMS * k;
        set_vec4(slot, omni.position.x, omni.position.y, omni.position.z, omni.range);
        set_vec4(slot + 1, omni.color.x, omni.color.y, omni.color.z, omni.relevance);
        set_vec4(slot + 2, omni.bounds[0], omni.bounds[1], omni.bounds[2], omni.bounds[3]);
    }
    for (uint32_t j = 0; j < c_renderer_forward_light_set::SPOT_SLOTS; ++j) {
        const c_renderer_forward_spot_slot& spot = lights.spots[j];
        // For j = 3 this is 45 + 5 * 3 = 60, and max_range at slot + 4 lands on 64, the last slot.
        uint32_t slot = UNIFORM_SPOTS + SPOT_UNIFORMS * j;
        set_mat4(slot, spot.world_to_light);
        set_vec4(slot + 1, spot.position.x, spot.position.y, spot.position.z, spot.range);
        set_vec4(slot + 2, spot.direction.x, spot.direction.y, spot.direction.z, spot.fov);
        set_vec4(slot + 3, spot.color.x, spot.color.y, spot.color.z, spot.relevance);
        set_float(slot + 4, spot.max_range);
        // A spot slot without a shadow map binds texture 0, clearing the map an earlier object
        // left on that unit.
        mm_gl_bind_texture_unit(int(UNIT_SPOT_SHADOW + j), target_name(lights.shadow_textures[j]));
    }
}
