/*
 * Creates, steps and frees a level's lifts, cranes and attached bodies, and lists their cables and
 * ropes for drawing. The add methods hand out records that stay owned by the lists, so a caller
 * fills them but must not delete them.
 */
#include "game/world/machinery/c_scene_machinery.h"

#include "game/world/c_scene_physics_box.h"

c_scene_machinery::~c_scene_machinery()
{
    attached_bodies.delete_all();
    cranes.delete_all();
    lifts.delete_all();
}

c_scene_lift* c_scene_machinery::add_lift()
{
    // Until it is filled, update leaves a new lift alone, since its target is null and its
    // velocity zero.
    c_scene_lift* lift = new c_scene_lift;
    lifts.add(lift);
    return lift;
}

c_scene_crane* c_scene_machinery::add_crane()
{
    c_scene_crane* crane = new c_scene_crane;
    cranes.add(crane);
    return crane;
}

c_scene_attached_body* c_scene_machinery::add_attached_body()
{
    c_scene_attached_body* attached = new c_scene_attached_body;
    attached_bodies.add(attached);
    return attached;
}

void c_scene_machinery::update(mm_context* context, c_scene_audio* audio, c_scene_noise* noise)
{
    // The next node is read after the record's update, so an update must not remove its own record
    // from the list.
    for (mm_list<c_scene_lift*>::node* n = lifts.head(); n; n = n->next)
        n->payload->update(context, audio);
    for (mm_list<c_scene_crane*>::node* n = cranes.head(); n; n = n->next)
        n->payload->update(context, noise);
    for (mm_list<c_scene_attached_body*>::node* n = attached_bodies.head(); n; n = n->next)
        n->payload->update();
}

void c_scene_machinery::collect_draw_items(mm_array<c_scene_draw_item>& out) const
{
    for (mm_list<c_scene_lift*>::node* n = lifts.head(); n; n = n->next) {
        // The cable corners are built from pulley positions, with no further offset to apply.
        const c_scene_lift* lift = n->payload;
        *out.add() = {lift->cables.buffer, mm_transform(), lift->cable_colour, lift->cable_normal, nullptr};
    }
    for (mm_list<c_scene_crane*>::node* n = cranes.head(); n; n = n->next) {
        // rope_body is read here, so it must be set before drawing.
        const c_scene_crane* crane = n->payload;
        *out.add() = {crane->rope.buffer, crane->rope_body->transform, crane->rope_colour, crane->rope_normal, nullptr};
    }
}

void c_scene_machinery::clear()
{
    lifts.delete_all();
    cranes.delete_all();
    attached_bodies.delete_all();
}
