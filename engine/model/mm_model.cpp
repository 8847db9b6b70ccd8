/*
 * Loads a model file into lists of records, joins them and answers lookups by name. load empties
 * the old lists, fills the new ones, calls link to turn stored indices into pointers, and finally
 * scale_positions. A record's place in its list is the index by which other records refer to it,
 * so items must be added in file order with none left out. link also walks the node tree from the
 * root to report a malformed file, without rejecting it.
 */
#include "engine/model/mm_model.h"

#include "engine/core/mm_array.h"
#include "engine/app/mm_context.h"
#include "engine/math/mm_geometry_local.h"

#include <cstdio>
#include <cstring>

namespace {

bool names_equal(const mm_string& a, const mm_string& b)
{
    // Lengths are compared first, so memcmp stays within both strings and a prefix such as "run"
    // does not match "runner".
    return a.length() == b.length() && memcmp(a.data(), b.data(), a.length()) == 0;
}

// Calls read(item) for each item element of the top-level list plural.
template <typename F>
void read_list(mm_xml_archive& archive, const char* plural, const char* item_name, F read)
{
    mm_xml_archive::node* list = archive.bind_root(plural);
    for (mm_xml_archive::node* item = mm_xml_archive::find_child(list, item_name); item;
         item = mm_xml_archive::find_next(item, item_name))
        read(item);
}

} // namespace

void mm_model::load(mm_context* context, const mm_string& file_name, float scale, const mm_vec3& offset, bool flip)
{
    // Deletes the records that instances and callers may still point to, so such pointers must be
    // dropped before a reload.
    materials.delete_all();
    graphics.delete_all();
    nodes.delete_all();
    poses.delete_all();
    anims.delete_all();
    root = nullptr;

    mm_xml_archive archive(false);
    archive.load(&context->file_system, mm_file_system::ROOT_CONTENT, file_name);
    read_list(archive, "materials", "material", [&](mm_xml_archive::node* item) {
        mm_model_material* material = materials.add(new mm_model_material(archive, item));
        material->load_textures(context);
    });
    read_list(archive, "graphics", "graphic",
              [&](mm_xml_archive::node* item) { graphics.add(new mm_model_graphic(context, archive, item)); });
    read_list(archive, "nodes", "node",
              [&](mm_xml_archive::node* item) { nodes.add(new mm_model_node(archive, item)); });
    read_list(archive, "poses", "pose",
              [&](mm_xml_archive::node* item) { poses.add(new mm_model_pose(archive, item)); });
    read_list(archive, "graphs", "graph",
              [&](mm_xml_archive::node* item) { anims.add(new mm_anim(archive, item)); });
    // Runs once all lists are read, because indices can point forwards: a node may name a parent
    // or child that comes later in the file.
    link(file_name);
    scale_positions(scale);
    this->offset = offset;
    this->flip = flip;
}

void mm_model::link(const mm_string& file_name)
{
    for (uint32_t i = 0; i < graphics.count(); ++i) {
        mm_model_graphic* graphic = graphics[i];
        if (graphic->material_index < materials.count())
            graphic->material = materials[graphic->material_index];
    }
    const uint32_t node_count = nodes.count();
    for (uint32_t i = 0; i < node_count; ++i) {
        mm_model_node* node = nodes[i];
        if (node->graphic_index < graphics.count())
            node->graphic = graphics[node->graphic_index];
        if (node->parent_index >= 0 && uint32_t(node->parent_index) < node_count)
            node->parent = nodes[uint32_t(node->parent_index)];
        for (uint32_t c = 0; c < node->child_indices.count(); ++c) {
            // Skipped entries make children shorter than child_indices, so a position in one need
            // not match the same position in the other.
            if (node->child_indices[c] < node_count)
                node->children.add(nodes[node->child_indices[c]]);
        }
    }
    root = node_count ? nodes[0] : nullptr;
    for (uint32_t i = 0; i < poses.count(); ++i) {
        mm_model_pose* pose = poses[i];
        for (uint32_t e = 0; e < pose->entries.count(); ++e) {
            mm_model_pose_entry* entry = pose->entries[e];
            entry->node = entry->node_index < node_count ? nodes[entry->node_index] : nullptr;
        }
    }
    for (uint32_t i = 0; i < anims.count(); ++i)
        anims[i]->link(nodes, graphics, poses);

    // A tree reaches each node once. A file whose child lists loop back or
    // share a node still draws (every node once), but says so.
    mm_array<uint8_t, 16, true> reached;
    reached.resize(node_count);
    mm_array<uint32_t> pending;
    if (node_count)
        *pending.add() = 0;
    while (pending.count()) {
        const uint32_t index = pending[pending.count() - 1];
        pending.resize(pending.count() - 1);
        // Nodes are marked when popped. In a loop 0 to 1 to 0, node 0 comes off a second time and
        // ends the walk, so a load prints at most one such line.
        if (reached[index]) {
            printf("mm_model : %s node \"%s\" is reached more than once from the root\n", file_name.data(),
                   nodes[index]->name.data());
            break;
        }
        reached[index] = 1;
        // In reverse, so that nodes come off in the order instances draw them.
        const mm_model_node* node = nodes[index];
        // With child_indices 1 and 2, node 2 is pushed before node 1, so node 1 and its subtree
        // are visited before node 2.
        for (uint32_t c = node->child_indices.count(); c-- > 0;) {
            if (node->child_indices[c] < node_count)
                *pending.add() = node->child_indices[c];
        }
    }
}

// Multiplies in place, so it must run once per load: two calls with scale 2 would give 4.
void mm_model::scale_positions(float scale)
{
    for (uint32_t i = 0; i < graphics.count(); ++i) {
        mm_vertex_array& vertices = graphics[i]->buffer->vertices;
        for (uint32_t v = 0; v < vertices.count(); ++v) {
            mm_vec3 position = mm_vertex_get_vec3(vertices, v, MM_ATTRIBUTE_POSITION);
            mm_vertex_set_vec3(vertices, v, MM_ATTRIBUTE_POSITION, position * scale);
        }
    }
    for (uint32_t i = 0; i < nodes.count(); ++i)
        nodes[i]->transform.position = nodes[i]->transform.position * scale;
    for (uint32_t i = 0; i < poses.count(); ++i) {
        mm_model_pose* pose = poses[i];
        for (uint32_t e = 0; e < pose->entries.count(); ++e)
            pose->entries[e]->transform.position = pose->entries[e]->transform.position * scale;
    }
    for (uint32_t i = 0; i < anims.count(); ++i) {
        mm_anim* anim = anims[i];
        for (uint32_t t = 0; t < anim->transform_tracks.count(); ++t) {
            mm_anim_graph* track = anim->transform_tracks[t];
            // Base and keys need the same scale because mm_anim::apply adds them: base 10 plus key
            // 3 at scale 2 is 20 + 6 = 26, twice the unscaled 13.
            track->base.position = track->base.position * scale;
            for (uint32_t k = 0; k < track->m_values.count(); ++k)
                track->m_values[k].value.position = track->m_values[k].value.position * scale;
        }
    }
}

mm_model_graphic* mm_model::find_graphic(const mm_string& name) const
{
    // The first match in file order wins; a miss is silent, unlike in find_anim.
    for (uint32_t i = 0; i < graphics.count(); ++i) {
        if (names_equal(graphics[i]->name, name))
            return graphics[i];
    }
    return nullptr;
}

mm_anim* mm_model::find_anim(const mm_string& name) const
{
    // The returned pointer belongs to the model and is valid until the next load or the model's
    // end.
    for (uint32_t i = 0; i < anims.count(); ++i) {
        if (names_equal(anims[i]->name, name))
            return anims[i];
    }
    printf("mm_anim: error missing animation \"%s\"\n", name.data());
    return nullptr;
}
