#include "game/states/game/c_application_state_game.h"

#include "game/render/c_renderer_base.h"
#include "engine/app/mm_context.h"

c_application_state_game::c_application_state_game()
{
    camera.fov = 1.0f;
}

c_application_state_game::~c_application_state_game()
{
    delete renderer;
}

void c_application_state_game::enter(mm_context* context, c_app_data* app_data)
{
    track_enter(context, app_data);
    reset_run_state();
    init_scene(context);
    make_renderer(context);
    init_scene_ui(context);
    load_sprite_sets(context);
    create_materials(context);
    load_fonts(context, app_data);
    build_hud(context, app_data);
    load_level(context, app_data);
    start_world(context, app_data);
    add_character_markers(context);
    add_door_markers(context);
    add_coin_markers(context);
    create_cover_markers(context);
    restart_ambient_sounds(context);
    setup_level(context, app_data);
    if (app_data->save_data.current_checkpoint > 0)
        restore_checkpoint(context, app_data);
    place_camera(context);
    reveal_party_shrouds();
    refresh_door_buttons(context);
    create_target_highlight(context);
}

void c_application_state_game::exit(mm_context* context, c_app_data* app_data) {}

// Enter's steps.
void c_application_state_game::track_enter(mm_context* context, c_app_data* app_data) {}
void c_application_state_game::reset_run_state() {}
void c_application_state_game::init_scene(mm_context* context) {}
void c_application_state_game::make_renderer(mm_context* context) {}
void c_application_state_game::init_scene_ui(mm_context* context) {}
void c_application_state_game::create_materials(mm_context* context) {}
void c_application_state_game::load_fonts(mm_context* context, c_app_data* app_data) {}
void c_application_state_game::start_world(mm_context* context, c_app_data* app_data) {}
void c_application_state_game::add_character_markers(mm_context* context) {}
void c_application_state_game::add_door_markers(mm_context* context) {}
void c_application_state_game::add_coin_markers(mm_context* context) {}
void c_application_state_game::create_cover_markers(mm_context* context) {}
void c_application_state_game::restart_ambient_sounds(mm_context* context) {}
void c_application_state_game::place_camera(mm_context* context) {}
void c_application_state_game::reveal_party_shrouds() {}
void c_application_state_game::create_target_highlight(mm_context* context) {}

uint32_t c_application_state_game::saved_coin_mask(const c_save_data& save)
{
    return 0;
}
void c_application_state_game::create_coins(mm_context* context, c_app_data* app_data) {}
void c_application_state_game::build_door_buttons(mm_context* context, c_scene_door_object* door) {}
void c_application_state_game::refresh_door_buttons(mm_context* context) {}

// The chapter hooks' defaults.
void c_application_state_game::load_level(mm_context* context, c_app_data* app_data) {}
void c_application_state_game::setup_level(mm_context* context, c_app_data* app_data) {}
bool c_application_state_game::can_start_dialogue(mm_context* context, c_app_data* app_data,
                                                  c_dialogue_sequence* dialogue)
{
    return true;
}
void c_application_state_game::on_dialogue_line(mm_context* context, c_app_data* app_data,
                                                 c_dialogue_sequence* dialogue, int line_index)
{
}
void c_application_state_game::on_dialogue_end(mm_context* context, c_app_data* app_data,
                                                c_dialogue_sequence* dialogue)
{
}
void c_application_state_game::update_level(mm_context* context, c_app_data* app_data) {}
void c_application_state_game::on_trigger(mm_context* context, c_app_data* app_data,
                                           c_scene_position_trigger* trigger)
{
}
void c_application_state_game::on_key_added(mm_context* context, c_app_data* app_data, mm_string key_name) {}
void c_application_state_game::show_title(mm_context* context, c_app_data* app_data, mm_string* text) {}

// Filled by their own aspects (update, render, input, HUD, services,
// checkpoints, dialogue, party); until then they do nothing.
void c_application_state_game::show_objective(mm_context* context, const mm_vec3& goal, const mm_string& text) {}
void c_application_state_game::lock_door(mm_context* context, const mm_string& door_name) {}
c_scene_entity_object* c_application_state_game::add_entity_at(mm_context* context, mm_string position_name)
{
    return nullptr;
}
void c_application_state_game::save_checkpoint(mm_context* context, c_app_data* app_data, int checkpoint) {}
void c_application_state_game::restore_checkpoint(mm_context* context, c_app_data* app_data) {}
void c_application_state_game::start_dialogue(mm_context* context, c_app_data* app_data,
                                              c_dialogue_sequence* dialogue)
{
}
void c_application_state_game::show_line(mm_context* context, c_app_data* app_data, int line_index) {}
void c_application_state_game::next_line(mm_context* context, c_app_data* app_data) {}
void c_application_state_game::choose_reply(mm_context* context, c_app_data* app_data, int reply) {}
void c_application_state_game::next_party_member(mm_context* context, c_app_data* app_data, bool speak) {}
void c_application_state_game::remove_from_party(mm_context* context, c_app_data* app_data,
                                                 c_scene_character_object* character, bool speak)
{
}
void c_application_state_game::step_character_card() {}
