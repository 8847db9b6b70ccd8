/*
 * Checks that the sound effects set through a sound's effect control arrive at the device buffer,
 * in the right records and with no more device calls than needed. A table pairs the enable, query
 * and disable calls of an effect with the record the device should then hold, and one test runs
 * through it. Other tests read the call log to pin the order in which the buffer is stopped, given
 * its list of effects, given their parameters and played again. They also cover paused sounds, a
 * list the device refuses and a sound that has been stopped.
 */
#include "sound/interfaces/ISoundEffectControl.h"

#include "tests/sound/drivers/snd_ds8_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using snd::ISoundEffectControl;

namespace {

class CDS8Sound_effects : public ds8_test {
protected:
    void SetUp() override
    {
        ds8_test::SetUp();
        make_engine();
        // One second of mono sound. The sounds loop it, so they do not run out while a test
        // changes their effects.
        source = add_pcm16("fx", 1, 44100, 44100, [](int frame, int) { return int16_t(frame); });
    }

    // A looped sound with effects, playing unless asked otherwise.
    sound_ref play_with_effects(bool paused = false)
    {
        sound_ref sound(engine->play2DFromSource(source, true, paused, true, true));
        // The control is a plain pointer obtained from the sound, so the caller has to keep the
        // returned reference for as long as it uses the control. Playing another sound replaces
        // it.
        control = sound ? sound->getEffectControl() : nullptr;
        return sound;
    }

    // The buffer the device last set effects on, as the call log names it.
    static mm_ds_buffer8* effect_buffer()
    {
        // The loop does not stop at the first match, so the last entry wins. It gives null when
        // the log holds no such call, for instance after it was cleared; fetch the buffer before
        // clearing the log.
        const void* object = nullptr;
        for (const mm_ds_log_entry& entry : mm_ds_test_log()) {
            if (entry.call == mm_ds_call::buffer_set_fx)
                object = entry.object;
        }
        // The stand-in logs its buffers by their buffer interface.
        return static_cast<mm_ds_buffer8*>(const_cast<void*>(object));
    }

    snd::ISoundSource* source = nullptr;
    ISoundEffectControl* control = nullptr;
};

// The record the device holds for the first effect of that class.
template <typename Record>
bool device_holds(mm_ds_buffer8* buffer, const mm_guid& effect_class, const mm_guid& iid, const Record& expected)
{
    // A null buffer, a failed lookup and a missing object all count as not holding the record, so
    // a caller needs no check of its own. Index 0 asks for the first effect of the class.
    void* object = nullptr;
    if (!buffer || mm_ds_failed(buffer->get_object_in_path(effect_class, 0, iid, &object)) || !object)
        return false;
    auto* parameters = static_cast<mm_ds_fx_parameters<Record>*>(object);
    Record held{};
    parameters->get_all_parameters(&held);
    // The lookup handed out a reference, which is given back here before the records are compared,
    // so the check leaves no device object behind.
    parameters->release();
    // The comparison is by bytes, so floats have to arrive exactly as given: 1.1f matches only the
    // same 1.1f, with no tolerance.
    return memcmp(&held, &expected, sizeof held) == 0;
}

// The calls of one effect are wrapped in functions of the same shape, since the real ones differ
// in name and parameters. A new effect needs just another row in the table.
struct effect_case {
    const char* name;
    std::function<bool(ISoundEffectControl*)> enable;
    std::function<bool(ISoundEffectControl*)> is_enabled;
    std::function<void(ISoundEffectControl*)> disable;
    std::function<bool(mm_ds_buffer8*)> device_has_record;
};

const effect_case EFFECTS[] = {
    {"chorus", [](ISoundEffectControl* c) { return c->enableChorusEffect(50, 10, 25, 1.1f, true, 16, 90); },
     [](ISoundEffectControl* c) { return c->isChorusEffectEnabled(); },
     [](ISoundEffectControl* c) { c->disableChorusEffect(); },
     [](mm_ds_buffer8* b) {
         // Two values change on the way: the flag true becomes 1 and the phase of 90 degrees
         // becomes 3. The rest is passed on as it is.
         return device_holds(b, MM_GUID_DSFX_CHORUS, MM_IID_DSFX_CHORUS, mm_ds_fx_chorus{50, 10, 25, 1.1f, 1, 16, 3});
     }},
    {"compressor", [](ISoundEffectControl* c) { return c->enableCompressorEffect(-3, 10, 200, -20, 3, 4); },
     [](ISoundEffectControl* c) { return c->isCompressorEffectEnabled(); },
     [](ISoundEffectControl* c) { c->disableCompressorEffect(); },
     [](mm_ds_buffer8* b) {
         return device_holds(b, MM_GUID_DSFX_COMPRESSOR, MM_IID_DSFX_COMPRESSOR,
                             mm_ds_fx_compressor{-3, 10, 200, -20, 3, 4});
     }},
    {"distortion", [](ISoundEffectControl* c) { return c->enableDistortionEffect(-18, 15, 2400, 2400, 8000); },
     [](ISoundEffectControl* c) { return c->isDistortionEffectEnabled(); },
     [](ISoundEffectControl* c) { c->disableDistortionEffect(); },
     [](mm_ds_buffer8* b) {
         return device_holds(b, MM_GUID_DSFX_DISTORTION, MM_IID_DSFX_DISTORTION,
                             mm_ds_fx_distortion{-18, 15, 2400, 2400, 8000});
     }},
    {"echo", [](ISoundEffectControl* c) { return c->enableEchoEffect(50, 50, 500, 250, 1); },
     [](ISoundEffectControl* c) { return c->isEchoEffectEnabled(); },
     [](ISoundEffectControl* c) { c->disableEchoEffect(); },
     [](mm_ds_buffer8* b) {
         return device_holds(b, MM_GUID_DSFX_ECHO, MM_IID_DSFX_ECHO, mm_ds_fx_echo{50, 50, 500, 250, 1});
     }},
    {"flanger", [](ISoundEffectControl* c) { return c->enableFlangerEffect(50, 100, -50, 0.25f, false, 2, 1); },
     [](ISoundEffectControl* c) { return c->isFlangerEffectEnabled(); },
     [](ISoundEffectControl* c) { c->disableFlangerEffect(); },
     [](mm_ds_buffer8* b) {
         // The flanger's phase is the device's number already.
         return device_holds(b, MM_GUID_DSFX_FLANGER, MM_IID_DSFX_FLANGER,
                             mm_ds_fx_flanger{50, 100, -50, 0.25f, 0, 2, 1});
     }},
    {"gargle", [](ISoundEffectControl* c) { return c->enableGargleEffect(20, true); },
     [](ISoundEffectControl* c) { return c->isGargleEffectEnabled(); },
     [](ISoundEffectControl* c) { c->disableGargleEffect(); },
     [](mm_ds_buffer8* b) {
         // The flag is turned round for this effect: true is stored as 0, whereas true for the
         // chorus is stored as 1.
         return device_holds(b, MM_GUID_DSFX_GARGLE, MM_IID_DSFX_GARGLE, mm_ds_fx_gargle{20, 0});
     }},
    {"I3DL2 reverb",
     [](ISoundEffectControl* c) {
         return c->enableI3DL2ReverbEffect(-1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000);
     },
     [](ISoundEffectControl* c) { return c->isI3DL2ReverbEffectEnabled(); },
     [](ISoundEffectControl* c) { c->disableI3DL2ReverbEffect(); },
     [](mm_ds_buffer8* b) {
         return device_holds(
             b, MM_GUID_DSFX_I3DL2_REVERB, MM_IID_DSFX_I3DL2_REVERB,
             mm_ds_fx_i3dl2_reverb{-1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000});
     }},
    {"parametric EQ", [](ISoundEffectControl* c) { return c->enableParamEqEffect(8000, 12, -6); },
     [](ISoundEffectControl* c) { return c->isParamEqEffectEnabled(); },
     [](ISoundEffectControl* c) { c->disableParamEqEffect(); },
     [](mm_ds_buffer8* b) {
         return device_holds(b, MM_GUID_DSFX_PARAM_EQ, MM_IID_DSFX_PARAM_EQ, mm_ds_fx_param_eq{8000, 12, -6});
     }},
    {"Waves reverb", [](ISoundEffectControl* c) { return c->enableWavesReverbEffect(0, -10, 1000, 0.001f); },
     [](ISoundEffectControl* c) { return c->isWavesReverbEffectEnabled(); },
     [](ISoundEffectControl* c) { c->disableWavesReverbEffect(); },
     [](mm_ds_buffer8* b) {
         return device_holds(b, MM_GUID_DSFX_WAVES_REVERB, MM_IID_DSFX_WAVES_REVERB,
                             mm_ds_fx_waves_reverb{0, -10, 1000, 0.001f});
     }},
};

} // namespace

TEST_F(CDS8Sound_effects, each_effect_reaches_the_device_with_its_record_and_leaves_again)
{
    sound_ref sound = play_with_effects();
    ASSERT_NE(nullptr, control);
    // The effects take turns on the same sound, and each is removed before the next is enabled.
    // The first check of a round therefore also shows that no earlier effect is mistaken for this
    // one.
    for (const effect_case& c : EFFECTS) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.is_enabled(control));
        EXPECT_TRUE(c.enable(control));
        EXPECT_TRUE(c.is_enabled(control));
        EXPECT_TRUE(c.device_has_record(effect_buffer()));
        c.disable(control);
        EXPECT_FALSE(c.is_enabled(control));
        // The log gives the number of effects and then their names, so an empty list reads as a
        // zero and a space.
        EXPECT_EQ("0 ", ds_calls(mm_ds_call::buffer_set_fx).back());
    }
    EXPECT_EQ("", log.take());
}

TEST_F(CDS8Sound_effects, the_chorus_phase_in_degrees_becomes_the_device_phase_number)
{
    sound_ref sound = play_with_effects();
    // The five quarter turns from -180 to 180 map to 0 through 4. A value in between is not
    // rounded to its neighbour: 45 and -1 both end up as 3, the number for 90 degrees.
    const std::pair<int, int32_t> phases[] = {{-180, 0}, {-90, 1}, {0, 2}, {90, 3}, {180, 4}, {45, 3}, {-1, 3}};
    for (const auto& phase : phases) {
        SCOPED_TRACE(phase.first);
        // From the second round on the chorus is already running, so these calls change its
        // parameters without building the list again.
        ASSERT_TRUE(control->enableChorusEffect(50, 10, 25, 1.1f, false, 16, phase.first));
        EXPECT_TRUE(device_holds(effect_buffer(), MM_GUID_DSFX_CHORUS, MM_IID_DSFX_CHORUS,
                                 mm_ds_fx_chorus{50, 10, 25, 1.1f, 0, 16, phase.second}));
    }
}

TEST_F(CDS8Sound_effects, changing_a_running_effect_only_hands_over_its_new_parameters)
{
    sound_ref sound = play_with_effects();
    ASSERT_TRUE(control->enableEchoEffect(50, 50, 500, 250, 0));
    // The buffer is looked up now because the next line clears the log from which it is found.
    mm_ds_buffer8* buffer = effect_buffer();
    mm_ds_test_clear_log();
    ASSERT_TRUE(control->enableEchoEffect(10, 20, 30, 40, 1));
    // Neither a stop nor a new list appears here. The effect object is fetched and given its
    // record while the buffer plays on.
    EXPECT_EQ("buffer_get_object_in_path fx_set_all_parameters", ds_call_names());
    EXPECT_TRUE(device_holds(buffer, MM_GUID_DSFX_ECHO, MM_IID_DSFX_ECHO, mm_ds_fx_echo{10, 20, 30, 40, 1}));
}

TEST_F(CDS8Sound_effects, adding_or_removing_an_effect_sets_the_whole_list_and_plays_on_in_place)
{
    sound_ref sound = play_with_effects();
    ASSERT_TRUE(control->enableChorusEffect(50, 10, 25, 1.1f, true, 16, 0));
    // Some time has to pass first: at position 0 a restart from the beginning could not be told
    // from playing on in place.
    mm_ds_test_advance_ms(300);
    mm_ds_test_clear_log();
    ASSERT_TRUE(control->enableGargleEffect(20, false));
    // The fetch and the parameters come twice because setting the list gives it anew, so the
    // chorus that was already running needs its record again beside the gargle. The list is set
    // while the buffer is stopped, and play comes last.
    EXPECT_EQ("buffer_stop buffer_set_fx buffer_get_object_in_path fx_set_all_parameters buffer_get_object_in_path "
              "fx_set_all_parameters buffer_play",
              ds_call_names());
    EXPECT_EQ(std::vector<std::string>{"2 chorus,gargle"}, ds_calls(mm_ds_call::buffer_set_fx));
    EXPECT_EQ(std::vector<std::string>{"looping"}, ds_calls(mm_ds_call::buffer_play));
    EXPECT_EQ(300, sound->getPlayPosition());
    mm_ds_test_advance_ms(100);
    EXPECT_EQ(400, sound->getPlayPosition());

    control->disableChorusEffect();
    EXPECT_EQ("1 gargle", ds_calls(mm_ds_call::buffer_set_fx).back());
    EXPECT_TRUE(control->isGargleEffectEnabled());
    // The last one goes through the clearing of the whole list.
    mm_ds_test_clear_log();
    control->disableGargleEffect();
    // With an empty list there are no parameters to hand over, so just the stop, the new list and
    // the play remain.
    EXPECT_EQ("buffer_stop buffer_set_fx buffer_play", ds_call_names());
    EXPECT_EQ("0 ", ds_calls(mm_ds_call::buffer_set_fx).back());
}

TEST_F(CDS8Sound_effects, a_paused_sound_takes_its_effects_without_being_stopped_or_started)
{
    // A paused sound has no playing buffer to stop, and a play call would make it audible against
    // the user's wish. The lists are still set at once and do not wait for the pause to end.
    sound_ref sound = play_with_effects(true);
    mm_ds_test_clear_log();
    ASSERT_TRUE(control->enableFlangerEffect(50, 100, -50, 0.25f, true, 2, 4));
    ASSERT_TRUE(control->enableEchoEffect(50, 50, 500, 250, 0));
    control->disableAllEffects();
    EXPECT_EQ(0, ds_count(mm_ds_call::buffer_stop));
    EXPECT_EQ(0, ds_count(mm_ds_call::buffer_play));
    EXPECT_EQ((std::vector<std::string>{"1 flanger", "2 flanger,echo", "0 "}), ds_calls(mm_ds_call::buffer_set_fx));
    EXPECT_TRUE(sound->isPaused());
}

TEST_F(CDS8Sound_effects, a_refused_list_reports_false_keeps_the_effect_and_is_set_again_with_the_next_change)
{
    sound_ref sound = play_with_effects();
    // The failure strikes one call. The next change of the list goes through without being armed
    // anew.
    mm_ds_test_fail(mm_ds_call::buffer_set_fx, MM_DS_E_FAIL);
    EXPECT_FALSE(control->enableChorusEffect(50, 10, 25, 1.1f, true, 16, 0));
    EXPECT_EQ("Could not set effects\n", log.take());
    // The false result tells that the device did not take the list, not that the effect was
    // dropped. The effect stays enabled, which is why the next list names the chorus too.
    EXPECT_TRUE(control->isChorusEffectEnabled());
    // The sound plays on all the same.
    EXPECT_EQ("looping", ds_calls(mm_ds_call::buffer_play).back());

    EXPECT_TRUE(control->enableParamEqEffect(8000, 12, -6));
    EXPECT_EQ("2 chorus,param_eq", ds_calls(mm_ds_call::buffer_set_fx).back());

    mm_ds_test_fail(mm_ds_call::buffer_set_fx, MM_DS_E_FAIL);
    control->disableAllEffects();
    EXPECT_EQ("Could not disable effects\n", log.take());
    // Clearing works the other way round: the effects count as disabled even though the device
    // refused the empty list.
    EXPECT_FALSE(control->isChorusEffectEnabled());
    EXPECT_FALSE(control->isParamEqEffectEnabled());
}

TEST_F(CDS8Sound_effects, a_stopped_sound_frees_its_records_once_and_refuses_every_effect_operation)
{
    sound_ref sound = play_with_effects();
    ASSERT_TRUE(control->enableChorusEffect(50, 10, 25, 1.1f, true, 16, 0));
    ASSERT_TRUE(control->enableI3DL2ReverbEffect(-1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100,
                                                 5000));
    sound->stop();
    // The update takes the stopped sound out of play. The test still holds its reference, so the
    // control can be asked afterwards.
    engine->update();
    mm_ds_test_clear_log();
    EXPECT_FALSE(control->enableEchoEffect(50, 50, 500, 250, 0));
    EXPECT_FALSE(control->isChorusEffectEnabled());
    control->disableChorusEffect();
    control->disableAllEffects();
    // The refusals are decided without the device: not one call is logged for the four operations.
    EXPECT_EQ("", ds_call_names());
    // The records went with the buffer; the drop frees the list alone (a
    // second free would be reported by the address sanitizer).
    sound.reset();

    // A sound that still runs its effects when the engine ends frees them there.
    sound_ref running = play_with_effects();
    ASSERT_TRUE(control->enableGargleEffect(20, true));
    // The sound loops and was not stopped, so it is still in play when the test gives up its
    // reference, and the end of the engine has to clean it up.
    running.reset();
}
