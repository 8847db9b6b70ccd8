// c_scene_audio: the scene's sound part: the sound bank (one handle for
// every effect, voice line, interface cue and mood loop the world and the
// game states play), the level's ambient emitters, the three mood loops with
// their cross-fade, and the listener position.
//
// Owns its emitters (in order of adding) and its handles; the handles'
// names live in the context's sound device. load_sounds fills the bank when
// a level is set up; destroy, when the scene is cleared, stops everything
// and deletes the emitters and the device's loop slots but keeps the
// device's names, so ids held outside the bank stay valid. Every random
// choice draws mm_rand. Main thread only.
#pragma once

#include "game/world/audio/c_scene_audio_ambient.h"
#include "game/world/audio/c_sound.h"
#include "game/world/audio/c_sound_positional.h"
#include "engine/core/mm_list.h"
#include "engine/math/mm_segment.h"
#include "engine/core/mm_string.h"
#include "engine/math/mm_vec3.h"
#include "engine/files/mm_xml_archive.h"

#include <cstdint>

class mm_context;
class mm_sound_device;

class c_scene_audio {
public:
    static const int FOOTSTEP_SETS = 7;
    static const int FOOTSTEPS_PER_SET = 10;
    static const int CHANGE_VOICES = 20;
    static const int PAIN_VOICES = 25;
    static const int MOODS = 3;

    c_scene_audio() = default;
    c_scene_audio(const c_scene_audio&) = delete;
    c_scene_audio& operator=(const c_scene_audio&) = delete;

    // The list "ambients" of "ambient".
    void serialize(mm_xml_archive& archive, mm_xml_archive::node* element);

    // Loads every handle and starts the three mood loops, silent.
    void load_sounds(mm_context* context);
    void destroy(mm_context* context);
    // Also moves the engine's listener there, looking along +z with y up.
    void set_listener_position(mm_sound_device* device, float x, float y, float z);
    // Every emitter in order, then one step of the mood fade.
    void update(mm_context* context, float listener_x, float listener_y);

    // Inner box position +- (radius, radius, 0), outer box twice as wide.
    c_scene_audio_ambient* add_ambient(mm_string name, float x, float y, float z, float radius);
    // Stops the emitter's sound (its slot stays in the device until destroy)
    // and deletes it; an emitter not in the list changes nothing.
    void remove_ambient(c_scene_audio_ambient* ambient);
    // The emitter whose inner-box centre lies nearest the segment; the first
    // on a tie; null without emitters.
    c_scene_audio_ambient* pick_ambient(const mm_segment& segment) const;
    // The first emitter with that file name, or null.
    c_scene_audio_ambient* find_ambient(mm_string name) const;

    // A line of the character type's voice group, chosen at random, played
    // at position against the listener.
    void play_change_voice(mm_context* context, const mm_vec3* position, int32_t character_type);
    void play_pain_voice(mm_context* context, const mm_vec3* position, int32_t character_type);
    // One of the set's ten steps (set 0..6, as a link's surface).
    void play_footstep(mm_context* context, const mm_vec3* position, int32_t set);
    void play_door_open(mm_context* context, const mm_vec3* position);
    // The start sound, then a looping engine emitter of radius 10 there.
    void start_boat_engine(mm_context* context, const mm_vec3* position);
    // Each emitter's inner then outer box; the selected one brighter.
    void draw_ambients_editor(mm_context* context, const c_scene_audio_ambient* selected) const;

    mm_owning_list<c_scene_audio_ambient> ambients;
    c_sound_positional footsteps[FOOTSTEP_SETS][FOOTSTEPS_PER_SET];
    c_sound_positional handgun_fire[4];
    c_sound_positional door_open[3];
    c_sound_positional door_close[3];
    c_sound_positional hatch_open;
    c_sound_positional hatch_close;
    c_sound_positional elevator_start;
    c_sound_positional elevator_end;
    c_sound_positional lock_open[2];
    c_sound_positional lock_pick[2];
    c_sound_positional dialogue_arrow_at;
    c_sound_positional guard_suspicious[3];
    c_sound_positional guard_alert[3];
    c_sound_positional key_pickup;
    c_sound_positional reservoir_valve;
    c_sound_positional reservoir_empty;
    c_sound_positional bodyfall[3];
    c_sound_positional guard_choke[2];
    c_sound_positional change_voices[CHANGE_VOICES];
    c_sound_positional pain_voices[PAIN_VOICES];
    c_sound hud_direction;
    c_sound hud_pause;
    c_sound hud_examine;
    c_sound_positional cover_in;
    c_sound_positional cover_out;
    c_sound_positional winch_start;
    c_sound_positional winch_pickup;
    c_sound_positional winch_putdown;
    c_sound_positional boat_start;
    c_sound_positional elevator_break;
    c_sound_positional path_cover_in;
    c_sound_positional path_cover_out;
    c_sound dialogue_arrow;
    c_sound thunder[4];
    c_sound moods[MOODS];
    float mood_levels[MOODS] = {};
    // The mood that fades in: 0 low, 1 mid, 2 high; any other value fades
    // all three out.
    int32_t active_mood = 0;
    mm_vec3 listener_position;
};
