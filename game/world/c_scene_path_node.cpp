#include "c_scene_path_node.h"

#include <cmath>

namespace {

void update_geometry(c_scene_path_link& link, const c_scene_path_node& source)
{
    mm_vec3 d = link.target->position - source.position;
    link.length = sqrtf(d.x * d.x + d.y * d.y) + fabsf(0.1f * d.z);
    float size = d.length();
    link.direction = size > 0.0f ? d * (1.0f / size) : mm_vec3{1.0f, 0.0f, 0.0f};
    float v = link.direction.y;
    link.kind = fabsf(v) > 0.95f ? 3 : v > 0.5f ? 1 : v < -0.5f ? 2 : 0;
}

bool has_other_link_of_kind(const c_scene_path_node& node, const c_scene_path_link* other, int32_t kind_a,
                            int32_t kind_b)
{
    for (uint32_t i = 0; i < node.links.count(); ++i) {
        const c_scene_path_link& link = node.links[i];
        if (&link != other && (link.kind == kind_a || link.kind == kind_b))
            return true;
    }
    return false;
}

} // namespace

void c_scene_path_node::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_list(element, "links", "link", &links,
                      [](mm_xml_archive& a, mm_xml_archive::node* e, c_scene_path_link& link) { link.serialize(a, e); });
    archive.bind_vec3(element, "position", &position);
    archive.bind_string(element, "name", &name);
    archive.bind_int(element, "cover_type", &cover_type);
}

void c_scene_path_node::update_links()
{
    for (uint32_t i = 0; i < links.count(); ++i) {
        c_scene_path_link& link = links[i];
        update_geometry(link, *this);
        update_geometry(*link.opposite, *link.target);
    }
}

void c_scene_path_node::classify_ladders()
{
    for (uint32_t i = 0; i < links.count(); ++i) {
        c_scene_path_link& link = links[i];
        if (link.kind != 3)
            continue;
        if (link.direction.y > 0.0f) {
            if (has_other_link_of_kind(*link.target, link.opposite, 3, 4))
                continue;
        } else if (has_other_link_of_kind(*this, &link, 3, 3)) {
            continue;
        }
        if (link.target->links.count())
            link.kind = 4;
    }
}
