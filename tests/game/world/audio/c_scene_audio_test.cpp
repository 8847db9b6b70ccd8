/*
 * Exercises the scene's audio against a fake sound engine that writes its calls to sound_log, so
 * tests compare exact call sequences as well as state. Ambient emitters take their volume and pan
 * from the listener position passed to update, while three mood loops started by load_sounds fade
 * in the same update. Loops live in slots on the sound device, and file names are registered there
 * too and outlast destroy. Tests that look at playback install the fake engine first, and
 * sound_log.take() empties the log, so what it returns covers just the steps since the previous
 * take.
 */
#include "game/world/c_scene.h"
#include "game/world/audio/c_scene_audio.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "tests/game/world/c_world_fixture.h"
#include "tests/engine/app/draw_recorder_fixture.h"

#include <set>
#include <string>
#include <vector>

namespace {

using calls = std::vector<std::string>;

// The tests share one c_scene_audio member. Unless a test calls load_sounds, the mood loops have
// no sounds, so the log of an update holds emitter calls alone.
class c_scene_audio_test : public c_world_test {
protected:
    // An emitter over x -1 .. 1 (outer -3 .. 3) and a wide y extent.
    c_scene_audio_ambient* add_strip()
    {
        // A size of 1 gives an inner box of -1 .. 1 and an outer box of -2 .. 2. Widening the
        // outer box to 3 on x makes the fade 2 units long, so half a unit of movement changes the
        // gain by 0.25. The boxes are changed after the emitter is added, which works because
        // update reads them afresh. The returned emitter stays in the ambients list of audio.
        c_scene_audio_ambient* strip = audio.add_ambient("rain.wav", 0.0f, 0.0f, 0.0f, 1.0f);
        strip->inner_min.y = -100.0f;
        strip->inner_max.y = 100.0f;
        strip->outer_min.y = -200.0f;
        strip->outer_max.y = 200.0f;
        strip->outer_min.x = -3.0f;
        strip->outer_max.x = 3.0f;
        return strip;
    }

    // Destroy needs the context, so it runs here and not in a destructor. Some tests have already
    // called it themselves, so a second call on emptied audio has to be harmless.
    void TearDown() override { audio.destroy(context()); }

    c_scene_audio audio;
};

} // namespace

// The gain falls linearly from 1 at the inner edge to 0 at the outer edge. At x = 2 it is (3 - 2)
// / (3 - 1) = 0.5. The pan is half of what the gain has lost, with the sign of the side the
// listener is on: 0.5 * (1 - 0.5) = 0.25 at x = 2, and -0.125 at x = -1.5.
TEST_F(c_scene_audio_test, an_emitter_fades_and_pans_between_its_boxes_and_holds_no_sound_beyond)
{
    use_fake_sound_engine();
    c_scene_audio_ambient* strip = add_strip();
    struct listener_case {
        float x;
        float volume;
        float pan;
        // False where the gain is 0: the emitter then gives up its sound instead of looping it
        // silently.
        bool holds_sound;
    } cases[] = {
        {2.0f, 0.5f, 0.25f, true},   {-2.0f, 0.5f, -0.25f, true}, {0.0f, 1.0f, 0.0f, true},
        {3.5f, 0.0f, 0.0f, false},   {-1.5f, 0.75f, -0.125f, true},
    };
    // The cases share one emitter, so their order matters: 3.5 drops the loop and -1.5 after it
    // has to start a new one, which last_sound() then returns.
    for (const listener_case& c : cases) {
        SCOPED_TRACE(c.x);
        audio.update(context(), c.x, 0.0f);
        EXPECT_FLOAT_EQ(c.volume, strip->volume);
        // A slot can exist without a sound in it, so both pointers are checked before the sound
        // counts as held.
        ASSERT_EQ(c.holds_sound, strip->loop_slot && strip->loop_slot->sound != nullptr);
        if (c.holds_sound) {
            const fake_sound_state* state = sound_log.last_sound();
            EXPECT_FLOAT_EQ(c.volume, state->volume);
            EXPECT_FLOAT_EQ(c.pan, state->pan);
            EXPECT_TRUE(state->looped);
            EXPECT_EQ("data/rom/rain.wav", state->path);
        }
    }
    // The y axis fades on its own; the lower gain wins.
    audio.update(context(), 0.0f, 150.0f);
    // At y = 150 the gain on y is (200 - 150) / (200 - 100) = 0.5. On x the listener is inside the
    // inner box with gain 1, so the smaller value, 0.5, is the result.
    EXPECT_FLOAT_EQ(0.5f, strip->volume);
}

TEST_F(c_scene_audio_test, leaving_and_coming_back_or_unmuting_restarts_the_loop_in_a_new_slot)
{
    use_fake_sound_engine();
    c_scene_audio_ambient* strip = add_strip();
    audio.update(context(), 0.0f, 0.0f);
    // The loop is created paused and set to volume 0 before it is released, so it can't be heard
    // at full volume before its real volume and pan are set. Those two follow in the same update.
    EXPECT_EQ((calls{"play data/rom/rain.wav looped=1 paused=1 -> 1", "sound 1 setVolume 0", "sound 1 setPaused 0",
                     "sound 1 setVolume 1", "sound 1 setPan 0"}),
              sound_log.take());
    audio.update(context(), 5.0f, 0.0f);
    // Beyond the outer box the sound is stopped and then dropped, with no volume call first.
    // Dropping gives up the reference, so the sound can't be resumed later.
    EXPECT_EQ((calls{"sound 1 stop", "sound 1 drop"}), sound_log.take());
    audio.update(context(), 5.0f, 0.0f);
    // Staying outside must not repeat the stop on a sound that is already gone.
    EXPECT_TRUE(sound_log.take().empty());
    // The slot outlives its sound, so the count is still 1 although nothing plays.
    EXPECT_EQ(1u, sound_device()->loop_slots.count());

    audio.update(context(), 2.0f, 0.0f);
    // Sound number 2 shows that coming back creates a new sound. Its last two calls carry the
    // values for x = 2, not those from before the listener left.
    EXPECT_EQ((calls{"play data/rom/rain.wav looped=1 paused=1 -> 2", "sound 2 setVolume 0", "sound 2 setPaused 0",
                     "sound 2 setVolume 0.5", "sound 2 setPan 0.25"}),
              sound_log.take());
    // Still one slot: the emptied one does not pile up beside the new one, however often the
    // listener leaves and returns.
    EXPECT_EQ(1u, sound_device()->loop_slots.count());

    // Muting wins over position. At x = 0 the gain would be 1, yet the volume goes to 0 and the
    // sound is released just as it is when the listener walks away.
    strip->muted = true;
    audio.update(context(), 0.0f, 0.0f);
    EXPECT_EQ((calls{"sound 2 stop", "sound 2 drop"}), sound_log.take());
    EXPECT_EQ(0.0f, strip->volume);
    strip->muted = false;
    audio.update(context(), 0.0f, 0.0f);
    // The first call is enough to show that unmuting starts a third sound; the calls after it were
    // checked above for the first start.
    EXPECT_EQ("play data/rom/rain.wav looped=1 paused=1 -> 3", sound_log.take().at(0));
    EXPECT_EQ(1u, sound_device()->loop_slots.count());
}

// When an outer edge lies on its inner edge, the fade has width 0 and the linear formula would
// divide by zero. Such a side has to act as a hard cut instead.
TEST_F(c_scene_audio_test, a_side_without_width_is_silent_beyond_it)
{
    use_fake_sound_engine();
    c_scene_audio_ambient* strip = add_strip();
    strip->outer_min.x = strip->inner_min.x;
    strip->outer_max.y = strip->inner_max.y;
    audio.update(context(), -1.5f, 0.0f);
    EXPECT_EQ(0.0f, strip->volume);
    audio.update(context(), 0.0f, 100.5f);
    EXPECT_EQ(0.0f, strip->volume);
    // Exactly on both edges, x = -1 and y = 100, the listener still counts as inside and hears
    // full volume. Just past either edge, at -1.5 or 100.5, it is silent.
    audio.update(context(), -1.0f, 100.0f);
    EXPECT_EQ(1.0f, strip->volume);
}

TEST_F(c_scene_audio_test, boxes_of_added_and_read_emitters)
{
    // The arguments after the name are the centre and one size. The inner box reaches that far
    // from the centre on x and y, and the outer box twice as far.
    c_scene_audio_ambient* added = audio.add_ambient("boat.wav", 5.0f, 5.0f, 2.0f, 10.0f);
    EXPECT_FALSE(added->muted);
    EXPECT_EQ(0.0f, added->volume);
    EXPECT_EQ(nullptr, added->loop_slot);
    // Centre 5 and size 10 give 5 - 10 = -5 and 5 + 10 = 15 for the inner box, then 5 - 20 = -15
    // and 5 + 20 = 25 for the outer one. On z the boxes are flat at 2.
    const float expected[4][3] = {{-5, -5, 2}, {15, 15, 2}, {-15, -15, 2}, {25, 25, 2}};
    const mm_vec3* boxes[4] = {&added->inner_min, &added->inner_max, &added->outer_min, &added->outer_max};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(expected[b][0], boxes[b]->x) << b;
        EXPECT_EQ(expected[b][1], boxes[b]->y) << b;
        EXPECT_EQ(expected[b][2], boxes[b]->z) << b;
    }

    // Read from a level: an outer box equal to the inner one grows 0.4 on x
    // and y but not on z; a larger outer box is kept.
    c_scene scene;
    // The first ambient has equal boxes and so no fade; the second leaves out inner_min and has an
    // outer box that is already larger.
    c_scene_load_text(context(), &scene, "amb/scene.xml",
                      "<scene><audio><ambients>"
                      "<ambient file_name=\"a.wav\"><inner_min x=\"0\" y=\"0\" z=\"0\"/><inner_max x=\"1\" y=\"2\" "
                      "z=\"3\"/><outer_min x=\"0\" y=\"0\" z=\"0\"/><outer_max x=\"1\" y=\"2\" z=\"3\"/></ambient>"
                      "<ambient file_name=\"b.wav\"><inner_max x=\"1\" y=\"1\" z=\"1\"/><outer_min x=\"-5\" y=\"-5\" "
                      "z=\"-5\"/><outer_max x=\"5\" y=\"5\" z=\"5\"/></ambient>"
                      "</ambients></audio></scene>");
    ASSERT_EQ(2u, scene.audio.ambients.count());
    const c_scene_audio_ambient* grown = scene.audio.ambients.head()->payload;
    // The lower side moves from 0 to -0.4 and the upper from 1 to 1.4 on x and from 2 to 2.4 on y,
    // which leaves a fade 0.4 wide where there was a hard cut.
    EXPECT_FLOAT_EQ(-0.4f, grown->outer_min.x);
    EXPECT_FLOAT_EQ(-0.4f, grown->outer_min.y);
    EXPECT_FLOAT_EQ(0.0f, grown->outer_min.z);
    EXPECT_FLOAT_EQ(1.4f, grown->outer_max.x);
    EXPECT_FLOAT_EQ(2.4f, grown->outer_max.y);
    EXPECT_FLOAT_EQ(3.0f, grown->outer_max.z);
    const c_scene_audio_ambient* kept = scene.audio.ambients.tail()->payload;
    EXPECT_FLOAT_EQ(-5.0f, kept->outer_min.x);
    EXPECT_FLOAT_EQ(5.0f, kept->outer_max.y);
    // This scene has its own audio, which TearDown does not reach, so it is cleared here while the
    // context is still there.
    scene.clear(context());
}

// Each mood has a level that moves by 0.02 per update towards 1 if it is the active one and
// towards 0 otherwise. The sound's volume is that level times 0.65. The fade counts updates, not
// time.
TEST_F(c_scene_audio_test, the_active_mood_fades_in_by_0_02_a_step_as_the_others_fade_out)
{
    use_fake_sound_engine();
    audio.load_sounds(context());
    calls started = sound_log.take();
    // The three loops run from the start, silent.
    ASSERT_EQ(6u, started.size());
    // Each loop takes two calls, a play and a setVolume 0, so the third loop's play is entry 4.
    // Unlike emitters, mood loops start unpaused and keep running while silent.
    EXPECT_EQ("play data/rom/audio/mood/mood_low.wav looped=1 paused=0 -> 1", started[0]);
    EXPECT_EQ("sound 1 setVolume 0", started[1]);
    EXPECT_EQ("play data/rom/audio/mood/mood_high.wav looped=1 paused=0 -> 3", started[4]);
    EXPECT_EQ(0, audio.active_mood);

    audio.update(context(), 0.0f, 0.0f);
    // The level goes from 0 to 0.02, and 0.02 * 0.65 = 0.013. The other two moods are already at
    // their target of 0 and cause no call.
    EXPECT_EQ((calls{"sound 1 setVolume 0.013"}), sound_log.take());
    int steps = 1;
    // The bound of 100 ends the loop if the level stops short of 1, so a broken fade fails the
    // count below instead of hanging.
    while (audio.mood_levels[0] < 1.0f && steps < 100) {
        audio.update(context(), 0.0f, 0.0f);
        ++steps;
    }
    // Fifty steps of 0.02 in single precision fall short of 1 by one unit in
    // the last place; the next step clamps.
    EXPECT_EQ(51, steps);
    // Exact comparison works because the last step sets the level to 1 itself, not to a sum with
    // rounding error. Sound n of the log is sounds[n - 1].
    EXPECT_EQ(0.65f, sound_log.sounds[0].volume);
    sound_log.take();
    // At the target nothing is set.
    audio.update(context(), 0.0f, 0.0f);
    EXPECT_TRUE(sound_log.take().empty());

    // Switching moods is a crossfade: in one update the old level falls to 0.98 and the new one
    // rises to 0.02.
    audio.active_mood = 1;
    audio.update(context(), 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(0.98f, audio.mood_levels[0]);
    EXPECT_FLOAT_EQ(0.02f, audio.mood_levels[1]);
    EXPECT_FLOAT_EQ(0.98f * 0.65f, sound_log.sounds[0].volume);
    EXPECT_FLOAT_EQ(0.02f * 0.65f, sound_log.sounds[1].volume);

    // The moods are numbered 0 to 2, so 3 matches none of them and all three fade out. The highest
    // level is 0.98, which takes about 50 steps, so 60 are enough.
    audio.active_mood = 3;
    for (int i = 0; i < 60; ++i)
        audio.update(context(), 0.0f, 0.0f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(0.0f, audio.mood_levels[k]) << k;
        EXPECT_EQ(0.0f, sound_log.sounds[k].volume) << k;
    }
    sound_log.take();
    audio.update(context(), 0.0f, 0.0f);
    EXPECT_TRUE(sound_log.take().empty());
}

namespace {

// Every file the bank plays, each once (the cover and dialogue-arrow files
// serve two handles each).
std::set<std::string> bank_file_names()
{
    // These 50 names are listed one by one. The loops below add 7 * 10 = 70 footsteps and 20 + 25
    // = 45 voice lines, which makes 165.
    std::set<std::string> names = {
        "audio/handgun/jh_handgun_fire_01.wav",  "audio/handgun/jh_handgun_fire_02.wav",
        "audio/handgun/jh_handgun_fire_03.wav",  "audio/handgun/jh_handgun_fire_04.wav",
        "audio/doors/jh_woodendoor01_open.wav",  "audio/doors/jh_woodendoor02_open.wav",
        "audio/doors/jh_woodendoor03_open.wav",  "audio/doors/jh_woodendoor01_close.wav",
        "audio/doors/jh_woodendoor02_close.wav", "audio/doors/jh_woodendoor03_close.wav",
        "audio/doors/jh_hatch_open.wav",         "audio/doors/jh_hatch_close.wav",
        "audio/elevator/jh_elevator_start.wav",  "audio/elevator/jh_elevator_end.wav",
        "audio/doors/jh_lock_open_01.wav",       "audio/doors/jh_lock_open_02.wav",
        "audio/doors/jh_lock_pick_01.wav",       "audio/doors/jh_lock_pick_02.wav",
        "audio/hud/jh_hud_dialogue_arrow.wav",   "audio/hud/jh_hud_guard_suspicious_01.wav",
        "audio/hud/jh_hud_guard_suspicious_02.wav", "audio/hud/jh_hud_guard_suspicious_03.wav",
        "audio/hud/jh_hud_guard_alert_01.wav",   "audio/hud/jh_hud_guard_alert_02.wav",
        "audio/hud/jh_hud_guard_alert_03.wav",   "audio/hud/jh_key_pickup.wav",
        "audio/reservoir/jh_reservoir_valve.wav", "audio/reservoir/jh_reservoir_empty.wav",
        "audio/misc/jh_bodyfall_01.wav",         "audio/misc/jh_bodyfall_02.wav",
        "audio/misc/jh_bodyfall_03.wav",         "audio/misc/jh_guard_choke_01.wav",
        "audio/misc/jh_guard_choke_02.wav",      "audio/hud/jh_hud_direction.wav",
        "audio/hud/jh_hud_pause.wav",            "audio/hud/jh_hud_examine.wav",
        "audio/hud/jh_hud_cover_in.wav",         "audio/hud/jh_hud_cover_out.wav",
        "audio/misc/jh_02_winch_start.wav",      "audio/misc/jh_02_winch_pickup.wav",
        "audio/misc/jh_02_winch_putdown.wav",    "audio/misc/jh_02_boat_start.wav",
        "audio/misc/jh_03_elevator_break.wav",   "audio/ambience/jh_amb_thunder_01.wav",
        "audio/ambience/jh_amb_thunder_02.wav",  "audio/ambience/jh_amb_thunder_03.wav",
        "audio/ambience/jh_amb_thunder_04.wav",  "audio/mood/mood_low.wav",
        "audio/mood/mood_mid.wav",               "audio/mood/mood_high.wav",
    };
    const char* const footstep_sets[] = {"concrete/jh_foot_concrete_dry", "concrete/jh_foot_concrete_cellar",
                                         "metal/jh_foot_metal_dry",       "metal/jh_foot_metal_cellar",
                                         "wood/jh_foot_wood_dry",         "wood/jh_foot_wood_cellar",
                                         "concrete/jh_foot_concrete_wet"};
    for (const char* set : footstep_sets) {
        // Footstep files are numbered from 00 to 09, so the number equals the array index. Voice
        // files start at 01.
        for (int i = 0; i < 10; ++i)
            names.insert(std::string("audio/footsteps/") + set + "_0" + std::to_string(i) + ".wav");
    }
    const struct {
        const char* word;
        // How many change lines the speaker has: 4 + 4 + 3 + 4 + 5 = 20 in total. Pain lines are 5
        // for every speaker, so the inner loop runs to 5 and skips the change name past this
        // limit.
        int change_lines;
    } voices[] = {{"tobel", 4}, {"kovrin", 4}, {"tunnick", 3}, {"lirenne", 4}, {"brask", 5}};
    for (const auto& v : voices) {
        for (int line = 1; line <= 5; ++line) {
            std::string number = "_0" + std::to_string(line) + ".wav";
            if (line <= v.change_lines)
                names.insert(std::string("vo/misc/vo_change_") + v.word + number);
            names.insert(std::string("vo/misc/vo_pain_") + v.word + number);
        }
    }
    return names;
}

} // namespace

TEST_F(c_scene_audio_test, loading_the_bank_registers_each_of_its_165_files_once)
{
    audio.load_sounds(context());
    std::set<std::string> registered;
    for (mm_list<mm_string>::node* n = sound_device()->sound_names.head(); n; n = n->next)
        registered.insert(n->payload.data());
    // The count is checked beside the set because a set would hide a name that was registered
    // twice.
    EXPECT_EQ(165u, sound_device()->sound_names.count());
    EXPECT_EQ(bank_file_names(), registered);
    // Handles that load the same file share one registered name, so their ids are the same pointer
    // and not just equal text.
    EXPECT_EQ(audio.cover_in.sound_id, audio.path_cover_in.sound_id);
    EXPECT_EQ(audio.dialogue_arrow_at.sound_id, audio.dialogue_arrow.sound_id);
    EXPECT_FLOAT_EQ(30.0f, audio.handgun_fire[3].range);
    EXPECT_FLOAT_EQ(20.0f, audio.reservoir_empty.range);
    EXPECT_FLOAT_EQ(10.0f, audio.footsteps[6][9].range);
    EXPECT_STREQ("audio/footsteps/concrete/jh_foot_concrete_wet_07.wav", audio.footsteps[6][7].sound_id->data());
    // Voices lie in one flat array, grouped by speaker. Pain lines take 5 places each, so brask's
    // fifth is 4 * 5 + 4 = 24. Change groups differ in length: tobel has 0 to 3, kovrin 4 to 7 and
    // tunnick 8 to 10, so index 10 is tunnick's third line.
    EXPECT_STREQ("vo/misc/vo_pain_brask_05.wav", audio.pain_voices[24].sound_id->data());
    EXPECT_STREQ("vo/misc/vo_change_tunnick_03.wav", audio.change_voices[10].sound_id->data());
    EXPECT_TRUE(audio.moods[2].looped);
    EXPECT_FALSE(audio.thunder[0].looped);
}

TEST_F(c_scene_audio_test, voices_footsteps_and_doors_draw_their_line_at_random_from_the_right_group)
{
    use_fake_sound_engine();
    audio.load_sounds(context());
    const mm_vec3 here{0.0f, 0.0f, 0.0f};
    // One speaker type with the exact set of lines it may draw. A missing line and a line from a
    // neighbouring group both fail the comparison.
    struct voice_case {
        const char* what;
        int32_t type;
        bool change;
        std::set<std::string> lines;
    } cases[] = {
        {"bellhop speaks as tobel", 5, true,
         {"vo_change_tobel_01", "vo_change_tobel_02", "vo_change_tobel_03", "vo_change_tobel_04"}},
        {"kovrin changes", 6, true,
         {"vo_change_kovrin_01", "vo_change_kovrin_02", "vo_change_kovrin_03", "vo_change_kovrin_04"}},
        {"kovrin in pain", 6, false,
         {"vo_pain_kovrin_01", "vo_pain_kovrin_02", "vo_pain_kovrin_03", "vo_pain_kovrin_04", "vo_pain_kovrin_05"}},
        {"tunnick changes", 3, true, {"vo_change_tunnick_01", "vo_change_tunnick_02", "vo_change_tunnick_03"}},
        {"an unknown type speaks as tobel", 99, false,
         {"vo_pain_tobel_01", "vo_pain_tobel_02", "vo_pain_tobel_03", "vo_pain_tobel_04", "vo_pain_tobel_05"}},
    };
    for (const voice_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<std::string> heard;
        // With five equally likely lines, the chance that 60 draws miss one of them is about 5 *
        // 0.8^60, less than 1 in 100000.
        for (int i = 0; i < 60; ++i) {
            if (c.change)
                audio.play_change_voice(context(), &here, c.type);
            else
                audio.play_pain_voice(context(), &here, c.type);
            const std::string& path = sound_log.last_sound()->path;
            // Keeps the bare file name: it starts after the last slash, and the 5 taken off the
            // length is that slash plus the four characters of ".wav".
            heard.insert(path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 5));
        }
        EXPECT_EQ(c.lines, heard);
    }

    // Seed 1 draws 41 first: step 41 % 10 of the wet concrete set.
    mm_srand(1);
    audio.play_footstep(context(), &here, 6);
    EXPECT_EQ("data/rom/audio/footsteps/concrete/jh_foot_concrete_wet_01.wav", sound_log.last_sound()->path);
    // 18467 % 3 is 2.
    audio.play_door_open(context(), &here);
    // Doors are numbered from 01, so index 2 is file 03, whereas footstep index 1 above is file
    // 01.
    EXPECT_EQ("data/rom/audio/doors/jh_woodendoor03_open.wav", sound_log.last_sound()->path);
    // A set past the seven still draws, and plays nothing.
    size_t made = sound_log.sounds.size();
    audio.play_footstep(context(), &here, 7);
    audio.play_footstep(context(), &here, -1);
    EXPECT_EQ(made, sound_log.sounds.size());
}

TEST_F(c_scene_audio_test, voices_play_against_the_listener_the_engine_was_given)
{
    use_fake_sound_engine();
    audio.load_sounds(context());
    sound_log.take();
    // The position goes to two places: the engine, and the device's listener_position, which
    // voices read to work out volume and pan.
    audio.set_listener_position(sound_device(), 10.0f, 2.0f, -3.0f);
    EXPECT_EQ((calls{"setListenerPosition 10 2 -3 look 0 0 1 velocity 0 0 0 up 0 1 0"}), sound_log.take());
    EXPECT_EQ(10.0f, sound_device()->listener_position.x);
    EXPECT_EQ(-3.0f, sound_device()->listener_position.z);
    // The voice is 5 to the right with range 10, so its volume is 1 - 5 / 10 = 0.5 and its pan is
    // -0.5 * 5 / 10 = -0.25. The distance of 43 on z has no effect.
    const mm_vec3 beside{15.0f, 2.0f, 40.0f};
    audio.play_pain_voice(context(), &beside, 2);
    EXPECT_FLOAT_EQ(0.5f, sound_log.last_sound()->volume);
    EXPECT_FLOAT_EQ(-0.25f, sound_log.last_sound()->pan);

    // Plays the start sound once and adds an emitter for the running engine. The emitter makes no
    // sound until an update, so the start sound is still the last one.
    audio.start_boat_engine(context(), &beside);
    EXPECT_EQ("data/rom/audio/misc/jh_02_boat_start.wav", sound_log.last_sound()->path);
    c_scene_audio_ambient* engine = audio.find_ambient("audio/misc/jh_02_boat_engine_lp.wav");
    ASSERT_NE(nullptr, engine);
    // The emitter is centred on the given position with size 10: 15 - 10 = 5 on x, while z keeps
    // the value 40.
    EXPECT_EQ(5.0f, engine->inner_min.x);
    EXPECT_EQ(40.0f, engine->inner_max.z);
}

TEST_F(c_scene_audio_test, emitters_are_found_by_name_picked_by_segment_removed_and_drawn)
{
    use_fake_sound_engine();
    // With no emitters there is nothing to pick, and the result is null.
    EXPECT_EQ(nullptr, audio.pick_ambient({{0, 0, 0}, {1, 0, 0}}));
    c_scene_audio_ambient* a = audio.add_ambient("a.wav", 0.0f, 0.0f, 0.0f, 1.0f);
    c_scene_audio_ambient* b = audio.add_ambient("b.wav", 10.0f, 0.0f, 0.0f, 1.0f);
    c_scene_audio_ambient* twin = audio.add_ambient("a.wav", 0.0f, 0.0f, 0.0f, 1.0f);
    // Names may occur twice; the search returns the first match and compares case.
    EXPECT_EQ(a, audio.find_ambient("a.wav"));
    EXPECT_EQ(nullptr, audio.find_ambient("A.wav"));
    // Picks the emitter whose centre is nearest to the segment. The nearest point to b is (10, 5),
    // 5 away, while for a it is the end (9, 5), about 10.3 away.
    EXPECT_EQ(b, audio.pick_ambient({{9, 5, 0}, {11, 5, 0}}));
    // a and its twin tie: the first wins. The projection is clamped to the
    // segment's ends.
    EXPECT_EQ(a, audio.pick_ambient({{-3, 1, 0}, {-2, 1, 0}}));
    // Here the clamp decides. On the endless line y = 0 both centres would be at distance 0 and a
    // would win as the first. From the end at x = 30, b is 20 away and a is 30.
    EXPECT_EQ(b, audio.pick_ambient({{30, 0, 0}, {40, 0, 0}}));

    draw_recorder recorder;
    audio.draw_ambients_editor(context(), b);
    EXPECT_TRUE(recorder.lines.empty()) << "nothing is drawn without a camera";
    context()->current_camera = &recorder.camera;
    audio.draw_ambients_editor(context(), b);
    // The recorder is local to this test, so its camera must not stay in the context when TearDown
    // uses it.
    context()->current_camera = nullptr;
    std::vector<recorded_box> boxes = recorder.boxes();
    ASSERT_EQ(6u, boxes.size());
    // Each emitter draws its inner box and then its outer one, in list order: a, b, twin. The
    // selected b has its own pair of colours at entries 2 and 3.
    const uint32_t colours[6] = {0xFF0000AAu, 0xFF00AAAAu, 0xFF0000FFu, 0xFF00FFFFu, 0xFF0000AAu, 0xFF00AAAAu};
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(colours[i], boxes[i].colour) << i;
    EXPECT_EQ(9.0f, boxes[2].min.x);
    EXPECT_EQ(12.0f, boxes[3].max.x);

    // Removing an audible emitter stops its sound but keeps its slot until
    // destroy; a stranger changes nothing.
    audio.update(context(), 10.0f, 0.0f);
    ASSERT_NE(nullptr, b->loop_slot);
    sound_log.take();
    audio.remove_ambient(b);
    EXPECT_EQ((calls{"sound 1 stop"}), sound_log.take());
    EXPECT_EQ(1u, sound_device()->loop_slots.count());
    // It was never added and lives on the stack, so removal must look an emitter up in the list
    // before doing anything to it.
    c_scene_audio_ambient stranger;
    audio.remove_ambient(&stranger);
    EXPECT_EQ(2u, audio.ambients.count());
    EXPECT_EQ(twin, audio.ambients.tail()->payload);
    audio.destroy(context());
    // The device-wide stop comes first, then the remaining slot stops and drops its own sound. The
    // drop that removal left out happens here.
    EXPECT_EQ((calls{"stopAllSounds", "sound 1 stop", "sound 1 drop"}), sound_log.take());
    EXPECT_EQ(0u, sound_device()->loop_slots.count());
    EXPECT_EQ(0u, audio.ambients.count());
}

TEST_F(c_scene_audio_test, after_destroy_ids_held_outside_the_bank_still_play_and_a_reload_finds_them)
{
    use_fake_sound_engine();
    c_sound pause_cue;
    // Loaded before the bank, so it is the bank that has to find the existing name and take over
    // its id.
    pause_cue.load(context(), "audio/hud/jh_hud_pause.wav", false);
    audio.load_sounds(context());
    EXPECT_EQ(pause_cue.sound_id, audio.hud_pause.sound_id);
    add_strip();
    audio.update(context(), 0.0f, 0.0f);
    audio.destroy(context());
    // The three mood loops took entries 0 to 2, so the emitter's loop is entry 3.
    EXPECT_EQ("data/rom/rain.wav", sound_log.sounds[3].path);
    EXPECT_FALSE(sound_log.sounds[3].alive) << "the emitter's loop is dropped";
    // The id points to the name held by the device. If destroy cleared those names, this play
    // would read a dead pointer.
    pause_cue.play(context());
    EXPECT_EQ("data/rom/audio/hud/jh_hud_pause.wav", sound_log.last_sound()->path);
    audio.load_sounds(context());
    EXPECT_EQ(pause_cue.sound_id, audio.hud_pause.sound_id);
    // The 165 bank files plus rain.wav make 166. The pause cue adds none because its file is in
    // the bank, and the second load adds none either.
    EXPECT_EQ(166u, sound_device()->sound_names.count()) << "the bank's names and the emitter's";
}
