#include "editor/pages/c_editor_substate_door.h"

c_editor_substate_door::c_editor_substate_door(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}
