// Chapter 5's fire alarm and the workers' evacuation.
#include "game/chapters/ch5/c_application_state_game_ch5.h"

void c_application_state_game_ch5::setup_alarm(mm_context* context)
{
}

void c_application_state_game_ch5::setup_workers()
{
}

void c_application_state_game_ch5::offer_alarm(mm_context* context)
{
}

void c_application_state_game_ch5::pull_alarm()
{
}

void c_application_state_game_ch5::step_evacuation()
{
}

void c_application_state_game_ch5::step_alarm(mm_context* context)
{
}
