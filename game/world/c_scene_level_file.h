// The level file's binding helpers: the "scene" root, its sections and the
// lists of owned records that every section holds.
//
// A level file is root "scene" holding eleven section elements, each bound
// by its scene part; a missing section reads nothing. Lists follow the
// archive's pattern: the plural element is written even when empty, and
// reading appends one record per item element, in file order. Records are
// written by their serialize(archive, element) and made on reading by the
// caller's read_item(archive, element), which returns the new record.
// Main thread only.
#pragma once

#include "engine/core/mm_block_pool.h"
#include "engine/core/mm_list.h"
#include "engine/core/mm_paged_array.h"
#include "engine/files/mm_xml_archive.h"

class c_scene;
class mm_context;

// Records per block in the pools that keep a part's records read in bulk.
static const uint32_t C_SCENE_LEVEL_RECORD_BLOCK_SLOTS = 64;

// Writing: the new root element "scene" bound from scene. Reading: the
// "scene" root bound into scene, or nothing when the document has none.
void bind_level_root(mm_context* context, mm_xml_archive& archive, c_scene* scene);

// Writing: a new section element under the scene element. Reading: the
// section element, or null when the file has none (the part is skipped).
inline mm_xml_archive::node* bind_section(mm_xml_archive& archive, mm_xml_archive::node* scene_element,
                                          const char* name)
{
    return archive.bind_element(scene_element, name);
}

template <typename T, typename R>
void bind_object_list(mm_xml_archive& archive, mm_xml_archive::node* parent, const char* plural, const char* item,
                      mm_list<T*>& objects, R read_item)
{
    mm_xml_archive::node* list = archive.bind_element(parent, plural);
    if (!list)
        return;
    if (archive.is_writing()) {
        for (typename mm_list<T*>::node* n = objects.head(); n; n = n->next)
            n->payload->serialize(archive, archive.bind_element(list, item));
        return;
    }
    for (mm_xml_archive::node* e = mm_xml_archive::find_child(list, item); e; e = mm_xml_archive::find_next(e, item)) {
        mm_xml_archive::prefetch_ahead(e);
        objects.add(read_item(archive, e));
    }
}

template <typename T, typename R>
void bind_object_list(mm_xml_archive& archive, mm_xml_archive::node* parent, const char* plural, const char* item,
                      mm_paged_array<T*>& objects, R read_item)
{
    mm_xml_archive::node* list = archive.bind_element(parent, plural);
    if (!list)
        return;
    if (archive.is_writing()) {
        for (uint32_t i = 0; i < objects.count(); ++i)
            objects[i]->serialize(archive, archive.bind_element(list, item));
        return;
    }
    for (mm_xml_archive::node* e = mm_xml_archive::find_child(list, item); e; e = mm_xml_archive::find_next(e, item)) {
        mm_xml_archive::prefetch_ahead(e);
        objects.add(read_item(archive, e));
    }
}

// read_item for records without a reading constructor: a default record,
// then its serialize.
template <typename T>
T* read_default_then_bind(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    T* object = new T;
    object->serialize(archive, element);
    return object;
}

// read_item for records built by their reading constructor.
template <typename T>
T* read_by_constructor(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    return new T(archive, element);
}

// read_default_then_bind and read_by_constructor for records kept in their
// owner's blocks: each record is placed in pool (slots of T::slot_bytes()).
template <typename T>
auto read_default_into(mm_block_pool& pool)
{
    return [&pool](mm_xml_archive& archive, mm_xml_archive::node* element) {
        T* object = new (pool) T;
        object->serialize(archive, element);
        return object;
    };
}

template <typename T>
auto read_by_constructor_into(mm_block_pool& pool)
{
    return [&pool](mm_xml_archive& archive, mm_xml_archive::node* element) { return new (pool) T(archive, element); };
}
