/*
 * Loads a mesh file into three owned lists, or writes them out, through one parse routine for both
 * directions. load empties the record and hands a reading stream to parse, which checks the
 * version, fills the lists, tests the stream for failure and only then filters the nodes against
 * the finished mesh and material lists.
 */
#include "engine/files/mm_format_mmm.h"

#include "engine/files/mm_binary.h"
#include "engine/files/mm_file_system.h"

#include <cstdio>

bool mm_format_mmm::load(mm_file_system& files, const mm_string& path)
{
    clear();
    file_name = path;
    mm_byte_buffer bytes;
    if (!files.read(mm_file_system::ROOT_CONTENT, path, bytes))
        return false;
    mm_binary stream(bytes, false);
    return parse(stream);
}

bool mm_format_mmm::parse(mm_binary& stream)
{
    bool reading = !stream.is_writing();
    // A write sends this constant; a read replaces it with the file's number, and anything but 10
    // is refused before a list is touched.
    int32_t version = VERSION;
    stream.parse_value(version);
    if (reading && version != VERSION) {
        printf("mm_format_mmm : %s version is too old\n", file_name.data());
        clear();
        return false;
    }
    stream.parse_container_of_objects(meshes);
    stream.parse_container_of_objects(materials);
    stream.parse_container_of_objects(nodes);
    stream.parse_value(bounds_min);
    stream.parse_value(bounds_max);
    if (!reading)
        return true;
    if (stream.failed()) {
        printf("mm_format_mmm : %s is corrupt\n", file_name.data());
        clear();
        return false;
    }
    drop_nodes_out_of_range();
    return true;
}

void mm_format_mmm::clear()
{
    meshes.delete_all();
    materials.delete_all();
    nodes.delete_all();
    bounds_min = mm_vec3();
    bounds_max = mm_vec3();
}

void mm_format_mmm::drop_nodes_out_of_range()
{
    // i advances only past a kept node. After a deletion another node holds slot i, or the count
    // has shrunk to i, so the same index is tested again.
    uint32_t i = 0;
    while (i < nodes.count()) {
        const mm_mmm_node& node = *nodes[i];
        bool mesh_ok = node.mesh_index >= 0 && uint32_t(node.mesh_index) < meshes.count();
        bool material_ok = node.material_index >= 0 && uint32_t(node.material_index) < materials.count();
        if (mesh_ok && material_ok) {
            ++i;
            continue;
        }
        printf("mm_format_mmm : %s node \"%s\" dropped, mesh %d or material %d is out of range\n", file_name.data(),
               node.name.data(), int(node.mesh_index), int(node.material_index));
        nodes.delete_at(i);
    }
}
