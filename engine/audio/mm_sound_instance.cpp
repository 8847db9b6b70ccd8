/*
 * Ends a held sound once; the cleared pointer makes repeats harmless.
 */
#include "engine/audio/mm_sound_instance.h"

#include "sound/interfaces/ISound.h"

void mm_sound_instance::release()
{
    if (!sound)
        return;
    sound->stop();
    sound->drop();
    sound = nullptr;
}
