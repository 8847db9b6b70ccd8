// c_application_state_game: the game state that every chapter and the test scene build on.
//
// Its screen is not built yet: every operation keeps the base's default (it
// does nothing), and constructing it makes no GL call. Main thread only.
#pragma once

#include "game/app/c_app_data.h"
#include "engine/app/mm_application_state.h"

class c_application_state_game : public mm_application_state<c_app_data> {
};
