// The game state entered on the run folder's test level in a real window:
// the characters, doors, coins and cover markers its enter makes, its
// hooks' order, its renderer, its exit's save, and the test state itself.
#include "tests/game/states/game/c_application_state_game_fixture.h"

#include "game/app/c_application.h"
#include "game/chapters/ch1/c_application_state_game_ch1.h"
#include "game/chapters/ch2/c_application_state_game_ch2.h"
#include "game/chapters/ch3/c_application_state_game_ch3.h"
#include "game/chapters/ch4/c_application_state_game_ch4.h"
#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/chapters/ch6/c_application_state_game_ch6.h"
#include "game/chapters/ch7/c_application_state_game_ch7.h"
#include "game/play/c_scene_ui_button_door.h"
#include "game/play/c_scene_ui_button_take_down.h"
#include "game/play/c_scene_ui_element_button_cover.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/render/c_renderer_deferred.h"
#include "game/render/c_renderer_forward.h"
#include "game/states/c_application_state_menu.h"
#include "game/states/game/c_application_state_game_tex.h"
#include "game/world/characters/c_scene_character_alert.h"
#include "game/world/characters/c_scene_character_type.h"
#include "engine/core/mm_globals.h"
#include "platform/system/mm_random.h"
#include "tests/engine/audio/fake_sound_engine_fixture.h"
#include "tests/engine/gpu/mm_gl_fixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using icons = c_scene_ui_resources;

// A game state on a level of the test's own, recording the hooks enter
// calls.
class spy_state : public c_application_state_game {
public:
    // Keeps the pointer and not a copy of the text, so the path must outlive the state. The tests
    // hand in string literals, which do.
    explicit spy_state(const char* level) : level(level) {}

    // Notes its own call before it loads, and never calls the base class, so the scene holds what
    // the given level file holds and nothing of a chapter's own.
    void load_level(mm_context* context, c_app_data* app_data) override
    {
        calls.push_back("load_level");
        scene.load(context, level);
    }
    // Takes the counts at the moment of the call. Read after enter they would also be right if the
    // coins were made later than this hook, which is the case the order test has to tell apart.
    void setup_level(mm_context* context, c_app_data* app_data) override
    {
        calls.push_back("setup_level");
        characters_at_setup = scene.characters.objects.count();
        coins_at_setup = scene.coins.count();
    }
    // Only notes the call and leaves text as it came, so a title card shown over this state has no
    // words from the hook.
    void show_title(mm_context* context, c_app_data* app_data, mm_string* text) override
    {
        calls.push_back("show_title");
    }

    const char* level;
    std::vector<std::string> calls;
    uint32_t characters_at_setup = 0;
    uint32_t coins_at_setup = 0;
};

// The test state on another level than its own.
class tex_on : public c_application_state_game_tex {
public:
    // Like spy_state, it stores the bare pointer, so the path has to live as long as the state
    // does.
    explicit tex_on(const char* level) : level(level) {}
    // Swaps only the scene file. The rest of the test state's hooks still run, which lets a test
    // see how they cope with a level that lacks what they look for.
    void load_level(mm_context* context, c_app_data* app_data) override { scene.load(context, level); }
    const char* level;
};

// The test state with the test level's ambient loop left playing, as a
// level loaded over a sound still running would have it.
class tex_with_a_loop_playing : public c_application_state_game_tex {
public:
    // The base class loads first because the list of ambient emitters is filled from the level.
    // head() is followed without a check, so the level must have at least one emitter.
    void load_level(mm_context* context, c_app_data* app_data) override
    {
        c_application_state_game_tex::load_level(context, app_data);
        mm_sound_device& device = context->sound_device;
        c_scene_audio_ambient* ambient = scene.audio.ambients.head()->payload;
        // The loop is started here, inside load_level, and its slot is given to the emitter.
        // Whatever enter does to running loops after the load therefore finds this one playing.
        ambient->loop_slot = device.start_loop(device.find_or_add_name(ambient->file_name));
        loop_slot = ambient->loop_slot;
        // A second emitter whose slot holds no sound is passed over.
        c_scene_audio_ambient* silent = scene.audio.add_ambient(mm_string("audio/none.wav"), -50.0f, 0.0f, 0.0f, 1.0f);
        silent->loop_slot = device.start_loop(nullptr);
    }
    // Null until load_level has run. It points at the slot the emitter also holds, so the test can
    // look at that slot once enter is over.
    mm_sound_instance* loop_slot = nullptr;
};

// A level of n "coin" markers along x and nothing else.
std::string coin_level(int n)
{
    // Builds the scene as text, to be written to the run folder with write_level before a state
    // loads it. With n at 0 the list of positions is simply empty.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scene>\n  <positions>\n    <positions>\n";
    for (int i = 0; i < n; ++i) {
        // The number goes into both the name and x: i = 2 gives "coin2" at x 2, y 0.5, z 0. The
        // tests expect a coin's index to match this number.
        text += "      <position name=\"coin" + std::to_string(i) + "\"><position x=\"" + std::to_string(i) +
                "\" y=\"0.5\" z=\"0\" 00=\"1\" 11=\"1\" 22=\"1\"/></position>\n";
    }
    text += "    </positions>\n  </positions>\n</scene>\n";
    return text;
}

// Adds to the shared fixture what these tests need: a skip where no window could be made, short
// lookups into the entered state, and a log for the fake sound engine.
class c_application_state_game_gl_test : public c_application_state_game_fixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the check below reads the window it leaves. A fatal
        // failure in it returns only from that call, so it is asked for here and is not turned
        // into a skip.
        c_application_state_game_fixture::SetUp();
        if (!HasFatalFailure() && !window)
            GTEST_SKIP() << "no GL context";
    }

    // Reads the current state, so a test has to call enter first. Tests assert that the result is
    // not null before they use it.
    c_scene_door_object* door(const char* name) const { return state->scene.doors.find(name); }
    // Gives the material's address. Tests compare it with a button's quad material, so they check
    // that the very same shared material is used and not one that looks alike.
    mm_material* icon(uint32_t place) const { return state->scene_ui.resources.material(place); }
    fake_sound_log log; // outlives the context, which owns the fake engine once a test installs it

    // The cast is unchecked: d must have an element, and it must be a multibox. The door test
    // looks for a null ui_element on every door before it calls this.
    static c_scene_ui_element_multibox* box_of(c_scene_door_object* d)
    {
        return static_cast<c_scene_ui_element_multibox*>(d->ui_element);
    }
};

// True for the exact class only: a class derived from S does not match. The null check comes first
// because typeid on a null pointer to a polymorphic type throws, so a factory that made nothing
// just gives false.
template <typename S>
bool is(const c_application::state_type* state)
{
    return state && typeid(*state) == typeid(S);
}

} // namespace

TEST_F(c_application_state_game_gl_test, the_test_level_makes_each_character_of_its_type)
{
    enter(new c_application_state_game_tex);
    // The three numbers in sets are places in the state's sprite_sets for the side, quarter and
    // back views. The rows stand in the order the level's characters are created, which the index
    // check below relies on.
    const struct {
        const char* name;
        int32_t type;
        c_application_state_game::sprite_views sets;
        c_scene_faction faction;
        bool torch;
        bool patrols;
        bool take_down;
    } cases[] = {
        {"Brask", 2, {3, 4, 5}, c_scene_faction::party, false, false, false},
        {"Lirenne", 1, {0, 1, 2}, c_scene_faction::party, false, false, false},
        {"guard", 0, {6, 7, 8}, c_scene_faction::guards, true, true, true},
        {"bellhop", 5, {27, 28, 29}, c_scene_faction::bystanders, false, false, false},
        {"Tobel", 4, {18, 19, 20}, c_scene_faction::party, false, false, false},
        {"bodyguard", 7, {12, 13, 14}, c_scene_faction::guards, true, true, true},
        {"marskguard", 8, {9, 10, 11}, c_scene_faction::guards, true, false, true},
    };
    // The exact count catches a character the table does not list; the loop alone would only
    // notice missing ones.
    ASSERT_EQ(7u, state->scene.characters.objects.count());
    int32_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The this-> is needed: the new variable is already in scope inside its own initialiser
        // and would hide the fixture's function of the same name.
        c_scene_character_object* character = this->character(c.name);
        ASSERT_NE(nullptr, character);
        // Counts through the rows, so Brask must have index 0, Lirenne 1 and marskguard 6. Moving
        // a row breaks this check even if its values are right.
        EXPECT_EQ(index++, character->character_index);
        EXPECT_EQ(c.type, character->type);
        // Addresses are compared, so a character has to point into the state's own sets. A copy
        // with equal contents would fail.
        EXPECT_EQ(&state->sprite_sets[c.sets.side], character->visual.side.model);
        EXPECT_EQ(&state->sprite_sets[c.sets.quarter], character->visual.quarter.model);
        EXPECT_EQ(&state->sprite_sets[c.sets.back], character->visual.back.model);
        EXPECT_EQ(c.faction, character->faction);
        EXPECT_EQ(c.torch, character->torch_on);
        // A route and the patrol action go together. marskguard shows the other case: a guard with
        // a torch and a take-down button, but no route and so no action.
        EXPECT_EQ(c.patrols, character->patrol_route != nullptr);
        EXPECT_EQ(c.patrols ? C_SCENE_CHARACTER_ACTION_PATROL : C_SCENE_CHARACTER_ACTION_NONE, character->action);
        ASSERT_NE(nullptr, character->overhead_element);
        EXPECT_NE(nullptr, character->warning_bar);
        const std::vector<c_scene_ui_button*> buttons = buttons_of(character->overhead_element);
        // An assertion and not an expectation, because buttons[0] is read next and an empty list
        // would be read out of range.
        ASSERT_EQ(c.take_down ? 1u : 0u, buttons.size());
        if (c.take_down) {
            // The list holds base class pointers, so the dynamic cast is also the check that the
            // one button is of the take-down kind.
            c_scene_ui_button_take_down* take_down = dynamic_cast<c_scene_ui_button_take_down*>(buttons[0]);
            ASSERT_NE(nullptr, take_down);
            EXPECT_EQ(character, take_down->character);
            EXPECT_TRUE(take_down->is_bound);
            EXPECT_EQ(C_SCENE_CHARACTER_BRASK, take_down->character_type);
            EXPECT_EQ(icon(icons::ICON_MELEE), take_down->quad.material);
        }
    }
}

// Asks the static table function directly, so no state is entered. Types 10, 13 and -1 fall to the
// guard's sets 6, 7 and 8, type 11 shares the sets of type 6, and type 12 has its own side and
// quarter views but takes its back view, 23, from type 6.
TEST_F(c_application_state_game_gl_test, the_sprite_table_covers_every_type_and_draws_others_as_guards)
{
    const struct {
        int32_t type;
        c_application_state_game::sprite_views sets;
    } cases[] = {
        {0, {6, 7, 8}},    {1, {0, 1, 2}},    {2, {3, 4, 5}},    {3, {15, 16, 17}}, {4, {18, 19, 20}},
        {5, {27, 28, 29}}, {6, {21, 22, 23}}, {7, {12, 13, 14}}, {8, {9, 10, 11}},  {9, {24, 25, 26}},
        {10, {6, 7, 8}},   {11, {21, 22, 23}}, {12, {33, 34, 23}}, {13, {6, 7, 8}},  {-1, {6, 7, 8}},
    };
    for (const auto& c : cases) {
        const c_application_state_game::sprite_views v = c_application_state_game::sprite_views_of(c.type);
        EXPECT_EQ(c.sets.side, v.side) << c.type;
        EXPECT_EQ(c.sets.quarter, v.quarter) << c.type;
        EXPECT_EQ(c.sets.back, v.back) << c.type;
    }
}

TEST_F(c_application_state_game_gl_test, upgrades_act_on_their_own_group_up_to_five_levels)
{
    // A reference, so the values below land in the data the state is given. They must be set
    // before enter, as the characters get their multipliers there.
    c_save_data& save = app_data.save_data;
    save.upg_speed_0 = 7; // five count
    save.upg_sneak_0 = 1;
    save.upg_speed_1 = 2;
    save.upg_sneak_1 = 3;
    save.upg_speed_2 = 0;
    save.upg_sneak_2 = 5;
    enter(new c_application_state_game_tex);
    // Each level is worth a tenth, up for speed and down for noise. Brask has speed 7 counted as
    // 5, so 1 + 0.5 = 1.5, and sneak 1, so 1 - 0.1 = 0.9. Tobel reads the second pair of fields,
    // Lirenne the third, and the guards none.
    const struct {
        const char* name;
        float speed, noise;
    } cases[] = {
        {"Brask", 1.5f, 0.9f},   {"Tobel", 1.2f, 0.7f},   {"Lirenne", 1.0f, 0.5f},
        {"guard", 1.0f, 1.0f},   {"bodyguard", 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        c_scene_character_object* character = this->character(c.name);
        ASSERT_NE(nullptr, character) << c.name;
        // A small tolerance, since tenths have no exact float value and the sum may be off in its
        // last digits.
        EXPECT_NEAR(c.speed, character->speed_multiplier, 1e-5f) << c.name;
        EXPECT_NEAR(c.noise, character->noise_multiplier, 1e-5f) << c.name;
    }
}

TEST_F(c_application_state_game_gl_test, doors_get_their_bubbles_bodies_and_shrouds)
{
    enter(new c_application_state_game_tex);
    // Goes through every door of the level and not just the three looked at below, so a door added
    // to the level is held to the same rule.
    for (uint32_t i = 0; i < state->scene.doors.doors.count(); ++i) {
        c_scene_door_object* d = state->scene.doors.doors[i];
        EXPECT_NE(nullptr, d->ui_element) << d->name.data();
        EXPECT_NE(nullptr, d->body) << d->name.data();
    }
    // A side door keeps its bubble half a unit above it.
    c_scene_door_object* side = door("door_b");
    ASSERT_NE(nullptr, side);
    EXPECT_FALSE(side->hatch_buttons);
    const mm_vec3 side_at = side->transform.position;
    const mm_vec3 side_box = box_of(side)->transform.position;
    EXPECT_FLOAT_EQ(side_at.x, side_box.x);
    EXPECT_FLOAT_EQ(side_at.y + 0.5f, side_box.y);
    // A hatch's bubble sits under the middle of its leaf.
    c_scene_door_object* hatch = door("hatch");
    ASSERT_NE(nullptr, hatch);
    EXPECT_TRUE(hatch->hatch_buttons);
    const mm_vec3 hatch_at = hatch->transform.position;
    const mm_vec3 hatch_box = box_of(hatch)->transform.position;
    // The leaf must have some width, or the middle worked out below would say nothing about the
    // leaf's two ends.
    EXPECT_NE(hatch->leaf_min.x, hatch->leaf_max.x);
    // The leaf's ends are measured from the hatch's own position. A leaf from 0 to 2, for example,
    // puts the bubble 1 to the right of it.
    EXPECT_FLOAT_EQ(hatch_at.x + (hatch->leaf_min.x + hatch->leaf_max.x) * 0.5f, hatch_box.x);
    EXPECT_FLOAT_EQ(hatch_at.y - 1.5f, hatch_box.y);
    // The shrouded door found both of its rooms' shrouds.
    c_scene_door_object* shrouded = door("door_a");
    ASSERT_NE(nullptr, shrouded);
    EXPECT_NE(nullptr, shrouded->shroud_0);
    EXPECT_NE(nullptr, shrouded->shroud_1);
    // Two different shrouds are needed, one for each room. The same shroud found twice would pass
    // the two checks above.
    EXPECT_NE(shrouded->shroud_0, shrouded->shroud_1);
}

TEST_F(c_application_state_game_gl_test, door_buttons_follow_the_doors_state)
{
    enter(new c_application_state_game_tex);
    c_scene_door_object* d = door("door_a");
    ASSERT_NE(nullptr, d);
    c_scene_mesh_shroud* shroud = d->shroud_0;
    ASSERT_NE(nullptr, shroud);
    // With the second shroud hidden for the whole test, the first one alone decides whether a row
    // has an unseen room.
    d->shroud_1->visible = false;
    // These name the places in the door's buttons array. They are not places in the bar, which
    // holds only the buttons that exist.
    enum { OPEN_OPEN, OPEN_CLOSED, UNLOCK, PICK, PEEK };
    // A lock wins over the open flag: the last row is locked and open and still offers only unlock
    // and pick. Peek appears where a shroud is shown, here on closed doors. The hatch flag changes
    // the open and close icons but not which slots are filled.
    const struct {
        bool locked, open, shroud_shown, hatch;
        std::vector<int> slots; // the filled slots in bar order
        std::vector<uint32_t> icons_shown;
    } cases[] = {
        {true, false, false, false, {UNLOCK, PICK}, {icons::ICON_LOCK, icons::ICON_LOCKPICK}},
        {true, false, true, false, {UNLOCK, PICK, PEEK}, {icons::ICON_LOCK, icons::ICON_LOCKPICK, icons::ICON_PEEK}},
        {false, true, false, false, {OPEN_OPEN}, {icons::ICON_DOOR}},
        {false, false, false, false, {OPEN_CLOSED}, {icons::ICON_DOOR_CLOSED}},
        {false, false, true, false, {OPEN_CLOSED, PEEK}, {icons::ICON_DOOR_CLOSED, icons::ICON_PEEK}},
        {false, true, false, true, {OPEN_OPEN}, {icons::ICON_HATCH_OPEN}},
        {false, false, true, true, {OPEN_CLOSED, PEEK}, {icons::ICON_HATCH_CLOSE, icons::ICON_PEEK}},
        {true, true, false, true, {UNLOCK, PICK}, {icons::ICON_LOCK, icons::ICON_LOCKPICK}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "locked " << c.locked << " open " << c.open << " shroud "
                                          << c.shroud_shown << " hatch " << c.hatch);
        d->is_locked = c.locked;
        d->is_open = c.open;
        d->hatch_buttons = c.hatch;
        shroud->visible = c.shroud_shown;
        // Called again and again on one door. The exact counts below therefore also check that a
        // rebuild replaces the former row's buttons and does not add to them.
        state->build_door_buttons(context(), d);
        const std::vector<c_scene_ui_button*> buttons = buttons_of(d->ui_element);
        ASSERT_EQ(c.slots.size(), buttons.size());
        // Counts the slots that are not null, so a pointer left over from an earlier row shows up
        // even when the bar itself is right.
        int filled = 0;
        for (c_scene_ui_button* slot : d->buttons)
            filled += slot != nullptr;
        EXPECT_EQ(int(c.slots.size()), filled);
        // The point a character has to reach: the door's own position, or one unit lower for a
        // hatch. Only its height is compared below.
        mm_vec3 approach = d->transform.position;
        if (c.hatch)
            approach.y -= 1.0f;
        for (size_t i = 0; i < buttons.size(); ++i) {
            // Ties a place in the bar to its slot. In the first row, bar place 0 must be slot 2,
            // UNLOCK, and place 1 must be slot 3, PICK.
            EXPECT_EQ(d->buttons[c.slots[i]], buttons[i]) << i;
            EXPECT_EQ(icon(c.icons_shown[i]), buttons[i]->quad.material) << i;
            c_scene_ui_button_door* door_button = dynamic_cast<c_scene_ui_button_door*>(buttons[i]);
            ASSERT_NE(nullptr, door_button);
            EXPECT_EQ(d, door_button->door);
            EXPECT_FLOAT_EQ(2.0f, door_button->reach);
            EXPECT_FLOAT_EQ(approach.y, door_button->position.y);
            // Picking and peeking are bound to Lirenne. Opening and unlocking must stay unbound,
            // so the flag is compared in both directions.
            const bool locksmith = c.slots[i] == PICK || c.slots[i] == PEEK;
            EXPECT_EQ(locksmith, buttons[i]->is_bound) << i;
            if (locksmith) {
                EXPECT_EQ(C_SCENE_CHARACTER_LIRENNE, buttons[i]->character_type);
            }
        }
    }
}

TEST_F(c_application_state_game_gl_test, a_door_between_two_unseen_rooms_offers_nothing_until_one_is_revealed)
{
    enter(new c_application_state_game_tex);
    c_scene_door_object* d = door("door_a");
    ASSERT_NE(nullptr, d);
    // This is the starting point the rest depends on: both rooms unseen. With either shroud
    // already hidden, the empty bar below would mean something else.
    EXPECT_TRUE(d->shroud_0->visible && d->shroud_1->visible);
    EXPECT_TRUE(buttons_of(d->ui_element).empty());
    for (c_scene_ui_button* slot : d->buttons)
        EXPECT_EQ(nullptr, slot);
    // The others were built at enter: the locked one, the open hatch.
    EXPECT_EQ(2u, buttons_of(door("door_b")->ui_element).size());
    ASSERT_EQ(1u, buttons_of(door("hatch")->ui_element).size());
    EXPECT_EQ(icon(icons::ICON_HATCH_OPEN), buttons_of(door("hatch")->ui_element)[0]->quad.material);

    // Brask is current but no party member stands anywhere: nothing was
    // revealed. Revealing the west room and refreshing builds the bar.
    state->scene.meshes.hide_nodes_at(d->shroud_pos_0.x, d->shroud_pos_0.y);
    // Hiding the shroud nodes does not call for new buttons in this test; the refresh does. With
    // one room seen and the other still shrouded, the closed door gets its open button and a peek.
    state->refresh_door_buttons(context());
    const std::vector<c_scene_ui_button*> buttons = buttons_of(d->ui_element);
    ASSERT_EQ(2u, buttons.size());
    EXPECT_EQ(icon(icons::ICON_DOOR_CLOSED), buttons[0]->quad.material);
    EXPECT_EQ(icon(icons::ICON_PEEK), buttons[1]->quad.material);
    // The bar held back while it had nothing to offer must be released as well, or the new buttons
    // would exist without being shown.
    EXPECT_FALSE(box_of(d)->button_bar.is_suppressed);
}

TEST_F(c_application_state_game_gl_test, each_cover_node_gets_one_marker_and_the_suspicion_count_restarts)
{
    // Any value but 0 would do: it has to differ from what enter should leave behind.
    renewed_suspicion_count = 5;
    enter(new c_application_state_game_tex);
    EXPECT_EQ(0, renewed_suspicion_count);
    // Gathered in the order of the path nodes, because the markers are expected in that same order
    // further down.
    std::vector<c_scene_path_node*> cover_nodes;
    for (uint32_t i = 0; i < state->scene.paths.nodes.count(); ++i) {
        c_scene_path_node* node = state->scene.paths.nodes[i];
        // Cover types 1 to 4 get a marker. A node with any other value must have none, so the else
        // branch checks the nodes left out.
        if (node->cover_type >= 1 && node->cover_type <= 4)
            cover_nodes.push_back(node);
        else
            EXPECT_EQ(nullptr, node->cover_button);
    }
    // The level's two cover nodes and the nodes its two cover points became.
    ASSERT_EQ(4u, cover_nodes.size());
    ASSERT_EQ(4u, state->cover_buttons.count());
    for (uint32_t i = 0; i < 4; ++i) {
        c_scene_ui_element_button_cover* cover = state->cover_buttons[i];
        // The node and the state's list must hold the same marker, place for place, and its target
        // must be the node's own x and y.
        EXPECT_EQ(cover, cover_nodes[i]->cover_button);
        EXPECT_EQ(cover_nodes[i]->position.x, cover->target.x);
        EXPECT_EQ(cover_nodes[i]->position.y, cover->target.y);
    }
    EXPECT_NE(nullptr, state->target_highlight);
}

TEST_F(c_application_state_game_gl_test, the_renderer_follows_the_forward_flag)
{
    for (bool forward : {true, false}) {
        // Set before enter, because the renderer is chosen there. The loop ends on false, so that
        // is the value the global is left with.
        g_force_forward_render = forward;
        enter(new c_application_state_game_tex);
        ASSERT_NE(nullptr, state->renderer);
        // Together with the next line this checks both classes each time: one cast has to succeed
        // and the other to fail.
        EXPECT_EQ(forward, dynamic_cast<c_renderer_forward*>(state->renderer) != nullptr) << forward;
        EXPECT_EQ(!forward, dynamic_cast<c_renderer_deferred*>(state->renderer) != nullptr) << forward;
        leave();
    }
}

TEST_F(c_application_state_game_gl_test, enter_calls_the_hooks_in_order_with_the_world_ready_for_setup)
{
    // The file has to be on disk before enter, since load_level reads it from there.
    write_level("spy/scene.xml", coin_level(3));
    // Kept under its own type, as the fixture's state pointer does not know the recorded calls. It
    // is good for as long as the state is entered.
    spy_state* spy = new spy_state("spy/scene.xml");
    app_data.save_data.current_checkpoint = 0;
    enter(spy);
    EXPECT_EQ((std::vector<std::string>{"show_title", "load_level", "setup_level"}), spy->calls);
    // Three coins already counted inside setup_level place their making between the load and that
    // hook.
    EXPECT_EQ(3u, spy->coins_at_setup);
    EXPECT_TRUE(state->level_running);
    EXPECT_TRUE(state->title_showing);
    EXPECT_EQ(nullptr, state->current_character);
}

TEST_F(c_application_state_game_gl_test, the_first_thunder_comes_within_its_window)
{
    for (unsigned seed : {1u, 2u, 77u, 31337u}) {
        // Seeded before enter, which draws the number. Four seeds give four different chances to
        // fall outside the window; both its ends, 600 and 1199, are allowed.
        mm_srand(seed);
        enter(new c_application_state_game_tex);
        EXPECT_GE(state->thunder_ticks, 600) << seed;
        EXPECT_LE(state->thunder_ticks, 1199) << seed;
        leave();
    }
}

TEST_F(c_application_state_game_gl_test, exit_writes_the_saved_data_of_an_unfinished_chapter)
{
    c_save_data saved;
    // The first read must fail. Otherwise the later one could succeed on a file that was there
    // before this test.
    EXPECT_FALSE(read_saved(&saved));
    app_data.save_data.coins_ch3 = 0x15;
    enter(new c_application_state_game_tex);
    leave();
    ASSERT_TRUE(read_saved(&saved));
    EXPECT_EQ(0x15, saved.coins_ch3);
}

TEST_F(c_application_state_game_gl_test, coins_skip_collected_bits_and_stop_at_twenty)
{
    // The test level's three markers under the saved bits of chapter 1.
    app_data.save_data.current_level = 1;
    // 0x5 is binary 101: bits 0 and 2 mark the first and third coin as collected. Only the coin
    // with index 1 is left to be made, and it keeps its index although it is now the first in the
    // list.
    app_data.save_data.coins_ch1 = 0x5;
    enter(new c_application_state_game_tex);
    ASSERT_EQ(1u, state->scene.coins.count());
    EXPECT_EQ(1, state->scene.coins[0].index);
    c_scene_coin& coin = state->scene.coins[0];
    ASSERT_NE(nullptr, coin.element);
    // The coin's bubble hangs 1.2 units below the coin.
    EXPECT_FLOAT_EQ(coin.transform.position.y - 1.2f, coin.element->transform.position.y);
    const std::vector<c_scene_ui_button*> buttons = buttons_of(coin.element);
    ASSERT_EQ(1u, buttons.size());
    EXPECT_EQ(icon(icons::ICON_COINS), buttons[0]->quad.material);
    leave();

    // Outside chapters 1..7 no saved bits are read: the test state makes all
    // three.
    app_data.save_data.current_level = 8;
    // -1 has every bit set, so if these bits were read for level 8, no coin would be made at all.
    app_data.save_data.coins_ch1 = -1;
    enter(new c_application_state_game_tex);
    EXPECT_EQ(3u, state->scene.coins.count());
    leave();

    // Two markers more than the limit of 20, so the two refused ones give two messages.
    write_level("coins/scene.xml", coin_level(22));
    app_data.save_data.current_level = 1;
    app_data.save_data.coins_ch1 = 0;
    enter(new spy_state("coins/scene.xml"));
    ASSERT_EQ(20u, state->scene.coins.count());
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(int32_t(i), state->scene.coins[i].index);
    const std::string message = "ERROR: coin not created (max 20)\n";
    // Compares the whole printed text, so the messages must be there twice and nothing else may be
    // printed.
    EXPECT_EQ(message + message, printed);
}

TEST_F(c_application_state_game_gl_test, the_test_state_plays_brask_and_draws_without_a_gl_error)
{
    enter(new c_application_state_game_tex);
    c_scene_character_object* brask = character("Brask");
    ASSERT_NE(nullptr, brask);
    EXPECT_EQ(brask, state->current_character);
    EXPECT_TRUE(brask->playable);
    // The camera starts above and in front of Brask.
    EXPECT_FLOAT_EQ(brask->position.x, state->camera.position.x);
    EXPECT_FLOAT_EQ(brask->position.y + 2.0f, state->camera.position.y);
    EXPECT_FLOAT_EQ(-7.0f, state->camera.position.z);
    EXPECT_FLOAT_EQ(5.0f, state->camera.near);
    EXPECT_TRUE(state->panel_hud->visible);
    // A few ticks before the draw, so the frame shows a state that has already been stepped. GL
    // holds an error flag until it is read, so the look after the draw is enough.
    step(3);
    render();
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
}

TEST_F(c_application_state_game_gl_test, a_test_level_without_brask_is_reported_and_still_plays)
{
    write_level("nobrask/scene.xml", coin_level(2));
    // Held in a variable because the camera's position is read from it before enter.
    c_application_state_game_tex* tex = new tex_on("nobrask/scene.xml");
    const mm_vec3 camera_before = tex->camera.position;
    enter(tex);
    // With nobody to follow the camera stays where it was.
    EXPECT_EQ(camera_before.x, state->camera.position.x);
    EXPECT_EQ(camera_before.y, state->camera.position.y);
    EXPECT_EQ(camera_before.z, state->camera.position.z);
    const std::string message = "c_scene_character : unable to find character \"Brask\"\n";
    // Must hold before the next line: the sizes are unsigned, so a shorter text would make the
    // subtraction wrap round.
    ASSERT_GE(printed.size(), message.size());
    EXPECT_EQ(message, printed.substr(printed.size() - message.size())) << printed;
    // The first and the last place found are the same, so the message was printed once.
    EXPECT_EQ(printed.find(message), printed.rfind(message));
    EXPECT_EQ(nullptr, state->current_character);
    EXPECT_EQ(0u, state->party.count());
    // A hundred ticks and a draw with no current character and an empty party: each step has to
    // cope with the null pointer.
    step(100);
    render();
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
}

TEST_F(c_application_state_game_gl_test, the_test_state_built_and_left_twenty_times_leaves_nothing_behind)
{
    // The leak check runs when the test program ends.
    for (int round = 0; round < 20; ++round) {
        enter(new c_application_state_game_tex);
        leave();
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
}

TEST_F(c_application_state_game_gl_test, the_menus_chapter_events_build_the_chapters_and_continue_the_saved_level)
{
    // An application of the test's own. The events change its save data and flags and not the
    // fixture's, while the context is still the fixture's.
    c_application app;
    c_application_state_menu menu;
    c_save_data& save = app.app_data.save_data;
    save.reset();
    // One exact type check per chapter, found by event - 4: event 4 takes the first and expects
    // chapter 1, event 10 the seventh and chapter 7.
    bool (*const chapters[])(const c_application::state_type*) = {is<c_application_state_game_ch1>, is<c_application_state_game_ch2>,
                                             is<c_application_state_game_ch3>, is<c_application_state_game_ch4>,
                                             is<c_application_state_game_ch5>, is<c_application_state_game_ch6>,
                                             is<c_application_state_game_ch7>};
    for (int event = 4; event <= 10; ++event) {
        // Given a value other than 0 before each event, so the 0 expected afterwards must come
        // from the event. The change flag is cleared for the same reason.
        save.current_checkpoint = 2;
        app.app_data.change_state = false;
        menu.on_ui_event(context(), &app.app_data, event);
        EXPECT_TRUE(app.app_data.change_state) << event;
        EXPECT_EQ(0, save.current_checkpoint) << event;
        // The made state is owned here and deleted at the end of the round without ever being
        // entered.
        std::unique_ptr<c_application::state_type> made(app.create_next_state());
        EXPECT_TRUE(chapters[event - 4](made.get())) << event;
    }
    // Holds back what is printed while the levels are tried. The text is dropped afterwards and
    // not compared.
    testing::internal::CaptureStdout();
    // Level 3 must give its chapter. Levels 0 and 8 lie outside chapters 1 to 7, one on each side,
    // and give the test state.
    for (int32_t level : {0, 3, 8}) {
        save.current_level = level;
        menu.on_ui_event(context(), &app.app_data, 23);
        std::unique_ptr<c_application::state_type> made(app.create_next_state());
        if (level == 3)
            EXPECT_TRUE(is<c_application_state_game_ch3>(made.get()));
        else
            EXPECT_TRUE(is<c_application_state_game_tex>(made.get())) << level;
    }
    testing::internal::GetCapturedStdout();

    // The continued test scene enters with Brask current.
    save.current_level = 8;
    // The unchecked cast fits because the loop's last round, with level 8, made the test state,
    // and no other event has come since.
    enter(static_cast<c_application_state_game*>(app.create_next_state()));
    ASSERT_NE(nullptr, state->current_character);
    EXPECT_STREQ("Brask", state->current_character->name.data());
}

TEST_F(c_application_state_game_gl_test, enter_stops_the_ambient_loops_and_the_destructor_the_voice)
{
    // Installed before enter, so that the loop started during the load is played by the fake
    // engine and ends up in the log.
    context()->sound_device.engine = fake_sound_engine_create(&log);
    tex_with_a_loop_playing* tex = new tex_with_a_loop_playing;
    enter(tex);
    ASSERT_NE(nullptr, tex->loop_slot);
    // Out of the emitter's reach the loop is not started again.
    EXPECT_EQ(nullptr, tex->loop_slot->sound);
    // Taken from the level's first emitter, the one the override started, so the test does not
    // repeat the file's name.
    const std::string loop_file = state->scene.audio.ambients.head()->payload->file_name.data();
    int loops = 0;
    for (const fake_sound_state& sound : log.sounds) {
        // Looks for the name anywhere in the logged path, since the log may have a folder in front
        // of it.
        if (sound.path.find(loop_file) == std::string::npos)
            continue;
        ++loops;
        EXPECT_TRUE(sound.stopped);
        EXPECT_FALSE(sound.alive);
    }
    // One sound in all for this file: the one started during the load. A second would mean that
    // enter had started the loop again.
    EXPECT_EQ(1, loops);

    mm_sound_device& device = context()->sound_device;
    device.play(&state->voice, device.find_or_add_name(mm_string("vo/line.wav")), false);
    ASSERT_NE(nullptr, state->voice.sound);
    // Sounds are numbered from 1 and the voice is the latest, so the count is its number and count
    // - 1 its place. With two sounds logged, it is sounds[1] and its calls begin with "sound 2".
    const size_t voice = log.sounds.size();
    // Empties the log of calls, so that what is taken after leave comes from leaving alone.
    log.take();
    leave();
    EXPECT_TRUE(log.sounds[voice - 1].stopped);
    EXPECT_FALSE(log.sounds[voice - 1].alive);
    const std::vector<std::string> calls = log.take();
    const std::string name = "sound " + std::to_string(voice);
    const auto stop = std::find(calls.begin(), calls.end(), name + " stop");
    ASSERT_NE(calls.end(), stop);
    // The search starts at the stop and not at the beginning, so it succeeds only if the drop
    // comes after it.
    EXPECT_NE(calls.end(), std::find(stop, calls.end(), name + " drop"));
}
