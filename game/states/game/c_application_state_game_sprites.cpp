#include "game/states/game/c_application_state_game.h"

#include "game/world/characters/c_scene_character_type.h"
#include "engine/app/mm_context.h"

namespace {

// Every view file's art faces the other way from the character's facing
// flag; the drawing flips it back.
const bool SPRITE_SETS_MIRRORED = true;

struct sprite_set_file {
    const char* file;
    float scale;
    float offset; // drawn this far above the character's position
};

// In the order of sprite_sets: three views per character, side, quarter and
// back; the smaller Vimsel is drawn smaller and lower; the factory worker
// has no back view.
const sprite_set_file sprite_set_files[] = {
    {"characters/lirenne/side0.xml", 0.0026f, 1.0f},
    {"characters/lirenne/quarter0.xml", 0.0026f, 0.94f},
    {"characters/lirenne/back0.xml", 0.0026f, 0.96f},
    {"characters/brask/side0.xml", 0.0026f, 1.0f},
    {"characters/brask/quarter0.xml", 0.0026f, 0.94f},
    {"characters/brask/back0.xml", 0.0026f, 0.96f},
    {"characters/police/side0.xml", 0.0026f, 1.0f},
    {"characters/police/quarter0.xml", 0.0026f, 0.94f},
    {"characters/police/back0.xml", 0.0026f, 0.96f},
    {"characters/police02/side0.xml", 0.0026f, 1.0f},
    {"characters/police02/quarter0.xml", 0.0026f, 0.94f},
    {"characters/police02/back0.xml", 0.0026f, 0.96f},
    {"characters/police03/side0.xml", 0.0026f, 1.0f},
    {"characters/police03/quarter0.xml", 0.0026f, 0.94f},
    {"characters/police03/back0.xml", 0.0026f, 0.96f},
    {"characters/tunnick/side0.xml", 0.0026f, 1.0f},
    {"characters/tunnick/quarter0.xml", 0.0026f, 0.94f},
    {"characters/tunnick/back0.xml", 0.0026f, 0.96f},
    {"characters/tobel/side0.xml", 0.0026f, 1.0f},
    {"characters/tobel/quarter0.xml", 0.0026f, 0.94f},
    {"characters/tobel/back0.xml", 0.0026f, 0.96f},
    {"characters/kovrin/side0.xml", 0.0026f, 1.0f},
    {"characters/kovrin/quarter0.xml", 0.0026f, 0.94f},
    {"characters/kovrin/back0.xml", 0.0026f, 0.96f},
    {"characters/vimsel/side0.xml", 0.0021f, 0.8f},
    {"characters/vimsel/quarter0.xml", 0.0021f, 0.74f},
    {"characters/vimsel/back0.xml", 0.0021f, 0.76f},
    {"characters/bellhop/side0.xml", 0.0026f, 1.0f},
    {"characters/bellhop/quarter0.xml", 0.0026f, 0.94f},
    {"characters/bellhop/back0.xml", 0.0026f, 0.96f},
    {"characters/oszlan/side0.xml", 0.0026f, 1.0f},
    {"characters/oszlan/quarter0.xml", 0.0026f, 0.94f},
    {"characters/oszlan/back0.xml", 0.0026f, 0.96f},
    {"characters/ftyworker01/side0.xml", 0.0026f, 1.0f},
    {"characters/ftyworker01/quarter0.xml", 0.0026f, 0.94f},
};
static_assert(sizeof(sprite_set_files) / sizeof(sprite_set_files[0]) == c_application_state_game::SPRITE_SET_COUNT,
              "one file per sprite set");

// The sprite sets each character type is drawn with, by type. The steel
// worker has no back view of its own and turns away as Kovrin.
const c_application_state_game::sprite_views views_by_type[C_SCENE_CHARACTER_TYPE_COUNT] = {
    {6, 7, 8}, // guard
    {0, 1, 2}, // Lirenne
    {3, 4, 5}, // Brask
    {15, 16, 17}, // Tunnick
    {18, 19, 20}, // Tobel
    {27, 28, 29}, // bellhop
    {21, 22, 23}, // Kovrin
    {12, 13, 14}, // bodyguard
    {9, 10, 11}, // marsk guard
    {24, 25, 26}, // Vimsel
    {6, 7, 8}, // passenger
    {21, 22, 23}, // type 11 is drawn as Kovrin
    {33, 34, 23}, // steel worker
};

} // namespace

c_application_state_game::sprite_views c_application_state_game::sprite_views_of(int32_t type)
{
    if (type < 0 || type >= C_SCENE_CHARACTER_TYPE_COUNT)
        return views_by_type[C_SCENE_CHARACTER_GUARD];
    return views_by_type[type];
}

void c_application_state_game::load_sprite_sets(mm_context* context)
{
    for (int i = 0; i < SPRITE_SET_COUNT; ++i) {
        const sprite_set_file& set = sprite_set_files[i];
        sprite_sets[i].load(context, mm_string(set.file), set.scale, mm_vec3{0.0f, set.offset, 0.0f},
                            SPRITE_SETS_MIRRORED);
    }
}
