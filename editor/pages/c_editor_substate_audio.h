// c_editor_substate_audio: the editor's audio page (tab "audio"). Its tools are not built
// yet: every operation keeps the page base's default (nothing).
// Main thread only.
#pragma once

#include "editor/pages/c_editor_substate.h"

class c_editor_substate_audio : public c_editor_substate {
public:
    explicit c_editor_substate_audio(c_editor_view* editor_view);
};
