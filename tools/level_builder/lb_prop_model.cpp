/*
 * Builds an XML model document element by element and saves it: one material, one textured quad,
 * one node showing it and one clip turning that node. The sections refer to each other by position
 * (graphic to material 0, node to graphic 0, track to node 0), so adding or reordering elements
 * means changing those indices too. Success is judged by reading the saved file back.
 */
#include "tools/level_builder/lb_prop_model.h"

#include "engine/files/mm_file_system.h"
#include "engine/math/mm_transform_angle.h"
#include "engine/math/mm_vec2.h"
#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdio>

const char* const LB_PROP_MODEL = "models/props/lamp.xml";

namespace {

typedef mm_xml_archive::node node;

// Writes a planar transform as one child element; the node's rest pose and the clip's keys share
// it. frame is gone on return, so this relies on the bind call taking the values at once, not at
// save().
void write_angle(mm_xml_archive& archive, node* element, const char* name, float x, float y, float angle)
{
    mm_transform_angle frame;
    frame.position = {x, y, 0.0f};
    frame.angle = angle;
    archive.bind_transform_angle(element, name, &frame);
}

} // namespace

bool lb_write_prop_model(mm_file_system& files, const char* texture)
{
    mm_xml_archive archive(true);

    node* material = archive.bind_element(archive.bind_root("materials"), "material");
    mm_string texture_name(texture);
    archive.bind_string(material, "texture_file_name", &texture_name);

    // The lamp hangs below its node: a quad from (-0.5, -1) to (0.5, 0).
    node* graphic = archive.bind_element(archive.bind_root("graphics"), "graphic");
    mm_string graphic_name("lamp");
    uint16_t material_index = 0;
    archive.bind_string(graphic, "name", &graphic_name);
    archive.bind_u16(graphic, "material_index", &material_index);
    const char* const corners[4] = {"v0", "v1", "v2", "v3"};
    const char* const coords[4] = {"t0", "t1", "t2", "t3"};
    const mm_vec2 unit[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int k = 0; k < 4; ++k) {
        // Moves the unit square half a unit left and one down: (0, 0) becomes (-0.5, -1) and (1,
        // 1) becomes (0.5, 0). The node's origin is then the middle of the top edge, the point the
        // lamp swings about.
        mm_vec3 corner = {unit[k].x - 0.5f, unit[k].y - 1.0f, 0.0f};
        mm_vec2 coord = unit[k];
        archive.bind_vec3(graphic, corners[k], &corner);
        archive.bind_vec2(graphic, coords[k], &coord);
    }

    node* lamp = archive.bind_element(archive.bind_root("nodes"), "node");
    mm_string node_name("lamp");
    uint16_t graphic_index = 0;
    // -1 marks a node without a parent, which is why this index is signed while the others are
    // not.
    int16_t parent_index = -1;
    archive.bind_string(lamp, "name", &node_name);
    write_angle(archive, lamp, "transform", 0.0f, 0.0f, 0.0f);
    archive.bind_u16(lamp, "graphic_index", &graphic_index);
    archive.bind_s16(lamp, "parent_index", &parent_index);
    archive.bind_element(lamp, "children");

    // One swing out and back over 100 frames.
    node* clip = archive.bind_element(archive.bind_root("graphs"), "graph");
    mm_string clip_name("idle_01");
    uint16_t pose_index = 0;
    archive.bind_string(clip, "name", &clip_name);
    archive.bind_u16(clip, "pose_index", &pose_index);
    node* track = archive.bind_element(archive.bind_element(clip, "transforms"), "graph");
    uint16_t node_index = 0;
    archive.bind_u16(track, "node_index", &node_index);
    node* values = archive.bind_element(track, "values");
    const struct {
        uint16_t frame;
        float angle;
    } keys[] = {{0, -0.3f}, {50, 0.3f}, {100, -0.3f}};
    // The first and last keys hold the same angle, so the clip can repeat without a jump.
    for (const auto& key : keys) {
        node* value = archive.bind_element(values, "value");
        uint16_t frame = key.frame;
        archive.bind_u16(value, "index", &frame);
        write_angle(archive, value, "value", 0.0f, 0.0f, key.angle);
    }
    archive.bind_element(clip, "graphics");

    const mm_string path(LB_PROP_MODEL);
    files.create_directories(mm_file_system::ROOT_CONTENT_FOLDER, path);
    archive.save(&files, mm_file_system::ROOT_CONTENT_FOLDER, path);
    mm_string written;
    // save() is called without looking at a result, so the check is a read back; an empty file
    // counts as a failure too.
    if (!files.read_text(mm_file_system::ROOT_CONTENT_FOLDER, path, written) || !written.length()) {
        printf("mm_level_builder: cannot write %s\n", path.data());
        return false;
    }
    return true;
}
