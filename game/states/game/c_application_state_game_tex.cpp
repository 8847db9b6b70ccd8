/*
 * Fills the scene from one fixed file, then looks the starting character up in it by name, so
 * load_level must run before setup_level.
 */
#include "game/states/game/c_application_state_game_tex.h"

const char* const c_application_state_game_tex::LEVEL_PATH = "tex/scene.xml";

void c_application_state_game_tex::load_level(mm_context* context, c_app_data* app_data)
{
    scene.load(context, LEVEL_PATH);
}

void c_application_state_game_tex::setup_level(mm_context* context, c_app_data* app_data)
{
    c_scene_character_object* brask = scene.characters.find("Brask", true);
    // A failed lookup leaves current_character as it was, not cleared.
    if (!brask)
        return;
    current_character = brask;
    brask->playable = true;
}
