// mm_model_material: one material of a cut-out model, read from a "material"
// item of the model file: a colour map and its two companions, the alpha map
// and the normal map, named after it.
//
// The textures come from the context's texture cache (content root) and
// belong to its texture queue; the material keeps the pointers it was given.
// Owned by its mm_model. Main thread only.
#pragma once

#include "engine/core/mm_string.h"
#include "engine/files/mm_xml_archive.h"

class mm_context;
class mm_texture;

class mm_model_material {
public:
    mm_model_material(mm_xml_archive& archive, mm_xml_archive::node* element);
    mm_model_material(const mm_model_material&) = delete;
    mm_model_material& operator=(const mm_model_material&) = delete;

    // Requests texture_file_name and its companions: the name with its last
    // five characters (all of a shorter name) replaced by "a.bmp" and "n.bmp".
    void load_textures(mm_context* context);

    // texture_file_name with its tail replaced by suffix, as load_textures
    // names the companions.
    static mm_string companion_name(const mm_string& file_name, const char* suffix);

    mm_string texture_file_name;
    mm_texture* texture = nullptr;
    mm_texture* alpha_texture = nullptr;
    mm_texture* normal_texture = nullptr;
};
