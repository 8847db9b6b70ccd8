// The program's entry: the arguments are not used.
#include "editor/state/c_application_state_editor.h"
#include "game/app/c_program.h"

int main(int, char**)
{
    return c_program_run(c_application_state_editor::create);
}
