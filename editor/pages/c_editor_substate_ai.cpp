#include "editor/pages/c_editor_substate_ai.h"

c_editor_substate_ai::c_editor_substate_ai(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}
