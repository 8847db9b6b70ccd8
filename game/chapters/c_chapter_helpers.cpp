// The chapter scripts' shared steps; see the header.
#include "game/chapters/c_chapter_helpers.h"

#include "game/app/c_app_data.h"
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/records/c_dialogue_line.h"
#include "game/states/game/c_application_state_game.h"
#include "game/states/game/c_floor_riders.h"
#include "game/states/game/c_party_standing.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "game/world/c_scene_physics_box.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/world/machinery/c_scene_attached_body.h"
#include "game/world/machinery/c_scene_carrying_floor.h"
#include "game/world/machinery/c_scene_crane.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/app/mm_context.h"
#include "engine/core/mm_fnv_hash.h"

#include <btBulletDynamicsCommon.h>

#include <cfloat>
#include <cmath>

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

// A crane's load hangs from just below the hook's centre and swings about z
// like the crane's own hinges.
const mm_vec3 LOAD_PIVOT = {0.0f, -0.05f, 0.0f};
const float LOAD_SWING_LIMIT = 1.5f;
const float LOAD_SOFTNESS = 0.9f;
const float LOAD_BIAS = 0.3f;
const float LOAD_RELAXATION = 1.0f;
// The floor over a figure is looked for from its chest up.
const float CEILING_LOOK_FROM = c_scene_character_object::CEILING_LOOK_FROM;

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
    if (!character)
        return;
    // A figure under a floor is marked under it, where it is seen.
    const mm_vec3& at = character->position;
    mm_vec3 ceiling;
    const bool covered = game->scene.physics.find_ceiling({at.x, at.y + CEILING_LOOK_FROM, at.z},
                                                          OBJECTIVE_RAISE - CEILING_LOOK_FROM, &ceiling);
    show_objective(game, context, app_data, at, covered ? ceiling.y - at.y : OBJECTIVE_RAISE, key);
    if (covered && game->objective)
        game->objective->ceiling = ceiling;
}

void c_chapter_helpers::keep_door_shut(c_scene_door_object* door)
{
    if (!door)
        return;
    door->is_locked = true;
    withhold_door_buttons(door);
    if (door->ui_element)
        static_cast<c_scene_ui_element_multibox*>(door->ui_element)->button_bar.is_suppressed = true;
}

void c_chapter_helpers::withhold_door_buttons(c_scene_door_object* door)
{
    if (!door)
        return;
    door->buttons_withheld = true;
    clear_bar(door->ui_element);
    for (c_scene_ui_button*& slot : door->buttons)
        slot = nullptr;
}

void c_chapter_helpers::give_door_to_party(c_application_state_game* game, mm_context* context,
                                           c_scene_door_object* door)
{
    if (!door)
        return;
    door->is_locked = false;
    door->buttons_withheld = false;
    if (door->ui_element)
        static_cast<c_scene_ui_element_multibox*>(door->ui_element)->button_bar.is_suppressed = false;
    game->build_door_buttons(context, door);
}

void c_chapter_helpers::unlock_and_open(c_application_state_game* game, mm_context* context,
                                        c_scene_door_object* door)
{
    if (!door)
        return;
    door->is_locked = false;
    door->set_open(context, &game->scene.audio, true, false);
}

void c_chapter_helpers::clear_buttons(c_scene_entity_object* entity)
{
    if (entity)
        clear_bar(entity->element);
}

c_scene_character_object* c_chapter_helpers::face_toward(c_application_state_game* game, const char* name, float x)
{
    c_scene_character_object* character = game->scene.characters.find(mm_string(name), true);
    if (character && (x > character->position.x) != character->walker.facing)
        character->turn_around();
    return character;
}

void c_chapter_helpers::mark_needed(std::initializer_list<c_scene_character_object*> figures)
{
    for (c_scene_character_object* figure : figures) {
        if (figure)
            figure->needed = true;
    }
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

namespace {

// Halvings of the stretch a story's walk is aimed along.
const int AIM_HALVINGS = 12;

// Others this far from an order's point in x, and bound no nearer, are
// past every spot the order looks at: a cabin's or platform's places and
// the free spots beside them or the point, with a braking figure's coast.
const float ORDER_REACH = 10.0f;

// Whether c rides a lift's cabin on its way: his place in it is read
// through the lift's stops.
bool rides_on_its_way(const c_scene& scene, const c_scene_character_object* c)
{
    for (auto* n = scene.machinery.lifts.head(); n; n = n->next) {
        const c_scene_lift* lift = n->payload;
        if (c_scene_carrying_floor::cabin_on_its_way(lift) &&
            c_floor_riders::rides(c, c_scene_carrying_floor::of_cabin(lift)))
            return true;
    }
    return false;
}

// What an order's goal for character to point reads, as one number, in
// the terms that change it: the point and pace; of everyone else within
// ORDER_REACH, where he walks to while he walks, else where he comes to
// rest, unless he rides a lift on its way; which doors are open; every lift's stop and the stop it is bound
// for, and where its cabin stands while it stands (a cabin on its way
// offers no place); every platform's ends; and, unless he is on his way,
// where he stands. Never 0.
uint64_t order_key(c_application_state_game* game, const c_scene_character_object* character,
                   const mm_vec3& point, bool run)
{
    mm_fnv_hash hash;
    auto add = [&hash](const void* data, size_t size) { hash.add_bytes(data, size); };
    auto add_point = [&add](const mm_vec3& p) {
        const float xyz[3] = {p.x, p.y, p.z};
        add(xyz, sizeof xyz);
    };
    add_point(point);
    add(&run, sizeof run);
    add(&character->moving, sizeof character->moving);
    if (!character->moving)
        add_point(character->position);
    c_scene& scene = game->scene;
    for (auto* n = scene.characters.objects.head(); n; n = n->next) {
        const c_scene_character_object* other = n->payload;
        if (other == character || (std::fabs(other->position.x - point.x) > ORDER_REACH &&
                                   std::fabs(other->goal.x - point.x) > ORDER_REACH))
            continue;
        if (rides_on_its_way(scene, other))
            continue;
        add(&other, sizeof other);
        const bool flags[3] = {other->moving, other->dead, other->motion == C_SCENE_CHARACTER_MOTION_GOING};
        add(flags, sizeof flags);
        add_point(other->comes_to_rest_at());
    }
    for (uint32_t i = 0; i < scene.doors.doors.count(); ++i)
        add(&scene.doors.doors[i]->is_open, sizeof(bool));
    for (auto* n = scene.machinery.lifts.head(); n; n = n->next) {
        const c_scene_lift* lift = n->payload;
        add(&lift->target, sizeof lift->target);
        add(&lift->current_floor, sizeof lift->current_floor);
        if (!lift->target && lift->reference_node)
            add_point(lift->reference_node->position);
    }
    for (uint32_t i = 0; i < game->platforms.count(); ++i)
        if (game->platforms[i].end_1)
            add_point(game->platforms[i].end_1->position);
    return hash.value ? hash.value : 1;
}

} // namespace

void c_chapter_helpers::walk_apart(c_application_state_game* game, c_scene_character_object* character,
                                   const mm_vec3& point, bool run)
{
    if (!character)
        return;
    // Nothing the order reads has changed since he was last sent, and he
    // is still on that walk or stands where it left him: the same walk.
    const uint64_t key = order_key(game, character, point, run);
    const bool on_that_walk = !character->moving || (character->action_target.x == character->sent_goal.x &&
                                                     character->action_target.y == character->sent_goal.y &&
                                                     character->action_target.z == character->sent_goal.z);
    if (key == character->sent_key && on_that_walk)
        return;
    mm_vec3 goal = game->order_goal(character, point);
    // Sent beside someone, he aims short of the free spot, so that his
    // walk (stepped ahead on a copy) comes to rest on it and not past it:
    // the shorter the aim, the shorter his rest, so halving the stretch
    // between the spot and where he stands closes on that aim.
    const mm_vec3 way = goal - character->position;
    if ((goal - point).length() > 0.0f && std::fabs(way.x) > 0.0f) {
        const float sign = way.x > 0.0f ? 1.0f : -1.0f;
        auto aim_at = [&](float short_by) { return mm_vec3{goal.x - way.x * short_by, goal.y, goal.z}; };
        float low = 0.0f;
        float high = 1.0f;
        float best = 0.0f;
        float nearest = -1.0f;
        auto past = [&](float short_by) {
            const float off = (character->rest_after_walk(aim_at(short_by), run).x - goal.x) * sign;
            if (nearest < 0.0f || std::fabs(off) < nearest) {
                nearest = std::fabs(off);
                best = short_by;
            }
            return off > 0.0f;
        };
        if (past(low))
            for (int round = 0; round < AIM_HALVINGS; ++round) {
                const float middle = 0.5f * (low + high);
                if (past(middle))
                    low = middle;
                else
                    high = middle;
            }
        goal = aim_at(best);
    }
    if (run)
        character->run_to(goal);
    else
        character->walk_to(goal);
    character->sent_goal = goal;
    character->sent_key = order_key(game, character, point, run);
}

mm_vec3 c_chapter_helpers::follow_point(c_application_state_game* game,
                                        const c_scene_character_object* companion,
                                        const c_scene_character_object* leader, bool* beside)
{
    if (beside)
        *beside = false;
    const mm_vec3 rest = leader->comes_to_rest_at();
    // The floor that holds where he comes to rest: a standing cabin or a
    // platform at the companion's height (one standing at another is out
    // of his way), else a cabin on its way, which holds its riders as a
    // standing one does and may come to stand by him.
    c_scene_carrying_floor floor;
    bool held = c_scene_carrying_floor::at(game->scene, game->platforms, rest, &floor, C_SCENE_CARRYING_FLOOR_RIDER) &&
                std::fabs(floor.places[0]->position.y - companion->position.y) < c_scene_carrying_floor::FLOOR_SPAN;
    for (auto* n = game->scene.machinery.lifts.head(); n && !held; n = n->next) {
        const c_scene_lift* lift = n->payload;
        if (!c_scene_carrying_floor::cabin_on_its_way(lift))
            continue;
        floor = c_scene_carrying_floor::of_cabin(lift);
        held = floor.holds(rest, C_SCENE_CARRYING_FLOOR_RIDER);
    }
    if (!held || (c_floor_riders::rides(companion, floor) && floor.holds_place(companion->position)))
        return rest;
    if (beside)
        *beside = true;
    const float low = floor.low_x(C_SCENE_CARRYING_FLOOR_KEEP_CLEAR);
    const float high = floor.high_x(C_SCENE_CARRYING_FLOOR_KEEP_CLEAR);
    const float x = companion->position.x < 0.5f * (low + high) ? low - c_party_standing::FREE_APART
                                                                : high + c_party_standing::FREE_APART;
    return {x, companion->position.y, floor.places[0]->position.z};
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

void c_chapter_helpers::hang_load(btDiscreteDynamicsWorld* world, c_scene_crane* crane, c_scene_attached_body* load)
{
    if (!world || !crane || !crane->hook_body || !crane->hook_body->body || !load || !load->body ||
        !load->body->body)
        return;
    release_load(world, crane);
    const btVector3 z_axis(0, 0, 1);
    crane->load_hinge = new btHingeConstraint(*crane->hook_body->body, *load->body->body,
                                              btVector3(LOAD_PIVOT.x, LOAD_PIVOT.y, LOAD_PIVOT.z),
                                              btVector3(0, load->half_height, 0), z_axis, z_axis);
    crane->load_hinge->setLimit(-LOAD_SWING_LIMIT, LOAD_SWING_LIMIT, LOAD_SOFTNESS, LOAD_BIAS, LOAD_RELAXATION);
    world->addConstraint(crane->load_hinge, true);
}

void c_chapter_helpers::release_load(btDiscreteDynamicsWorld* world, c_scene_crane* crane)
{
    if (!crane || !crane->load_hinge)
        return;
    if (world)
        world->removeConstraint(crane->load_hinge);
    delete crane->load_hinge;
    crane->load_hinge = nullptr;
}

c_scene_ui_button_trigger* c_chapter_helpers::add_bound_trigger_button(mm_context* context, c_scene_ui_element* element,
                                                                       mm_material* icon, c_scene_position_trigger* id,
                                                                       const mm_vec3& position, float reach,
                                                                       int32_t character_type)
{
    if (!element || !id)
        return nullptr;
    auto* button = new c_scene_ui_button_trigger(context, icon, id, position, reach);
    button->is_bound = true;
    button->character_type = character_type;
    static_cast<c_scene_ui_element_multibox*>(element)->button_bar.add_button(button);
    return button;
}
