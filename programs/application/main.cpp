// The program's entry: the arguments are not used. A stop signal ends the
// run as closing the window does.
#include "editor/state/c_application_state_editor.h"
#include "game/app/c_program.h"
#include "platform/system/mm_stop_signal.h"

int main(int, char**)
{
    mm_stop_signal_install();
    return c_program_run(c_application_state_editor::create);
}
