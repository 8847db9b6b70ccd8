// mm_level_builder: makes the program's own levels and everything they and
// the scene's sound bank name: "tex/scene.xml" (the test level),
// "mnu/scene.xml" (the main menu's backdrop) and the chapter levels with
// their dialogue scripts and tutorial pictures, their meshes and textures, the
// characters' sprite sets, the system folder's blank textures, the muzzle
// flash, and every sound.
//
//   mm_level_builder
//
// Run from the run folder: files go to the content folder (root 3,
// "data/rom/") and the system folder (root 0). The output is the same bytes
// on every run: every random draw goes through mm_rand from its first state.
// Exits with 0 when every file was written.
#include "tools/level_builder/lb_fty_effects.h"
#include "tools/level_builder/lb_level_dsy.h"
#include "tools/level_builder/lb_levels.h"
#include "tools/level_builder/lb_sounds.h"
#include "tools/level_builder/lb_sprite_sets.h"
#include "tools/level_builder/lb_textures.h"

#include "platform/system/mm_clock.h"
#include "engine/app/mm_context.h"
#include "platform/system/mm_random.h"
#include "engine/audio/mm_sound_device.h"

#include <cstdio>

int main(int argc, char**)
{
    if (argc != 1) {
        printf("usage: mm_level_builder (from the run folder)\n");
        return 2;
    }
    const uint32_t start_ms = mm_clock_ms();
    mm_srand(1);
    // The bank only registers its names here: no sound is ever played.
    mm_sound_device_set_engine_factory(mm_sound_engine_none);
    bool built = false;
    uint32_t textures = 0, meshes = 0, levels = 0, sounds = 0;
    {
        mm_context context;
        // Its start-up line about the missing content archive has no line break.
        if (!context.file_system.archive)
            printf("\n");
        built = lb_build_textures(context.file_system, &textures) &&
                lb_build_fty_effect_textures(context.file_system, &textures) && lb_build_meshes(&context, &meshes) &&
                lb_build_dsy_meshes(&context, &meshes) &&
                lb_build_sprite_sets(context.file_system, &meshes) &&
                lb_build_levels(&context, &levels) && lb_build_dsy_level(&context, &levels) &&
                lb_build_sounds(&context, &sounds);
        // No window was opened: the queues let go of what they hold without GL.
        context.window_terminated = true;
    }
    if (!built) {
        printf("mm_level_builder: the levels were not all built\n");
        return 1;
    }
    printf("mm_level_builder: %u levels, %u meshes and models, %u textures, %u sounds in %u ms\n", levels, meshes,
           textures, sounds, mm_clock_ms() - start_ms);
    return 0;
}
