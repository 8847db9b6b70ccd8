#include "editor/pages/c_editor_substate_audio.h"

c_editor_substate_audio::c_editor_substate_audio(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}
