// c_application_state_menu: the main menu: chapters, progress, upgrades, settings, credits.
//
// Its screen is not built yet: every operation keeps the base's default (it
// does nothing), and constructing it makes no GL call. Main thread only.
#pragma once

#include "c_app_data.h"
#include "mm_application_state.h"

class c_application_state_menu : public mm_application_state<c_app_data> {
};
