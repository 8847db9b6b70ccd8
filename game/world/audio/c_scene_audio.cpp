/*
 * Plays and mixes the sounds of a scene from a bank of preloaded handles, a list of ambient
 * emitters and three mood loops. load_sounds gives the handles their file names and starts the
 * mood loops, so it must run before a bank sound can play. The play calls measure pan and volume
 * from the position set_listener_position stored, while update hands its own listener arguments to
 * the emitters and then moves mood_levels one step toward active_mood. destroy stops the sounds
 * before it drops the loop slots and the emitters that point at them.
 */
#include "game/world/audio/c_scene_audio.h"

#include "sound/interfaces/ISound.h"
#include "sound/interfaces/ISoundEngine.h"
#include "game/world/c_scene_level_file.h"
#include "engine/app/mm_context.h"
#include "platform/system/mm_random.h"

#include <cstdio>
#include <cstring>

namespace {

// Indexed by the set number that play_footstep receives, so the order of the rows is part of its
// contract. Each prefix ends in the first digit of a two-digit step number.
const char* const k_footstep_prefixes[c_scene_audio::FOOTSTEP_SETS] = {
    "audio/footsteps/concrete/jh_foot_concrete_dry_0",    "audio/footsteps/concrete/jh_foot_concrete_cellar_0",
    "audio/footsteps/metal/jh_foot_metal_dry_0",          "audio/footsteps/metal/jh_foot_metal_cellar_0",
    "audio/footsteps/wood/jh_foot_wood_dry_0",            "audio/footsteps/wood/jh_foot_wood_cellar_0",
    "audio/footsteps/concrete/jh_foot_concrete_wet_0",
};

// The characters' voice groups in the order their lines fill change_voices
// and pain_voices.
struct voice_group {
    // Inserted into both the vo_change and vo_pain file names.
    const char* file_word;
    // Also the divisor of the random pick, as pain_lines is, so both must stay above 0.
    int change_lines;
    int pain_lines;
};
const voice_group k_voice_groups[] = {
    {"tobel", 4, 5}, {"kovrin", 4, 5}, {"tunnick", 3, 5}, {"lirenne", 4, 5}, {"brask", 5, 5},
};
// These values index k_voice_groups, so both must keep the same order; the assertion below
// compares only their counts.
enum { VOICE_TOBEL, VOICE_KOVRIN, VOICE_TUNNICK, VOICE_LIRENNE, VOICE_BRASK, VOICE_GROUPS };
static_assert(sizeof k_voice_groups / sizeof k_voice_groups[0] == VOICE_GROUPS, "one row per voice group");

// Any type without its own case falls back to VOICE_TOBEL, so the result is always a valid index
// into k_voice_groups.
int voice_group_of(int32_t character_type)
{
    switch (character_type) {
    case 1:
        return VOICE_LIRENNE;
    case 2:
        return VOICE_BRASK;
    case 3:
        return VOICE_TUNNICK;
    case 6:
        return VOICE_KOVRIN;
    default:
        return VOICE_TOBEL;
    }
}

// The first index of group's lines in change_voices (change) or pain_voices.
int first_voice_line(int group, bool change)
{
    // Sums the lines of the groups before this one. For VOICE_LIRENNE (3) the change lines give 4
    // + 4 + 3 = 11, so her change lines sit at 11 to 14.
    int first = 0;
    for (int g = 0; g < group; ++g)
        first += change ? k_voice_groups[g].change_lines : k_voice_groups[g].pain_lines;
    return first;
}

// Handles whose file names differ only in a number: format holds one %d
// (or none for a single handle), numbered from first_number.
struct positional_series {
    // The first of count consecutive handles; a single handle is passed by its address with count
    // 1.
    c_sound_positional* handles;
    int count;
    const char* format;
    int first_number;
    float range;
};

// The counterpart for handles without a range; load_sounds numbers these from 1.
struct plain_series {
    c_sound* handles;
    int count;
    const char* format;
    bool looped;
};

// Red sits in the lowest byte and green in the next one up, so the yellow has both at full.
const uint32_t k_box_selected_inner = 0xFF0000FFu; // red
const uint32_t k_box_selected_outer = 0xFF00FFFFu; // yellow
// The unselected boxes use the same hues with 0xAA in place of 0xFF.
const uint32_t k_box_inner = 0xFF0000AAu;
const uint32_t k_box_outer = 0xFF00AAAAu;

// Change of a mood's level per update call, so a full fade takes about 50 calls however long they
// last.
const float k_mood_step = 0.02f;
// Volume of a mood at level 1; the levels themselves run from 0 to 1.
const float k_mood_volume = 0.65f;

} // namespace

void c_scene_audio::serialize(mm_xml_archive& archive, mm_xml_archive::node* element)
{
    bind_object_list(archive, element, "ambients", "ambient", ambients, read_by_constructor<c_scene_audio_ambient>);
}

void c_scene_audio::load_sounds(mm_context* context)
{
    char name[128];
    for (int set = 0; set < FOOTSTEP_SETS; ++set) {
        for (int i = 0; i < FOOTSTEPS_PER_SET; ++i) {
            // The prefix's last digit and i together form the number: set 2 with i = 7 gives
            // "audio/footsteps/metal/jh_foot_metal_dry_07.wav".
            snprintf(name, sizeof name, "%s%d.wav", k_footstep_prefixes[set], i);
            footsteps[set][i].load(context, name, 10.0f);
        }
    }
    // Each count must match the size of its array in the class. Some files appear under two
    // handles, such as cover_in and path_cover_in; since a handle stops its previous sound on each
    // play, separate handles do not cut each other off.
    const positional_series positional[] = {
        {handgun_fire, 4, "audio/handgun/jh_handgun_fire_%02d.wav", 1, 30.0f},
        {door_open, 3, "audio/doors/jh_woodendoor%02d_open.wav", 1, 10.0f},
        {door_close, 3, "audio/doors/jh_woodendoor%02d_close.wav", 1, 10.0f},
        {&hatch_open, 1, "audio/doors/jh_hatch_open.wav", 0, 10.0f},
        {&hatch_close, 1, "audio/doors/jh_hatch_close.wav", 0, 10.0f},
        {&elevator_start, 1, "audio/elevator/jh_elevator_start.wav", 0, 10.0f},
        {&elevator_end, 1, "audio/elevator/jh_elevator_end.wav", 0, 10.0f},
        {lock_open, 2, "audio/doors/jh_lock_open_%02d.wav", 1, 10.0f},
        {lock_pick, 2, "audio/doors/jh_lock_pick_%02d.wav", 1, 10.0f},
        {&dialogue_arrow_at, 1, "audio/hud/jh_hud_dialogue_arrow.wav", 0, 10.0f},
        {guard_suspicious, 3, "audio/hud/jh_hud_guard_suspicious_%02d.wav", 1, 10.0f},
        {guard_alert, 3, "audio/hud/jh_hud_guard_alert_%02d.wav", 1, 10.0f},
        {&key_pickup, 1, "audio/hud/jh_key_pickup.wav", 0, 10.0f},
        {&reservoir_valve, 1, "audio/reservoir/jh_reservoir_valve.wav", 0, 10.0f},
        {&reservoir_empty, 1, "audio/reservoir/jh_reservoir_empty.wav", 0, 20.0f},
        {bodyfall, 3, "audio/misc/jh_bodyfall_%02d.wav", 1, 10.0f},
        {guard_choke, 2, "audio/misc/jh_guard_choke_%02d.wav", 1, 10.0f},
        {&cover_in, 1, "audio/hud/jh_hud_cover_in.wav", 0, 10.0f},
        {&cover_out, 1, "audio/hud/jh_hud_cover_out.wav", 0, 10.0f},
        {&winch_start, 1, "audio/misc/jh_02_winch_start.wav", 0, 10.0f},
        {&winch_pickup, 1, "audio/misc/jh_02_winch_pickup.wav", 0, 10.0f},
        {&winch_putdown, 1, "audio/misc/jh_02_winch_putdown.wav", 0, 10.0f},
        {&boat_start, 1, "audio/misc/jh_02_boat_start.wav", 0, 10.0f},
        {&elevator_break, 1, "audio/misc/jh_03_elevator_break.wav", 0, 10.0f},
        {&path_cover_in, 1, "audio/hud/jh_hud_cover_in.wav", 0, 10.0f},
        {&path_cover_out, 1, "audio/hud/jh_hud_cover_out.wav", 0, 10.0f},
    };
    for (const positional_series& series : positional) {
        for (int i = 0; i < series.count; ++i) {
            // Where the format has no %d, the extra argument is evaluated and ignored, so single
            // handles can share this loop.
            snprintf(name, sizeof name, series.format, series.first_number + i);
            series.handles[i].load(context, name, series.range);
        }
    }
    // Running indexes across all groups. They must advance in table order, because
    // first_voice_line computes the same offsets; the table's sums, 20 and 25, fill CHANGE_VOICES
    // and PAIN_VOICES exactly.
    int change = 0;
    int pain = 0;
    for (const voice_group& group : k_voice_groups) {
        for (int line = 1; line <= group.change_lines; ++line) {
            snprintf(name, sizeof name, "vo/misc/vo_change_%s_%02d.wav", group.file_word, line);
            change_voices[change++].load(context, name, 10.0f);
        }
        for (int line = 1; line <= group.pain_lines; ++line) {
            snprintf(name, sizeof name, "vo/misc/vo_pain_%s_%02d.wav", group.file_word, line);
            pain_voices[pain++].load(context, name, 10.0f);
        }
    }
    const plain_series plain[] = {
        {&hud_direction, 1, "audio/hud/jh_hud_direction.wav", false},
        {&hud_pause, 1, "audio/hud/jh_hud_pause.wav", false},
        {&hud_examine, 1, "audio/hud/jh_hud_examine.wav", false},
        {&dialogue_arrow, 1, "audio/hud/jh_hud_dialogue_arrow.wav", false},
        {thunder, 4, "audio/ambience/jh_amb_thunder_%02d.wav", false},
    };
    for (const plain_series& series : plain) {
        for (int i = 0; i < series.count; ++i) {
            snprintf(name, sizeof name, series.format, i + 1);
            series.handles[i].load(context, name, series.looped);
        }
    }
    const char* const mood_names[MOODS] = {"audio/mood/mood_low.wav", "audio/mood/mood_mid.wav",
                                           "audio/mood/mood_high.wav"};
    for (int k = 0; k < MOODS; ++k)
        moods[k].load(context, mood_names[k], true);

    // The low mood is active but starts at level 0 like the others, so it fades in over the
    // following updates.
    active_mood = 0;
    for (int k = 0; k < MOODS; ++k) {
        // The volume can be set only after play, which is what gives the instance its sound. All
        // three loops keep running, and later fades change only their volume.
        moods[k].play(context);
        if (moods[k].instance.sound)
            moods[k].instance.sound->setVolume(0.0f);
        mood_levels[k] = 0.0f;
    }
}

void c_scene_audio::destroy(mm_context* context)
{
    mm_sound_device& device = context->sound_device;
    // Reads the loop slots, so it has to come before remove_all_loops deletes them.
    for (mm_list<c_scene_audio_ambient*>::node* n = ambients.head(); n; n = n->next) {
        mm_sound_instance* slot = n->payload->loop_slot;
        if (slot && slot->sound)
            slot->sound->stop();
    }
    // Reaches the sounds of the bank and the mood loops too, which the emitter loop above does not
    // touch.
    if (device.engine)
        device.engine->stopAllSounds();
    device.remove_all_loops();
    // The emitters go last; deleting them also discards their pointers to the removed slots.
    ambients.delete_all();
}

void c_scene_audio::set_listener_position(mm_sound_device* device, float x, float y, float z)
{
    // Kept here for the play calls and copied to the device, even when there is no engine to tell.
    listener_position = {x, y, z};
    device->listener_position = listener_position;
    // The third vector is the velocity; zero means that moving the listener adds no Doppler shift.
    if (device->engine)
        device->engine->setListenerPosition({x, y, z}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
}

void c_scene_audio::update(mm_context* context, float listener_x, float listener_y)
{
    for (mm_list<c_scene_audio_ambient*>::node* n = ambients.head(); n; n = n->next)
        n->payload->update(context, listener_x, listener_y);
    for (int k = 0; k < MOODS; ++k) {
        float& level = mood_levels[k];
        if (k == active_mood) {
            // A mood already at its target is skipped, so a settled mix makes no engine calls.
            if (!(level < 1.0f))
                continue;
            // The clamp makes the level end at exactly 1, or at 0 in the branch below, despite
            // rounding in the repeated steps.
            level = level + k_mood_step > 1.0f ? 1.0f : level + k_mood_step;
        } else {
            if (!(level > 0.0f))
                continue;
            level = level - k_mood_step < 0.0f ? 0.0f : level - k_mood_step;
        }
        if (moods[k].instance.sound)
            moods[k].instance.sound->setVolume(level * k_mood_volume);
    }
}

c_scene_audio_ambient* c_scene_audio::add_ambient(mm_string name, float x, float y, float z, float radius)
{
    // The emitter starts with volume 0 and no loop slot, so it is heard only once an update finds
    // the listener in range. The list owns it; the returned pointer is good until remove_ambient
    // or destroy deletes it.
    c_scene_audio_ambient* ambient = new c_scene_audio_ambient;
    ambient->file_name = name;
    ambient->inner_min = {x - radius, y - radius, z};
    ambient->inner_max = {x + radius, y + radius, z};
    // The fade is as wide as the radius: x = 5 with radius 10 gives an inner box from -5 to 15 and
    // an outer one from -15 to 25.
    ambient->outer_min = {x - 2.0f * radius, y - 2.0f * radius, z};
    ambient->outer_max = {x + 2.0f * radius, y + 2.0f * radius, z};
    ambients.add(ambient);
    return ambient;
}

void c_scene_audio::remove_ambient(c_scene_audio_ambient* ambient)
{
    for (mm_list<c_scene_audio_ambient*>::node* n = ambients.head(); n; n = n->next) {
        if (n->payload != ambient)
            continue;
        // Must precede the deletion, since the slot is reached through the emitter.
        if (ambient->loop_slot && ambient->loop_slot->sound)
            ambient->loop_slot->sound->stop();
        ambients.delete_at(n);
        // Returning at once matters, as n has just been deleted and its next pointer can no longer
        // be read.
        return;
    }
}

c_scene_audio_ambient* c_scene_audio::pick_ambient(const mm_segment& segment) const
{
    const mm_vec3 a = segment.start;
    const mm_vec3 ab = segment.end - segment.start;
    const float length_sq = mm_vec3_dot(ab, ab);
    c_scene_audio_ambient* best = nullptr;
    float best_sq = 0.0f;
    for (mm_list<c_scene_audio_ambient*>::node* n = ambients.head(); n; n = n->next) {
        const mm_vec3 m = (n->payload->inner_min + n->payload->inner_max) * 0.5f;
        // Projects the centre onto the segment's line, with t = 0 at the start and 1 at the end.
        // From (0,0,0) to (10,0,0), a centre at (4,3,0) gives 40 / 100 = 0.4 and a squared
        // distance of 9. A segment of zero length is treated as its start point.
        float t = length_sq > 0.0f ? mm_vec3_dot(ab, m - a) / length_sq : 0.0f;
        // Keeps the nearest point between the two ends instead of on the endless line.
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        const mm_vec3 off = m - (a + ab * t);
        const float sq = mm_vec3_dot(off, off);
        // The null test accepts the first emitter at whatever distance; the strict comparison then
        // keeps the earlier one on a tie.
        if (!best || sq < best_sq) {
            best = n->payload;
            best_sq = sq;
        }
    }
    return best;
}

c_scene_audio_ambient* c_scene_audio::find_ambient(mm_string name) const
{
    for (mm_list<c_scene_audio_ambient*>::node* n = ambients.head(); n; n = n->next) {
        const mm_string& file_name = n->payload->file_name;
        // Comparing lengths first keeps memcmp inside both strings; the match is exact, including
        // case.
        if (file_name.length() == name.length() && memcmp(file_name.data(), name.data(), name.length()) == 0)
            return n->payload;
    }
    return nullptr;
}

void c_scene_audio::play_change_voice(mm_context* context, const mm_vec3* position, int32_t character_type)
{
    int group = voice_group_of(character_type);
    // Type 3 selects VOICE_TUNNICK, whose first change line is 8, so the pick falls on 8, 9 or 10.
    int line = first_voice_line(group, true) + mm_rand() % k_voice_groups[group].change_lines;
    change_voices[line].play_at(context, listener_position.x, listener_position.y, position);
}

void c_scene_audio::play_pain_voice(mm_context* context, const mm_vec3* position, int32_t character_type)
{
    int group = voice_group_of(character_type);
    // The same pick over the pain lines: type 3 starts at 10 and picks from 10 to 14.
    int line = first_voice_line(group, false) + mm_rand() % k_voice_groups[group].pain_lines;
    pain_voices[line].play_at(context, listener_position.x, listener_position.y, position);
}

void c_scene_audio::play_footstep(mm_context* context, const mm_vec3* position, int32_t set)
{
    // Drawn before the set is checked, so a rejected set still uses up one random number.
    int step = mm_rand() % FOOTSTEPS_PER_SET;
    // A surface outside the seven sets would index past the bank.
    if (set < 0 || set >= FOOTSTEP_SETS)
        return;
    footsteps[set][step].play_at(context, listener_position.x, listener_position.y, position);
}

void c_scene_audio::play_door_open(mm_context* context, const mm_vec3* position)
{
    // The 3 is the size of door_open.
    door_open[mm_rand() % 3].play_at(context, listener_position.x, listener_position.y, position);
}

void c_scene_audio::start_boat_engine(mm_context* context, const mm_vec3* position)
{
    boat_start.play_at(context, listener_position.x, listener_position.y, position);
    // Full volume within 10 units on x and y, silent from 20. The emitter joins ambients, so it
    // keeps sounding until it is removed or the scene is destroyed.
    add_ambient("audio/misc/jh_02_boat_engine_lp.wav", position->x, position->y, position->z, 10.0f);
}

void c_scene_audio::draw_ambients_editor(mm_context* context, const c_scene_audio_ambient* selected) const
{
    for (mm_list<c_scene_audio_ambient*>::node* n = ambients.head(); n; n = n->next) {
        const c_scene_audio_ambient* ambient = n->payload;
        // Compared by address, so a null selected highlights nothing.
        bool chosen = ambient == selected;
        context->draw_box(ambient->inner_min, ambient->inner_max, chosen ? k_box_selected_inner : k_box_inner);
        context->draw_box(ambient->outer_min, ambient->outer_max, chosen ? k_box_selected_outer : k_box_outer);
    }
}
