// Chapter 5's opening: the meeting, the lift and the roof, the capture and
// the breakout.
#include "game/chapters/ch5/c_application_state_game_ch5.h"

void c_application_state_game_ch5::setup_lift(mm_context* context)
{
}

void c_application_state_game_ch5::end_lirenne_tobel(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::end_oszlan2(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::end_escape(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::step_speech_arrival(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::step_capture(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::step_oszlan_leaving()
{
}

void c_application_state_game_ch5::step_lift_arrival()
{
}

void c_application_state_game_ch5::step_tobel_following()
{
}
