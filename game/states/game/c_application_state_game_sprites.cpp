#include "game/states/game/c_application_state_game.h"

#include "game/world/characters/c_scene_character_type.h"

namespace {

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

void c_application_state_game::load_sprite_sets(mm_context* context) {}
