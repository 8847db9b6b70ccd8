#include "editor/pages/c_editor_substate_smoke.h"

c_editor_substate_smoke::c_editor_substate_smoke(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}
