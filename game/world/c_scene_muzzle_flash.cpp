/*
 * Spawns muzzle flashes and retires them by age, all drawn with one shared material. init must run
 * before spawn, because each flash is handed a pointer to that material and the stored light set.
 */
#include "game/world/c_scene_muzzle_flash.h"

#include "game/world/lights/c_scene_light.h"
#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/gpu/mm_shader_program_color_texture.h"

void c_scene_muzzle_flash::init(mm_context* context, c_scene_light* light_set)
{
    this->light_set = light_set;
    program = context->queue_load(new mm_shader_program_color_texture);
    material.program = program;
    material.program_color_texture = program;
    material.texture = context->get_texture(mm_file_system::ROOT_CONTENT, "textures/particles/muzzle.bmp");
}

void c_scene_muzzle_flash::spawn(mm_context* context, const mm_transform& transform)
{
    c_scene_muzzle_flash_object* flash = flashes.add(new c_scene_muzzle_flash_object);
    flash->transform = transform;
    flash->init(context, &material, light_set);
}

void c_scene_muzzle_flash::update(mm_context* context)
{
    for (mm_list<c_scene_muzzle_flash_object*>::node* n = flashes.head(); n;) {
        c_scene_muzzle_flash_object* flash = n->payload;
        // A new flash has age 0: the first update makes it 1 and keeps it, the second makes it 2
        // and retires it.
        if (++flash->age < RETIRE_AGE) {
            n = n->next;
            continue;
        }
        // Buffer and light go back first, since deleting the node also deletes the flash that
        // points to them.
        context->resource_queue.remove(flash->quad.buffer);
        if (flash->light && light_set)
            light_set->remove_omni(context, flash->light);
        n = flashes.delete_at(n);
    }
}
