// Chapter 5's crane, cart and crucible.
#include "game/chapters/ch5/c_application_state_game_ch5.h"

void c_application_state_game_ch5::setup_cart(mm_context* context)
{
}

void c_application_state_game_ch5::setup_crane(mm_context* context)
{
}

void c_application_state_game_ch5::end_machinerydestruct1(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::end_moltenzinc(mm_context* context)
{
}

void c_application_state_game_ch5::press_roller(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::press_crucible(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::step_sabotage_objective(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::step_crane_raise()
{
}

void c_application_state_game_ch5::step_cart_drive()
{
}

void c_application_state_game_ch5::step_cart_follow()
{
}

void c_application_state_game_ch5::step_zinc_line(mm_context* context)
{
}

void c_application_state_game_ch5::step_crucible(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::step_cargo_pick(mm_context* context)
{
}

void c_application_state_game_ch5::step_cargo_drop(mm_context* context)
{
}
