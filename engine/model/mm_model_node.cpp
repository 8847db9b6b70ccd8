/*
 * Reads one node's own data and leaves its links as plain indices, to be resolved once the other
 * nodes exist.
 */
#include "engine/model/mm_model_node.h"

mm_model_node::mm_model_node(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "name", &name);
    archive.bind_transform_angle(element, "transform", &transform);
    // mm_model_pose::apply flips z the same way, so node frames and posed frames agree in depth.
    transform.position.z = -transform.position.z;
    archive.bind_u16(element, "graphic_index", &graphic_index);
    archive.bind_s16(element, "parent_index", &parent_index);
    mm_xml_archive::node* list = archive.bind_element(element, "children");
    for (mm_xml_archive::node* item = mm_xml_archive::find_child(list, "index"); item;
         item = mm_xml_archive::find_next(item, "index")) {
        uint16_t index = 0;
        archive.bind_u16(item, "value", &index);
        child_indices.add(index);
    }
}
