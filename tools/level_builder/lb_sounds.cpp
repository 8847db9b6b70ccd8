/*
 * Synthesises a wav file for each name on the sound device's list, with nothing but the name to
 * decide what it sounds like. lb_build_sounds fills the list and walks it; write_sound finds the
 * first entry of FAMILIES that fits, and that family's make function picks tones and noise by the
 * words and trailing number in the name. The samples are then written under the name itself. The
 * order of the table and of the word tests therefore matters: an earlier match hides later ones.
 */
#include "tools/level_builder/lb_sounds.h"

#include "tools/level_builder/lb_fty_effects.h"
#include "tools/level_builder/lb_level_tnh.h"
#include "tools/level_builder/lb_synth.h"

#include "game/world/audio/c_scene_audio.h"
#include "tools/content_writers/cb_wav_writer.h"
#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"

#include <cstdio>
#include <cstring>

const char* const LB_BOAT_ENGINE_LOOP = "audio/misc/jh_02_boat_engine_lp.wav";
const char* const LB_TEX_AMBIENT_LOOP = "audio/ambience/jh_amb_wind_lp.wav";
const char* const LB_MNU_AMBIENT_LOOP = "audio/ambience/jh_amb_rain_lp.wav";
const char* const LB_WINCH_LOOP = "audio/misc/jh_02_winch_lp.wav";
const char* const LB_LIFT_LOOP = "audio/elevator/jh_elevator_lp.wav";
const char* const LB_ALARM_LOOP = "audio/misc/jh_alarm_lp.wav";

namespace {

// Loops are 4 s long: every frequency in them is a multiple of 0.25 Hz.
const float LOOP_SECONDS = 4.0f;

// Matches anywhere in the path, folders included, and minds case: the folder in "audio/elevator/"
// is enough to make a sound count as an elevator's.
bool has(const char* name, const char* part)
{
    return strstr(name, part) != nullptr;
}

// The trailing number of a name such as ".._07.wav" or ".._dry_03.wav".
int variant_of(const char* name)
{
    const char* dot = strrchr(name, '.');
    int value = 0, scale = 1;
    // Reads the digits backwards from the dot, with scale growing tenfold: "_12.wav" gives 2, then
    // 2 + 10 = 12. No digit before the dot gives 0.
    for (const char* c = dot ? dot - 1 : name; c >= name && *c >= '0' && *c <= '9'; --c, scale *= 10)
        value += (*c - '0') * scale;
    return value;
}

lb_synth make_step(const char* name)
{
    const int v = variant_of(name);
    lb_synth s(0.35f);
    // Five pitches, from 1.00 to 1.16: variant 7 leaves 2 and gets 1.08, so metal's 620 Hz becomes
    // 669.6. The last branch has no tones and does not use it.
    const float pitch = 1.0f + 0.04f * float(v % 5);
    if (has(name, "metal")) {
        s.add_noise(3000.0f, 0.5f, 0.0f, 0.2f, 0.002f, 0.03f);
        s.add_tone(620.0f * pitch, 0.3f, 0.0f, 0.3f, 0.001f, 0.08f);
        s.add_tone(1475.0f * pitch, 0.15f, 0.0f, 0.3f, 0.001f, 0.05f);
    } else if (has(name, "wood")) {
        s.add_noise(900.0f, 0.7f, 0.0f, 0.15f, 0.002f, 0.03f);
        s.add_tone(160.0f * pitch, 0.4f, 0.0f, 0.2f, 0.002f, 0.04f);
    } else {
        s.add_noise(1800.0f, 0.8f, 0.0f, 0.12f, 0.002f, 0.025f);
        s.add_noise(400.0f, 0.4f, 0.0f, 0.1f, 0.002f, 0.02f);
    }
    // Tested apart from the surface, so one step can be metal, wet and in a cellar at once.
    if (has(name, "wet"))
        s.add_noise(5000.0f, 0.35f, 0.02f, 0.25f, 0.01f, 0.06f);
    if (has(name, "cellar"))
        s.add_echo(0.06f, 0.4f, 3);
    return s;
}

lb_synth make_shot(const char* name)
{
    const int v = variant_of(name);
    lb_synth s(0.8f);
    // The last value grows by 0.01 with each variant, from 0.05 to 0.08 for variant 3; the layers
    // below are the same for every shot.
    s.add_noise(6000.0f, 1.0f, 0.0f, 0.6f, 0.0005f, 0.05f + 0.01f * float(v));
    s.add_noise(300.0f, 0.8f, 0.0f, 0.7f, 0.001f, 0.15f);
    s.add_glide(180.0f, 50.0f, 0.6f, 0.0f, 0.3f, 0.001f, 0.08f);
    s.add_echo(0.12f, 0.3f, 2);
    return s;
}

// Doors, hatches, locks, lifts, winches, falls: a creak or a rattle and a
// thump, scaled by what the name says.
lb_synth make_mechanism(const char* name)
{
    const int v = variant_of(name);
    // A heavy sound gets a longer buffer, a lower thump and an echo.
    const bool heavy = has(name, "hatch") || has(name, "elevator") || has(name, "winch") || has(name, "boat") ||
                       has(name, "reservoir") || has(name, "bodyfall");
    lb_synth s(heavy ? 1.2f : 0.8f);
    // Tested first and returned from, so a lock's name that also holds "open" or "close" gets
    // clicks and no thump. Variant 2 makes five clicks, starting at 0, 0.08 and so on to 0.32 s.
    if (has(name, "lock")) {
        for (int click = 0; click < 3 + v; ++click)
            s.add_noise(4000.0f, 0.6f, 0.08f * float(click), 0.08f * float(click) + 0.04f, 0.001f, 0.01f);
        s.add_tone(2200.0f, 0.2f, 0.0f, 0.5f, 0.001f, 0.05f);
        return s;
    }
    if (has(name, "choke")) {
        s.add_noise(700.0f, 0.6f, 0.0f, 0.6f, 0.05f, 0.3f);
        s.add_glide(140.0f, 90.0f, 0.4f, 0.0f, 0.6f, 0.05f, 0.3f);
        return s;
    }
    if (has(name, "open") || has(name, "start") || has(name, "valve") || has(name, "pickup"))
        s.add_glide(300.0f + 40.0f * float(v), 520.0f, 0.3f, 0.0f, 0.5f, 0.03f, 0.0f);
    // Not an else: a name with words from both lists gets the rising and the falling creak.
    if (has(name, "close") || has(name, "end") || has(name, "putdown") || has(name, "break") || has(name, "empty"))
        s.add_glide(480.0f, 260.0f, 0.25f, 0.0f, 0.3f, 0.02f, 0.0f);
    // A closing sound lands its thump at 0.25 s, as its creak runs out at 0.3; the others thump
    // almost at once.
    const float thump_at = has(name, "close") ? 0.25f : 0.05f;
    s.add_noise(heavy ? 250.0f : 500.0f, 0.9f, thump_at, thump_at + 0.4f, 0.002f, heavy ? 0.15f : 0.06f);
    s.add_tone(heavy ? 55.0f : 90.0f, 0.5f, thump_at, thump_at + 0.5f, 0.002f, 0.12f);
    if (heavy)
        s.add_echo(0.09f, 0.35f, 3);
    return s;
}

lb_synth make_cue(const char* name)
{
    lb_synth s(0.4f);
    // The first word found wins. The two cover cues mirror each other, 660 then 990 Hz going in
    // and 990 then 660 coming out.
    if (has(name, "alert")) {
        s.add_tone(880.0f, 0.5f, 0.0f, 0.12f, 0.005f, 0.0f);
        s.add_tone(1175.0f, 0.5f, 0.12f, 0.3f, 0.005f, 0.0f);
    } else if (has(name, "suspicious")) {
        s.add_glide(440.0f, 660.0f + 20.0f * float(variant_of(name)), 0.5f, 0.0f, 0.3f, 0.01f, 0.0f);
    } else if (has(name, "cover_in") || has(name, "key")) {
        s.add_tone(660.0f, 0.5f, 0.0f, 0.1f, 0.003f, 0.05f);
        s.add_tone(990.0f, 0.4f, 0.08f, 0.3f, 0.003f, 0.06f);
    } else if (has(name, "cover_out")) {
        s.add_tone(990.0f, 0.5f, 0.0f, 0.1f, 0.003f, 0.05f);
        s.add_tone(660.0f, 0.4f, 0.08f, 0.3f, 0.003f, 0.06f);
    } else {
        // Direction, pause, examine, dialogue arrow: one soft blip each.
        const float hz = has(name, "pause") ? 523.0f : has(name, "examine") ? 784.0f : 698.0f;
        s.add_tone(hz, 0.6f, 0.0f, 0.2f, 0.004f, 0.05f);
        s.add_tone(hz * 2.0f, 0.15f, 0.0f, 0.2f, 0.004f, 0.03f);
    }
    return s;
}

// Voice lines as short syllables of a voiced tone, pitched per character.
lb_synth make_voice(const char* name)
{
    struct voice_pitch {
        const char* word;
        float hz;
    };
    static const voice_pitch pitches[] = {
        {"tobel", 118.0f}, {"kovrin", 98.0f}, {"tunnick", 135.0f}, {"lirenne", 215.0f}, {"brask", 110.0f},
    };
    float base = 150.0f;
    // A name with no listed word keeps 150 Hz. The loop does not stop at a match, so with two the
    // later entry wins.
    for (const voice_pitch& p : pitches)
        if (has(name, p.word))
            base = p.hz;
    const bool pain = has(name, "pain");
    // Speech has two to four syllables: variant 7 gives 2 + 1 = 3.
    const int syllables = pain ? 1 : 2 + variant_of(name) % 3;
    const float length = pain ? 0.35f : 0.18f;
    // Each syllable takes its length plus a gap of 0.06 s. Three spoken ones need 0.1 + 3 * 0.24 =
    // 0.82 s; the last runs from 0.53 to 0.71, inside the buffer.
    lb_synth s(0.1f + float(syllables) * (length + 0.06f));
    for (int k = 0; k < syllables; ++k) {
        const float start = 0.05f + float(k) * (length + 0.06f);
        const float hz = base * (1.0f + 0.12f * lb_random_signed());
        // Both ends of the glide are multiplied by the harmonic, so the four stay in tune while
        // the pitch moves: up 5 percent in speech, down 30 in pain. Their levels fall as 0.5,
        // 0.25, 0.17 and 0.125.
        for (int harmonic = 1; harmonic <= 4; ++harmonic) {
            const float to = pain ? hz * 0.7f : hz * 1.05f;
            s.add_glide(hz * float(harmonic), to * float(harmonic), 0.5f / float(harmonic), start, start + length,
                        0.02f, pain ? 0.2f : 0.0f);
        }
        s.add_noise(2500.0f, 0.08f, start, start + 0.04f, 0.005f, 0.0f);
    }
    return s;
}

lb_synth make_thunder(const char* name)
{
    const int v = variant_of(name);
    lb_synth s(3.0f + 0.5f * float(v));
    s.add_noise(2500.0f, 0.6f, 0.0f, 0.4f, 0.003f, 0.1f);
    // Each variant adds one roll and half a second. Rolls start about 0.4 s apart and last to the
    // end of the buffer, so the added time keeps ahead of the added rolls: variant 2 has five in 4
    // s.
    for (int roll = 0; roll < 3 + v; ++roll) {
        const float at = 0.1f + 0.4f * float(roll) + 0.2f * lb_random_unit();
        s.add_noise(180.0f, 1.0f, at, s.seconds_at(s.count()), 0.05f, 0.6f);
    }
    return s;
}

// The three mood loops: a low drone, a pulsing middle, a tense high one.
lb_synth make_mood(const char* name)
{
    lb_synth s(LOOP_SECONDS);
    // A second past the buffer, so that no tone ends inside the loop and breaks its seam.
    const float end = LOOP_SECONDS + 1.0f;
    if (has(name, "high")) {
        s.add_tone(110.0f, 0.5f, 0.0f, end, 0.0f, 0.0f);
        // Slightly off the 110 Hz tone, it beats 6.5 times a second, 26 whole beats in the loop. A
        // new frequency here must also complete whole cycles in 4 s.
        s.add_tone(116.5f, 0.4f, 0.0f, end, 0.0f, 0.0f);
        s.add_tone(233.0f, 0.2f, 0.0f, end, 0.0f, 0.0f);
        s.modulate(4.0f, 0.6f);
    } else if (has(name, "mid")) {
        s.add_tone(73.5f, 0.5f, 0.0f, end, 0.0f, 0.0f);
        s.add_tone(110.25f, 0.3f, 0.0f, end, 0.0f, 0.0f);
        s.modulate(1.0f, 0.5f);
    } else {
        s.add_tone(55.0f, 0.5f, 0.0f, end, 0.0f, 0.0f);
        s.add_tone(82.5f, 0.25f, 0.0f, end, 0.0f, 0.0f);
        // One swell per loop, the slowest rate that still closes at the seam.
        s.modulate(0.25f, 0.4f);
    }
    return s;
}

// Wind, rain, an engine, a winch or lift motor: looping noise with slow
// swells and, for the engines, their firing or humming tones.
lb_synth make_loop(const char* name)
{
    lb_synth s(LOOP_SECONDS);
    const float end = LOOP_SECONDS + 1.0f;
    if (has(name, "engine")) {
        s.add_tone(36.0f, 0.6f, 0.0f, end, 0.0f, 0.0f);
        s.add_tone(72.0f, 0.3f, 0.0f, end, 0.0f, 0.0f);
        // Noise has no period to fit to the loop, hence the looping kind here in place of the
        // add_noise used for single sounds.
        s.add_looping_noise(400.0f, 0.6f);
        s.modulate(9.0f, 0.3f);
    } else if (has(name, "winch") || has(name, "elevator")) {
        // Multiples of the hum stay whole over the loop: 45 Hz gives 90 and 225, the last with 900
        // cycles in 4 s.
        const float hum = has(name, "winch") ? 60.0f : 45.0f;
        s.add_tone(hum, 0.5f, 0.0f, end, 0.0f, 0.0f);
        s.add_tone(hum * 2.0f, 0.3f, 0.0f, end, 0.0f, 0.0f);
        s.add_tone(hum * 5.0f, 0.08f, 0.0f, end, 0.0f, 0.0f);
        s.add_looping_noise(1200.0f, 0.25f);
        s.modulate(2.0f, 0.15f);
    } else if (has(name, "alarm")) {
        // A bell's two strokes a second.
        s.add_tone(880.0f, 0.5f, 0.0f, end, 0.0f, 0.0f);
        s.add_tone(1320.0f, 0.25f, 0.0f, end, 0.0f, 0.0f);
        s.modulate(2.0f, 0.9f);
    } else if (has(name, "rain")) {
        s.add_looping_noise(6000.0f, 0.8f);
        s.modulate(0.5f, 0.2f);
    } else {
        // Wind, and also any loop whose name holds none of the words above.
        s.add_looping_noise(500.0f, 1.0f);
        s.modulate(0.25f, 0.7f);
    }
    return s;
}

struct sound_family {
    const char* part; // the first family whose part the name holds draws it
    lb_synth (*make)(const char* name);
    float peak;
};

// Order decides. "_lp.wav" stands first so that a loop such as "audio/misc/jh_alarm_lp.wav" is
// drawn as a loop whatever its folder, and "audio/" last, because it would otherwise take the
// footsteps, shots and cues.
const sound_family FAMILIES[] = {
    {"_lp.wav", make_loop, 0.6f},
    {"audio/mood/", make_mood, 0.5f},
    {"thunder", make_thunder, 0.9f},
    {"audio/footsteps/", make_step, 0.7f},
    {"audio/handgun/", make_shot, 0.95f},
    {"audio/hud/", make_cue, 0.6f},
    {"vo/", make_voice, 0.7f},
    {"audio/", make_mechanism, 0.8f},
};

bool write_sound(mm_context* context, const mm_string& name)
{
    for (const sound_family& family : FAMILIES) {
        if (!has(name.data(), family.part))
            continue;
        const std::vector<int16_t> pcm = family.make(name.data()).to_pcm(family.peak);
        return cb_wav_write(context->file_system, mm_file_system::ROOT_CONTENT_FOLDER, name, pcm.data(),
                            uint32_t(pcm.size()));
    }
    // A name that fits no family counts as a failure and ends the whole build, so a new kind of
    // name needs an entry in FAMILIES.
    printf("mm_level_builder: no sound family for %s\n", name.data());
    return false;
}

} // namespace

bool lb_build_sounds(mm_context* context, uint32_t* count)
{
    // The bank registers every name it plays; the device keeps the list.
    c_scene_audio bank;
    // All names must be registered before the walk below, which writes what the list holds at that
    // point.
    bank.load_sounds(context);
    const char* const loops[] = {LB_BOAT_ENGINE_LOOP, LB_TEX_AMBIENT_LOOP, LB_MNU_AMBIENT_LOOP, LB_WINCH_LOOP,
                                 LB_LIFT_LOOP, LB_TNH_BELL, LB_TNH_TELEPHONE_LOOP, LB_ALARM_LOOP};
    for (const char* loop : loops)
        context->sound_device.find_or_add_name(mm_string(loop));
    const char* const factory_machines[] = {LB_FTY_CART_LOOP, LB_FTY_CART_HITS_LAVA, LB_FTY_CHALICE};
    for (const char* name : factory_machines)
        context->sound_device.find_or_add_name(mm_string(name));
    bool written = true;
    // Stops at the first sound that fails. count is added to, not reset, so the caller must give
    // it a starting value; it then grows by the files written.
    for (auto* n = context->sound_device.sound_names.head(); n && written; n = n->next) {
        written = write_sound(context, n->payload);
        *count += written ? 1 : 0;
    }
    // Reached after a failure as well, since the loop ends without returning.
    bank.destroy(context);
    return written;
}
