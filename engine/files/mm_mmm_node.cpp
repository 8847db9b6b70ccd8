/*
 * Binds one node in file order. The name varies in length, so flags has no fixed offset.
 */
#include "engine/files/mm_mmm_node.h"

#include "engine/files/mm_binary.h"

void mm_mmm_node::parse(mm_binary& stream)
{
    stream.parse_value(mesh_index);
    stream.parse_value(material_index);
    stream.parse_value(transform);
    stream.parse_value(bounds_min);
    stream.parse_value(bounds_max);
    stream.parse_string(name);
    stream.parse_value(flags);
}
