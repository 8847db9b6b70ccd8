/*
 * Runs the sound engine through a test engine whose sounds are finished by hand, so each way a
 * sound can leave play is reproduced without real output. The tests play a source, then read back
 * the engine's answers, the captured log and the events gathered by the stop receiver. References
 * are counted throughout: the engine holds one while a sound plays, the test holds another for a
 * returned sound, and the static live counters must return to zero. Most state changes show only
 * after an update step, which single-threaded tests trigger themselves and the worker tests leave
 * to the engine's thread.
 */
#include "sound/core/CSoundEngine.h"
#include "sound/core/CSoundSource.h"
#include "sound/interfaces/ISound.h"
#include "sound/interfaces/ISoundSource.h"
#include "sound/interfaces/snd_create.h"

#include "tests/sound/core/snd_engine_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using snd::ISound;
using snd::ISoundSource;

namespace {

// A single-threaded test engine, its log captured; every sound must be gone
// when the engine has ended.
class CSoundEngine_core : public ::testing::Test {
protected:
    // The tone is four mono 16-bit frames, 8 bytes, and is not copied, so the engine reads the
    // fixture's own array for as long as the source exists. Emptying the log at the end lets each
    // test compare the whole log text with what it caused itself.
    void SetUp() override
    {
        engine = new test_engine(engine_options);
        // The engine keeps its own reference after addFileFactory, so dropping the test's one
        // leaves this pointer usable for as long as the engine lives.
        files = new test_file_factory();
        engine->addFileFactory(files);
        files->drop();
        tone = engine->addSoundSourceFromPCMData(pcm, sizeof pcm, "tone", {1, 4, 22050, 1}, false);
        log.take();
    }
    void TearDown() override
    {
        // The engine goes first because it may still hold sounds and streams; the counters are
        // meaningful only after it has let go of them.
        engine->drop();
        EXPECT_EQ(0, test_sound::live);
        EXPECT_EQ(0, test_stream::live);
    }

    // Plays with only the track flag set, which is enough to get a reference back. The same sound
    // is handed out as the test type, so its recorded values can be read, and the caller must drop
    // it exactly once.
    test_sound* play_tracked(ISoundSource* source)
    {
        ISound* sound = engine->play2DFromSource(source, false, false, true, false);
        EXPECT_NE(nullptr, sound);
        return engine->last_sound;
    }

    snd_log_capture log;
    // Read once in SetUp, so a derived fixture has to set it in its constructor.
    int engine_options = 0;
    test_engine* engine = nullptr;
    test_file_factory* files = nullptr;
    // Borrowed by the tone source and by other engines' sources, so it must outlive every engine
    // that plays it.
    short pcm[4] = {1, 2, 3, 4};
    ISoundSource* tone = nullptr;
    // A member rather than a local, so that it still exists when TearDown drops the engine and
    // remaining sounds may report their end.
    stop_recorder receiver;
};

} // namespace

TEST_F(CSoundEngine_core, a_play_returns_a_grabbed_sound_only_when_asked_to)
{
    struct play_case {
        bool start_paused, track, effects;
        bool returned;
    };
    // Each flag is switched on alone to show that any one of them is enough to get the sound back;
    // with none set, play returns null although the sound does play.
    const play_case cases[] = {
        {false, false, false, false},
        {true, false, false, true},
        {false, true, false, true},
        {false, false, true, true},
    };
    for (const play_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paused " << c.start_paused << ", track " << c.track << ", effects "
                                        << c.effects);
        ISound* sound = engine->play2DFromSource(tone, false, c.start_paused, c.track, c.effects);
        // Reaches the sound even when play returned null. The pointer is good while the engine
        // still holds its reference.
        test_sound* made = engine->last_sound;
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(c.returned ? made : nullptr, sound);
        EXPECT_EQ(c.start_paused, made->isPaused());
        // A paused start sets the volume but never reaches play; an unpaused one sets the volume
        // twice and then plays.
        EXPECT_EQ(c.start_paused ? "volume;" : "volume;volume;play;", made->calls);
        EXPECT_TRUE(engine->isSourcePlaying(tone));

        // The engine lets go of its reference once the sound has finished;
        // the caller's reference keeps it alive until dropped.
        made->finish();
        // Finishing only marks the sound; this update takes it off the playing list and drops the
        // engine's reference.
        engine->update();
        EXPECT_FALSE(engine->isSourcePlaying(tone));
        // Without a returned reference the sound is already deleted here, so only the static
        // counter may be asked, not the sound itself.
        EXPECT_EQ(c.returned ? 1 : 0, test_sound::live);
        if (sound) {
            // True means this was the last reference and the sound was deleted.
            EXPECT_TRUE(sound->drop());
        }
        EXPECT_EQ(0, test_sound::live);
    }
}

TEST_F(CSoundEngine_core, stop_events_tell_why_a_sound_left_play)
{
    // One way of ending a sound and the cause it must report. The ending is a plain function
    // pointer, so the lambdas capture nothing and get the engine, sound and source as arguments.
    struct cause_case {
        const char* what;
        bool stop_first;
        bool paused;
        void (*end)(test_engine* engine, test_sound* sound, ISoundSource* source);
        snd::E_STOP_CAUSE cause;
    };
    // An earlier stop() decides between the first two causes: stopAllSounds reports a finished
    // sound on its own, but a user stop if stop() came before. Removing the source outranks both,
    // as the removeSoundSource case stops the sound first and still expects the removal cause.
    const cause_case cases[] = {
        {"finished by the driver", false, false,
         [](test_engine* e, test_sound* s, ISoundSource*) {
             s->finish();
             e->update();
         },
         snd::STOP_CAUSE_FINISHED},
        {"stopped through the sound", true, false, [](test_engine* e, test_sound*, ISoundSource*) { e->update(); },
         snd::STOP_CAUSE_USER_STOPPED},
        {"stopped while paused", true, true, [](test_engine* e, test_sound*, ISoundSource*) { e->update(); },
         snd::STOP_CAUSE_USER_STOPPED},
        {"stopAllSounds", false, false, [](test_engine* e, test_sound*, ISoundSource*) { e->stopAllSounds(); },
         snd::STOP_CAUSE_FINISHED},
        {"stopAllSounds after stop", true, false,
         [](test_engine* e, test_sound*, ISoundSource*) { e->stopAllSounds(); }, snd::STOP_CAUSE_USER_STOPPED},
        {"removeSoundSource", true, false,
         [](test_engine* e, test_sound*, ISoundSource* source) { e->removeSoundSource(source); },
         snd::STOP_CAUSE_SOURCE_REMOVED},
        {"removeSoundSourceByName", false, false,
         [](test_engine* e, test_sound*, ISoundSource*) { e->removeSoundSourceByName("tone"); },
         snd::STOP_CAUSE_SOURCE_REMOVED},
        {"removeAllSoundSources", false, false,
         [](test_engine* e, test_sound*, ISoundSource*) { e->removeAllSoundSources(); },
         snd::STOP_CAUSE_SOURCE_REMOVED},
    };
    for (const cause_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The removal cases delete the tone, leaving the pointer stale, so it is added again
        // before the next case plays it.
        if (!engine->getSoundSource("tone", false))
            tone = engine->addSoundSourceFromPCMData(pcm, sizeof pcm, "tone", {1, 4, 22050, 1}, false);
        ISound* sound = engine->play2DFromSource(tone, false, c.paused, true, false);
        ASSERT_NE(nullptr, sound);
        // Only the address matters: it must come back unchanged in the event.
        int user_data = 0;
        sound->setStopEventReceiver(&receiver, &user_data);
        if (c.stop_first)
            sound->stop();
        // stop() alone delivers nothing. Reading the receiver also empties it, so the single event
        // expected below can come only from the ending step.
        EXPECT_TRUE(receiver.taken().empty()) << "the event waits for the engine";

        // The test's reference keeps the sound valid through the ending, even where the engine
        // removes it from play.
        c.end(engine, engine->last_sound, tone);
        std::vector<stop_event> events = receiver.taken();
        ASSERT_EQ(1u, events.size());
        EXPECT_EQ(sound, events[0].sound);
        EXPECT_EQ(c.cause, events[0].cause);
        EXPECT_EQ(&user_data, events[0].user_data);
        // The engine must have let go by now, which makes the test's reference the last one.
        EXPECT_TRUE(sound->drop());
    }
}

TEST_F(CSoundEngine_core, ending_the_engine_stops_its_sounds_as_source_removal)
{
    ISound* sound = engine->play2DFromSource(tone, true, false, true, false);
    sound->setStopEventReceiver(&receiver, nullptr);
    // The sound outlives its engine because the test still holds a reference, so it can be asked
    // about its state afterwards.
    engine->drop();
    // TearDown drops whatever engine the fixture points to, so a fresh one replaces the deleted
    // one. The fixture's file factory and tone pointers belong to the old engine and must not be
    // used from here on.
    engine = new test_engine();
    std::vector<stop_event> events = receiver.taken();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(snd::STOP_CAUSE_SOURCE_REMOVED, events[0].cause);
    EXPECT_TRUE(sound->isFinished());
    sound->drop();
}

TEST_F(CSoundEngine_core, playing_an_unknown_file_adds_its_source_which_stays_after_a_failure)
{
    // Passing false only looks the name up; a source is not added for it.
    EXPECT_EQ(nullptr, engine->getSoundSource("missing.wav", false));
    EXPECT_EQ("", log.take()) << "a look-up without adding logs nothing";

    // Opening fails after the source was added, so the play returns null while the source stays,
    // with the streaming mode given here. Together with the tone that makes two sources.
    EXPECT_EQ(nullptr, engine->play2DFromFile("missing.wav", false, false, true, snd::STREAM_MODE_STREAMED, false));
    EXPECT_EQ("Could not open sound file: missing.wav\n", log.take());
    ISoundSource* added = engine->getSoundSource("missing.wav", false);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(snd::STREAM_MODE_STREAMED, added->getStreamMode());
    EXPECT_EQ(2, engine->getSoundSourceCount());

    // From now on the same name can be opened, so the source left by the failed play gets a second
    // chance.
    files->files["missing.wav"] = wav_of_frames(1, 8000, 100);
    // Stream mode 0 is passed this time, which must not override the mode the existing source
    // already has.
    ISound* sound = engine->play3DFromFile("missing.wav", {1, 2, 3}, false, false, true, 0, false);
    ASSERT_NE(nullptr, sound) << "the next play tries again";
    EXPECT_EQ(added, sound->getSoundSource());
    EXPECT_EQ(1, engine->streamed_sounds) << "the source keeps the stream mode it was added with";
    EXPECT_TRUE(engine->last_sound->is_3d());
    EXPECT_FLOAT_EQ(3.0f, sound->getPosition().z);
    sound->drop();
}

TEST_F(CSoundEngine_core, adding_sources_refuses_taken_names_and_empty_memory)
{
    byte_vector wav = wav_of_frames(1, 8000, 10);
    struct add_case {
        const char* what;
        ISoundSource* (*add)(test_engine* engine, const byte_vector& wav, ISoundSource* tone);
        const char* message;
    };
    // Null memory and a size of zero or less both count as empty, and that check comes before the
    // name check: empty memory under the taken name "tone" reports the memory, not the name. An
    // alias likewise needs a source to point to.
    const add_case cases[] = {
        {"file under a taken name", [](test_engine* e, const byte_vector&, ISoundSource*) {
             return e->addSoundSourceFromFile("tone", 0, false);
         }, "Cannot add sound source, it exists already: tone\n"},
        {"memory under a taken name", [](test_engine* e, const byte_vector& w, ISoundSource*) {
             return e->addSoundSourceFromMemory(w.data(), int(w.size()), "tone", true);
         }, "Cannot add sound source, it exists already: tone\n"},
        {"null memory", [](test_engine* e, const byte_vector&, ISoundSource*) {
             return e->addSoundSourceFromMemory(nullptr, 10, "new", true);
         }, "Cannot add sound source from empty memory: new\n"},
        {"empty memory under a taken name", [](test_engine* e, const byte_vector& w, ISoundSource*) {
             return e->addSoundSourceFromMemory(w.data(), 0, "tone", true);
         }, "Cannot add sound source from empty memory: tone\n"},
        {"PCM of negative size", [](test_engine* e, const byte_vector& w, ISoundSource*) {
             return e->addSoundSourceFromPCMData(w.data(), -4, "new", {1, 1, 8000, 0}, true);
         }, "Cannot add sound source from empty memory: new\n"},
        {"PCM under a taken name", [](test_engine* e, const byte_vector& w, ISoundSource*) {
             return e->addSoundSourceFromPCMData(w.data(), 4, "tone", {1, 1, 8000, 0}, true);
         }, "Cannot add sound source, it exists already: tone\n"},
        {"alias under a taken name", [](test_engine* e, const byte_vector&, ISoundSource* t) {
             return e->addSoundSourceAlias(t, "tone");
         }, "Cannot add sound source, it exists already: tone\n"},
        {"alias of nothing", [](test_engine* e, const byte_vector&, ISoundSource*) {
             return e->addSoundSourceAlias(nullptr, "other");
         }, "Cannot add sound source alias without a source: other\n"},
    };
    // Every refusal returns null, logs exactly one message and leaves the tone as the only source.
    for (const add_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nullptr, c.add(engine, wav, tone));
        EXPECT_EQ(c.message, log.take());
        EXPECT_EQ(1, engine->getSoundSourceCount());
    }

    // Removing a name that is not there logs a message and changes nothing.
    engine->removeSoundSourceByName("absent");
    EXPECT_EQ("Cannot find sound source to remove: absent\n", log.take());
    EXPECT_EQ(1, engine->getSoundSourceCount());
}

TEST_F(CSoundEngine_core, sources_are_ordered_by_signed_bytes_and_indexed_within_bounds)
{
    engine->addSoundSourceFromFile("b", 0, false);
    // The hex escape ends before the x, which is no hex digit, so the name has two characters.
    engine->addSoundSourceFromFile("\xC3x", 0, false);
    engine->addSoundSourceFromFile("a", 0, false);
    engine->addSoundSourceAlias(tone, "ab");
    // As a signed byte 0xC3 is -61, which puts it before 'a' at 97; compared unsigned it would be
    // 195 and come last. "a" precedes "ab" because it is a prefix of it.
    const char* expected[] = {"\xC3x", "a", "ab", "b", "tone"};
    ASSERT_EQ(5, engine->getSoundSourceCount());
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(expected[i], engine->getSoundSourceByIndex(i)->getName());
    // Valid indices run from 0 to 4; one step outside on either side gives null instead of reading
    // beyond the list.
    EXPECT_EQ(nullptr, engine->getSoundSourceByIndex(-1));
    EXPECT_EQ(nullptr, engine->getSoundSourceByIndex(5));
    EXPECT_EQ(engine->getSoundSourceByIndex(2), engine->getSoundSource("ab", false));

    // Taking one source out must leave the others in order, so that look-ups by name still find
    // them.
    engine->removeSoundSource(engine->getSoundSource("a", false));
    EXPECT_EQ(4, engine->getSoundSourceCount());
    EXPECT_EQ(nullptr, engine->getSoundSource("a", false));
    EXPECT_EQ(tone, engine->getSoundSource("tone", false));
}

TEST_F(CSoundEngine_core, decoders_are_tried_by_name_first_then_all_with_the_reader_rewound)
{
    // Both loaders append their name and the reader's position to this shared list, which shows
    // the order of attempts and where each one began.
    std::vector<std::string> tries;
    test_loader* picky = new test_loader("picky", ".abc", &tries);
    picky->opens = false;
    // The failing loaders leave the reader moved by 3 and 5 bytes, so a following attempt at
    // position 0 proves that it was rewound in between.
    picky->bytes_read_on_failure = 3;
    test_loader* last = new test_loader("last", "never", &tries);
    last->opens = false;
    last->bytes_read_on_failure = 5;
    engine->registerAudioStreamLoader(picky);
    engine->registerAudioStreamLoader(last);
    // A null loader must not disturb the searches that follow.
    engine->registerAudioStreamLoader(nullptr);
    picky->drop();
    last->drop();

    struct search_case {
        const char* name;
        byte_vector bytes;
        bool opens;
        std::vector<std::string> tries;
        const char* message;
    };
    // "Noise.ABC" matches picky by name, so picky is tried once for the name and again in the pass
    // over all loaders, where last gets its only try. "SONG.MP3" matches neither, so each is tried
    // once. "wave.abc" fails in picky by name, then the WAV decoder opens it before the full pass
    // gets back to picky, leaving a single entry. That also needs the rewind, since picky had read
    // 3 bytes.
    const search_case cases[] = {
        {"Noise.ABC", byte_vector(64, 7), false, {"picky@0", "picky@0", "last@0"},
         "Unknown wave header in file\nCould not open audio stream for sound file: noise.abc\n"},
        {"SONG.MP3", byte_vector(64, 7), false, {"picky@0", "last@0"},
         "Unknown wave header in file\n"
         "Could not open audio stream for sound file (maybe the mp3 plugin is missing?): song.mp3\n"},
        {"wave.abc", wav_of_frames(1, 8000, 16), true, {"picky@0"}, ""},
    };
    for (const search_case& c : cases) {
        SCOPED_TRACE(c.name);
        tries.clear();
        files->files[c.name] = c.bytes;
        ISound* sound = engine->play2DFromFile(c.name, false, false, true, 0, false);
        EXPECT_EQ(c.opens, sound != nullptr);
        EXPECT_EQ(c.tries, tries);
        EXPECT_EQ(c.message, log.take());
        if (sound)
            sound->drop();
    }
}

TEST_F(CSoundEngine_core, master_volume_updates_a_single_threaded_engine_at_once_when_it_changes)
{
    test_sound* sound = play_tracked(tone);
    sound->setVolume(0.5f);
    sound->setStopEventReceiver(&receiver, nullptr);
    // The finished sound stays on the playing list until an update runs, so its stop event reveals
    // whether setMasterVolume ran one.
    sound->finish();

    engine->setMasterVolume(1.0f);
    EXPECT_TRUE(receiver.taken().empty()) << "the same value runs no update";
    EXPECT_TRUE(engine->isSourcePlaying(tone));

    // This value differs from the current one, so the update step runs within the call: the
    // finished sound reports its end and leaves the list without any explicit update().
    engine->setMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(0.5f, engine->getMasterVolume());
    EXPECT_EQ(1u, receiver.taken().size()) << "the change ran the update step inside the lock";
    EXPECT_FALSE(engine->isSourcePlaying(tone));
    sound->drop();

    sound = play_tracked(tone);
    EXPECT_FLOAT_EQ(0.5f, sound->applied_volume) << "new sounds get the master volume";
    // The change reaches a sound that is already playing, not only those started later.
    engine->setMasterVolume(3.0f);
    EXPECT_FLOAT_EQ(3.0f, sound->applied_volume) << "not clamped";
    sound->drop();
}

TEST_F(CSoundEngine_core, distance_defaults_and_roll_off_keep_to_their_ranges)
{
    // A negative minimum gives 1, while zero is accepted as a real distance. The maximum must be
    // above zero; setting 0 gives the huge default.
    engine->setDefaultMinDistance(-1);
    EXPECT_FLOAT_EQ(1.0f, engine->getDefaultMinDistance());
    engine->setDefaultMinDistance(0);
    EXPECT_FLOAT_EQ(0.0f, engine->getDefaultMinDistance());
    engine->setDefaultMaxDistance(0);
    EXPECT_FLOAT_EQ(1000000000.0f, engine->getDefaultMaxDistance());
    engine->setDefaultMaxDistance(50);
    EXPECT_FLOAT_EQ(50.0f, engine->getDefaultMaxDistance());

    // Pairs of the factor set and the factor applied: 25 is cut to 10, -3 is raised to 0, and 2.5
    // lies inside the range and passes unchanged.
    const float rolloffs[][2] = {{25, 10}, {-3, 0}, {2.5f, 2.5f}};
    for (const auto& r : rolloffs) {
        engine->setRolloffFactor(r[0]);
        test_sound* sound = play_tracked(tone);
        EXPECT_FLOAT_EQ(r[1], sound->applied_rolloff) << r[0];
        // The tone has no distances of its own, so its sounds take the engine defaults set above.
        EXPECT_FLOAT_EQ(0.0f, sound->getMinDistance());
        EXPECT_FLOAT_EQ(50.0f, sound->getMaxDistance());
        sound->drop();
    }
}

TEST_F(CSoundEngine_core, playing_queries_and_pausing_cover_every_playing_sound)
{
    files->files["Step.wav"] = wav_of_frames(1, 8000, 16);
    ISound* step = engine->play2DFromFile("Step.wav", true, false, true, 0, false);
    ISound* beep = engine->play2DFromSource(tone, true, false, true, false);
    ASSERT_NE(nullptr, step);
    EXPECT_TRUE(engine->isFilePlaying("Step.wav"));
    EXPECT_FALSE(engine->isFilePlaying("step.wav")) << "names compare case-sensitively";
    // A null name is answered with false.
    EXPECT_FALSE(engine->isFilePlaying(nullptr));
    EXPECT_TRUE(engine->isSourcePlaying(tone));

    engine->setAllSoundsPaused(true);
    EXPECT_TRUE(step->isPaused());
    EXPECT_TRUE(beep->isPaused());
    engine->setAllSoundsPaused(false);
    EXPECT_FALSE(beep->isPaused());

    // The sounds leave the playing list within the call; no update is needed before the queries
    // below.
    engine->stopAllSounds();
    EXPECT_FALSE(engine->isFilePlaying("Step.wav"));
    EXPECT_FALSE(engine->isSourcePlaying(tone));
    step->drop();
    beep->drop();
}

TEST_F(CSoundEngine_core, drivers_without_mixing_or_music_say_so)
{
    EXPECT_FALSE(engine->setMixedDataOutputReceiver(nullptr));
    EXPECT_EQ(nullptr, engine->playMusic("theme.ogg"));
    // Both messages are taken together, so they must also appear in the order of the calls.
    EXPECT_EQ("Error: This sound driver does not support MixedDataOutputReceivers. Use a software driver.\n"
              "playMusic() is not implemented in this version, yet. Sorry\n",
              log.take());
    EXPECT_STREQ("Unknown", engine->getDriverName());
}

namespace {

class CSoundEngine_worker : public CSoundEngine_core {
protected:
    // Set in the constructor because the base SetUp, which runs afterwards, creates the engine
    // from it.
    CSoundEngine_worker() { engine_options = snd::OPTION_MULTITHREADED; }
};

} // namespace

TEST_F(CSoundEngine_worker, the_worker_takes_finished_sounds_out_and_tells_receivers_on_its_thread)
{
    engine->startWorkerThreadIfMultiThreaded();
    EXPECT_TRUE(engine->isMultiThreaded());
    ISound* sound = engine->play2DFromSource(tone, false, false, true, false);
    // The receiver is attached before the sound finishes; the other way round, the worker could
    // take the sound out first and the event would be lost.
    sound->setStopEventReceiver(&receiver, nullptr);
    engine->last_sound->finish();

    std::vector<stop_event> events;
    // Polls every 10 ms for at most 5 seconds of sleep, or 500 rounds, and stops at the first
    // event, because another read would replace the events already fetched.
    for (int waited = 0; events.empty() && waited < 5000; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        events = receiver.taken();
    }
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(snd::STOP_CAUSE_FINISHED, events[0].cause);
    // The receiver notes the thread it is called on, which must not be the test's own.
    EXPECT_NE(std::this_thread::get_id(), events[0].thread);
    EXPECT_TRUE(engine->isWorkerRunning());
    sound->drop();
}

TEST_F(CSoundEngine_worker, two_hundred_engines_play_and_end_cleanly_with_their_workers_running)
{
    for (int cycle = 0; cycle < 200; ++cycle) {
        test_engine* busy = new test_engine(snd::OPTION_MULTITHREADED);
        busy->startWorkerThreadIfMultiThreaded();
        ISoundSource* beep = busy->addSoundSourceFromPCMData(pcm, sizeof pcm, "beep", {1, 4, 22050, 1}, false);
        // No flag asks for a reference, so nothing is returned and the engine alone must release
        // this sound when it ends.
        busy->play3DFromSource(beep, {1, 0, 0}, true, false, false, false);
        ISound* kept = busy->play2DFromSource(beep, false, false, true, false);
        kept->setStopEventReceiver(&receiver, nullptr);
        // The kept sound was played last, so this finishes that one. Its event comes either from
        // the worker or from the engine's end, but must come exactly once.
        busy->last_sound->finish();
        busy->setListenerPosition({0, 0, float(cycle)}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0});
        busy->setMasterVolume(0.5f);
        // Odd cycles give the worker a millisecond to run, while even ones end the engine at once,
        // so shutdown is met both early and after some work.
        if (cycle % 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        busy->drop();
        kept->drop();

        // The public creation function is taken through the same short life; its play fails
        // because there is no such file.
        snd::ISoundEngine* silent = snd::createSoundEngineDevice(snd::OUTPUT_DRIVER_NULL, snd::OPTION_MULTITHREADED,
                                                                 nullptr, "1.5.0");
        ASSERT_NE(nullptr, silent);
        EXPECT_EQ(nullptr, silent->play2DFromFile("none.wav", false, false, true, 0, false));
        silent->drop();
    }
    // One event for each kept sound, none lost or doubled by the race between worker and shutdown.
    EXPECT_EQ(200u, receiver.taken().size());
    EXPECT_EQ(0, test_sound::live);
}
