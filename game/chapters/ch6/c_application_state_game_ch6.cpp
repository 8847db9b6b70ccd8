// Chapter 6's level and script loading, its set-up and its per-tick step.
// The story's steps (checkpoints, talks, triggers, the sandbag buttons) are
// in c_application_state_game_ch6_script.cpp.
#include "game/chapters/ch6/c_application_state_game_ch6.h"

#include "game/app/c_app_data.h"
#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/states/game/c_floor_riders.h"
#include "game/world/c_scene_path_link.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/c_scene_position_trigger.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_shader_program_color_texture.h"

#include <cstdio>

const char* const c_application_state_game_ch6::LEVEL_PATH = "oph/scene.xml";
const char* const c_application_state_game_ch6::SCRIPT_PATH = "script/ch6.xml";
const char* const c_application_state_game_ch6::WEIGHT_ICON = "icons/weight.bmp";
// Read by dialogue_id, so the order must match that enum: setup_level stores the sequence found
// for entry i in dialogues[i]. The spelling, mixed capitals included, has to agree with the
// script.
const char* const c_application_state_game_ch6::DIALOGUE_NAMES[DIALOGUE_COUNT] = {
    "Phone1",    "Dialogue1", "dialogue2", "dialogue3",         "dialogue4",         "dialogue5",
    "streetobservationfinal", "streetobservation1", "streetobservation2", "Operaobservation1",
    "Officeobservation1",
};
// Ordered like point_id, by which points[] is read; a name out of place would put buttons and
// sandbags at the wrong spots.
const char* const c_application_state_game_ch6::POINT_NAMES[POINT_COUNT] = {
    "entity_phone_box", "entity_fennick",  "entity_access_1", "entity_access_2", "entity_exit",
    "entity_kovrin",    "entity_escape",   "street_obs_1",    "street_obs_2",    "opera_obs_1",
    "office_obs_1",     "lifter_button_1", "lifter_button_2", "lifter_button_3", "lifter_button_4",
    "sandbag_a",        "sandbag_b",       "power_switch",
};
const char* const c_application_state_game_ch6::DOOR_NAMES[DOOR_COUNT] = {"oph_door_1", "oph_door_2", "oph_exit"};
const float c_application_state_game_ch6::CHARACTER_WEIGHT = 1.0f;
const float c_application_state_game_ch6::SANDBAG_WEIGHT = 0.5f;
// Lies between a sandbag's 0.5 and a character's 1.0, so changing either weight means looking at
// this value too.
const float c_application_state_game_ch6::BALANCE_TOLERANCE = 0.75f;

namespace {

const char* const SANDBAG_MESH = "props/ophsandbag.mmm";
// Examine buttons reach as far as chat buttons.
const float EXAMINE_REACH = 2.0f;

using ch6 = c_application_state_game_ch6;

// The optional looks: a point of interest with an examine button.
struct examine_place {
    ch6::point_id point;
    ch6::dialogue_id dialogue;
};
// setup_level skips an entry whose point or dialogue was not found, so a gap in the level or
// script costs only that one look.
const examine_place EXAMINES[] = {
    {ch6::STREET_OBS_1, ch6::STREETOBSERVATION1},
    {ch6::STREET_OBS_2, ch6::STREETOBSERVATION2},
    {ch6::OPERA_OBS_1, ch6::OPERAOBSERVATION1},
    {ch6::OFFICE_OBS_1, ch6::OFFICEOBSERVATION1},
};

} // namespace

void c_application_state_game_ch6::load_level(mm_context* context, c_app_data* app_data)
{
    // Both must be loaded before setup_level, which looks up characters, doors and meshes in the
    // scene and sequences in the script.
    scene.load(context, mm_string(LEVEL_PATH));
    script.load(context, mm_string(SCRIPT_PATH));
}

void c_application_state_game_ch6::setup_level(mm_context* context, c_app_data* app_data)
{
    material_weight.program = program_color_texture;
    material_weight.program_color_texture = program_color_texture;
    material_weight.texture = context->get_texture(mm_file_system::ROOT_CONTENT, mm_string(WEIGHT_ICON));

    lirenne = scene.characters.find(mm_string("lirenne"), true);
    fennick = scene.characters.find(mm_string("fennick"), true);
    c_chapter_helpers::mark_needed({lirenne, fennick});
    // Kovrin looks west, the way the party comes along the top floor.
    c_chapter_helpers::face_toward(this, "kovrin", 0.0f);
    // Lirenne is added first, so she leads the party list, and she is also the character first
    // controlled. A member missing from the level is skipped.
    for (c_scene_character_object* member : {lirenne, fennick}) {
        if (!member)
            continue;
        member->playable = true;
        party.add(member);
    }
    current_character = lirenne;
    lirenne_carrying = fennick_carrying = false;

    // Dialogues and points must both be filled before the examine buttons are made, since those
    // pick from the two arrays.
    for (int i = 0; i < DIALOGUE_COUNT; ++i)
        dialogues[i] = script.find_sequence(DIALOGUE_NAMES[i]);
    for (int i = 0; i < POINT_COUNT; ++i)
        points[i] = add_entity_at(context, mm_string(POINT_NAMES[i]));
    mm_material* examine = scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE);
    for (const examine_place& e : EXAMINES)
        if (points[e.point] && dialogues[e.dialogue])
            c_scene_ui_button_chat::create_for_entity(context, points[e.point], dialogues[e.dialogue], examine,
                                                      EXAMINE_REACH);

    // The doors stay shut until the talks that open them.
    for (int i = 0; i < DOOR_COUNT; ++i) {
        doors[i] = scene.doors.find(mm_string(DOOR_NAMES[i]));
        c_chapter_helpers::keep_door_shut(doors[i]);
    }

    // The numbers match platform(): pair_a holds platforms 1 and 2, pair_b holds 3 and 4.
    pair_a.init(context, &scene, 1, 2);
    pair_b.init(context, &scene, 3, 4);
    // Rebuilt in order so that platforms[k - 1] belongs to platform k, which platform_weight
    // relies on. It has to follow the two init calls, as it copies the lifts' end nodes.
    platforms.clear();
    for (int k = 1; k <= PLATFORM_COUNT; ++k)
        *platforms.add() = {platform(k)->platform_node_1, platform(k)->platform_node_2, c_stage_lift::SLAB_HALF_DEPTH,
                            c_stage_lift::SLAB_THICKNESS};

    // Slot 0 stays null, so the ids in use start at 1.
    ids[0] = nullptr;
    for (int id = 1; id < ID_COUNT; ++id) {
        c_scene_position_trigger* record = new c_scene_position_trigger;
        record->centre = {0.0f, 0.0f, 0.0f};
        // With no radius the record covers no area to walk into; it is there to be compared by
        // pointer through ids[].
        record->radius_sq = 0.0f;
        scene.positions.triggers.add(record);
        ids[id] = record;
    }

    for (int k = 1; k <= PLATFORM_COUNT; ++k) {
        char name[24];
        snprintf(name, sizeof name, "sandbag_%d", k);
        platform(k)->carried_point = add_entity_at(context, mm_string(name));
    }

    // Cleared first, because the loop below leaves the pointer alone when a sandbag's point or
    // mesh is missing.
    free_sandbag_a = free_sandbag_b = nullptr;
    const struct {
        c_scene_mesh_model_instance** model;
        point_id point;
    } free_sandbags[] = {{&free_sandbag_a, SANDBAG_A}, {&free_sandbag_b, SANDBAG_B}};
    for (const auto& f : free_sandbags) {
        if (!points[f.point])
            continue;
        // The sandbags share one mesh name, so the right one is picked by its x position. Removing
        // it after the instance is made keeps it from being drawn twice and from being found again
        // for the other sandbag.
        c_scene_mesh_object* mesh = scene.meshes.find_nearest_x(mm_string(SANDBAG_MESH), points[f.point]->position.x);
        if (!mesh)
            continue;
        *f.model = scene.meshes.add_model_instance(mesh->model, mesh->transform);
        scene.meshes.remove_mesh(mesh);
    }

    // Comes last, when the characters, points, doors, platforms and ids it may need are in place.
    setup_checkpoint(context, app_data, app_data->save_data.current_checkpoint);
}

void c_application_state_game_ch6::update_level(mm_context* context, c_app_data* app_data)
{
    pair_a.update(context, &scene);
    pair_b.update(context, &scene);
}

void c_application_state_game_ch6::show_title(mm_context* context, c_app_data* app_data, mm_string* text)
{
    const c_local_table& table = app_data->local_table;
    *text = table.get_text("LOC_TITLE_ACT3");
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CHAPTER6").data());
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CH6").data());
}

// Numbers run from 1 to 4 and anything else gives null. The loops in setup_level use the result
// untested, so PLATFORM_COUNT must not exceed the cases here.
c_stage_lift* c_application_state_game_ch6::platform(int k)
{
    switch (k) {
    case 1: return &pair_a.first;
    case 2: return &pair_a.second;
    case 3: return &pair_b.first;
    case 4: return &pair_b.second;
    default: return nullptr;
    }
}

// Adds up what a platform carries, in the units of the weight constants. One character beside a
// sandbag gives 1.0 + 0.5 = 1.5; both characters with it give 2.5. An unknown platform weighs 0.
float c_application_state_game_ch6::platform_weight(int k)
{
    const c_stage_lift* lift = platform(k);
    if (!lift)
        return 0.0f;
    // The model's visibility is the record of whether a sandbag is loaded: hiding it takes its
    // weight away.
    float weight = lift->sandbag_model && lift->sandbag_model->visible ? SANDBAG_WEIGHT : 0.0f;
    const uint32_t index = uint32_t(k - 1);
    // Without both end nodes there is no floor to test riders against, so only the sandbag counts.
    if (index >= platforms.count() || !platforms[index].end_1 || !platforms[index].end_2)
        return weight;
    // Only a rider weighs on it.
    const c_scene_carrying_floor floor = c_scene_carrying_floor::of_platform(&platforms[index]);
    for (const c_scene_character_object* member : {lirenne, fennick})
        if (member && c_floor_riders::rides(member, floor))
            weight += CHARACTER_WEIGHT;
    return weight;
}

// Returns the flag's address so that a caller can both read and change it. Anyone but Lirenne and
// Fennick gives null, which callers must check for.
bool* c_application_state_game_ch6::carrying_of(const c_scene_character_object* character)
{
    // The null test comes first because lirenne may itself be null when the level lacks her, and
    // two null pointers would compare equal.
    if (character && character == lirenne)
        return &lirenne_carrying;
    if (character && character == fennick)
        return &fennick_carrying;
    return nullptr;
}
