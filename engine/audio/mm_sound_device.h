// mm_sound_device: the game's one holder of the sound engine.
//
// A member of the engine context, made before the window and destroyed with
// the context. It owns the engine's one reference (null when no engine could
// start: then nothing plays and everything else works as usual), the list of
// registered sound file names (the address of an entry is that sound's id
// everywhere in the game, valid until remove_name or the device's end) and
// the looping-sound slots that the ambient emitters start (the device owns
// the cells; an emitter keeps a pointer to its own). Every sound the game
// plays is a tracked 2D sound read from "data/rom/" (make_path). listener_position is
// the last listener the scene's audio gave the engine.
//
// The engine the default constructor starts comes from a process-wide
// factory: the program's creates the real engine; tests install one that
// gives none (or a fake) so that no test context opens the audio device.
//
// Main thread only; the engine's own worker updates the sounds.
#pragma once

#include "engine/core/mm_list.h"
#include "engine/audio/mm_sound_instance.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"

namespace snd {
class ISoundEngine;
}

typedef snd::ISoundEngine* (*mm_sound_engine_factory)();

// createSoundEngineDevice with automatic driver choice, options 0x3D
// (worker thread, plugins, 3D buffers, debugger and standard output).
snd::ISoundEngine* mm_sound_engine_default();
// No engine: the game runs silent.
snd::ISoundEngine* mm_sound_engine_none();
mm_sound_engine_factory mm_sound_device_get_engine_factory();
// Null restores mm_sound_engine_default.
void mm_sound_device_set_engine_factory(mm_sound_engine_factory factory);

class mm_sound_device {
public:
    // The engine from the process-wide factory.
    mm_sound_device();
    // Takes over the caller's reference of engine, which may be null.
    explicit mm_sound_device(snd::ISoundEngine* engine);
    // Stops every sound, deletes the loop slots and the names, drops the
    // engine.
    ~mm_sound_device();
    mm_sound_device(const mm_sound_device&) = delete;
    mm_sound_device& operator=(const mm_sound_device&) = delete;

    // The id of name: its entry, added at the tail when no entry has the
    // same bytes.
    mm_string* find_or_add_name(mm_string name);
    // Deletes the entry; an id not in the list changes nothing.
    void remove_name(const mm_string* id);
    // The full path the program plays name from (mm_platform_get_sound_path):
    // "data/rom/" followed by name, beside the executable in the
    // executable-relative program; "" when it does not fit.
    static mm_string make_path(const mm_string& name);

    // Releases what instance holds, then plays the id's file into it (empty
    // when nothing can be played). A null id plays nothing.
    void play(mm_sound_instance* instance, const mm_string* id, bool looped);
    // A new loop slot, always; its sound loops at volume 0 when the file
    // plays.
    mm_sound_instance* start_loop(const mm_string* id);
    // Deletes the slot *slot points at (its sound stopped and dropped) and
    // clears *slot; a slot not in the list leaves both as they are.
    void remove_loop(mm_sound_instance** slot);
    // Deletes every loop slot, their sounds stopped and dropped.
    void remove_all_loops();

    snd::ISoundEngine* engine;
    mm_list<mm_string> sound_names;
    mm_owning_list<mm_sound_instance> loop_slots;
    mm_vec3 listener_position;
};
