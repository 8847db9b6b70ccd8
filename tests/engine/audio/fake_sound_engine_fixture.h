// A recording stand-in for the sound engine, for the world's tests: every
// call the game makes is logged in order, every sound keeps its state after
// it is deleted, and the engine and its sounds are counted while alive.
//
// The log must outlive the engine (declare it before the context that owns
// the engine). Sounds are numbered from 1 in the order they were made; log
// lines read "play <path> looped=<0|1> paused=<0|1> -> <n|null>",
// "sound <n> setVolume <v>", "sound <n> setPan <p>", "sound <n> setPaused
// <0|1>", "sound <n> stop", "sound <n> grab", "sound <n> drop",
// "stopAllSounds", "setListenerPosition <x> <y> <z>" and "engine deleted".
#pragma once

#include "sound/interfaces/ISoundEngine.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

struct fake_sound_state {
    std::string path;
    bool looped = false;
    bool paused = false;
    bool stopped = false;
    float volume = 1.0f;
    float pan = 0.0f;
    bool alive = true;
};

struct fake_sound_log {
    std::vector<std::string> calls;
    // Indexed by sound number - 1.
    std::deque<fake_sound_state> sounds;
    // Paths whose play gives no sound.
    std::set<std::string> failing_paths;
    int engines_alive = 0;
    int sounds_alive = 0;

    // The calls logged since the last take, then forgotten.
    std::vector<std::string> take();
    // The last sound made, or null.
    const fake_sound_state* last_sound() const { return sounds.empty() ? nullptr : &sounds.back(); }
};

// Made with a count of 1 for its owner, like a real engine.
snd::ISoundEngine* fake_sound_engine_create(fake_sound_log* log);
