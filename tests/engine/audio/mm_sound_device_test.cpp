/*
 * Checks how mm_sound_device registers names, plays into instances, keeps loop slots and shuts
 * down. Where calls matter, the device is built on the recording engine and the exact log lines
 * are compared, with take() separating one step from the next. Other tests pass a null engine or
 * let the device ask the process-wide factory. The log is declared before the device, since the
 * device's destructor still writes to it.
 */
#include "tests/engine/audio/fake_sound_engine_fixture.h"
#include "engine/audio/mm_sound_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using calls = std::vector<std::string>;

// A factory takes no arguments, so the log reaches it through this global, which must be set
// before a default device is built.
fake_sound_log* g_factory_log = nullptr;

snd::ISoundEngine* make_logged_engine()
{
    return fake_sound_engine_create(g_factory_log);
}

} // namespace

TEST(mm_sound_device, names_register_once_each_byte_for_byte_and_ids_stay_until_removed)
{
    mm_sound_device device(nullptr);
    mm_string* door = device.find_or_add_name("audio/doors/door.wav");
    mm_string* other_case = device.find_or_add_name("audio/doors/DOOR.wav");
    // Looking a name up again returns the same pointer, so three calls leave two entries and ids
    // can be compared by address.
    EXPECT_EQ(door, device.find_or_add_name("audio/doors/door.wav"));
    EXPECT_NE(door, other_case);
    EXPECT_EQ(2u, device.sound_names.count());
    // The id keeps the name as registered; the data/rom/ prefix appears only in the path made from
    // it.
    EXPECT_STREQ("data/rom/audio/doors/door.wav", mm_sound_device::make_path(*door).data());

    // Same text but another object: removal goes by address, so nothing is removed.
    mm_string stranger("audio/doors/door.wav");
    device.remove_name(&stranger);
    EXPECT_EQ(2u, device.sound_names.count());
    device.remove_name(door);
    EXPECT_EQ(1u, device.sound_names.count());
    EXPECT_STREQ("audio/doors/DOOR.wav", device.sound_names.head()->payload.data());
}

TEST(mm_sound_device, playing_into_a_live_instance_stops_and_drops_its_sound_first)
{
    fake_sound_log log;
    {
        // The inner scope ends the device, and its engine with it, before the alive counters are
        // read.
        mm_sound_device device(fake_sound_engine_create(&log));
        const mm_string* id = device.find_or_add_name("a.wav");
        mm_sound_instance instance;
        device.play(&instance, id, true);
        ASSERT_NE(nullptr, instance.sound);
        device.play(&instance, id, false);
        // The old sound goes before the new play starts. Its single drop deletes it, which shows
        // that the instance held the only reference.
        EXPECT_EQ((calls{"play data/rom/a.wav looped=1 paused=0 -> 1", "sound 1 stop", "sound 1 drop",
                         "play data/rom/a.wav looped=0 paused=0 -> 2"}),
                  log.take());
        EXPECT_FALSE(log.sounds[0].alive);
        // The second play has its own entry, so the first still shows the looped flag it was
        // started with.
        EXPECT_TRUE(log.sounds[0].looped);

        // A null id plays nothing, but the held sound still goes.
        device.play(&instance, nullptr, false);
        EXPECT_EQ((calls{"sound 2 stop", "sound 2 drop"}), log.take());
        EXPECT_EQ(nullptr, instance.sound);
    }
    EXPECT_EQ(0, log.sounds_alive);
    EXPECT_EQ(0, log.engines_alive);
}

TEST(mm_sound_device, a_loop_starts_playing_at_volume_0_and_gets_a_slot_even_when_the_play_fails)
{
    fake_sound_log log;
    // The fake compares the path it is asked to play, so the entry needs the data/rom/ prefix that
    // the registered name lacks.
    log.failing_paths.insert("data/rom/missing.wav");
    mm_sound_device device(fake_sound_engine_create(&log));
    mm_sound_instance* slot = device.start_loop(device.find_or_add_name("rain.wav"));
    ASSERT_NE(nullptr, slot);
    ASSERT_NE(nullptr, slot->sound);
    // The order matters: the sound starts paused, gets volume 0 and only then runs, so it is never
    // heard at its initial volume.
    EXPECT_EQ((calls{"play data/rom/rain.wav looped=1 paused=1 -> 1", "sound 1 setVolume 0", "sound 1 setPaused 0"}),
              log.take());
    EXPECT_FALSE(log.sounds[0].paused);

    mm_sound_instance* empty = device.start_loop(device.find_or_add_name("missing.wav"));
    // A slot alone does not mean a sound: code that uses it must check slot->sound as well.
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(nullptr, empty->sound);
    EXPECT_EQ((calls{"play data/rom/missing.wav looped=1 paused=1 -> null"}), log.take());
    EXPECT_EQ(2u, device.loop_slots.count());

    // Removing clears the emitter's pointer; a cell the device does not own
    // leaves both alone.
    mm_sound_instance stranger;
    mm_sound_instance* not_ours = &stranger;
    device.remove_loop(&not_ours);
    EXPECT_EQ(&stranger, not_ours);
    device.remove_loop(&slot);
    EXPECT_EQ(nullptr, slot);
    EXPECT_EQ((calls{"sound 1 stop", "sound 1 drop"}), log.take());
    // The slot of the failed play remains.
    EXPECT_EQ(1u, device.loop_slots.count());
}

TEST(mm_sound_device, without_an_engine_nothing_plays_while_names_and_slots_work)
{
    mm_sound_device device(nullptr);
    const mm_string* id = device.find_or_add_name("a.wav");
    mm_sound_instance instance;
    device.play(&instance, id, false);
    EXPECT_EQ(nullptr, instance.sound);
    mm_sound_instance* slot = device.start_loop(id);
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(nullptr, slot->sound);
    EXPECT_EQ(1u, device.loop_slots.count());
}

TEST(mm_sound_device, ending_with_loops_running_stops_all_once_then_each_slot_then_drops_the_engine)
{
    fake_sound_log log;
    {
        mm_sound_device device(fake_sound_engine_create(&log));
        device.start_loop(device.find_or_add_name("a.wav"));
        device.start_loop(device.find_or_add_name("b.wav"));
        // Discards the play lines, so the comparison below holds only what the destructor does.
        log.take();
    }
    // Slots are released in the order they were started, and the engine goes last, when no slot
    // holds a sound any more.
    EXPECT_EQ((calls{"stopAllSounds", "sound 1 stop", "sound 1 drop", "sound 2 stop", "sound 2 drop",
                     "engine deleted"}),
              log.take());
    EXPECT_EQ(0, log.sounds_alive);
    EXPECT_EQ(0, log.engines_alive);
}

TEST(mm_sound_device, the_default_device_takes_its_engine_from_the_process_wide_factory)
{
    fake_sound_log log;
    g_factory_log = &log;
    // The factory is shared by the whole process. Left in place, this one would hand later default
    // devices an engine tied to a log that no longer exists.
    mm_sound_engine_factory saved = mm_sound_device_get_engine_factory();
    mm_sound_device_set_engine_factory(make_logged_engine);
    {
        mm_sound_device device;
        EXPECT_NE(nullptr, device.engine);
        EXPECT_EQ(1, log.engines_alive);
    }
    // Setting null selects the default factory; it does not leave the process without one.
    mm_sound_device_set_engine_factory(nullptr);
    EXPECT_EQ(mm_sound_engine_default, mm_sound_device_get_engine_factory());
    mm_sound_device_set_engine_factory(saved);
    g_factory_log = nullptr;
    EXPECT_EQ(0, log.engines_alive);
}
