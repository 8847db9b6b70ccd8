// mm_sound_instance: one owned reference to a playing sound of the sound
// engine, or none.
//
// The instance holds the one reference the engine handed out for a tracked
// play; release (and the destructor) stops the sound and drops it. A sound
// that finished playing stays held until then. Held by value in the sound
// handles and in the sound device's loop slots; not copied. Main thread only.
#pragma once

namespace snd {
class ISound;
}

struct mm_sound_instance {
    mm_sound_instance() = default;
    ~mm_sound_instance() { release(); }
    mm_sound_instance(const mm_sound_instance&) = delete;
    mm_sound_instance& operator=(const mm_sound_instance&) = delete;

    // Stops and drops the sound, if any; the instance is empty afterwards.
    void release();

    snd::ISound* sound = nullptr;
};
