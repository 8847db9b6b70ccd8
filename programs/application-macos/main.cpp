// The executable-relative program's entry: the arguments are not used.
#include "editor/state/c_application_state_editor.h"
#include "programs/application-macos/mm_platform_run.h"

int main(int, char**)
{
    return mm_platform_run(c_application_state_editor::create);
}
