/*
 * Reads a list of node frames and copies them onto an instance's states on request. Entries
 * address states by index in apply, but model nodes by pointer in find_transform, which therefore
 * finds nothing until the entries are linked.
 */
#include "engine/model/mm_model_pose.h"

#include "engine/model/mm_model_node_instance.h"

#include <cstdio>

mm_model_pose::mm_model_pose(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "name", &name);
    mm_xml_archive::node* list = archive.bind_element(element, "transforms");
    for (mm_xml_archive::node* item = mm_xml_archive::find_child(list, "transform"); item;
         item = mm_xml_archive::find_next(item, "transform")) {
        mm_model_pose_entry* entry = new mm_model_pose_entry;
        archive.bind_u16(item, "node_index", &entry->node_index);
        archive.bind_transform_angle(item, "transform", &entry->transform);
        entries.add(entry);
    }
}

// Nodes without an entry keep their current frame. If two entries name the same node, the later
// one wins here, while find_transform returns the earlier.
void mm_model_pose::apply(mm_paged_array<mm_model_node_instance*>& node_states) const
{
    for (uint32_t i = 0; i < entries.count(); ++i) {
        const mm_model_pose_entry* entry = entries[i];
        if (entry->node_index >= node_states.count()) {
            printf("anim: pose contains invalid node index");
            continue;
        }
        mm_model_node_instance* state = node_states[entry->node_index];
        state->position = entry->transform.position;
        // Negated on the state's copy, so the entry stays as read and the pose can be applied any
        // number of times.
        state->position.z = -state->position.z;
        state->angle = entry->transform.angle;
    }
}

// The z returned is the one read from the file: an entry with z = 2 gives 2 here, though apply
// stores -2 in the state.
mm_transform_angle mm_model_pose::find_transform(const mm_model_node* node) const
{
    // Entries whose index was out of range have no node and match nothing.
    if (node) {
        for (uint32_t i = 0; i < entries.count(); ++i) {
            if (entries[i]->node == node)
                return entries[i]->transform;
        }
    }
    return mm_transform_angle();
}
