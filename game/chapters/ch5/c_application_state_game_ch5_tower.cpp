// Chapter 5's cooling tower, its valves and fire, and the escape.
#include "game/chapters/ch5/c_application_state_game_ch5.h"

void c_application_state_game_ch5::update_pipe_flow()
{
}

void c_application_state_game_ch5::start_tower_fire()
{
}

void c_application_state_game_ch5::setup_tower(mm_context* context)
{
}

void c_application_state_game_ch5::setup_fire(mm_context* context)
{
}

void c_application_state_game_ch5::end_machinerydestruct3(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::end_finaldialogue(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::end_finaldialogue2(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::press_valve_wheels(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::press_valve(mm_context* context, c_app_data* app_data, int index)
{
}

void c_application_state_game_ch5::step_tobel_at_valves()
{
}

void c_application_state_game_ch5::step_fire_light()
{
}

void c_application_state_game_ch5::step_fans()
{
}

void c_application_state_game_ch5::step_tower_escape(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::step_fire_watch(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::step_pipe_lights()
{
}
