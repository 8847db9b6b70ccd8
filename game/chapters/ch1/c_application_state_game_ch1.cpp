// Chapter 1's construction, its level and script loading, and its set-up.
// The story's steps (checkpoints, talks, triggers, per-tick steps) are in
// c_application_state_game_ch1_script.cpp.
#include "game/chapters/ch1/c_application_state_game_ch1.h"

#include "game/app/c_game_globals.h"
#include "game/chapters/c_chapter_helpers.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "game/world/audio/c_scene_audio_ambient.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/machinery/c_scene_lift.h"
#include "engine/app/mm_context.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/ui/mm_ui_element_composite.h"

const char* const c_application_state_game_ch1::LEVEL_PATH = "tnh/scene.xml";
const char* const c_application_state_game_ch1::SCRIPT_PATH = "script/ch1.xml";
// The order must match enum picture, since setup_level fills pictures[] by this index and the
// script asks for TUT_TORCH_ON as entry 3. A name added here without its enumerator in the same
// place shifts every later picture.
const char* const c_application_state_game_ch1::PICTURE_FILES[PICTURE_COUNT] = {
    "icons/tut_walk.bmp",    "icons/tut_run.bmp",     "icons/tut_torchoff.bmp",
    "icons/tut_torchon.bmp", "icons/tut_cover01.bmp", "icons/tut_cover02.bmp",
    "icons/tut_characterswitch01.bmp", "icons/tut_characterswitch02.bmp",
};
const char* const c_application_state_game_ch1::DIALOGUE_NAMES[DIALOGUE_COUNT] = {
    "policenotice1", "newspaper1", "bartender1",  "braskroom1",    "lirenneroom1", "tunnick1",
    "tunnick2",      "tunnick3",   "tower1",      "phonebox1",     "Barscene1",    "Jazzroom1",
    "Guestroom1",    "banquetroom", "Sewerchamber1", "portrait",    "Prologue",
};
const char* const c_application_state_game_ch1::POINT_NAMES[POINT_COUNT] = {
    "policenotice", "newspaper", "bartender", "phone",   "lirenne", "phonebox", "federaldocuments", "key01", "key02",
    "key03",        "clock_tower", "brask01", "brask02", "brask03", "brask04",  "brask05",          "brask06",
};
const char* const c_application_state_game_ch1::DOOR_NAMES[DOOR_COUNT] = {
    "start_hatch1", "start_hatch2", "lirenne_door", "phone_box_door"};
const char* const c_application_state_game_ch1::POSITION_NAMES[POSITION_COUNT] = {
    "restaurant_cellar", "restaurant_alley", "checkpoint_2", "sewer_entrance",
    "checkpoint_3_brask", "checkpoint_3_tunnick", "key02"};
const unsigned c_application_state_game_ch1::PROLOGUE_LINE_TICKS[PROLOGUE_LINE_COUNT] = {500,  800,  1350, 1470,
                                                                                           2110, 2430, 3030};

namespace {

const char* const BELL_FILE = "audio/misc/jh_01_bong.wav";
const char* const TELEPHONE_RING_FILE = "audio/misc/jh_telephone_lp.wav";
// The bell first rings this many ticks after the set-up.
const int BELL_FIRST_TICKS = 2000;
// Examine buttons reach as far as chat buttons.
const float EXAMINE_REACH = 2.0f;
// This also counts icons: floor i takes the material ICON_FLOOR_0 + i, so five consecutive floor
// icons have to exist.
const uint32_t LIFT_FLOOR_COUNT = 5;
const uint32_t LIFT_START_FLOOR = 1;
// The prologue box: centred high on the screen, five lines of 0.1.
const float PROLOGUE_X = 0.0f;
const float PROLOGUE_Y = 0.65f;
const float PROLOGUE_WIDTH = 1.4f;
const float PROLOGUE_HEIGHT = 0.5f;

// The optional talks: a point of interest with an examine button.
struct examine_place {
    c_application_state_game_ch1::point_id point;
    c_application_state_game_ch1::dialogue_id dialogue;
};
// None of these talks is in can_start_dialogue's tables, so starting one neither removes its
// button nor hides the objective, and it can be held again.
const examine_place EXAMINES[] = {
    {c_application_state_game_ch1::POLICENOTICE, c_application_state_game_ch1::POLICENOTICE1},
    {c_application_state_game_ch1::NEWSPAPER, c_application_state_game_ch1::NEWSPAPER1},
    {c_application_state_game_ch1::BRASK01, c_application_state_game_ch1::BARSCENE1},
    {c_application_state_game_ch1::BRASK02, c_application_state_game_ch1::JAZZROOM1},
    {c_application_state_game_ch1::BRASK03, c_application_state_game_ch1::GUESTROOM1},
    {c_application_state_game_ch1::BRASK04, c_application_state_game_ch1::BANQUETROOM},
    {c_application_state_game_ch1::BRASK05, c_application_state_game_ch1::SEWERCHAMBER1},
    {c_application_state_game_ch1::BRASK06, c_application_state_game_ch1::PORTRAIT},
};

// How much higher than its point a point's bubble stands.
const float POINT_BUBBLE_LIFT = 1.0f;

// The order is the floor order: the index is what set_floor is given, so LIFT_START_FLOOR 1 means
// "floor1".
const char* const LIFT_FLOOR_NODES[LIFT_FLOOR_COUNT] = {"floor0", "floor1", "floor2", "floor3", "floor4"};

} // namespace

c_application_state_game_ch1::c_application_state_game_ch1()
{
    for (mm_vec3& p : positions)
        p = {0.0f, 0.0f, 0.0f};
}

c_application_state_game_ch1::~c_application_state_game_ch1()
{
    bell.instance.release();
}

// Everything setup_level finds by name comes out of the scene and the script, so both have to be
// loaded before it runs.
void c_application_state_game_ch1::load_level(mm_context* context, c_app_data* app_data)
{
    scene.load(context, mm_string(LEVEL_PATH));
    script.load(context, mm_string(SCRIPT_PATH));
}

// Finds the cast, doors, points, talks and positions first, because setup_checkpoint then uses
// them to rebuild the resumed step. Each lookup may give null, which stays in its table and is
// tested where it is used.
void c_application_state_game_ch1::setup_level(mm_context* context, c_app_data* app_data)
{
    blackout = false;
    for (int i = 0; i < PICTURE_COUNT; ++i) {
        pictures[i].program = program_color_texture;
        pictures[i].program_color_texture = program_color_texture;
        pictures[i].texture = context->get_texture(mm_file_system::ROOT_CONTENT, mm_string(PICTURE_FILES[i]));
    }
    bell.load(context, mm_string(BELL_FILE), false);
    // update_level counts this down by one a tick and rings on the tick that finds it at 0, so
    // 2000 gives the first stroke on the 2001st update.
    bell_ticks = BELL_FIRST_TICKS;

    for (int i = 0; i < DOOR_COUNT; ++i)
        doors[i] = scene.doors.find(mm_string(DOOR_NAMES[i]));
    // Only the buttons are withheld here; the door is not also locked, as keep_door_shut does for
    // the three doors of checkpoint 0.
    c_chapter_helpers::withhold_door_buttons(doors[PHONE_BOX_DOOR]);

    for (int i = 0; i < POINT_COUNT; ++i) {
        points[i] = add_entity_at(context, mm_string(POINT_NAMES[i]));
        // The level's points stand only a unit above their walkway (nearer
        // it than the floor above or below); their bubbles go a unit
        // higher, over the head of whoever stands or speaks there.
        auto* bubble = points[i] ? static_cast<c_scene_ui_element_multibox*>(points[i]->element) : nullptr;
        // The cast above is unchecked and relies on add_entity_at giving its entities a multibox
        // as their marker. A marker at y 4 ends at y 5.
        if (bubble) {
            const mm_vec3 at = bubble->transform.position;
            bubble->set_position(at.x, at.y + POINT_BUBBLE_LIFT, at.z);
        }
    }
    brask = scene.characters.find(mm_string("brask"), true);
    tunnick = scene.characters.find(mm_string("tunnick"), true);
    c_chapter_helpers::mark_needed({brask, tunnick});
    // The bartender looks toward the bar's door, Lirenne toward hers.
    c_chapter_helpers::face_toward(this, "bartender", brask ? brask->position.x : 0.0f);
    c_chapter_helpers::face_toward(this, "lirenne", doors[LIRENNE_DOOR] ? doors[LIRENNE_DOOR]->transform.position.x : 0.0f);
    // This has to come before the examine buttons and setup_checkpoint, which attach these
    // sequences to their buttons.
    for (int i = 0; i < DIALOGUE_COUNT; ++i)
        dialogues[i] = script.find_sequence(DIALOGUE_NAMES[i]);

    mm_material* examine = scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE);
    for (const examine_place& e : EXAMINES)
        if (points[e.point] && dialogues[e.dialogue])
            c_scene_ui_button_chat::create_for_entity(context, points[e.point], dialogues[e.dialogue], examine,
                                                      EXAMINE_REACH);
    // on_key_added acts on "librarydoor" alone, so picking up this key changes neither the
    // objective nor the buttons.
    add_key(context, mm_string("key01"), mm_string("door01"));
    // The key to this door is handed to the current character when the talk TOWER1 ends.
    lock_door(context, mm_string("sewerdoor"));

    // on_trigger tells triggers apart by these pointers. They stay null until the step that arms
    // each one, so they are cleared before setup_checkpoint, which may already arm
    // back_entrance_trigger.
    cellar_trigger = alley_trigger = back_entrance_trigger = sewer_trigger = nullptr;
    for (int i = 0; i < POSITION_COUNT; ++i)
        positions[i] = get_position(mm_string(POSITION_NAMES[i]));

    lift = add_lift(context, mm_string("props/liftcar.mmm"), mm_string("props/liftroofwheel.mmm"),
                    mm_string("props/liftcounterweight.mmm"), mm_string("props/liftpulleywheel.mmm"),
                    mm_string("props/liftenginewheel.mmm"), mm_string("lift0"), mm_string("lift1"),
                    mm_string("lift2"), false);
    // The floors are registered before set_floor below, which picks one of them by index.
    for (uint32_t i = 0; i < LIFT_FLOOR_COUNT; ++i)
        add_lift_floor(context, lift, mm_string(LIFT_FLOOR_NODES[i]),
                       scene_ui.resources.material(c_scene_ui_resources::ICON_FLOOR_0 + i));
    if (lift)
        lift->set_floor(context, &scene.paths, LIFT_START_FLOOR);

    // The ring stays silent until the bartender's talk ends, and is muted again when the phone
    // talk BRASKROOM1 starts.
    telephone_ring = scene.audio.find_ambient(mm_string(TELEPHONE_RING_FILE));
    if (telephone_ring)
        telephone_ring->muted = true;
    // Read before setup_checkpoint, which sets the live value to 0 for checkpoint 0. Read
    // afterwards, it would be 0, and update_level's ramp, a share of this value, would keep the
    // level dark for good.
    saved_ambient = scene.lights.directional.ambient_intensity;

    prologue_box = new c_ui_element_vidi_printer(PROLOGUE_X, PROLOGUE_Y, PROLOGUE_WIDTH, PROLOGUE_HEIGHT, context,
                                                 &font_regular.font, &font_bold.font, &font_italic.font, false);
    // panel_hud takes the box as its child. Without a panel nothing would own it, so it is
    // deleted, and the null pointer tells the later steps that there is no box.
    if (panel_hud) {
        panel_hud->add_child(prologue_box);
        prologue_box->clear(context);
    } else {
        delete prologue_box;
        prologue_box = nullptr;
    }
    // Reset before setup_checkpoint, which turns the prologue on again for checkpoint 0 alone.
    prologue_ticks = 0;
    prologue = false;

    setup_checkpoint(context, app_data, app_data->save_data.current_checkpoint);

    // Brask is the current character at every checkpoint, even at 3, where the story as played had
    // just switched to Tunnick. At checkpoints 3 and 4 Tunnick is already in the party by now.
    if (brask) {
        brask->playable = true;
        current_character = brask;
        party.add(brask);
    }
    // This comes last because setup_checkpoint has by then hidden the buttons that the resumed
    // step does not offer yet.
    layout_toolbar();
}
