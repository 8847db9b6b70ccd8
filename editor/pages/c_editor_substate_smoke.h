// c_editor_substate_smoke: the editor's smoke page (tab "smoke"). Its tools are not built
// yet: every operation keeps the page base's default (nothing).
// Main thread only.
#pragma once

#include "editor/pages/c_editor_substate.h"

class c_editor_substate_smoke : public c_editor_substate {
public:
    explicit c_editor_substate_smoke(c_editor_view* editor_view);
};
