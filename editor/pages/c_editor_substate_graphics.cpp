#include "editor/pages/c_editor_substate_graphics.h"

c_editor_substate_graphics::c_editor_substate_graphics(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}
