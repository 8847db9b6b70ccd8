#include "game/world/doors/c_scene_door_object.h"

#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_format_mmm.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/core/mm_swap.h"

#include <cstdio>

namespace {

// A bound of the file in the leaf's frame: dotted with each rotation row,
// less the translation.
mm_vec3 leaf_point(const mm_transform& t, const mm_vec3& p)
{
    return {mm_vec3_dot(t.rotation.rows[0], p) - t.position.x, mm_vec3_dot(t.rotation.rows[1], p) - t.position.y,
            mm_vec3_dot(t.rotation.rows[2], p) - t.position.z};
}

// The named texture of the content, or the system's blank one when there is
// no material or it names none.
mm_texture* texture_or_blank(mm_context* context, const mm_string* name, const char* blank)
{
    if (name && name->length())
        return context->get_texture(mm_file_system::ROOT_CONTENT, *name);
    return context->get_texture(mm_file_system::ROOT_SYSTEM, blank);
}

} // namespace

void c_scene_door_object::load_mesh(mm_context* context)
{
    if (leaf_buffer)
        context->resource_queue.remove(leaf_buffer);
    leaf_buffer = nullptr;
    leaf_min = mm_vec3();
    leaf_max = mm_vec3();

    mm_format_mmm file;
    file.load(context->file_system, filename);
    // A file that was refused, or whose nodes all fell out, has nothing to
    // show: the leaf stays without geometry and takes the blank textures.
    const bool usable = file.nodes.count() != 0 && file.materials.count() != 0;
    mm_mmm_mesh* mesh = usable ? file.meshes[uint32_t(file.nodes[0]->mesh_index)] : nullptr;
    if (!mesh || !mesh->vertices.count() || !mesh->indices.count()) {
        printf("ERROR: mmm format for file %s has empty mesh\n", filename.data());
    } else {
        leaf_buffer = context->queue_load(new mm_render_buffer(0, 0, 0));
        mm_swap(leaf_buffer->vertices, mesh->vertices);
        mm_swap(leaf_buffer->indices, mesh->indices);
    }

    const mm_mmm_material* material = usable ? file.materials[0] : nullptr;
    leaf_diffuse = texture_or_blank(context, material ? &material->textures[0] : nullptr, "blank.bmp");
    leaf_normal = texture_or_blank(context, material ? &material->textures[1] : nullptr, "blank_normal.bmp");

    if (usable) {
        const mm_transform& placement = file.nodes[0]->transform;
        leaf_min = leaf_point(placement, file.bounds_min);
        leaf_max = leaf_point(placement, file.bounds_max);
    }
}
