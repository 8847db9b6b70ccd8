#include "editor/state/c_application_state_editor.h"

mm_application_state<c_app_data>* c_application_state_editor::create()
{
    return new c_application_state_editor;
}
