// Chapter 4's lifecycle and set-up; its script is in
// c_application_state_game_ch4_script.cpp.
#include "game/chapters/ch4/c_application_state_game_ch4.h"

#include "game/app/c_app_data.h"
#include "game/chapters/c_chapter_helpers.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_resources.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/c_scene_mesh_object.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"
#include "platform/system/mm_random.h"

#include <cstdio>
#include <string>

namespace {

const char* const LEVEL_FILE = "stn/scene.xml";
const char* const SCRIPT_FILE = "script/ch4.xml";
const char* const TICKETS_ICON = "icons/tickets.bmp";
const char* const TRAIN_SOUND = "audio/misc/jh_04_train_depart.wav";
const char* const TRAIN_MESH = "stn/train.mmm";
const char* const UNDERGROUND_TRAIN_MESH = "stn/underground_train.mmm";
const char* const PASSENGER_NAME = "npc_passenger";
// Tunnick's back view stands in for the passengers'.
const int TUNNICK_BACK_SET = 17;

// Passenger views are loaded as the sprite sets are.
const float VIEW_SCALE = 0.0026f;
const float SIDE_RISE = 1.0f;
const float QUARTER_RISE = 0.94f;
const bool VIEWS_MIRRORED = true;

// Names of positions in the scene. setup_level reads them in this order, and make_passenger draws
// one of them at random as a starting place.
const char* const WAYPOINTS[c_application_state_game_ch4::WAYPOINT_COUNT] = {"npc_wp1", "npc_wp2", "npc_wp3",
                                                                                "npc_wp4", "npc_wp5"};

// The mesh object nearest in x becomes a model instance that the chapter
// moves; null when there is none.
c_scene_mesh_model_instance* cut_out(c_scene_mesh& meshes, const char* file, float x)
{
    // The same mesh file can be placed several times in a scene, so x tells which copy is meant.
    c_scene_mesh_object* object = meshes.find_nearest_x(mm_string(file), x);
    if (!object)
        return nullptr;
    // The instance takes over the object's model and transform, so it has to be made before the
    // object is removed. It then stands exactly where the mesh stood.
    c_scene_mesh_model_instance* instance = meshes.add_model_instance(object->model, object->transform);
    meshes.remove_mesh(object);
    return instance;
}

} // namespace

const float c_application_state_game_ch4::BUTTON_REACH = 2.0f;
const float c_application_state_game_ch4::INTRO_RADIUS = 2.0f;
const float c_application_state_game_ch4::BRUNETH_DISTANCE = 5.0f;
const float c_application_state_game_ch4::PLATFORM_DISTANCE = 8.0f;
const float c_application_state_game_ch4::PASSENGER_ARRIVED_SQ = 9.0f;
const float c_application_state_game_ch4::WANDER_SPREAD = 10.0f;
const float c_application_state_game_ch4::SEARCH_NOISE_RADIUS = 10.0f;
const float c_application_state_game_ch4::SEARCH_NOISE_STRENGTH = 1.0f;
const float c_application_state_game_ch4::VIMSEL_RUN_SQ = 30.0f;
const float c_application_state_game_ch4::VIMSEL_WALK_SQ = 3.0f;
// Closer than this to his leader Vimsel stands beside him (or inside him).
const float c_application_state_game_ch4::VIMSEL_BESIDE_SQ = 0.4f;
// A spot this close to his leader is the leader's own.
const float c_application_state_game_ch4::VIMSEL_ONTO_SQ = 0.01f;
const float c_application_state_game_ch4::TRAIN_ACCELERATION = 0.0001f;
const float c_application_state_game_ch4::TRAIN_GONE_OFFSET = 100.0f;
// Negative, so make_trains puts the underground train 50 units toward lower x from its place in
// the scene.
const float c_application_state_game_ch4::UNDERGROUND_START_OFFSET = -50.0f;
const float c_application_state_game_ch4::UNDERGROUND_EASING = -0.003f;

c_application_state_game_ch4::c_application_state_game_ch4() = default;

c_application_state_game_ch4::~c_application_state_game_ch4() = default;

// Has to run before setup_level, which looks up characters, positions, meshes and talks in the
// scene and script loaded here.
void c_application_state_game_ch4::load_level(mm_context* context, c_app_data*)
{
    scene.load(context, mm_string(LEVEL_FILE));
    script.load(context, mm_string(SCRIPT_FILE));
}

// Resets the chapter's progress and then builds everything the script works with. The order
// matters: talks and entities are found before they are paired into buttons, waypoints and views
// are ready before the passengers, and the checkpoint is resumed at the end.
void c_application_state_game_ch4::setup_level(mm_context* context, c_app_data* app_data)
{
    ticket_search = false;
    tickets_found = 0;
    vimsel_follows_lirenne = vimsel_follows_kovrin = false;
    vimsel_making_room = false;
    train_departing = underground_arriving = ending = false;
    // make_trains fills in the base positions afterwards; for a train whose mesh isn't found, they
    // stay at zero.
    train_base_x = train_offset = train_speed = 0.0f;
    underground_base_x = underground_offset = 0.0f;
    ending_ticks = 0;
    // Bruneth looks toward the station's entrance, where the party comes in.
    c_chapter_helpers::face_toward(this, "bruneth", 0.0f);

    material_tickets.program = program_color_texture;
    material_tickets.program_color_texture = program_color_texture;
    material_tickets.texture = context->get_texture(mm_file_system::ROOT_CONTENT, mm_string(TICKETS_ICON));
    train_sound.load(context, mm_string(TRAIN_SOUND), false);

    make_cast(context, app_data);
    find_dialogues();
    make_points_of_interest(context);

    mm_material* examine = scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE);
    // The table copies the pointers as they are now, so find_dialogues and make_points_of_interest
    // must have run already.
    const struct {
        c_scene_entity_object* entity;
        c_dialogue_sequence* dialogue;
    } secondary[] = {
        {secondary_arcade1, arcade_observation1},
        {secondary_arcade2, arcade_observation2},
        {secondary_printing, print_shop},
        {secondary_academy, arts_academy},
    };
    for (const auto& s : secondary) {
        // A missing entity or talk costs only its own button; the other rows are still handled.
        if (s.entity && s.dialogue)
            c_scene_ui_button_chat::create_for_entity(context, s.entity, s.dialogue, examine, BUTTON_REACH);
    }
    trigger_intro = nullptr;

    make_lift(context);
    make_trains(context);
    // Cleared first, so a repeated set-up doesn't add five more. make_passenger indexes this list
    // up to WAYPOINT_COUNT - 1, so it must be filled before the first passenger is made.
    waypoints.clear();
    for (const char* name : WAYPOINTS)
        *waypoints.add() = get_position(mm_string(name));
    // Passengers are bound to these views by pointer, so the views are loaded first.
    load_passenger_views(context);
    passengers.clear();
    for (int i = 0; i < PASSENGER_COUNT; ++i)
        make_passenger(context, i);
    // Comes last so that the cast, lift, trains and passengers already exist when the saved
    // checkpoint is applied to them.
    resume_checkpoint(context, app_data, app_data->save_data.current_checkpoint);
}

// Only Brask and Lirenne become playable party members. A character that isn't found stays null,
// and the steps here that follow the search allow for that.
void c_application_state_game_ch4::make_cast(mm_context* context, c_app_data* app_data)
{
    brask = scene.characters.find(mm_string("brask"), true);
    lirenne = scene.characters.find(mm_string("lirenne"), true);
    kovrin = scene.characters.find(mm_string("kovrin"), true);
    vimsel = scene.characters.find(mm_string("vimsel"), true);
    c_chapter_helpers::mark_needed({brask, lirenne, kovrin, vimsel});
    join_party(brask);
    join_party(lirenne);
    if (brask)
        current_character = brask;
    // Kovrin and Vimsel wait turned toward the arrivals.
    if (kovrin) {
        kovrin->walker.reverse();
        // Kovrin is given the party's faction without joining the party: he is neither added to it
        // nor made playable. Vimsel's faction isn't changed here.
        kovrin->faction = c_scene_faction::party;
    }
    if (vimsel)
        vimsel->walker.reverse();
}

// The two arrays are paired by position, so an entry added to one needs its partner at the same
// place in the other. The loop's length comes from the names.
void c_application_state_game_ch4::find_dialogues()
{
    c_dialogue_sequence** const members[] = {&dialogue1, &dialogue2, &documents, &dialogue3,
                                             &dialogue6, &dialogue7, &arcade_observation1, &arcade_observation2,
                                             &print_shop, &arts_academy};
    // These strings are lookup keys for the script, not labels, so changing a spelling changes
    // which sequence is found.
    const char* const names[] = {"dialogue1", "dialogue2", "documents", "dialogue3",
                                 "dialogue6", "dialogue7", "arcadeobsvervation1", "arcadeobservation2",
                                 "printshop1", "artsacademy1"};
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i)
        *members[i] = script.find_sequence(names[i]);
}

// Paired by position like the talks. Each name is handed to add_entity_at, and setup_level checks
// the four secondary entities for null before giving them buttons.
void c_application_state_game_ch4::make_points_of_interest(mm_context* context)
{
    c_scene_entity_object** const members[] = {&entity_bruneth,    &entity_certificates, &entity_platform,
                                               &entity_underground, &secondary_arcade1,  &secondary_arcade2,
                                               &secondary_printing, &secondary_academy};
    const char* const names[] = {"entity_bruneth",    "entity_certificates", "entity_platform",
                                 "entity_underground", "secondary_arcade1",  "secondary_arcade2",
                                 "secondary_printing", "secondary_academy"};
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i)
        *members[i] = add_entity_at(context, mm_string(names[i]));
}

void c_application_state_game_ch4::make_lift(mm_context* context)
{
    lift = add_lift(context, mm_string("stn/liftcar.mmm"), mm_string("props/liftroofwheel.mmm"),
                    mm_string("props/liftcounterweight.mmm"), mm_string("props/liftpulleywheel.mmm"),
                    mm_string("props/liftenginewheel.mmm"), mm_string("lift0"), mm_string("lift1"),
                    mm_string("lift2"), false);
    // Without a lift the chapter's set-up simply goes on, with the pointer left null.
    if (!lift)
        return;
    const char* const floors[] = {"liftfloor0", "liftfloor1", "liftfloor2"};
    // The loop index ties a floor to its icon: liftfloor1 is added second and gets ICON_FLOOR_0 +
    // 1.
    for (uint32_t i = 0; i < 3; ++i)
        add_lift_floor(context, lift, mm_string(floors[i]),
                       scene_ui.resources.material(c_scene_ui_resources::ICON_FLOOR_0 + i));
    // Floor 0 has to be added before the lift can be placed on it.
    lift->set_floor(context, &scene.paths, 0);
}

// Turns both trains from fixed scene meshes into instances that can be moved, and records where
// they stood. Later movement can then be expressed as an offset from that base. A train that isn't
// found is reported on the console and skipped.
void c_application_state_game_ch4::make_trains(mm_context* context)
{
    const mm_vec3 departure = get_position(mm_string("train_i"));
    const mm_vec3 underground = get_position(mm_string("entity_underground"));
    // Of the meshes using the train's file, the one nearest to the position train_i in x is taken.
    train = cut_out(scene.meshes, TRAIN_MESH, departure.x);
    underground_train = cut_out(scene.meshes, UNDERGROUND_TRAIN_MESH, underground.x);
    if (!train)
        printf("ch4: unable to find mesh: %s\n", TRAIN_MESH);
    if (!underground_train)
        printf("ch4: unable to find mesh: %s\n", UNDERGROUND_TRAIN_MESH);
    train_node1 = scene.paths.find_node(mm_string("train1"));
    train_node2 = scene.paths.find_node(mm_string("train2"));
    if (train)
        train_base_x = train->transform.position.x;
    if (underground_train) {
        underground_base_x = underground_train->transform.position.x;
        // Position, centre and offset all shift by the same amount, so base plus offset stays
        // equal to the actual position. With a base of 120, the train starts at 70 with an offset
        // of -50. The other train isn't shifted and keeps offset 0.
        underground_train->transform.position.x += UNDERGROUND_START_OFFSET;
        underground_train->centre.x += UNDERGROUND_START_OFFSET;
        underground_offset = UNDERGROUND_START_OFFSET;
    }
}

void c_application_state_game_ch4::load_passenger_views(mm_context* context)
{
    for (int v = 0; v < PASSENGER_LOOKS; ++v) {
        // Folders are numbered from 1 and the arrays from 0, so look 0 is read from
        // characters/passenger1. Side and quarter views share the index, which keeps both views of
        // one look together.
        const std::string folder = "characters/passenger" + std::to_string(v + 1);
        passenger_side[v].load(context, mm_string((folder + "/side0.xml").c_str()), VIEW_SCALE,
                               {0.0f, SIDE_RISE, 0.0f}, VIEWS_MIRRORED);
        passenger_quarter[v].load(context, mm_string((folder + "/quarter0.xml").c_str()), VIEW_SCALE,
                                  {0.0f, QUARTER_RISE, 0.0f}, VIEWS_MIRRORED);
    }
}

// Places one passenger on the path network near a random waypoint and gives it a look, a waiting
// time and perhaps a ticket. The record is added even when no character can be made, so the list
// still has one entry for each call.
void c_application_state_game_ch4::make_passenger(mm_context* context, int index)
{
    passenger* record = passengers.add();
    *record = passenger();

    const mm_vec3 waypoint = waypoints[uint32_t(mm_rand() % WAYPOINT_COUNT)];
    c_scene_path_link* link = nullptr;
    float fraction = 0.0f;
    mm_vec3 point = waypoint;
    // Moves the waypoint onto the network: the search is given the link, the fraction along it and
    // the point to fill in.
    scene.paths.find_nearest_link_point(waypoint.x, waypoint.y, waypoint.z, &link, &fraction, &point);
    // The character is created at the node the opposite link leads to, or with null when there is
    // no such link.
    c_scene_character_object* character =
        scene.characters.create(link && link->opposite ? link->opposite->target : nullptr);
    record->character = character;
    if (!character) {
        // Without a network there is nowhere to stand; the draws stay in order.
        mm_rand();
        mm_rand();
        // The two discarded draws stand for the look and the animation clock, so the wait is this
        // function's fourth draw on both paths. The modulo keeps it between PASSENGER_WAIT_MIN and
        // PASSENGER_WAIT_MIN + PASSENGER_WAIT_RANGE - 1.
        record->wait = PASSENGER_WAIT_MIN + mm_rand() % PASSENGER_WAIT_RANGE;
        record->has_ticket = index < PASSENGERS_WITH_TICKET;
        return;
    }
    character->walker.link = link;
    character->walker.fraction = fraction;
    // Set before the multibox is added, because that is created at the character's position.
    character->position = point;
    character->overhead_element = scene_ui.add_multibox(context, character->position);
    character->character_index = PASSENGER_FIRST_INDEX + index;
    // On a link that runs toward lower x, the passenger is turned to match the link's direction.
    if (link->direction.x < 0.0f) {
        character->walker.facing = false;
        character->turn_around();
    }
    const int look = mm_rand() % PASSENGER_LOOKS;
    character->name.assign(PASSENGER_NAME);
    character->type = PASSENGER_TYPE;
    // Side and quarter views use the same look so that they show one person; the back view is the
    // same set for all passengers.
    character->visual.bind_animations(&passenger_side[look], &passenger_quarter[look],
                                      &sprite_sets[TUNNICK_BACK_SET]);
    // A random starting point keeps passengers with the same look from being animated in step.
    character->anim_clock = uint16_t(mm_rand());
    character->faction = c_scene_faction::bystanders;

    record->searched = false;
    record->wait = PASSENGER_WAIT_MIN + mm_rand() % PASSENGER_WAIT_RANGE;
    // Tickets go by index, not by chance: the first PASSENGERS_WITH_TICKET passengers have one, so
    // the number of tickets is the same each time.
    record->has_ticket = index < PASSENGERS_WITH_TICKET;
}

void c_application_state_game_ch4::join_party(c_scene_character_object* character)
{
    // Lets make_cast pass on the result of its search unchecked; a missing character never enters
    // the party list.
    if (!character)
        return;
    character->playable = true;
    party.add(character);
}

// Builds the title as three lines: act, chapter number and chapter name. The first assignment
// replaces whatever the text held before, and the rest is appended to it.
void c_application_state_game_ch4::show_title(mm_context*, c_app_data* app_data, mm_string* text)
{
    const c_local_table& table = app_data->local_table;
    *text = table.get_text("LOC_TITLE_ACT2");
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CHAPTER4").data());
    text->append("\n");
    text->append(table.get_text("LOC_TITLE_CH4").data());
}
