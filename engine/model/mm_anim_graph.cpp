/*
 * Reads a model's animations and plays them onto an instance's node states. Construction stores
 * only indices; link must then run to resolve them to nodes, graphics and a base pose before apply
 * can use them. For a frame, apply or apply_additive samples each transform track through
 * get_delta, writes or adds the result to the state at the track's node_index, and then runs the
 * graphic tracks. Because of that indexing, node_states must be in the same order as the model's
 * node list.
 */
#include "engine/model/mm_anim_graph.h"

#include "engine/model/mm_model_graphic.h"
#include "engine/model/mm_model_node.h"
#include "engine/model/mm_model_node_instance.h"
#include "engine/model/mm_model_pose.h"

mm_anim_graph::mm_anim_graph(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_u16(element, "node_index", &node_index);
    mm_xml_archive::node* list = archive.bind_element(element, "values");
    for (mm_xml_archive::node* item = mm_xml_archive::find_child(list, "value"); item;
         item = mm_xml_archive::find_next(item, "value")) {
        uint16_t frame = 0;
        mm_transform_angle transform;
        archive.bind_u16(item, "index", &frame);
        archive.bind_transform_angle(item, "value", &transform);
        m_values.insert(frame, transform);
    }
}

bool mm_anim_graph::get_delta(uint16_t frame, mm_vec3* position, float* angle) const
{
    const uint32_t count = m_values.count();
    if (!count)
        return false;
    // A null result means frame lies beyond the last key, so the first key is next; the floor
    // search below wraps the other way, to the last key. The count check above keeps both
    // fallbacks inside the array.
    const auto* next = m_values.find_ceiling(frame);
    if (!next)
        next = &m_values[0];
    const auto* previous = m_values.find_floor(frame);
    if (!previous)
        previous = &m_values[count - 1];
    // True on an exact key and on a track with a single key. It must come before the division, as
    // span would be 0.
    if (next->key == previous->key) {
        *position = previous->value.position;
        *angle = previous->value.angle;
        return true;
    }
    // Both spans as unsigned 16-bit numbers: past either end they wrap round
    // through frame 65535.
    const uint16_t done = uint16_t(frame - previous->key);
    const uint16_t span = uint16_t(next->key - previous->key);
    // With keys at 10 and 30, frame 20 gives 10 / 20 = 0.5. Frame 40 lies after the last key: done
    // is 10, span is 10 - 30 wrapped to 65516, and t is about 0.00015, so the value has barely
    // left key 30.
    const float t = float(done) / float(span);
    *position = previous->value.position + (next->value.position - previous->value.position) * t;
    *angle = previous->value.angle + (next->value.angle - previous->value.angle) * t;
    return true;
}

mm_anim_graphic_track::mm_anim_graphic_track(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_u16(element, "node_index", &node_index);
    mm_xml_archive::node* list = archive.bind_element(element, "values");
    for (mm_xml_archive::node* item = mm_xml_archive::find_child(list, "value"); item;
         item = mm_xml_archive::find_next(item, "value")) {
        // A value without an object adds no key, so the graphic of the key before it stays
        // current.
        mm_xml_archive::node* object = archive.bind_element(item, "object");
        if (!object)
            continue;
        uint16_t frame = 0;
        mm_anim_graphic_key key = {0, nullptr};
        archive.bind_u16(item, "index", &frame);
        archive.bind_u16(object, "graphic_index", &key.graphic_index);
        keys.insert(frame, key);
    }
}

mm_anim::mm_anim(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "name", &name);
    archive.bind_u16(element, "pose_index", &pose_index);
    mm_xml_archive::node* list = archive.bind_element(element, "transforms");
    for (mm_xml_archive::node* item = mm_xml_archive::find_child(list, "graph"); item;
         item = mm_xml_archive::find_next(item, "graph"))
        transform_tracks.add(new mm_anim_graph(archive, item));
    list = archive.bind_element(element, "graphics");
    for (mm_xml_archive::node* item = mm_xml_archive::find_child(list, "graph"); item;
         item = mm_xml_archive::find_next(item, "graph"))
        graphic_tracks.add(new mm_anim_graphic_track(archive, item));
}

void mm_anim::link(mm_paged_array<mm_model_node*>& nodes, mm_paged_array<mm_model_graphic*>& graphics,
                   mm_paged_array<mm_model_pose*>& poses)
{
    if (pose_index >= poses.count())
        pose_index = 0;
    pose = poses.count() ? poses[pose_index] : nullptr;
    for (uint32_t i = 0; i < transform_tracks.count(); ++i) {
        mm_anim_graph* track = transform_tracks[i];
        track->node = track->node_index < nodes.count() ? nodes[track->node_index] : nullptr;
        // base is a copy, so later changes to the pose do not reach it; mm_model::scale_positions
        // scales it separately.
        track->base = pose ? pose->find_transform(track->node) : mm_transform_angle();
    }
    for (uint32_t i = 0; i < graphic_tracks.count(); ++i) {
        mm_anim_graphic_track* track = graphic_tracks[i];
        track->node = track->node_index < nodes.count() ? nodes[track->node_index] : nullptr;
        for (uint32_t k = 0; k < track->keys.count(); ++k) {
            mm_anim_graphic_key& key = track->keys[k].value;
            key.graphic = key.graphic_index < graphics.count() ? graphics[key.graphic_index] : nullptr;
        }
    }
}

void mm_anim::apply(uint16_t frame, mm_paged_array<mm_model_node_instance*>& node_states) const
{
    for (uint32_t i = 0; i < transform_tracks.count(); ++i) {
        const mm_anim_graph* track = transform_tracks[i];
        if (track->node_index >= node_states.count())
            continue;
        mm_vec3 position;
        float angle = 0.0f;
        if (!track->get_delta(frame, &position, &angle))
            continue;
        mm_model_node_instance* state = node_states[track->node_index];
        // Depth comes from the pose alone: tracks move nodes within their layer.
        const float z = state->position.z;
        // Overwrites the state, so of two tracks on one node the later wins. A base x of 10 and a
        // track x of 3 give 13, whatever x was before.
        state->position = position + track->base.position;
        state->angle = angle + track->base.angle;
        state->position.z = z;
    }
    apply_graphics(frame, node_states);
}

void mm_anim::apply_additive(uint16_t frame, mm_paged_array<mm_model_node_instance*>& node_states) const
{
    for (uint32_t i = 0; i < transform_tracks.count(); ++i) {
        const mm_anim_graph* track = transform_tracks[i];
        if (track->node_index >= node_states.count())
            continue;
        mm_vec3 position;
        float angle = 0.0f;
        if (!track->get_delta(frame, &position, &angle))
            continue;
        mm_model_node_instance* state = node_states[track->node_index];
        // Builds on what the state already holds: repeated calls accumulate, in z too, which apply
        // does not reset.
        state->position = state->position + position;
        state->angle += angle;
    }
    apply_graphics(frame, node_states);
}

void mm_anim::apply_graphics(uint16_t frame, mm_paged_array<mm_model_node_instance*>& node_states) const
{
    for (uint32_t i = 0; i < graphic_tracks.count(); ++i) {
        const mm_anim_graphic_track* track = graphic_tracks[i];
        if (track->node_index >= node_states.count())
            continue;
        // Graphic tracks do not wrap: before the first key there is no floor, and the node keeps
        // the graphic it had.
        if (const auto* key = track->keys.find_floor(frame))
            node_states[track->node_index]->graphic = key->value.graphic;
    }
}
