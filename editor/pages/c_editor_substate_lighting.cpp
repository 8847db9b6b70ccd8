#include "editor/pages/c_editor_substate_lighting.h"

c_editor_substate_lighting::c_editor_substate_lighting(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}
