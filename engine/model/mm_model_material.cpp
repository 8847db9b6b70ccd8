/*
 * Derives three texture requests from the single file name in the model file. The constructor
 * reads just the name; the texture pointers stay null until load_textures is called.
 */
#include "engine/model/mm_model_material.h"

#include "engine/app/mm_context.h"

mm_model_material::mm_model_material(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "texture_file_name", &texture_file_name);
}

mm_string mm_model_material::companion_name(const mm_string& file_name, const char* suffix)
{
    // "body_d.bmp" -> "body_a.bmp": the last five characters are "d.bmp".
    const uint32_t tail = file_name.length() < 5 ? file_name.length() : 5;
    // Capping tail at the length keeps this unsigned difference from wrapping: a name of three
    // characters gives 3 - 3 = 0.
    mm_string name = file_name.substr(int32_t(file_name.length() - tail));
    name.append(suffix);
    return name;
}

void mm_model_material::load_textures(mm_context* context)
{
    texture = context->get_texture(mm_file_system::ROOT_CONTENT, texture_file_name);
    alpha_texture = context->get_texture(mm_file_system::ROOT_CONTENT, companion_name(texture_file_name, "a.bmp"));
    normal_texture = context->get_texture(mm_file_system::ROOT_CONTENT, companion_name(texture_file_name, "n.bmp"));
}
