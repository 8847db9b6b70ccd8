#include "game/world/audio/c_sound.h"

#include "engine/app/mm_context.h"

namespace {

// Built on first use, so a handle of static storage outlives no list.
mm_list<c_sound*>& live_list()
{
    static mm_list<c_sound*> list;
    return list;
}

} // namespace

c_sound::c_sound()
{
    live_list().add(this);
    m_live_node = live_list().tail();
}

c_sound::~c_sound()
{
    live_list().remove_at(m_live_node);
}

const mm_list<c_sound*>& c_sound::live_sounds()
{
    return live_list();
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
