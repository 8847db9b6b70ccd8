// c_sound: a plain sound handle with a loop flag, for interface cues,
// thunder and the mood loops.
//
// Loaded once with a file name (registered in the context's sound device;
// the handle keeps the entry as its id, without owning it) and played any
// number of times; each play stops the sound the handle held before. The
// handle owns at most one playing sound, stopped and dropped when it is
// destroyed, which must happen before the sound device's end.
//
// Every live handle is in the program-wide list live_sounds(), from its
// construction to its destruction; handles are neither copied nor moved, so
// the list's entries stay the handles' addresses. Main thread only.
#pragma once

#include "engine/audio/mm_sound_instance.h"
#include "engine/core/mm_list.h"
#include "engine/core/mm_string.h"

class mm_context;

struct c_sound {
    c_sound();
    ~c_sound();
    c_sound(const c_sound&) = delete;
    c_sound& operator=(const c_sound&) = delete;

    static const mm_list<c_sound*>& live_sounds();

    void load(mm_context* context, mm_string name, bool looped);
    // Plays nothing while the handle has no id.
    void play(mm_context* context);

    const mm_string* sound_id = nullptr;
    mm_sound_instance instance;
    bool looped = false;

private:
    mm_list_node<c_sound*>* m_live_node;
};
