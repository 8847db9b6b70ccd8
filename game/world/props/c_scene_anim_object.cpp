/*
 * Reads a prop's settings, turns them into a loaded model with its clip, and poses that model for
 * drawing. serialize() must come before load_model(), which uses filename and scale.
 */
#include "game/world/props/c_scene_anim_object.h"

void c_scene_anim_object::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "filename", &filename);
    archive.bind_transform(element, "transform", &transform);
    archive.bind_float(element, "scale", &scale);
    archive.bind_u16(element, "speed", &speed);
    archive.bind_bool(element, "flip", &flip);
}

void c_scene_anim_object::load_model(mm_context* context)
{
    model.load(context, filename, scale, mm_vec3{}, false);
    // The instance keeps to this prop's own model, so the model is loaded first.
    instance.init(&model);
    clip = model.find_anim(mm_string("idle_01"));
    time = 0;
}

void c_scene_anim_object::build_draw_list(mm_context* context, mm_model_draw_list& list)
{
    // The pose is set before the list is built from it.
    instance.set_anim_frame(clip, time);
    const mm_vec3& p = transform.position;
    instance.build_draw_list(context, flip, p.x, p.y, p.z, list);
}
