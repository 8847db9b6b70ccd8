// The chapter scripts' shared steps; see the header.
#include "game/chapters/c_chapter_helpers.h"

#include "game/app/c_app_data.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/records/c_dialogue_line.h"
#include "game/states/game/c_application_state_game.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "engine/app/mm_context.h"

const float c_chapter_helpers::OBJECTIVE_RAISE = 3.6f;
const float c_chapter_helpers::NEAR_DISTANCE = 3.0f;
const char* const c_chapter_helpers::NOT_NEAR_KEY = "LOC_INSTRUCTION_GAME_BOTH_CHARACTERS_MUST_BE_NEAR";

namespace {

const char* const VOICE_FOLDER = "vo/";

// Points of interest and characters carry multiboxes (add_entity_at and the
// character markers make them); anything else has no bar to clear.
void clear_bar(c_scene_ui_element* element)
{
    if (element)
        static_cast<c_scene_ui_element_multibox*>(element)->button_bar.buttons.delete_all();
}

float distance_sq(const mm_vec3& a, const mm_vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

void c_chapter_helpers::show_objective(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                                       const mm_vec3& point, float raise, const char* key)
{
    game->show_objective(context, {point.x, point.y + raise, point.z}, app_data->local_table.get_text(key));
}

void c_chapter_helpers::show_objective(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                                       c_scene_entity_object* entity, const char* key)
{
    if (entity)
        show_objective(game, context, app_data, entity->position, OBJECTIVE_RAISE, key);
}

void c_chapter_helpers::show_objective(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                                       c_scene_character_object* character, const char* key)
{
    if (character)
        show_objective(game, context, app_data, character->position, OBJECTIVE_RAISE, key);
}

void c_chapter_helpers::clear_buttons(c_scene_entity_object* entity)
{
    if (entity)
        clear_bar(entity->element);
}

void c_chapter_helpers::clear_buttons(c_scene_character_object* character)
{
    if (character)
        clear_bar(character->overhead_element);
}

bool c_chapter_helpers::all_near(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                                 c_scene_character_object* const* characters, int count,
                                 c_scene_entity_object* entity)
{
    return all_near_point(game, context, app_data, characters, count, entity ? &entity->position : nullptr,
                          NEAR_DISTANCE, NOT_NEAR_KEY);
}

bool c_chapter_helpers::all_near_point(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                                       c_scene_character_object* const* characters, int count, const mm_vec3* point,
                                       float distance, const char* key)
{
    bool near = point != nullptr;
    for (int i = 0; near && i < count; ++i)
        near = characters[i] && distance_sq(characters[i]->position, *point) < distance * distance;
    if (!near)
        show_status(game, context, app_data, key);
    return near;
}

void c_chapter_helpers::show_status(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                                    const char* key)
{
    if (game->current_character && game->current_character->overhead_element)
        game->current_character->overhead_element->status.set_text(context, app_data->local_table.get_text(key));
}

bool c_chapter_helpers::both_near(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                                  c_scene_character_object* a, c_scene_character_object* b,
                                  c_scene_entity_object* entity)
{
    c_scene_character_object* const pair[2] = {a, b};
    return all_near(game, context, app_data, pair, 2, entity);
}

void c_chapter_helpers::type_line(c_application_state_game* game, mm_context* context, c_app_data* app_data,
                                  c_ui_element_vidi_printer* printer, const c_dialogue_line* line)
{
    if (!line)
        return;
    mm_string text;
    app_data->local_table.copy_text(line->dialogue.data(), text);
    if (line->audio.length()) {
        game->voice.release();
        if (game->voice_name)
            context->sound_device.remove_name(game->voice_name);
        mm_string file(VOICE_FOLDER);
        file += line->audio;
        game->voice_name = context->sound_device.find_or_add_name(file);
        context->sound_device.play(&game->voice, game->voice_name, false);
    }
    if (printer)
        printer->add_line(context, text);
}
