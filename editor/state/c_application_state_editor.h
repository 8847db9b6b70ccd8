// c_application_state_editor: the level editor, built for state id 2.
//
// Its screen is not built yet: every operation keeps the base's default (it
// does nothing), and constructing it makes no GL call. The game never names
// this class: the program entry hands c_application the maker below.
// Main thread only.
#pragma once

#include "game/app/c_app_data.h"
#include "engine/app/mm_application_state.h"

class c_application_state_editor : public mm_application_state<c_app_data> {
public:
    // A new editor state, for c_application::editor_maker.
    static mm_application_state<c_app_data>* create();
};
