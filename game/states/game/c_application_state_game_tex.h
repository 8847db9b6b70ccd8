// c_application_state_game_tex: the test scene, played for any level outside
// 1..7: the level "tex/scene.xml" with Brask current and playable, and
// otherwise the shared game state as it stands: no chapter or dialogue
// script, no checkpoints of its own, no chapter logic.
//
// A level without "Brask" is reported by the character search and leaves no
// current character. Constructing it makes no GL call. Main thread only.
#pragma once

#include "game/states/game/c_application_state_game.h"

class c_application_state_game_tex : public c_application_state_game {
public:
    static const char* const LEVEL_PATH;

    void load_level(mm_context* context, c_app_data* app_data) override;
    void setup_level(mm_context* context, c_app_data* app_data) override;
};
