#include "editor/pages/c_editor_substate_position.h"

c_editor_substate_position::c_editor_substate_position(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}
