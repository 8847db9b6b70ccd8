// The party: switching to the next member with its character card and a
// spoken line, members leaving, and the small helpers the chapter scripts
// call on the base (entities at markers, the objective, locking doors).
// Where members stand and give way is c_party_standing's rule; the members
// here hand it the scene and the chapter's platforms.
#include "game/states/game/c_application_state_game.h"

#include "game/states/game/c_party_standing.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/ui/c_ui_element_button_toggle_image.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/world/doors/c_scene_door_object.h"
#include "engine/app/mm_context.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_text.h"

#include <cstdint>

namespace {

// The card: wholly above the top edge (portrait and the text under it) and
// not drawn when hidden, a little inside it when shown; its alpha rising or
// falling by CARD_ALPHA_STEP a step, so it slides in or out in 32 steps.
// The steps are the update's fixed ones, whatever the frame rate.
const int CARD_TICKS = 150;
const int CARD_ALPHA_STEP = 8;
const float CARD_SHOWN_Y = 0.97f;
const float ENTITY_DROP = 2.0f;

struct character_card {
    int32_t type;
    const char* name_key;
    const char* description_key;
    uint32_t portrait; // dialogue portrait order
};

const character_card CARDS[] = {
    {1, "LOC_CHARACTER_NAME_LIRENNE", "LOC_CHARACTER_DESCRIPTION_LIRENNE", 1},
    {2, "LOC_CHARACTER_NAME_BRASK", "LOC_CHARACTER_DESCRIPTION_BRASK", 0},
    {3, "LOC_CHARACTER_NAME_TUNNICK", "LOC_CHARACTER_DESCRIPTION_TUNNICK", 3},
    {4, "LOC_CHARACTER_NAME_TOBEL", "LOC_CHARACTER_DESCRIPTION_TOBEL", 5},
    {6, "LOC_CHARACTER_NAME_KOVRIN", "LOC_CHARACTER_DESCRIPTION_KOVRIN", 4},
};

const character_card* card_of(int32_t type)
{
    for (const character_card& card : CARDS)
        if (card.type == type)
            return &card;
    return nullptr;
}

} // namespace

void c_application_state_game::next_party_member(mm_context* context, c_app_data* app_data, bool speak)
{
    mm_list<c_scene_character_object*>::node* member = party.head();
    while (member && member->payload != current_character)
        member = member->next;
    if (!member)
        return;
    current_character = member->next ? member->next->payload : party.head()->payload;
    c_scene_character_object* character = current_character;

    // The HUD follows without posting events.
    if (toggle_run)
        toggle_run->on = character->run_selected;
    if (toggle_torch)
        toggle_torch->on = character->torch_on;
    card_ticks = CARD_TICKS;

    const character_card* card = card_of(character->type);
    if (character->overhead_element && card) {
        const mm_string name = app_data->local_table.get_text(card->name_key);
        character->overhead_element->status.set_text(context, name);
        if (card_portrait)
            card_portrait->quad.material =
                scene_ui.resources.material(c_scene_ui_resources::PORTRAIT_FIRST + card->portrait);
        if (card_text) {
            mm_string text = name;
            text.append("<1>\n");
            text += app_data->local_table.get_text(card->description_key);
            card_text->set_text(context, text);
            fit_card_backing(context);
        }
    }
    if (speak)
        scene.audio.play_change_voice(context, &character->position, character->type);
}

void c_application_state_game::remove_from_party(mm_context* context, c_app_data* app_data,
                                                 c_scene_character_object* character, bool speak)
{
    mm_list<c_scene_character_object*>::node* member = party.head();
    while (member && member->payload != character)
        member = member->next;
    // Not a member: nothing changes (a chapter may remove a character twice).
    if (!member)
        return;
    if (character == current_character) {
        next_party_member(context, app_data, speak);
        step_character_card();
    }
    party.remove_at(member);
}

void c_application_state_game::step_character_card()
{
    if (card_ticks > 0) {
        --card_ticks;
        card_alpha = card_alpha + CARD_ALPHA_STEP < 255 ? card_alpha + CARD_ALPHA_STEP : 255;
    } else {
        card_alpha = card_alpha > CARD_ALPHA_STEP ? card_alpha - CARD_ALPHA_STEP : 0;
    }
    if (card) {
        card->y = CARD_HIDDEN_Y - (CARD_HIDDEN_Y - CARD_SHOWN_Y) * float(card_alpha) / 255.0f;
        card->visible = card_alpha > 0;
    }
}

bool c_application_state_game::on_cover_node(const c_scene_character_object* c)
{
    return c_party_standing::on_cover_node(c);
}

mm_vec3 c_application_state_game::order_goal(const c_scene_character_object* walker, const mm_vec3& target,
                                             bool* no_room)
{
    return c_party_standing(scene, platforms).order_goal(walker, target, no_room);
}

bool c_application_state_game::step_aside(c_scene_character_object* c, const mm_vec3* near, float reach)
{
    return c_party_standing(scene, platforms).step_aside(c, near, reach);
}

bool c_application_state_game::crowded(const c_scene_character_object* c)
{
    return c_party_standing(scene, platforms).crowded(c);
}

void c_application_state_game::keep_party_apart()
{
    const c_party_standing standing(scene, platforms);
    standing.keep_apart(party, current_character, pending_active ? pending_performer : nullptr);
    standing.wait_at_ladders(party);
}

c_scene_entity_object* c_application_state_game::add_entity_at(mm_context* context, mm_string position_name)
{
    mm_transform marker;
    if (!scene.positions.find(position_name, marker))
        return nullptr;
    const mm_vec3 p = marker.position;
    c_scene_entity_object* entity = scene.entities.add_entity(position_name, p.x, p.y - ENTITY_DROP, p.z);
    entity->element = scene_ui.add_multibox(context, entity->position);
    return entity;
}

void c_application_state_game::show_objective(mm_context* context, const mm_vec3& goal, const mm_string& text)
{
    if (!objective)
        return;
    objective->goal = goal;
    objective->active = true;
    objective->is_marking = false;
    objective->ceiling = {0.0f, FLT_MAX, 0.0f};
    objective->set_text(context, text);
}

void c_application_state_game::lock_door(mm_context* context, const mm_string& door_name)
{
    c_scene_door_object* door = scene.doors.find(door_name);
    if (!door)
        return;
    door->is_locked = true;
    build_door_buttons(context, door);
}
