// The services the chapter scripts build their levels with: keys that lock
// doors, trigger and chat buttons on points of interest, named positions and
// characters put onto the path network.
#include "tests/game/states/game/c_application_state_game_fixture.h"

#include "game/play/c_scene_ui_button_add_key.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_button_unlock_door.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/c_scene_position_trigger.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/doors/c_scene_door_object.h"

#include <gtest/gtest.h>

namespace {

// Runs chapter-script services on a freshly entered game state and checks the objects they leave
// in the scene and its in-world layer. The tests place their own doors, entities, markers and path
// nodes, call one service, then follow the pointers from scene object to bubble to button. The
// fixture's state is the shared ground: the helpers write to its scene and layer, and the services
// read from them. Expected console text is captured around the call, because a missing marker is
// reported there and not through a return value.
class c_application_state_game_services_test : public c_application_state_game_fixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run before window is tested. GTEST_SKIP returns from SetUp and
        // keeps the test body from running, so no test here reaches a state that was never
        // entered.
        c_application_state_game_fixture::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
        enter(new c_application_state_game);
    }

    // A door of the scene as enter leaves it: with its bubble.
    c_scene_door_object* add_door(const char* name, bool locked, float x)
    {
        // The scene's list holds this raw pointer from here on, and the tests keep using it
        // without deleting it. No button is added to the bubble, so one found there later came
        // from the service under test.
        c_scene_door_object* door = new c_scene_door_object;
        door->name = name;
        door->is_locked = locked;
        door->transform.position = {x, 0.0f, 0.0f};
        door->ui_element = state->scene_ui.add_multibox(context(), door->transform.position);
        state->scene.doors.doors.add(door);
        return door;
    }

    c_scene_entity_object* add_entity(const char* name, const mm_vec3& at)
    {
        // The entity comes from the scene's own list, so it counts in entity_count(). Its bubble
        // is set by hand because the button services attach to entity->element.
        c_scene_entity_object* entity = state->scene.entities.add_entity(name, at.x, at.y, at.z);
        entity->element = state->scene_ui.add_multibox(context(), at);
        return entity;
    }

    uint32_t entity_count() const { return state->scene.entities.entities.count(); }
};

} // namespace

// One call has three effects to check: the doors' lock state, the buttons the doors offer, and a
// new entity carrying the pick-up button.
TEST_F(c_application_state_game_services_test, a_key_locks_every_open_door_of_its_name_and_waits_at_its_marker)
{
    c_scene_door_object* first = add_door("cellar", false, 1.0f);
    c_scene_door_object* second = add_door("cellar", false, 2.0f);
    c_scene_door_object* locked = add_door("cellar", true, 3.0f);
    // The name starts with the whole key name, so a prefix comparison would lock this door too. It
    // also has to stay open for the last refused case below.
    c_scene_door_object* other = add_door("cellar2", false, 4.0f);
    // The single door of this name is locked from the start, which leaves a vault key nothing to
    // lock.
    add_door("vault", true, 5.0f);
    state->scene.positions.add_marker("key_spot", 6.0f, 3.0f, 0.5f);

    testing::internal::CaptureStdout();
    state->add_key(context(), "key_spot", "cellar");
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(first->is_locked);
    EXPECT_TRUE(second->is_locked);
    EXPECT_TRUE(locked->is_locked);
    EXPECT_FALSE(other->is_locked) << "names match byte for byte";
    // The doors it locked offer the lock's buttons now.
    for (c_scene_door_object* door : {first, second}) {
        const std::vector<c_scene_ui_button*> offered = buttons_of(door->ui_element);
        // Stops the test before offered[0] would read from an empty vector.
        ASSERT_FALSE(offered.empty());
        EXPECT_NE(nullptr, dynamic_cast<c_scene_ui_button_unlock_door*>(offered[0]));
    }

    ASSERT_EQ(1u, entity_count());
    // The count was asserted to be one, so head() is the key's entity and cannot be null.
    c_scene_entity_object* key = state->scene.entities.entities.head()->payload;
    EXPECT_STREQ("key_spot", key->name.data());
    EXPECT_EQ(6.0f, key->position.x);
    EXPECT_EQ(3.0f, key->position.y);
    ASSERT_NE(nullptr, key->element);
    EXPECT_EQ(6.0f, key->element->transform.position.x);
    EXPECT_EQ(1.0f, key->element->transform.position.y) << "the bubble hangs 2 below the marker";
    const std::vector<c_scene_ui_button*> buttons = buttons_of(key->element);
    ASSERT_EQ(1u, buttons.size());
    c_scene_ui_button_add_key* pick_up = dynamic_cast<c_scene_ui_button_add_key*>(buttons[0]);
    ASSERT_NE(nullptr, pick_up);
    EXPECT_STREQ("cellar", pick_up->key_name.data());
    EXPECT_EQ(key, pick_up->entity);
    // The button keeps the marker's height, 3, while the bubble that shows it sits at 3 - 2 = 1.
    // Reach is thus measured from a different point than the one drawn.
    EXPECT_EQ(3.0f, pick_up->position.y);
    EXPECT_EQ(state->scene_ui.resources.material(c_scene_ui_resources::ICON_KEY), pick_up->quad.material);

    // Nothing left to lock: no second key, and no word about it.
    const struct {
        const char* marker;
        const char* key;
        const char* printed;
    } refused[] = {
        {"key_spot", "vault", ""},
        {"key_spot", "attic", ""},
        {"nowhere", "cellar2", "c_scene_position : unable to find position \"nowhere\"\n"},
    };
    // The first row fails because its door is already locked, the second because no door has that
    // name. The third has an open door but no marker, and it alone prints. The entity count stays
    // at the one key made above.
    for (const auto& row : refused) {
        testing::internal::CaptureStdout();
        state->add_key(context(), row.marker, row.key);
        EXPECT_EQ(row.printed, testing::internal::GetCapturedStdout()) << row.key;
        EXPECT_EQ(1u, entity_count()) << row.key;
    }
    // The marker has to be found before any door is touched; otherwise a failed call would leave a
    // locked door with no key in the level.
    EXPECT_FALSE(other->is_locked) << "a missing marker locks nothing";
}

TEST_F(c_application_state_game_services_test, chat_and_trigger_buttons_join_the_point_of_interest_with_their_reach)
{
    c_scene_entity_object* boat = add_entity("boat", {2.0f, 1.0f, 0.0f});
    // Entering the state may already have added triggers, so the test compares against this count
    // instead of assuming zero.
    const uint32_t triggers_before = state->scene.positions.triggers.count();
    mm_material* examine = state->scene_ui.resources.material(c_scene_ui_resources::ICON_EXAMINE);

    // The chat button is made first and the trigger button second; the indices 0 and 1 below rely
    // on buttons keeping the order in which they were added.
    c_scene_ui_button_chat* chat = c_scene_ui_button_chat::create_for_entity(context(), boat, nullptr, examine, 0.75f);
    c_scene_position_trigger* trigger = state->add_entity_trigger(context(), boat, examine, 1.5f);

    const std::vector<c_scene_ui_button*> buttons = buttons_of(boat->element);
    ASSERT_EQ(2u, buttons.size());
    EXPECT_EQ(chat, buttons[0]);
    EXPECT_EQ(0.75f, chat->reach);
    c_scene_ui_button_trigger* fire = dynamic_cast<c_scene_ui_button_trigger*>(buttons[1]);
    ASSERT_NE(nullptr, fire);
    // The script gets the trigger back from add_entity_trigger, and the button must hold that same
    // object, since a script can recognise its trigger by pointer.
    EXPECT_EQ(trigger, fire->trigger);
    EXPECT_EQ(1.5f, fire->reach);
    EXPECT_EQ(2.0f, fire->position.x);
    EXPECT_EQ(examine, fire->quad.material);

    ASSERT_EQ(triggers_before + 1, state->scene.positions.triggers.count());
    // New triggers go to the end of the list, so the tail is the one just made.
    EXPECT_EQ(trigger, state->scene.positions.triggers.tail()->payload);
    EXPECT_EQ(0.0f, trigger->radius_sq) << "nobody walks into it";
}

TEST_F(c_application_state_game_services_test, a_named_position_is_its_marker_or_the_origin_after_the_scene_says_so)
{
    state->scene.positions.add_marker("phone", 4.0f, 2.5f, -1.0f);
    // The marker's name is the beginning of the one looked up next, so the failed lookup also
    // shows that a partial match is not accepted.
    const mm_vec3 phone = state->get_position("phone");
    EXPECT_EQ(4.0f, phone.x);
    EXPECT_EQ(2.5f, phone.y);
    EXPECT_EQ(-1.0f, phone.z);

    testing::internal::CaptureStdout();
    // The returned origin could equally be a real marker at 0, 0, 0; the printed line is what
    // tells the two apart.
    const mm_vec3 missing = state->get_position("phonebox");
    EXPECT_EQ("c_scene_position : unable to find position \"phonebox\"\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0.0f, missing.x);
    EXPECT_EQ(0.0f, missing.y);
    EXPECT_EQ(0.0f, missing.z);
}

TEST_F(c_application_state_game_services_test, a_placed_character_stands_on_the_nearest_link_facing_along_it)
{
    c_scene_path& paths = state->scene.paths;
    c_scene_path_node* lone = paths.add_node(0.0f, 0.0f, 0.0f);
    c_scene_character_object* brask = state->scene.characters.create(lone);
    // Moved away from its node, so that staying put can be told from being snapped back to the
    // node at the origin.
    brask->position = {7.0f, 7.0f, 0.0f};
    // A network without links has nowhere to stand: the character stays put.
    state->place_character(brask, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(7.0f, brask->position.x);
    EXPECT_EQ(nullptr, brask->walker.link);

    // Two separate level links: one at height 0 from x 0 to 4, one at height 3 from x -4 to -8.
    // The second is linked from right to left, so its first direction points towards negative x.
    c_scene_path_node* west = paths.add_node(0.0f, 0.0f, 0.0f);
    c_scene_path_node* east = paths.add_node(4.0f, 0.0f, 0.0f);
    c_scene_path_node* upper = paths.add_node(-4.0f, 3.0f, 0.0f);
    c_scene_path_node* upper_west = paths.add_node(-8.0f, 3.0f, 0.0f);
    paths.link_nodes(west, east);
    paths.link_nodes(upper, upper_west);
    state->scene.positions.add_marker("stairs", -5.0f, 3.4f, 0.0f);

    const struct {
        mm_vec3 point;
        mm_vec3 lands;
        bool facing; // the first of the two opposite links found faces this way
    } rows[] = {
        {{1.0f, 0.4f, 0.0f}, {1.0f, 0.0f, 0.0f}, true},
        {{-6.0f, 2.0f, 0.0f}, {-6.0f, 3.0f, 0.0f}, false},
        {{9.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, true},
    };
    // The same character is placed again without a reset, so each placement must replace the link,
    // node and fraction of the last. Point (-6, 2) is 1 from the upper link and over 6 from the
    // lower one. Point (9, 0) lies past the end and is held at x 4.
    for (const auto& row : rows) {
        state->place_character(brask, row.point);
        EXPECT_NEAR(row.lands.x, brask->position.x, 1e-5f) << row.point.x;
        EXPECT_NEAR(row.lands.y, brask->position.y, 1e-5f) << row.point.x;
        ASSERT_NE(nullptr, brask->walker.link);
        // Wherever it stands, the walker's node, link and fraction say the same.
        const c_scene_path_link* link = brask->walker.link;
        // The walker's node is the end its link starts from, which is the target of the opposite
        // link.
        EXPECT_EQ(brask->walker.node, link->opposite->target);
        // For (1, 0.4) the start is x 0 and the length 4, so the fraction must be 0.25 to give x
        // 1. For (-6, 2) the start is x -4 with direction -1, and 0.5 gives x -6.
        const mm_vec3 along = brask->walker.node->position + link->direction * (link->length * brask->walker.fraction);
        EXPECT_NEAR(brask->position.x, along.x, 1e-5f);
        EXPECT_EQ(row.facing, brask->walker.facing) << row.point.x;
        EXPECT_EQ(link->direction.x > 0.0f, brask->walker.facing);
    }

    // Goes through the marker's name to the same snapping: the marker is 0.4 above the upper link,
    // so the height drops from 3.4 to 3.
    state->place_character_at(brask, "stairs");
    EXPECT_NEAR(-5.0f, brask->position.x, 1e-5f);
    EXPECT_NEAR(3.0f, brask->position.y, 1e-5f);
}
