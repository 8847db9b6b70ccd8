#include "c_scene_physics.h"

#include "c_scene_level_file.h"

void c_scene_physics::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    mm_list<c_scene_physics_box*>::node* last = boxes.tail();
    bind_object_list(archive, element, "boxes", "box", boxes, read_default_then_bind<c_scene_physics_box>);
    if (archive.is_writing())
        return;
    for (mm_list<c_scene_physics_box*>::node* n = last ? last->next : boxes.head(); n; n = n->next)
        create_body(n->payload);
}

void c_scene_physics::create_body(c_scene_physics_box*)
{
    // The dynamics world is not built yet: boxes stay plain records.
}

void c_scene_physics::clear_boxes()
{
    boxes.delete_all();
}
