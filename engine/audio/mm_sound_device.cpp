/*
 * Turns registered file names into playing sounds: find_or_add_name gives an entry's address as
 * the id, make_path builds a path from the id's text, and play or start_loop stores the engine's
 * sound in an mm_sound_instance. With a null engine both return before building a path and the
 * instance stays empty.
 */
#include "engine/audio/mm_sound_device.h"

#include "sound/interfaces/ISound.h"
#include "sound/interfaces/ISoundEngine.h"
#include "platform/system/mm_platform_program.h"
#include "sound/interfaces/snd_create.h"

#include <cstring>

namespace {

mm_sound_engine_factory g_engine_factory = mm_sound_engine_default;

bool same_bytes(const mm_string& a, const mm_string& b)
{
    // Lengths are compared first, so memcmp never reads past the shorter string.
    return a.length() == b.length() && memcmp(a.data(), b.data(), a.length()) == 0;
}

} // namespace

snd::ISoundEngine* mm_sound_engine_default()
{
    return snd::createSoundEngineDevice(snd::OUTPUT_DRIVER_AUTOMATIC, 0x3D, nullptr, "1.5.0");
}

snd::ISoundEngine* mm_sound_engine_none()
{
    return nullptr;
}

mm_sound_engine_factory mm_sound_device_get_engine_factory()
{
    return g_engine_factory;
}

void mm_sound_device_set_engine_factory(mm_sound_engine_factory factory)
{
    g_engine_factory = factory ? factory : mm_sound_engine_default;
}

// The factory is read at construction, so a later change leaves existing devices alone.
mm_sound_device::mm_sound_device() : mm_sound_device(g_engine_factory())
{
}

mm_sound_device::mm_sound_device(snd::ISoundEngine* engine_) : engine(engine_)
{
}

mm_sound_device::~mm_sound_device()
{
    if (engine)
        engine->stopAllSounds();
    // Loop slots hold references to the engine's sounds, so they are released before the engine is
    // dropped.
    remove_all_loops();
    sound_names.remove_all();
    if (engine)
        engine->drop();
    engine = nullptr;
}

mm_string* mm_sound_device::find_or_add_name(mm_string name)
{
    for (mm_list<mm_string>::node* n = sound_names.head(); n; n = n->next) {
        if (same_bytes(n->payload, name))
            return &n->payload;
    }
    return &sound_names.add(name);
}

void mm_sound_device::remove_name(const mm_string* id)
{
    for (mm_list<mm_string>::node* n = sound_names.head(); n; n = n->next) {
        // Ids match by address, so the text behind id is not read.
        if (&n->payload == id) {
            sound_names.remove_at(n);
            return;
        }
    }
}

mm_string mm_sound_device::make_path(const mm_string& name)
{
    // A path that does not fit is logged and comes back empty, so the
    // engine refuses the sound with its own message.
    char path[1024];
    mm_platform_get_sound_path(name.data(), path, sizeof path);
    return mm_string(path);
}

void mm_sound_device::play(mm_sound_instance* instance, const mm_string* id, bool looped)
{
    // Released before the test, so a null id or missing engine still silences the previous sound.
    instance->release();
    if (!engine || !id)
        return;
    mm_string path = make_path(*id);
    instance->sound = engine->play2DFromFile(path.data(), looped, false, true, 0, false);
}

mm_sound_instance* mm_sound_device::start_loop(const mm_string* id)
{
    // Added before the test, so the caller gets a slot for remove_loop even when nothing plays.
    mm_sound_instance* slot = loop_slots.add(new mm_sound_instance);
    if (!engine || !id)
        return slot;
    mm_string path = make_path(*id);
    // Starts paused, so that volume 0 is set before anything is heard.
    slot->sound = engine->play2DFromFile(path.data(), true, true, true, 0, false);
    if (slot->sound) {
        slot->sound->setVolume(0.0f);
        slot->sound->setPaused(false);
    }
    return slot;
}

void mm_sound_device::remove_loop(mm_sound_instance** slot)
{
    if (!*slot)
        return;
    for (mm_list<mm_sound_instance*>::node* n = loop_slots.head(); n; n = n->next) {
        if (n->payload == *slot) {
            loop_slots.delete_at(n);
            *slot = nullptr;
            return;
        }
    }
}

void mm_sound_device::remove_all_loops()
{
    loop_slots.delete_all();
}
