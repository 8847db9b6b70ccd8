// Chapter 5's level, set-up, checkpoints and the dispatch of its hooks.
#include "game/chapters/ch5/c_application_state_game_ch5.h"

c_application_state_game_ch5::c_application_state_game_ch5()
{
    for (mm_vec3& offset : cart_wheel_offsets)
        offset = {0.0f, 0.0f, 0.0f};
    cart_box_offset = cargo_pick_point = cargo_drop_point = tower_escape_point = {0.0f, 0.0f, 0.0f};
    fire_light_colour = exit_left = exit_right = {0.0f, 0.0f, 0.0f};
}

c_application_state_game_ch5::~c_application_state_game_ch5() = default;

void c_application_state_game_ch5::load_level(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::setup_level(mm_context* context, c_app_data* app_data)
{
}

bool c_application_state_game_ch5::can_start_dialogue(mm_context* context, c_app_data* app_data,
                                                      c_dialogue_sequence* dialogue)
{
    return true;
}

void c_application_state_game_ch5::on_dialogue_end(mm_context* context, c_app_data* app_data,
                                                   c_dialogue_sequence* dialogue)
{
}

void c_application_state_game_ch5::update_level(mm_context* context, c_app_data* app_data)
{
}

void c_application_state_game_ch5::on_trigger(mm_context* context, c_app_data* app_data,
                                              c_scene_position_trigger* trigger)
{
}

void c_application_state_game_ch5::show_title(mm_context* context, c_app_data* app_data, mm_string* text)
{
}

void c_application_state_game_ch5::setup_checkpoint(mm_context* context, c_app_data* app_data, int checkpoint)
{
}

void c_application_state_game_ch5::place(c_scene_character_object* character, const char* position_name)
{
}

void c_application_state_game_ch5::join_tobel()
{
}

void c_application_state_game_ch5::examine_button(mm_context* context, int point, int dialogue)
{
}

c_scene_position_trigger* c_application_state_game_ch5::add_dummy_trigger(const mm_vec3& centre)
{
    return nullptr;
}
