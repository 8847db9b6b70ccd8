// The DirectSound8 sound's effects: the list of running effects with their
// parameter records, and how it is set on the buffer.
#include "sound/drivers/CDS8Sound.h"

#include "sound/base/CScopedCriticalSection.h"
#include "sound/base/snd_log.h"

#include <new>

using snd_internal::CScopedCriticalSection;

namespace snd {

namespace {

// One of the nine effects: its class, the interface of its parameter
// object, and the record type behind a running effect's parameters.
struct SEffectKind {
    // Doubles as the key findKind compares with the guid of a running effect.
    const mm_guid* effectClass;
    const mm_guid* parameterInterface;
    // Untyped, so that one table can hold all the kinds; the record must be of the type the entry
    // was made with.
    void (*apply)(mm_ds_buffer8* buffer, const SEffectKind& kind, const void* record);
    // Deletes through the entry's record type. A null record is allowed, since delete ignores
    // null.
    void (*free)(void* record);
};

// Sends a record to the effect's parameter object on the buffer. That object exists only after
// set_fx has put the effect there; when it cannot be fetched, the record is left unsent and
// nothing is logged.
template <typename Record>
void applyRecord(mm_ds_buffer8* buffer, const SEffectKind& kind, const void* record)
{
    void* object = nullptr;
    // Index 0 asks for the first effect of this class, which is enough because enableEffect lists
    // a class at most once.
    if (mm_ds_failed(buffer->get_object_in_path(*kind.effectClass, 0, *kind.parameterInterface, &object)) ||
        !object)
        return;
    mm_ds_fx_parameters<Record>* parameters = static_cast<mm_ds_fx_parameters<Record>*>(object);
    parameters->set_all_parameters(static_cast<const Record*>(record));
    // Gives back the reference get_object_in_path handed out; the effect itself stays with the
    // buffer.
    parameters->release();
}

// The record type has to be restored before the delete, because deleting through a void pointer is
// undefined.
template <typename Record>
void freeRecord(void* record)
{
    delete static_cast<Record*>(record);
}

// Ties apply and free to the same Record type, so one entry cannot mix two. The entry keeps the
// addresses of the guids, which must therefore outlive the table.
template <typename Record>
constexpr SEffectKind kind(const mm_guid& effectClass, const mm_guid& parameterInterface)
{
    return {&effectClass, &parameterInterface, applyRecord<Record>, freeRecord<Record>};
}

// Each record type must match the one the enable method passes for the same guid, because records
// are sent and deleted through the type named here.
const SEffectKind EFFECT_KINDS[] = {
    kind<mm_ds_fx_chorus>(MM_GUID_DSFX_CHORUS, MM_IID_DSFX_CHORUS),
    kind<mm_ds_fx_compressor>(MM_GUID_DSFX_COMPRESSOR, MM_IID_DSFX_COMPRESSOR),
    kind<mm_ds_fx_distortion>(MM_GUID_DSFX_DISTORTION, MM_IID_DSFX_DISTORTION),
    kind<mm_ds_fx_echo>(MM_GUID_DSFX_ECHO, MM_IID_DSFX_ECHO),
    kind<mm_ds_fx_flanger>(MM_GUID_DSFX_FLANGER, MM_IID_DSFX_FLANGER),
    kind<mm_ds_fx_gargle>(MM_GUID_DSFX_GARGLE, MM_IID_DSFX_GARGLE),
    kind<mm_ds_fx_i3dl2_reverb>(MM_GUID_DSFX_I3DL2_REVERB, MM_IID_DSFX_I3DL2_REVERB),
    kind<mm_ds_fx_param_eq>(MM_GUID_DSFX_PARAM_EQ, MM_IID_DSFX_PARAM_EQ),
    kind<mm_ds_fx_waves_reverb>(MM_GUID_DSFX_WAVES_REVERB, MM_IID_DSFX_WAVES_REVERB),
};
static_assert(sizeof EFFECT_KINDS / sizeof EFFECT_KINDS[0] == 9, "one entry per standard effect");

// Null for a class outside the table; both callers test for it.
const SEffectKind* findKind(const mm_guid& effectClass)
{
    for (const SEffectKind& entry : EFFECT_KINDS) {
        if (*entry.effectClass == effectClass)
            return &entry;
    }
    return nullptr;
}

// The device numbers the chorus phase 0..4 for -180, -90, 0, 90 and 180
// degrees.
int32_t chorusPhaseNumber(int degrees)
{
    switch (degrees) {
    case -180:
        return 0;
    case -90:
        return 1;
    case 0:
        return 2;
    case 180:
        return 4;
    default:
        // Serves 90 degrees and also every angle not listed above: 45 gives 3 as well.
        return 3;
    }
}

} // namespace

// ---- The enable, disable and query operations ----

template <typename Record>
bool CDS8Sound::enableRecord(const mm_guid& effectGuid, const Record& values)
{
    // The source is tested before the lock is taken, the buffer only under it, because driverStop
    // releases the buffer with the lock held.
    if (!source)
        return false;
    CScopedCriticalSection hold(getLock());
    if (!buffer)
        return false;
    // The heap copy outlives the caller's temporary. enableEffect puts it in the list, which owns
    // it from then on.
    Record* record = new (std::nothrow) Record(values);
    if (!record)
        return false;
    return enableEffect(effectGuid, record);
}

// Takes the lock and checks for a buffer, two things disableEffect relies on without testing.
// Without a source or a buffer the call does nothing.
void CDS8Sound::disableEffectChecked(const mm_guid& effectGuid)
{
    if (!source)
        return;
    CScopedCriticalSection hold(getLock());
    if (buffer)
        disableEffect(effectGuid);
}

// Answers from the list and does not ask the device. Without a buffer the answer is false even
// while entries are still listed, as after driverStop.
bool CDS8Sound::isEffectEnabledChecked(const mm_guid& effectGuid)
{
    if (!source)
        return false;
    CScopedCriticalSection hold(getLock());
    return buffer && isEffectEnabled(effectGuid);
}

bool CDS8Sound::enableChorusEffect(float wetDryMix, float depth, float feedback, float frequency,
                                   bool sinusWaveForm, float delay, int phase)
{
    // A phase of 90 degrees is stored as 3, and the waveform flag as 1 for a sine.
    return enableRecord(MM_GUID_DSFX_CHORUS, mm_ds_fx_chorus{wetDryMix, depth, feedback, frequency,
                                                             sinusWaveForm ? 1 : 0, delay, chorusPhaseNumber(phase)});
}

void CDS8Sound::disableChorusEffect()
{
    disableEffectChecked(MM_GUID_DSFX_CHORUS);
}

bool CDS8Sound::isChorusEffectEnabled()
{
    return isEffectEnabledChecked(MM_GUID_DSFX_CHORUS);
}

bool CDS8Sound::enableCompressorEffect(float gain, float attack, float release, float threshold, float ratio,
                                       float preDelay)
{
    // The values fill the record by position, here as in the other enable methods, so their order
    // must follow the record's fields. Two neighbouring floats swapped by mistake would still
    // compile.
    return enableRecord(MM_GUID_DSFX_COMPRESSOR, mm_ds_fx_compressor{gain, attack, release, threshold, ratio, preDelay});
}

void CDS8Sound::disableCompressorEffect()
{
    disableEffectChecked(MM_GUID_DSFX_COMPRESSOR);
}

bool CDS8Sound::isCompressorEffectEnabled()
{
    return isEffectEnabledChecked(MM_GUID_DSFX_COMPRESSOR);
}

bool CDS8Sound::enableDistortionEffect(float gain, float edge, float postEQCenterFrequency, float postEQBandwidth,
                                       float preLowpassCutoff)
{
    return enableRecord(MM_GUID_DSFX_DISTORTION,
                        mm_ds_fx_distortion{gain, edge, postEQCenterFrequency, postEQBandwidth, preLowpassCutoff});
}

void CDS8Sound::disableDistortionEffect()
{
    disableEffectChecked(MM_GUID_DSFX_DISTORTION);
}

bool CDS8Sound::isDistortionEffectEnabled()
{
    return isEffectEnabledChecked(MM_GUID_DSFX_DISTORTION);
}

bool CDS8Sound::enableEchoEffect(float wetDryMix, float feedback, float leftDelay, float rightDelay, int panDelay)
{
    return enableRecord(MM_GUID_DSFX_ECHO, mm_ds_fx_echo{wetDryMix, feedback, leftDelay, rightDelay, panDelay});
}

void CDS8Sound::disableEchoEffect()
{
    disableEffectChecked(MM_GUID_DSFX_ECHO);
}

bool CDS8Sound::isEchoEffectEnabled()
{
    return isEffectEnabledChecked(MM_GUID_DSFX_ECHO);
}

bool CDS8Sound::enableFlangerEffect(float wetDryMix, float depth, float feedback, float frequency,
                                    bool sinusWaveForm, float delay, int phase)
{
    return enableRecord(MM_GUID_DSFX_FLANGER,
                        mm_ds_fx_flanger{wetDryMix, depth, feedback, frequency, sinusWaveForm ? 1 : 0, delay, phase});
}

void CDS8Sound::disableFlangerEffect()
{
    disableEffectChecked(MM_GUID_DSFX_FLANGER);
}

bool CDS8Sound::isFlangerEffectEnabled()
{
    return isEffectEnabledChecked(MM_GUID_DSFX_FLANGER);
}

bool CDS8Sound::enableGargleEffect(int rateHz, bool triangleWaveForm)
{
    // The waveform is stored the other way round from the chorus flag: a triangle is 0 and a
    // square wave 1 on the device.
    return enableRecord(MM_GUID_DSFX_GARGLE, mm_ds_fx_gargle{uint32_t(rateHz), triangleWaveForm ? 0u : 1u});
}

void CDS8Sound::disableGargleEffect()
{
    disableEffectChecked(MM_GUID_DSFX_GARGLE);
}

bool CDS8Sound::isGargleEffectEnabled()
{
    return isEffectEnabledChecked(MM_GUID_DSFX_GARGLE);
}

bool CDS8Sound::enableI3DL2ReverbEffect(int room, int roomHF, float roomRolloffFactor, float decayTime,
                                        float decayHFRatio, int reflections, float reflectionsDelay, int reverb,
                                        float reverbDelay, float diffusion, float density, float hfReference)
{
    return enableRecord(MM_GUID_DSFX_I3DL2_REVERB,
                        mm_ds_fx_i3dl2_reverb{room, roomHF, roomRolloffFactor, decayTime, decayHFRatio, reflections,
                                              reflectionsDelay, reverb, reverbDelay, diffusion, density,
                                              hfReference});
}

void CDS8Sound::disableI3DL2ReverbEffect()
{
    disableEffectChecked(MM_GUID_DSFX_I3DL2_REVERB);
}

bool CDS8Sound::isI3DL2ReverbEffectEnabled()
{
    return isEffectEnabledChecked(MM_GUID_DSFX_I3DL2_REVERB);
}

bool CDS8Sound::enableParamEqEffect(float center, float bandwidth, float gain)
{
    return enableRecord(MM_GUID_DSFX_PARAM_EQ, mm_ds_fx_param_eq{center, bandwidth, gain});
}

void CDS8Sound::disableParamEqEffect()
{
    disableEffectChecked(MM_GUID_DSFX_PARAM_EQ);
}

bool CDS8Sound::isParamEqEffectEnabled()
{
    return isEffectEnabledChecked(MM_GUID_DSFX_PARAM_EQ);
}

bool CDS8Sound::enableWavesReverbEffect(float inGain, float reverbMix, float reverbTime, float highFreqRTRatio)
{
    return enableRecord(MM_GUID_DSFX_WAVES_REVERB,
                        mm_ds_fx_waves_reverb{inGain, reverbMix, reverbTime, highFreqRTRatio});
}

void CDS8Sound::disableWavesReverbEffect()
{
    disableEffectChecked(MM_GUID_DSFX_WAVES_REVERB);
}

bool CDS8Sound::isWavesReverbEffectEnabled()
{
    return isEffectEnabledChecked(MM_GUID_DSFX_WAVES_REVERB);
}

// Takes the effects off the device, then frees their records and empties the list. Also the path
// applyEffects uses once the last effect has gone.
void CDS8Sound::disableAllEffects()
{
    if (!source)
        return;
    // applyEffects calls this method with the lock already held, so the lock must let the same
    // thread enter it twice.
    CScopedCriticalSection hold(getLock());
    if (!buffer)
        return;
    // The device takes a new effect list only while the buffer is stopped.
    if (!paused)
        buffer->stop();
    // A count of zero with null arrays removes the effects from the buffer. A refusal is only
    // logged, and the records are freed all the same.
    if (mm_ds_failed(buffer8()->set_fx(0, nullptr, nullptr)))
        logMessage("Could not disable effects", 0, true);
    // Has to come before clear: the entries hold plain pointers, so clearing the list alone would
    // leak the records.
    releaseAllEffectParameters();
    runningEffects.clear();
    // A paused sound stays stopped; driverPlay starts the others again with their loop flag.
    if (!paused)
        driverPlay();
}

// ---- The list (lock held, buffer present) ----

int CDS8Sound::findEffect(const mm_guid& effectGuid)
{
    for (int i = 0; i < runningEffects.size(); ++i) {
        if (runningEffects[i].effectGuid == effectGuid)
            return i;
    }
    return -1;
}

// Takes ownership of the record. An effect already listed only gets new parameters, while a new
// one changes the device's list, which can only be set as a whole.
bool CDS8Sound::enableEffect(const mm_guid& effectGuid, void* parameters)
{
    int entry = findEffect(effectGuid);
    bool existed = entry >= 0;
    if (existed) {
        // The list holds the only pointer to the old record, so it is freed before being
        // overwritten below.
        releaseEffectParameters(runningEffects[entry]);
    } else {
        runningEffects.push_back(SRunningSoundEffect{mm_guid{}, nullptr});
        entry = runningEffects.size() - 1;
    }
    runningEffects[entry].effectGuid = effectGuid;
    runningEffects[entry].parameters = parameters;
    // With echo running, adding chorus passes -1 and sets both on the buffer again; enabling echo
    // a second time passes its own index and sends just its parameters.
    return applyEffects(existed ? entry : -1);
}

void CDS8Sound::disableEffect(const mm_guid& effectGuid)
{
    int entry = findEffect(effectGuid);
    if (entry < 0)
        return;
    // Must precede erase, which would drop the only pointer to the record.
    releaseEffectParameters(runningEffects[entry]);
    runningEffects.erase(entry);
    // The device has no call to take out a single effect, so the remaining ones are set again.
    applyEffects(-1);
}

bool CDS8Sound::isEffectEnabled(const mm_guid& effectGuid)
{
    return findEffect(effectGuid) >= 0;
}

bool CDS8Sound::applyEffects(int entry)
{
    // With no entries there is no first element to point set_fx at. disableAllEffects does its own
    // stop and restart, so this comes before the stop below.
    if (runningEffects.size() == 0) {
        disableAllEffects();
        return true;
    }
    // New parameters for an effect already on the buffer need no new list, so the sound plays on
    // without a stop.
    if (entry >= 0) {
        applyEffectParameters(runningEffects[entry]);
        return true;
    }

    // Adding effects needs a stopped buffer just as removing them does.
    if (!paused)
        buffer->stop();
    // Both arrays run parallel to the list: set_fx reads one description and writes one result
    // code per effect.
    array<mm_ds_effect_desc> descriptions;
    array<uint32_t> results;
    for (int i = 0; i < runningEffects.size(); ++i) {
        mm_ds_effect_desc description{};
        description.size = sizeof description;
        description.effect_class = runningEffects[i].effectGuid;
        descriptions.push_back(description);
        // Makes room for the device's code. Only the overall result of set_fx is looked at
        // afterwards.
        results.push_back(0);
    }
    bool applied = mm_ds_succeeded(buffer8()->set_fx(uint32_t(descriptions.size()), &descriptions[0], &results[0]));
    // Effects newly set on a buffer start with default parameters, so the records of all entries
    // are sent, including those of effects that ran before.
    if (applied) {
        for (int i = 0; i < runningEffects.size(); ++i)
            applyEffectParameters(runningEffects[i]);
    } else {
        logMessage("Could not set effects", 0, true);
    }
    // Also done after a refusal, so a playing sound does not stay stopped because of a failed
    // effect.
    if (!paused)
        driverPlay();
    return applied;
}

void CDS8Sound::applyEffectParameters(const SRunningSoundEffect& effect)
{
    const SEffectKind* found = findKind(effect.effectGuid);
    // The entry is passed to its own function because applyRecord reads both guids from it. An
    // entry whose record was already released is skipped.
    if (found && effect.parameters)
        found->apply(buffer8(), *found, effect.parameters);
}

void CDS8Sound::releaseEffectParameters(SRunningSoundEffect& effect)
{
    if (const SEffectKind* found = findKind(effect.effectGuid))
        found->free(effect.parameters);
    // Cleared so that a second release finds null, as when the destructor runs after driverStop.
    effect.parameters = nullptr;
}

// Leaves the entries and their guids in place with null parameters. It touches only memory and
// needs no buffer, so the destructor can call it after releaseBuffer.
void CDS8Sound::releaseAllEffectParameters()
{
    for (int i = 0; i < runningEffects.size(); ++i)
        releaseEffectParameters(runningEffects[i]);
}

} // namespace snd
