// c_editor_substate_paths: the editor's paths page (tab "paths"). Its tools are not built
// yet: every operation keeps the page base's default (nothing).
// Main thread only.
#pragma once

#include "editor/pages/c_editor_substate.h"

class c_editor_substate_paths : public c_editor_substate {
public:
    explicit c_editor_substate_paths(c_editor_view* editor_view);
};
