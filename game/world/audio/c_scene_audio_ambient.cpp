/*
 * Turns the listener's x and y into the volume and pan of one looping sound, using an inner and an
 * outer box. Boxes read from an archive are widened first, so the fade on x and y has some width.
 * update compares the new volume with the one it stored last time to decide when the loop starts,
 * changes or stops.
 */
#include "game/world/audio/c_scene_audio_ambient.h"

#include "sound/interfaces/ISound.h"
#include "engine/app/mm_context.h"

#include <algorithm>

c_scene_audio_ambient::c_scene_audio_ambient(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    serialize(archive, element);
    const float margin = 0.4f;
    // With inner_min.x = 2, a stored 1.8 becomes 1.6, while a stored 0 stays. The z sides get no
    // margin, since update ignores z.
    outer_min.x = std::min(outer_min.x, inner_min.x - margin);
    outer_min.y = std::min(outer_min.y, inner_min.y - margin);
    outer_min.z = std::min(outer_min.z, inner_min.z);
    outer_max.x = std::max(outer_max.x, inner_max.x + margin);
    outer_max.y = std::max(outer_max.y, inner_max.y + margin);
    outer_max.z = std::max(outer_max.z, inner_max.z);
}

void c_scene_audio_ambient::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    archive.bind_string(element, "file_name", &file_name);
    archive.bind_vec3(element, "inner_min", &inner_min);
    archive.bind_vec3(element, "inner_max", &inner_max);
    archive.bind_vec3(element, "outer_min", &outer_min);
    archive.bind_vec3(element, "outer_max", &outer_max);
}

namespace {

// How far (0..1) the listener has gone from the inner edge toward the outer
// one; a side without width is silent beyond its edge.
float fall_off(float beyond, float width)
{
    // Avoids dividing by zero; the negated test also catches a width that is not a number.
    if (!(width > 0.0f))
        return 1.0f;
    float d = beyond / width;
    return d < 0.0f ? 0.0f : d > 1.0f ? 1.0f : d;
}

} // namespace

void c_scene_audio_ambient::update(mm_context* context, float listener_x, float listener_y)
{
    // A muted emitter keeps this 0, so it is released below just like one out of range.
    float target = 0.0f;
    float pan = 0.0f;
    if (!muted) {
        float gain_x = 1.0f;
        if (listener_x < inner_min.x) {
            // With the inner edge at 10, the outer at 0 and the listener at 4, d is 0.6, giving
            // pan -0.3 and gain 0.4.
            float d = fall_off(inner_min.x - listener_x, inner_min.x - outer_min.x);
            pan = -0.5f * d;
            gain_x = 1.0f - d;
        } else if (listener_x > inner_max.x) {
            float d = fall_off(listener_x - inner_max.x, outer_max.x - inner_max.x);
            pan = 0.5f * d;
            gain_x = 1.0f - d;
        } else if (!(listener_x >= inner_min.x && listener_x <= inner_max.x)) {
            gain_x = 0.0f; // a box or listener that is not a number is silent
        }
        float gain_y = 1.0f;
        if (listener_y < inner_min.y)
            gain_y = 1.0f - fall_off(inner_min.y - listener_y, inner_min.y - outer_min.y);
        else if (listener_y > inner_max.y)
            gain_y = 1.0f - fall_off(listener_y - inner_max.y, outer_max.y - inner_max.y);
        else if (!(listener_y >= inner_min.y && listener_y <= inner_max.y))
            gain_y = 0.0f;
        // The quieter axis decides: gains of 0.4 and 0.7 give 0.4, not their product.
        target = std::min(gain_x, gain_y);
    }

    mm_sound_device& device = context->sound_device;
    if (target > 0.0f) {
        if (volume == 0.0f) {
            // A new audible period starts the loop from its beginning.
            device.remove_loop(&loop_slot);
            // The previous cell was removed just above, so the emitter has at most one in the
            // device's list.
            loop_slot = device.start_loop(device.find_or_add_name(file_name));
        }
        if (loop_slot && loop_slot->sound) {
            loop_slot->sound->setVolume(target);
            loop_slot->sound->setPan(pan);
        }
    } else if (volume > 0.0f && loop_slot && loop_slot->sound) {
        // Drops the sound but keeps loop_slot, which the next start removes.
        loop_slot->release();
    }
    // Stored last, because both branches above need the previous volume to detect a change.
    volume = target;
}
