// While it lives, every engine context made starts its sound device without
// an engine, so tests never open the audio device. The factory in use before
// comes back at the end.
#pragma once

#include "engine/audio/mm_sound_device.h"

class mm_silent_sound {
public:
    mm_silent_sound() : m_saved(mm_sound_device_get_engine_factory())
    {
        mm_sound_device_set_engine_factory(mm_sound_engine_none);
    }
    ~mm_silent_sound() { mm_sound_device_set_engine_factory(m_saved); }
    mm_silent_sound(const mm_silent_sound&) = delete;
    mm_silent_sound& operator=(const mm_silent_sound&) = delete;

private:
    mm_sound_engine_factory m_saved;
};
