#include "editor/pages/c_editor_substate_anim.h"

c_editor_substate_anim::c_editor_substate_anim(c_editor_view* editor_view) : c_editor_substate(editor_view)
{
}
