/*
 * Connects a handle to its name in the sound device and plays it there into the handle's own
 * instance, while constructor and destructor enter it in and remove it from the live list.
 */
#include "game/world/audio/c_sound.h"

#include "game/world/audio/c_sound_live_list.h"

#include "engine/app/mm_context.h"

c_sound::c_sound() : m_live_node(c_sound_live_list<c_sound>::join(this))
{
}

c_sound::~c_sound()
{
    c_sound_live_list<c_sound>::leave(m_live_node);
}

const mm_list<c_sound*>& c_sound::live_sounds()
{
    return c_sound_live_list<c_sound>::list();
}

void c_sound::load(mm_context* context, mm_string name, bool looped_)
{
    sound_id = context->sound_device.find_or_add_name(name);
    looped = looped_;
}

void c_sound::play(mm_context* context)
{
    context->sound_device.play(&instance, sound_id, looped);
}
