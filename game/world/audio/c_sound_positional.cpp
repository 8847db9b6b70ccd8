/*
 * Plays a sound at a place by turning its x and y offset from the listener into pan and volume, as
 * fractions of the range set by load. play_at settles both before it touches the device, so an
 * inaudible call leaves the handle's current sound alone.
 */
#include "game/world/audio/c_sound_positional.h"

#include "game/world/audio/c_sound_live_list.h"

#include "sound/interfaces/ISound.h"
#include "engine/app/mm_context.h"

namespace {

float clamp_unit(float d)
{
    return d < 0.0f ? 0.0f : d > 1.0f ? 1.0f : d;
}

} // namespace

c_sound_positional::c_sound_positional() : m_live_node(c_sound_live_list<c_sound_positional>::join(this))
{
}

c_sound_positional::~c_sound_positional()
{
    c_sound_live_list<c_sound_positional>::leave(m_live_node);
}

const mm_list<c_sound_positional*>& c_sound_positional::live_sounds()
{
    return c_sound_live_list<c_sound_positional>::list();
}

void c_sound_positional::load(mm_context* context, mm_string name, float range_)
{
    sound_id = context->sound_device.find_or_add_name(name);
    range = range_;
}

void c_sound_positional::play(mm_context* context)
{
    context->sound_device.play(&instance, sound_id, false);
}

void c_sound_positional::play_at(mm_context* context, float listener_x, float listener_y, const mm_vec3* position)
{
    // The range divides the offsets below, so it must be positive.
    if (!sound_id || !(range > 0.0f))
        return;
    float pan;
    float gain_x;
    if (position->x > listener_x) {
        // With range 10 and a sound 4 units to the greater x, d is 0.4, pan -0.2 and gain_x 0.6.
        float d = clamp_unit((position->x - listener_x) / range);
        pan = -0.5f * d;
        gain_x = 1.0f - d;
    } else {
        float d = clamp_unit((listener_x - position->x) / range);
        pan = 0.5f * d;
        gain_x = 1.0f - d;
    }
    float dy = position->y > listener_y ? (position->y - listener_y) / range : (listener_y - position->y) / range;
    float gain_y = 1.0f - clamp_unit(dy);
    // Written so that a position or listener that is not a number plays
    // nothing either.
    if (!(gain_x > 0.01f) || !(gain_y > 0.01f))
        return;
    // The axis with the larger offset sets the volume.
    float volume = gain_x < gain_y ? gain_x : gain_y;
    context->sound_device.play(&instance, sound_id, false);
    // Applied after play, which puts a new sound into the instance or may leave it empty.
    if (instance.sound) {
        instance.sound->setPan(pan);
        instance.sound->setVolume(volume);
    }
}
