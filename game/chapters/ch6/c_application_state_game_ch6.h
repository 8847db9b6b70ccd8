// c_application_state_game_ch6: chapter 6.
//
// Its screen is not built yet: every operation keeps the base's default (it
// does nothing), and constructing it makes no GL call. Main thread only.
#pragma once

#include "game/states/game/c_application_state_game.h"

class c_application_state_game_ch6 : public c_application_state_game {
};
