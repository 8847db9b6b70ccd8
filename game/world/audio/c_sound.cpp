#include "game/world/audio/c_sound.h"

#include "engine/app/mm_context.h"

void c_sound::load(mm_context* context, mm_string name, bool looped_)
{
    sound_id = context->sound_device.find_or_add_name(name);
    looped = looped_;
}

void c_sound::play(mm_context* context)
{
    context->sound_device.play(&instance, sound_id, looped);
}
