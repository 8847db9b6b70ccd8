// c_scene_mesh: the level's static geometry.
//
// Each placed mesh (c_scene_mesh_object) names an .mmm file and a transform.
// A file is read once per scene into a shared c_scene_mesh_model whose parts
// are sorted by node flags into nine render groups:
//   0 lit textured geometry   (no flag below)   collected as draw items
//   1 cut geometry            0x01              entries
//   2 shadow-only geometry    0x02              entries
//   3 additive geometry       0x08              draw items, colour only
//   4 rain volumes            0x10              entries
//   5 water surfaces          0x20              entries
//   6 water volumes           0x40              entries
//   7 puddle decals           0x80              draw items, colour and alpha
//   8 shrouds                 0x04 and none of the above
// The first set flag in the order 0x01, 0x02, 0x08, 0x10, 0x20, 0x40, 0x80
// wins. Every object enters each of its parts, transformed, into the loose
// octree of that part's group, which the renderers query with the camera's
// frustum planes. Chapter scripts may also place whole models at run time
// (model instances), kept apart from the groups and culled by sphere.
//
// Ownership: the mesh set owns its models, objects, octrees (and through them
// the instances) and model instances. The render buffers in buffers belong to
// the context's resource queue and the textures to its texture cache; both
// stay there after clear. Main thread only.
#pragma once

#include "game/world/c_scene_draw_item.h"
#include "game/world/c_scene_mesh_draw_entry.h"
#include "game/world/c_scene_mesh_instance.h"
#include "game/world/c_scene_mesh_model.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/c_scene_mesh_object.h"
#include "game/world/c_scene_level_file.h"
#include "engine/core/mm_array.h"
#include "engine/core/mm_list.h"
#include "engine/core/mm_map.h"
#include "engine/spatial/mm_octree.h"
#include "engine/core/mm_paged_array.h"
#include "engine/math/mm_plane.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_transform.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class mm_context;
class mm_render_buffer;

class c_scene_mesh {
public:
    static const uint32_t GROUP_COUNT = c_scene_mesh_model::GROUP_COUNT;
    static const uint32_t SHROUD_GROUP = c_scene_mesh_model::SHROUD_GROUP;
    static constexpr float OCTREE_WORLD_SIZE = 1024.0f;
    static constexpr float OCTREE_MIN_ITEM_SIZE = 4.0f;

    using octree = mm_octree<c_scene_mesh_instance>;
    using octree_item = octree::item;

    c_scene_mesh();
    ~c_scene_mesh();
    c_scene_mesh(const c_scene_mesh&) = delete;
    c_scene_mesh& operator=(const c_scene_mesh&) = delete;

    // The list "meshes" of "mesh". After reading, each object read gets its
    // model and every object its instances.
    void serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element);

    // The render group of an .mmm node's flags.
    static uint32_t group_of_flags(int32_t flags);

    // The model of file_name, read from the content root on the first call.
    // An unreadable file gives an empty model, kept like any other. Never null.
    c_scene_mesh_model* load_mmm(mm_context* context, const mm_string& file_name);

    // Takes object's items out of the groups, then enters every part of its
    // model again at its current transform.
    void rebuild_instances(c_scene_mesh_object* object);
    void rebuild_all_instances();

    // A new object at the end of the list with its model and its instances.
    c_scene_mesh_object* add_mesh(mm_context* context, const mm_string& file_name, const mm_transform& transform);
    // Deletes object (not its model) and its instances; nothing when object
    // is not in the list.
    void remove_mesh(c_scene_mesh_object* object);

    // Append what the planes see of one group to out.
    void collect_visible(const mm_array<mm_plane>& planes, mm_array<c_scene_draw_item>& out) const;
    void collect_visible_group3(const mm_array<mm_plane>& planes, mm_array<c_scene_draw_item>& out) const;
    void collect_visible_group5(const mm_array<mm_plane>& planes, mm_array<c_scene_mesh_draw_entry>& out) const;
    void collect_visible_group6(const mm_array<mm_plane>& planes, mm_array<c_scene_mesh_draw_entry>& out) const;
    void collect_visible_group7(const mm_array<mm_plane>& planes, mm_array<c_scene_draw_item>& out) const;
    // Visible shrouds, then groups 1, 2 and 4, each only when asked for.
    void collect_visible_groups(const mm_array<mm_plane>& planes, mm_array<c_scene_mesh_draw_entry>& out,
                                bool with_shroud, bool with_group1, bool with_group2, bool with_group4) const;

    // Of the shrouds whose placed bounds hold x and y strictly, the one whose
    // box centre lies nearest to (x, y, z); the first found on a tie; null
    // when none.
    c_scene_mesh_shroud* find_node_at(float x, float y, float z) const;
    // Hides every shroud whose placed bounds hold x and y strictly.
    void hide_nodes_at(float x, float y);

    // The first object after `after` (from the start when after is null)
    // placing file_name; null when none or when after is not listed.
    c_scene_mesh_object* find_next(const mm_string& file_name, const c_scene_mesh_object* after) const;
    // Of the objects placing file_name, the one whose position x is nearest to
    // x (the first on a tie); null, with a printed line, when none.
    c_scene_mesh_object* find_nearest_x(const mm_string& file_name, float x) const;

    // A new model instance of model at transform, with its sphere and the
    // draw items of the model's groups 0 (opaque) and 3 (additive).
    c_scene_mesh_model_instance* add_model_instance(const c_scene_mesh_model* model, const mm_transform& transform);
    // Appends the visible model instances whose sphere is inside the planes.
    void collect_visible_model_instances(const mm_array<mm_plane>& planes,
                                         mm_array<c_scene_mesh_model_instance*>& out) const;

    // Forgets the buffers (the queue keeps them), deletes every model, object,
    // instance and model instance.
    void clear();

    mm_paged_array<mm_render_buffer*> buffers;
    mm_owning_list<c_scene_mesh_model> models;

private:
    // Blocks of the records a level file reads; declared ahead of their
    // list, so they outlive its records.
    mm_block_pool m_object_pool{c_scene_mesh_object::slot_bytes(), C_SCENE_LEVEL_RECORD_BLOCK_SLOTS};

public:
    mm_owning_list<c_scene_mesh_object> objects;
    octree groups[GROUP_COUNT];
    mm_owning_paged_array<c_scene_mesh_model_instance> model_instances;

private:
    void remove_instances(c_scene_mesh_object* object);

    // models by file name, so that a level of many placements looks each
    // one up without a walk over every model loaded before it.
    mm_map<mm_string, c_scene_mesh_model*> m_models_by_name;
    template <typename OUT, typename FILL>
    void collect_group(uint32_t group, const mm_array<mm_plane>& planes, OUT& out, FILL fill) const;
};
