#include "editor/pages/c_editor_substate_paths.h"

c_editor_substate_paths::c_editor_substate_paths(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}
