// c_editor_substate_ai: the editor's characters and routes page (tab "ai"). Its tools are not built
// yet: every operation keeps the page base's default (nothing).
// Main thread only.
#pragma once

#include "editor/pages/c_editor_substate.h"

class c_editor_substate_ai : public c_editor_substate {
public:
    explicit c_editor_substate_ai(c_editor_view* editor_view);
};
