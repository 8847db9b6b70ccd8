// The executable-relative program's entry: the arguments are not used. A
// stop signal ends the run as closing the window does.
#include "editor/state/c_application_state_editor.h"
#include "programs/application-macos/mm_platform_run.h"
#include "platform/system/mm_stop_signal.h"

int main(int, char**)
{
    mm_stop_signal_install();
    return mm_platform_run(c_application_state_editor::create);
}
