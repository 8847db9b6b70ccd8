/*
 * Loads mesh files into models cached by name, places them in the world and answers draw and
 * lookup queries over them. Each placed part gets an instance in the octree of its render group;
 * the collect functions query those octrees against a set of planes and turn the hits into draw
 * records. Models are shared, so a part's state, shroud visibility included, is common to all
 * placements of its file. Instance transforms and boxes are computed only in rebuild_instances,
 * which must run again after an object's transform or model changes. Model instances stand apart
 * from the octrees, with their own item lists and a bounding sphere.
 */
#include "game/world/c_scene_mesh.h"

#include "game/world/c_scene_level_file.h"
#include "engine/math/mm_aabb.h"
#include "engine/files/mm_binary.h"
#include "engine/core/mm_byte_buffer.h"
#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_format_mmm.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/core/mm_swap.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace {

const mm_vec3 OCTREE_CENTRE = {0.0f, 0.0f, 0.0f};

// Render groups 1 to 7 in the order their flags are tested.
const int32_t GROUP_FLAGS[] = {0x01, 0x02, 0x08, 0x10, 0x20, 0x40, 0x80};
const int32_t SHROUD_FLAG = 0x04;
static_assert(sizeof GROUP_FLAGS / sizeof GROUP_FLAGS[0] == c_scene_mesh::SHROUD_GROUP - 1,
              "one flag for each render group between 0 and the shrouds");

bool same_name(const mm_string& a, const mm_string& b)
{
    return mm_string_compare(a.data(), b.data()) == 0;
}

// The part's model-space bounds mapped by the placement.
mm_aabb placed_bounds(const c_scene_mesh_part& part, const mm_transform& placement)
{
    // The part's own transform is left out: the bounds are already in model space, and applying it
    // would move them twice.
    mm_aabb box = {part.bounds_min, part.bounds_max};
    box.transform(placement, box);
    return box;
}

// Height is ignored, and a point exactly on an edge is not held, so a box with no width in x or y
// holds nothing.
bool holds_xy_strictly(const mm_aabb& box, float x, float y)
{
    return box.min.x < x && x < box.max.x && box.min.y < y && y < box.max.y;
}

// The kept side of a plane is where dot(normal, point) is at least d, and normals must have unit
// length for the radius to be comparable. With normal (0, 0, 1) and d 5, a sphere at z 2 with
// radius 2 reaches only 4 and is outside; with radius 3 it touches the plane and is kept. Without
// planes nothing is outside. A sphere near a corner can be kept although no part of it is inside,
// which costs a draw but loses nothing.
bool sphere_outside(const mm_vec3& centre, float radius, const mm_array<mm_plane>& planes)
{
    for (uint32_t p = 0; p < planes.count(); ++p)
        if (planes[p].d > mm_vec3_dot(planes[p].normal, centre) + radius)
            return true;
    return false;
}

// The farthest distance from 0 along one axis: a range of -3 to 2 gives 3.
float larger_magnitude(float a, float b)
{
    return fmaxf(fabsf(a), fabsf(b));
}

} // namespace

c_scene_mesh::c_scene_mesh()
    : groups{{OCTREE_CENTRE, OCTREE_WORLD_SIZE, OCTREE_MIN_ITEM_SIZE}, {OCTREE_CENTRE, OCTREE_WORLD_SIZE, OCTREE_MIN_ITEM_SIZE},
             {OCTREE_CENTRE, OCTREE_WORLD_SIZE, OCTREE_MIN_ITEM_SIZE}, {OCTREE_CENTRE, OCTREE_WORLD_SIZE, OCTREE_MIN_ITEM_SIZE},
             {OCTREE_CENTRE, OCTREE_WORLD_SIZE, OCTREE_MIN_ITEM_SIZE}, {OCTREE_CENTRE, OCTREE_WORLD_SIZE, OCTREE_MIN_ITEM_SIZE},
             {OCTREE_CENTRE, OCTREE_WORLD_SIZE, OCTREE_MIN_ITEM_SIZE}, {OCTREE_CENTRE, OCTREE_WORLD_SIZE, OCTREE_MIN_ITEM_SIZE},
             {OCTREE_CENTRE, OCTREE_WORLD_SIZE, OCTREE_MIN_ITEM_SIZE}}
{
    static_assert(GROUP_COUNT == 9, "one octree initialiser per render group");
}

// clear runs while the octrees and lists all still exist, because its order of release matters.
c_scene_mesh::~c_scene_mesh()
{
    clear();
}

void c_scene_mesh::serialize(mm_context* context, mm_xml_archive& archive, mm_xml_archive::node* element)
{
    // Reading appends, so the old tail marks where the new records begin and only those load a
    // model. A list that was empty has no tail, and the walk then starts at the head.
    mm_list<c_scene_mesh_object*>::node* last = objects.tail();
    bind_object_list(archive, element, "meshes", "mesh", objects,
                     read_default_into<c_scene_mesh_object>(m_object_pool));
    if (archive.is_writing())
        return;
    for (mm_list<c_scene_mesh_object*>::node* n = last ? last->next : objects.head(); n; n = n->next)
        n->payload->model = load_mmm(context, n->payload->filename);
    // Objects placed earlier are rebuilt as well; their old instances are removed first, so none
    // appears twice.
    rebuild_all_instances();
}

// The first matching flag wins, and the shroud flag is looked at last: 0x18 gives group 3, 0x06
// gives group 2, and only a node without any other group flag, such as 0x04, becomes a shroud.
// Flags that match nothing give group 0, the ordinary lit parts.
uint32_t c_scene_mesh::group_of_flags(int32_t flags)
{
    for (uint32_t i = 0; i < SHROUD_GROUP - 1; ++i)
        if (flags & GROUP_FLAGS[i])
            return i + 1;
    return (flags & SHROUD_FLAG) ? SHROUD_GROUP : 0;
}

// Works in two passes: every mesh of the file becomes a render buffer, then every node becomes a
// part that points at one of those buffers. The model stays owned by models, and callers share it
// and must not delete it.
c_scene_mesh_model* c_scene_mesh::load_mmm(mm_context* context, const mm_string& file_name)
{
    if (auto* known = m_models_by_name.find(file_name))
        return known->value;

    // A file that is missing or refused leaves every list empty: the empty
    // model is cached all the same, so the file is not read again for each
    // placement. The reader reports what it refuses; a missing file is
    // reported here.
    mm_format_mmm file;
    file.file_name = file_name;
    mm_byte_buffer bytes;
    if (context->file_system.read(mm_file_system::ROOT_CONTENT, file_name, bytes)) {
        mm_binary stream(bytes, false);
        file.parse(stream);
    } else {
        printf("c_scene_mesh: unable to read mesh %s\n", file_name.data());
    }

    // A node's mesh_index counts within its own file, while buffers is shared by all files. With
    // 40 buffers already there, mesh_index 2 means buffers[42].
    const uint32_t base = buffers.count();
    for (uint32_t i = 0; i < file.meshes.count(); ++i) {
        mm_mmm_mesh& mesh = *file.meshes[i];
        // The format mask is read while the mesh still holds its vertices; the swaps below then
        // move the data over without copying it.
        mm_render_buffer* buffer = new mm_render_buffer(mesh.vertices.format().mask(), 0, 0);
        mm_swap(buffer->vertices, mesh.vertices);
        mm_swap(buffer->indices, mesh.indices);
        if (!buffer->vertices.count() || !buffer->indices.count())
            printf("ERROR: mmm format for file %s has empty mesh\n", file_name.data());
        // An empty mesh is reported but still takes its place, since skipping it would shift the
        // index of every later mesh.
        buffers.add(context->queue_load(buffer));
    }

    c_scene_mesh_model* model = new c_scene_mesh_model;
    model->name = file_name;
    model->bounds_min = file.bounds_min;
    model->bounds_max = file.bounds_max;
    models.add(model);
    // The map holds a bare pointer beside the owning list, so both must be emptied together.
    m_models_by_name.insert(file_name, model);

    const mm_string blank("blank.bmp");
    const mm_string blank_normal("blank_normal.bmp");
    for (uint32_t i = 0; i < file.nodes.count(); ++i) {
        const mm_mmm_node& node = *file.nodes[i];
        // The reader drops nodes whose indices fall outside its lists.
        assert(node.mesh_index >= 0 && uint32_t(node.mesh_index) < file.meshes.count() &&
               node.material_index >= 0 && uint32_t(node.material_index) < file.materials.count() &&
               "c_scene_mesh: mm_format_mmm handed over a node with an index out of range");
        const uint32_t group = group_of_flags(node.flags);
        c_scene_mesh_part* part;
        // Shroud parts must be made as the derived type, because later code casts the parts of
        // this group to it. They get no textures, as their draw entries carry only a buffer and a
        // transform.
        if (group == SHROUD_GROUP) {
            part = new c_scene_mesh_shroud;
        } else {
            part = new c_scene_mesh_part;
            const mm_mmm_material& material = *file.materials[uint32_t(node.material_index)];
            // Slots 0, 1 and 3 are read. A missing diffuse or normal name falls back to a blank
            // system texture, while a missing alpha stays null, which marks the part as opaque.
            const mm_string& diffuse = material.textures[0];
            const mm_string& normal = material.textures[1];
            const mm_string& alpha = material.textures[3];
            part->diffuse = diffuse.length() ? context->get_texture(mm_file_system::ROOT_CONTENT, diffuse)
                                             : context->get_texture(mm_file_system::ROOT_SYSTEM, blank);
            part->normal = normal.length() ? context->get_texture(mm_file_system::ROOT_CONTENT, normal)
                                           : context->get_texture(mm_file_system::ROOT_SYSTEM, blank_normal);
            part->alpha = alpha.length() ? context->get_texture(mm_file_system::ROOT_CONTENT, alpha) : nullptr;
        }
        part->buffer = buffers[base + uint32_t(node.mesh_index)];
        part->transform = node.transform;
        part->bounds_min = node.bounds_min;
        part->bounds_max = node.bounds_max;
        model->parts[group].add(part);
    }
    return model;
}

// An item must leave the same tree it was inserted into, which is why the object keeps one list
// per group. Emptying the lists afterwards makes a second call harmless.
void c_scene_mesh::remove_instances(c_scene_mesh_object* object)
{
    for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
        mm_array<octree_item*>& items = object->items[g];
        for (uint32_t i = 0; i < items.count(); ++i)
            groups[g].remove_item(items[i]);
        items.clear();
    }
}

// Replaces whatever the object had before, so it can be called any number of times. An object
// without a model ends up with no instances.
void c_scene_mesh::rebuild_instances(c_scene_mesh_object* object)
{
    remove_instances(object);
    const c_scene_mesh_model* model = object->model;
    if (!model)
        return;
    bool refused = false;
    for (uint32_t g = 0; g < GROUP_COUNT; ++g) {
        octree& tree = groups[g];
        for (uint32_t i = 0; i < model->parts[g].count(); ++i) {
            c_scene_mesh_part* part = model->parts[g][i];
            c_scene_mesh_instance* instance = new c_scene_mesh_instance;
            instance->part = part;
            // The placement goes in front of the node's own transform: node space to model space
            // to world.
            object->transform.multiply(part->transform, instance->transform);
            const mm_aabb box = placed_bounds(*part, object->transform);
            instance->bounds_min = box.min;
            instance->bounds_max = box.max;
            const mm_vec3 extent = box.max - box.min;
            // The longest side of the box, raised to the tree's minimum so that a flat or tiny
            // part still has a usable size: with a minimum of 1, extents of 4, 0.5 and 2 give 4,
            // and extents of 0.2, 0.1 and 0 give 1.
            const float size = fmaxf(fmaxf(fmaxf(extent.x, extent.y), extent.z), tree.min_item_size);
            const mm_vec3 centre = (box.min + box.max) * 0.5f;
            octree_item* item = tree.insert(centre, box, size, instance);
            // A refused instance was not taken over by the tree, so it is deleted here. The loop
            // goes on, and the object keeps its other parts.
            if (!item) {
                delete instance;
                refused = true;
                continue;
            }
            *object->items[g].add() = item;
        }
    }
    // Only a placement or node box that is not a finite number gets here.
    if (refused)
        printf("c_scene_mesh: mesh %s is placed outside the world, parts left out\n", object->filename.data());
}

void c_scene_mesh::rebuild_all_instances()
{
    for (auto* n = objects.head(); n; n = n->next)
        rebuild_instances(n->payload);
}

c_scene_mesh_object* c_scene_mesh::add_mesh(mm_context* context, const mm_string& file_name,
                                            const mm_transform& transform)
{
    c_scene_mesh_object* object = new c_scene_mesh_object;
    object->filename = file_name;
    object->transform = transform;
    // The transform and the model must both be set before rebuild_instances, which reads them.
    object->model = load_mmm(context, file_name);
    objects.add(object);
    rebuild_instances(object);
    return object;
}

// An object that is not in the list is ignored. The model and its buffers stay cached for other
// placements and later loads.
void c_scene_mesh::remove_mesh(c_scene_mesh_object* object)
{
    for (auto* n = objects.head(); n; n = n->next) {
        if (n->payload != object)
            continue;
        // The octree items come out first, because the object's lists are the only way to find
        // them once it is deleted.
        remove_instances(object);
        objects.delete_at(n);
        // n no longer exists after delete_at, so the walk must end here.
        return;
    }
}

// Queries one group's tree and lets fill decide what each hit adds to out, which may be nothing.
// Records are appended, so a caller that wants only this group's hits passes an empty list.
template <typename OUT, typename FILL>
void c_scene_mesh::collect_group(uint32_t group, const mm_array<mm_plane>& planes, OUT& out, FILL fill) const
{
    mm_paged_array<octree_item*> found;
    groups[group].query(planes, found);
    for (uint32_t i = 0; i < found.count(); ++i)
        fill(*found[i]->payload, out);
}

namespace {

// What each group's draw records carry of an instance.
void fill_lit_item(const c_scene_mesh_instance& instance, mm_array<c_scene_draw_item>& out)
{
    const c_scene_mesh_part& part = *instance.part;
    *out.add() = {part.buffer, instance.transform, part.diffuse, part.normal, part.alpha};
}

// Normal and alpha are left null even when the part has them.
void fill_additive_item(const c_scene_mesh_instance& instance, mm_array<c_scene_draw_item>& out)
{
    *out.add() = {instance.part->buffer, instance.transform, instance.part->diffuse, nullptr, nullptr};
}

// The normal texture is dropped, but alpha is kept: without it the decal would count as opaque.
void fill_decal_item(const c_scene_mesh_instance& instance, mm_array<c_scene_draw_item>& out)
{
    const c_scene_mesh_part& part = *instance.part;
    *out.add() = {part.buffer, instance.transform, part.diffuse, nullptr, part.alpha};
}

void fill_entry(const c_scene_mesh_instance& instance, mm_array<c_scene_mesh_draw_entry>& out)
{
    *out.add() = {instance.part->buffer, instance.transform};
}

void fill_visible_shroud_entry(const c_scene_mesh_instance& instance, mm_array<c_scene_mesh_draw_entry>& out)
{
    // The cast holds only for parts of SHROUD_GROUP, so this filler must not be used with another
    // group. Visibility is read at collect time, so hiding a shroud needs no octree rebuild.
    if (static_cast<const c_scene_mesh_shroud*>(instance.part)->visible)
        fill_entry(instance, out);
}

} // namespace

void c_scene_mesh::collect_visible(const mm_array<mm_plane>& planes, mm_array<c_scene_draw_item>& out) const
{
    collect_group(0, planes, out, fill_lit_item);
}

void c_scene_mesh::collect_visible_group3(const mm_array<mm_plane>& planes, mm_array<c_scene_draw_item>& out) const
{
    collect_group(3, planes, out, fill_additive_item);
}

void c_scene_mesh::collect_visible_group5(const mm_array<mm_plane>& planes,
                                          mm_array<c_scene_mesh_draw_entry>& out) const
{
    collect_group(5, planes, out, fill_entry);
}

void c_scene_mesh::collect_visible_group6(const mm_array<mm_plane>& planes,
                                          mm_array<c_scene_mesh_draw_entry>& out) const
{
    collect_group(6, planes, out, fill_entry);
}

void c_scene_mesh::collect_visible_group7(const mm_array<mm_plane>& planes, mm_array<c_scene_draw_item>& out) const
{
    collect_group(7, planes, out, fill_decal_item);
}

// Several groups share one list, in the order shrouds, 1, 2, 4. The entries carry no mark of their
// group, so a caller that must tell them apart has to collect them separately.
void c_scene_mesh::collect_visible_groups(const mm_array<mm_plane>& planes, mm_array<c_scene_mesh_draw_entry>& out,
                                          bool with_shroud, bool with_group1, bool with_group2,
                                          bool with_group4) const
{
    if (with_shroud)
        collect_group(SHROUD_GROUP, planes, out, fill_visible_shroud_entry);
    if (with_group1)
        collect_group(1, planes, out, fill_entry);
    if (with_group2)
        collect_group(2, planes, out, fill_entry);
    if (with_group4)
        collect_group(4, planes, out, fill_entry);
}

// A shroud qualifies when its box holds the point in x and y; height counts only in the distance
// to the box centre. For a point at z 4 in the middle of two stacked shrouds with centres at z 1
// and z 5, the squared distances are 9 and 1, and the upper one is returned. On a tie the one
// found first stays, and no match gives null.
c_scene_mesh_shroud* c_scene_mesh::find_node_at(float x, float y, float z) const
{
    const mm_vec3 point = {x, y, z};
    c_scene_mesh_shroud* nearest = nullptr;
    float nearest_distance_sq = 0.0f;
    for (auto* n = objects.head(); n; n = n->next) {
        const c_scene_mesh_object& object = *n->payload;
        if (!object.model)
            continue;
        const mm_owning_paged_array<c_scene_mesh_part>& shrouds = object.model->parts[SHROUD_GROUP];
        for (uint32_t i = 0; i < shrouds.count(); ++i) {
            // The box is worked out from the object's current transform, so the lookup does not
            // depend on the octrees being up to date.
            const mm_aabb box = placed_bounds(*shrouds[i], object.transform);
            if (!holds_xy_strictly(box, x, y))
                continue;
            const mm_vec3 offset = (box.min + box.max) * 0.5f - point;
            const float distance_sq = mm_vec3_dot(offset, offset);
            if (!nearest || distance_sq < nearest_distance_sq) {
                nearest = object.model->shroud(i);
                nearest_distance_sq = distance_sq;
            }
        }
    }
    return nearest;
}

// Hides the shrouds at every height over the point, not just the nearest. The flag sits in the
// shared model, so the same shroud also vanishes from the file's other placements.
void c_scene_mesh::hide_nodes_at(float x, float y)
{
    for (auto* n = objects.head(); n; n = n->next) {
        const c_scene_mesh_object& object = *n->payload;
        if (!object.model)
            continue;
        for (uint32_t i = 0; i < object.model->parts[SHROUD_GROUP].count(); ++i) {
            c_scene_mesh_shroud* shroud = object.model->shroud(i);
            if (holds_xy_strictly(placed_bounds(*shroud, object.transform), x, y))
                shroud->visible = false;
        }
    }
}

// Steps through the placements of one file: pass null for the first, then the previous result
// until null comes back.
c_scene_mesh_object* c_scene_mesh::find_next(const mm_string& file_name, const c_scene_mesh_object* after) const
{
    auto* n = objects.head();
    if (after) {
        while (n && n->payload != after)
            n = n->next;
        // after is no longer in the list, so there is no place to go on from.
        if (!n)
            return nullptr;
        n = n->next;
    }
    for (; n; n = n->next)
        if (same_name(n->payload->filename, file_name))
            return n->payload;
    return nullptr;
}

// Only x is compared, so y and z do not affect the choice. On equal distances the earlier object
// wins, and a miss is reported and gives null.
c_scene_mesh_object* c_scene_mesh::find_nearest_x(const mm_string& file_name, float x) const
{
    c_scene_mesh_object* nearest = nullptr;
    float nearest_distance = 0.0f;
    for (auto* n = objects.head(); n; n = n->next) {
        if (!same_name(n->payload->filename, file_name))
            continue;
        const float distance = fabsf(n->payload->transform.position.x - x);
        if (!nearest || distance < nearest_distance) {
            nearest = n->payload;
            nearest_distance = distance;
        }
    }
    if (!nearest)
        printf("c_scene_mesh: unable to find mesh %s\n", file_name.data());
    return nearest;
}

// The returned instance belongs to model_instances and lives until clear. Its draw items point at
// the model's buffers and textures, so it depends on the model staying loaded.
c_scene_mesh_model_instance* c_scene_mesh::add_model_instance(const c_scene_mesh_model* model,
                                                              const mm_transform& transform)
{
    assert(model && "c_scene_mesh::add_model_instance: pass the model of a mesh object (load_mmm never gives null)");
    c_scene_mesh_model_instance* instance = new c_scene_mesh_model_instance;
    instance->transform = transform;
    instance->visible = true;
    // The centre is a copy: code that later moves the transform must move it too, or culling tests
    // the old place.
    instance->centre = transform.position;
    // The sphere is centred on the model's origin and reaches the farthest corner its bounds could
    // have, so it covers the model however it is turned. Bounds of (-3, -1, 0) to (2, 2, 6) give a
    // reach of (3, 2, 6) and a radius of 7.
    const mm_vec3 reach = {larger_magnitude(model->bounds_min.x, model->bounds_max.x),
                           larger_magnitude(model->bounds_min.y, model->bounds_max.y),
                           larger_magnitude(model->bounds_min.z, model->bounds_max.z)};
    instance->radius = reach.length();
    // The renderers put the instance's transform in front of each item's.
    const mm_transform identity;
    // Only the lit and additive groups are carried over; parts of the other groups do not show in
    // a model instance.
    const uint32_t kinds[2] = {0, 3};
    mm_array<c_scene_draw_item>* lists[2] = {&instance->opaque, &instance->additive};
    for (int k = 0; k < 2; ++k) {
        const mm_owning_paged_array<c_scene_mesh_part>& parts = model->parts[kinds[k]];
        for (uint32_t i = 0; i < parts.count(); ++i) {
            const c_scene_mesh_part& part = *parts[i];
            *lists[k]->add() = {part.buffer, identity, part.diffuse, part.normal, part.alpha};
        }
    }
    model_instances.add(instance);
    return instance;
}

// Tests every instance in turn, without an octree. The pointers put in out are borrowed and end
// with clear.
void c_scene_mesh::collect_visible_model_instances(const mm_array<mm_plane>& planes,
                                                   mm_array<c_scene_mesh_model_instance*>& out) const
{
    for (uint32_t i = 0; i < model_instances.count(); ++i) {
        c_scene_mesh_model_instance* instance = model_instances[i];
        if (instance->visible && !sphere_outside(instance->centre, instance->radius, planes))
            *out.add() = instance;
    }
}

void c_scene_mesh::clear()
{
    // Taking the last one each time means no remaining entry has to move.
    while (buffers.count())
        buffers.remove_at(buffers.count() - 1);
    // The octrees go first: their items are what the objects' lists point to.
    for (octree& tree : groups)
        tree.clear();
    // Objects go before models because they point at them.
    objects.delete_all();
    models.delete_all();
    // The map still points at the models just deleted; left filled, it would make the next
    // load_mmm return a dead model instead of reading the file.
    m_models_by_name.clear();
    model_instances.delete_all();
}
