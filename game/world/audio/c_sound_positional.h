// c_sound_positional: a sound handle with an audible range, for sounds that
// happen at a place in the world.
//
// play_at derives volume and pan from the horizontal offset (x and y; z is
// not used) between the sound and the listener over the range, and plays
// nothing when the listener is out of range. A sound at greater x than the
// listener pans negative (to the right), at most half-way at the range's
// edge. Ownership and lifetime as c_sound; every live handle is in the
// program-wide list live_sounds(), as c_sound's are in theirs. Main thread
// only.
#pragma once

#include "engine/audio/mm_sound_instance.h"
#include "engine/core/mm_list.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"

class mm_context;

struct c_sound_positional {
    c_sound_positional();
    ~c_sound_positional();
    c_sound_positional(const c_sound_positional&) = delete;
    c_sound_positional& operator=(const c_sound_positional&) = delete;

    static const mm_list<c_sound_positional*>& live_sounds();

    void load(mm_context* context, mm_string name, float range);
    // At the engine's defaults: full volume, centred.
    void play(mm_context* context);
    // Plays only when the volume is above 0.01, the handle has an id and the
    // range is above 0; otherwise a sound already playing goes on.
    void play_at(mm_context* context, float listener_x, float listener_y, const mm_vec3* position);

    const mm_string* sound_id = nullptr;
    mm_sound_instance instance;
    float range = 0.0f;

private:
    mm_list_node<c_sound_positional*>* m_live_node;
};
