/*
 * Checks what the scene buttons post and when they post it. A button is built with its icon and
 * target, then driven through activate, press or release, and the action it appends to the list is
 * compared with the expected one. Ordinary buttons act on release, while the crane arrows act on
 * press and again on release, so is_pressed and highlight_timer are followed between calls. The
 * later tests put buttons into a bar, where ticks settle which ones are available, and check that
 * chat buttons keep the position they were made with.
 */
#include "game/play/c_scene_ui_button_add_key.h"
#include "game/play/c_scene_ui_button_call_lift.h"
#include "game/play/c_scene_ui_button_chat.h"
#include "game/play/c_scene_ui_button_collect_coin.h"
#include "game/play/c_scene_ui_button_crane_control.h"
#include "game/play/c_scene_ui_button_open_door.h"
#include "game/world/doors/c_scene_door_object.h"
#include "game/play/c_scene_ui_button_peak_door.h"
#include "game/play/c_scene_ui_button_pick_lock.h"
#include "game/play/c_scene_ui_button_shoot_character.h"
#include "game/play/c_scene_ui_button_take_down.h"
#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_button_unlock_door.h"
#include "game/play/c_scene_ui_element_button_bar.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "tests/game/play/c_scene_ui_fixture.h"

#include <functional>
#include <memory>

namespace {

using c_scene_ui_button_test = c_scene_ui_test;

// Compares field by field, so a failure names the field that differs. Floats are compared exactly
// because the expected values are the very ones the buttons were given, and the key name is
// compared as text through data() rather than by address. A field added to the action needs a line
// here too, or these tests will not notice it.
void expect_same_action(const c_scene_ui_action& want, const c_scene_ui_action& got)
{
    EXPECT_EQ(want.type, got.type);
    EXPECT_EQ(want.position.x, got.position.x);
    EXPECT_EQ(want.position.y, got.position.y);
    EXPECT_EQ(want.position.z, got.position.z);
    EXPECT_EQ(want.character, got.character);
    EXPECT_EQ(want.entity, got.entity);
    EXPECT_EQ(want.dialogue, got.dialogue);
    EXPECT_EQ(want.door, got.door);
    EXPECT_EQ(want.crane, got.crane);
    EXPECT_EQ(want.trigger, got.trigger);
    EXPECT_EQ(want.coin, got.coin);
    EXPECT_STREQ(want.key_name.data(), got.key_name.data());
    EXPECT_EQ(want.lift, got.lift);
    EXPECT_EQ(want.value, got.value);
    EXPECT_EQ(want.reach, got.reach);
}

// Runs each button kind through activate and compares the whole action, so a field that is filled
// in by mistake fails as surely as one that is missing.
TEST_F(c_scene_ui_button_test, each_button_appends_its_action_with_the_fields_it_carries)
{
    mm_context* ctx = &context;
    mm_material* m = icon(c_scene_ui_resources::ICON_CHAT);
    // Three different coordinates, one of them negative, so swapped axes or a lost sign would
    // show.
    const mm_vec3 at = {1.5f, -2.0f, 3.25f};
    auto* character = fake<c_scene_character_object>(1);
    auto* entity = fake<c_scene_entity_object>(2);
    auto* dialogue = fake<c_dialogue_sequence>(3);
    // The open-door button reads which way its door stands: a real one, shut.
    c_scene_door_object shut_door;
    auto* door = &shut_door;
    auto* crane = fake<c_scene_crane>(5);
    auto* trigger = fake<c_scene_position_trigger>(6);
    auto* coin = fake<c_scene_coin>(7);
    auto* lift = fake<c_scene_lift>(8);

    // One row of the table: make returns a new button that the loop takes ownership of, and want
    // writes the expected fields over a default action. Whatever want leaves alone must therefore
    // still hold its default in the posted action.
    struct kase {
        const char* name;
        std::function<c_scene_ui_button*()> make;
        std::function<void(c_scene_ui_action&)> want;
    };
    // The lambdas capture locals by reference, which holds because they run further down in this
    // same function. In the peek row the button is built with 2.0 but want sets no reach, so that
    // number must not turn up in the action.
    const kase cases[] = {
        {"chat",
         [&] {
             auto* b = new c_scene_ui_button_chat(ctx, m);
             b->position = at;
             b->character = character;
             b->entity = entity;
             b->dialogue = dialogue;
             b->reach = 1.25f;
             return b;
         },
         [&](c_scene_ui_action& a) {
             a = {};
             a.type = 1, a.position = at, a.character = character, a.entity = entity, a.dialogue = dialogue;
             a.reach = 1.25f;
         }},
        {"open door", [&] { return new c_scene_ui_button_open_door(ctx, m, door, at, 1.5f); },
         [&](c_scene_ui_action& a) {
             // The value follows from the door's state: shut_door stands shut, so the order is
             // DOOR_OPEN.
             a.type = 2, a.position = at, a.door = door, a.reach = 1.5f, a.value = c_scene_ui_action::DOOR_OPEN;
         }},
        {"unlock door", [&] { return new c_scene_ui_button_unlock_door(ctx, m, door, at, 0.75f); },
         [&](c_scene_ui_action& a) { a.type = 3, a.position = at, a.door = door, a.reach = 0.75f; }},
        {"pick lock", [&] { return new c_scene_ui_button_pick_lock(ctx, m, door, at, 3.0f); },
         [&](c_scene_ui_action& a) { a.type = 4, a.position = at, a.door = door, a.reach = 3.0f; }},
        {"peek", [&] { return new c_scene_ui_button_peak_door(ctx, m, door, at, 2.0f); },
         [&](c_scene_ui_action& a) { a.type = 5, a.position = at, a.door = door; }},
        {"add key", [&] { return new c_scene_ui_button_add_key(ctx, m, entity, mm_string("gate"), at); },
         [&](c_scene_ui_action& a) { a.type = 6, a.position = at, a.entity = entity, a.key_name = "gate"; }},
        {"shoot",
         [&] {
             auto* b = new c_scene_ui_button_shoot_character(ctx, m);
             b->character = character;
             return b;
         },
         [&](c_scene_ui_action& a) { a.type = 7, a.character = character; }},
        {"take down",
         [&] {
             // No reach is set on this button, yet the action must carry 0.5, so that number comes
             // from the button's own code. The lift button below behaves the same way.
             auto* b = new c_scene_ui_button_take_down(ctx, m);
             b->character = character;
             return b;
         },
         [&](c_scene_ui_action& a) { a.type = 8, a.character = character, a.reach = 0.5f; }},
        {"call lift",
         [&] {
             auto* b = new c_scene_ui_button_call_lift(ctx, m);
             b->lift = lift;
             // The floor travels in the action's general value field, so floor 3 is expected as
             // value 3.
             b->floor = 3;
             b->position = at;
             return b;
         },
         [&](c_scene_ui_action& a) { a.type = 9, a.position = at, a.lift = lift, a.value = 3, a.reach = 0.5f; }},
        {"trigger", [&] { return new c_scene_ui_button_trigger(ctx, m, trigger, at, 0.75f); },
         [&](c_scene_ui_action& a) { a.type = 10, a.position = at, a.trigger = trigger, a.reach = 0.75f; }},
        {"crane release after a press",
         [&] {
             auto* b = new c_scene_ui_button_crane_control(ctx, m);
             b->crane = crane;
             b->control = 2;
             b->position = at;
             // Setting the flag by hand stands in for an earlier press, which makes activate post
             // the stop code: control 2 plus 4 gives 6.
             b->is_pressed = true;
             return b;
         },
         [&](c_scene_ui_action& a) { a.type = 11, a.position = at, a.crane = crane, a.value = 6; }},
        {"collect coin",
         [&] {
             auto* b = new c_scene_ui_button_collect_coin(ctx, m);
             b->coin = coin;
             b->position = at;
             return b;
         },
         [&](c_scene_ui_action& a) { a.type = 12, a.position = at, a.coin = coin; }},
    };
    for (const kase& c : cases) {
        SCOPED_TRACE(c.name);
        mm_owning_list<c_scene_ui_action> actions;
        // An action is already waiting in the list, so the checks can tell appending at the tail
        // from inserting at the head or replacing what was there.
        c_scene_ui_action* earlier = actions.add(new c_scene_ui_action);
        std::unique_ptr<c_scene_ui_button> button(c.make());
        button->activate(ctx, actions);
        // An assertion rather than an expectation, because the lines below read the head and tail
        // payloads and need both entries to exist.
        ASSERT_EQ(2u, actions.count());
        EXPECT_EQ(earlier, actions.head()->payload) << "appended at the tail";
        c_scene_ui_action want;
        c.want(want);
        expect_same_action(want, *actions.tail()->payload);
    }
}

// Walks one arrow through release, press, release, release. Only the press and the release that
// follows it may post, which keeps starts and stops in pairs.
TEST_F(c_scene_ui_button_test, a_crane_arrow_posts_its_code_on_press_and_the_stop_code_on_release)
{
    for (int control = 1; control <= 4; ++control) {
        SCOPED_TRACE(control);
        mm_owning_list<c_scene_ui_action> actions;
        // The icon is picked by offset: control 1 takes ICON_ARROW_LEFT itself and control 4 the
        // icon three places on, so the arrow icons have to stay consecutive and in the order of
        // the control codes.
        c_scene_ui_button_crane_control arrow(&context, icon(c_scene_ui_resources::ICON_ARROW_LEFT + control - 1));
        arrow.control = control;
        arrow.crane = fake<c_scene_crane>(9);
        EXPECT_TRUE(arrow.is_hold);

        arrow.release(&context, actions);
        EXPECT_EQ(0u, actions.count()) << "a release without a press posts nothing";

        arrow.press(&context, actions);
        ASSERT_EQ(1u, actions.count()) << "the press acts at once";
        EXPECT_EQ(11, actions.tail()->payload->type);
        EXPECT_EQ(control, actions.tail()->payload->value);
        EXPECT_EQ(fake<c_scene_crane>(9), actions.tail()->payload->crane);
        // A held arrow gets 600 frames of tint where an ordinary button gets 20, so the colour
        // lasts through a long hold.
        EXPECT_EQ(600, arrow.highlight_timer);
        EXPECT_EQ(0xff00ffffu, vertex_color(arrow.quad, 3));
        EXPECT_TRUE(arrow.is_pressed);

        arrow.release(&context, actions);
        ASSERT_EQ(2u, actions.count());
        EXPECT_EQ(11, actions.tail()->payload->type);
        // Stop codes lie 4 above the press codes: controls 1 to 4 post 5 to 8, so the two ranges
        // never overlap.
        EXPECT_EQ(control + 4, actions.tail()->payload->value);
        // The release leaves the timer at 1 although the quad is already white again, so the timer
        // alone does not tell whether the button is tinted.
        EXPECT_EQ(1, arrow.highlight_timer);
        EXPECT_EQ(0xffffffffu, vertex_color(arrow.quad, 3));
        EXPECT_FALSE(arrow.is_pressed);

        arrow.release(&context, actions);
        EXPECT_EQ(2u, actions.count()) << "a second release has no press before it";
    }
}

TEST_F(c_scene_ui_button_test, an_ordinary_button_acts_on_release_and_stays_tinted_for_twenty_frames)
{
    mm_owning_list<c_scene_ui_action> actions;
    c_scene_ui_button_trigger button(&context, icon(c_scene_ui_resources::ICON_EXAMINE),
                                     fake<c_scene_position_trigger>(1), {}, 2.0f);
    EXPECT_EQ(0xffffffffu, vertex_color(button.quad));
    // Corner 2 is the lower right one. At (0.4, -0.4) it shows a quad 0.8 units wide and high,
    // centred on the button's own origin.
    const mm_vec3 corner = vertex_position(button.quad.buffer, 2);
    EXPECT_FLOAT_EQ(0.4f, corner.x);
    EXPECT_FLOAT_EQ(-0.4f, corner.y);

    button.press(&context, actions);
    EXPECT_EQ(0u, actions.count());
    EXPECT_TRUE(button.is_pressed);
    EXPECT_EQ(20, button.highlight_timer);
    EXPECT_EQ(0xff00ffffu, vertex_color(button.quad));

    // Lowered by hand so that the 20 expected after the release can only come from a fresh start.
    // Left at 20, the check would pass even if the release did nothing to the timer.
    button.highlight_timer = 3;
    button.release(&context, actions);
    EXPECT_EQ(1u, actions.count());
    EXPECT_FALSE(button.is_pressed);
    EXPECT_EQ(20, button.highlight_timer) << "the release tints it again";

    // The colour is checked before each count down, so the tint must still be there with 1 frame
    // left. The twentieth call brings the timer to 0 and restores white.
    for (int frame = 1; frame <= 20; ++frame) {
        EXPECT_EQ(0xff00ffffu, vertex_color(button.quad)) << frame;
        button.count_down_highlight(&context);
    }
    EXPECT_EQ(0, button.highlight_timer);
    EXPECT_EQ(0xffffffffu, vertex_color(button.quad));

    // Ends a full highlight without counting: stop_highlight has to clear both the timer and the
    // colour in one call.
    button.set_highlight(&context, 20, 0xff00ffffu);
    button.stop_highlight(&context);
    EXPECT_EQ(0, button.highlight_timer);
    EXPECT_EQ(0xffffffffu, vertex_color(button.quad));
}

TEST_F(c_scene_ui_button_test, an_add_key_action_keeps_its_key_name_after_the_button_is_gone)
{
    mm_owning_list<c_scene_ui_action> actions;
    {
        // Both the name and the button are gone when this block ends, so the action must keep the
        // text alive by itself. A bare pointer into either of them would dangle by the time the
        // text is read.
        mm_string name("cellar key of the long north corridor, second door on the left");
        c_scene_ui_button_add_key* button = new c_scene_ui_button_add_key(
            &context, icon(c_scene_ui_resources::ICON_KEY), fake<c_scene_entity_object>(1), name, {});
        button->activate(&context, actions);
        delete button;
    }
    EXPECT_STREQ("cellar key of the long north corridor, second door on the left",
                 actions.head()->payload->key_name.data());
}

TEST_F(c_scene_ui_button_test, a_bound_button_is_offered_only_to_its_character_type)
{
    c_scene_ui_element_button_bar bar;
    bar.attach(&context, &layer.resources);
    auto* bound = static_cast<c_scene_ui_button_trigger*>(bar.add_button(new c_scene_ui_button_trigger(
        &context, icon(c_scene_ui_resources::ICON_EXAMINE), fake<c_scene_position_trigger>(1), {}, 2.0f)));
    bound->is_bound = true;
    bound->character_type = 1;
    bar.add_button(new c_scene_ui_button_trigger(&context, icon(c_scene_ui_resources::ICON_EXAMINE),
                                                 fake<c_scene_position_trigger>(2), {}, 2.0f));

    const mm_vec3 camera = {0.0f, 1.0f, -5.0f};
    // The last argument is the type of the character being played. The first button is bound to
    // type 1, so type 2 leaves only the unbound one on offer.
    tick(bar, 32, camera, false, 2);
    EXPECT_FALSE(bound->is_available);
    EXPECT_EQ(1, bar.available_count);
    mm_array<c_scene_ui_focus_entry> focus;
    bar.collect_buttons(focus);
    ASSERT_EQ(1u, focus.count());
    EXPECT_NE(bound, focus[0].button);

    // A ray straight through where the bound button would stand picks
    // the other one, which now sits alone at the anchor.
    mm_owning_list<c_scene_ui_action> actions;
    EXPECT_TRUE(bar.on_pointer_down(&context, &layer.resources, {{0.0f, 2.5f, -5.0f}, {0.0f, 2.5f, 5.0f}}, actions));
    EXPECT_FALSE(bound->is_pressed);

    // One tick with type 1 is enough to bring the bound button back. Availability is worked out
    // during the tick, and the bar widens to 2 units, one for each available button.
    tick(bar, 1, camera, false, 1);
    EXPECT_TRUE(bound->is_available) << "shown on the next tick";
    EXPECT_EQ(2, bar.available_count);
    EXPECT_FLOAT_EQ(2.0f, bar.box.width);
}

TEST_F(c_scene_ui_button_test, a_chat_button_keeps_where_its_character_stood_when_it_was_made)
{
    c_scene_ui_element_button_bar bar;
    bar.attach(&context, &layer.resources);
    mm_vec3 standing = {4.0f, 1.0f, 0.5f};
    c_scene_ui_button_chat* chat = c_scene_ui_button_chat::create(
        &context, &bar, &layer.resources, fake<c_scene_character_object>(1), standing, fake<c_dialogue_sequence>(2));
    // Changes the caller's vector after the button is made. The button must still say 4.0, which
    // shows that it took a copy and does not follow the character.
    standing.x = 9.0f;
    ASSERT_EQ(1u, bar.buttons.count());
    EXPECT_EQ(chat, bar.buttons.head()->payload);
    EXPECT_EQ(icon(c_scene_ui_resources::ICON_CHAT), chat->quad.material);
    EXPECT_EQ(4.0f, chat->position.x);
    EXPECT_EQ(nullptr, chat->entity);
    EXPECT_EQ(2.0f, chat->reach);
}

TEST_F(c_scene_ui_button_test, a_chat_button_for_a_point_of_interest_joins_its_bar_with_the_given_icon_and_reach)
{
    c_scene_entity_object entity;
    entity.position = {3.0f, 2.0f, 1.0f};
    c_scene_ui_element_multibox* bubble = layer.add_multibox(&context, entity.position);
    // This link must be set before create_for_entity, which receives the entity but no bar: the
    // button ends up in the bar of the entity's element.
    entity.element = bubble;
    c_dialogue_sequence* dialogue = fake<c_dialogue_sequence>(3);
    c_scene_ui_button_chat* chat = c_scene_ui_button_chat::create_for_entity(
        &context, &entity, dialogue, icon(c_scene_ui_resources::ICON_KEY), 0.75f);
    entity.position.x = 8.0f;

    ASSERT_EQ(1u, bubble->button_bar.buttons.count());
    EXPECT_EQ(chat, bubble->button_bar.buttons.head()->payload);
    EXPECT_EQ(icon(c_scene_ui_resources::ICON_KEY), chat->quad.material);
    EXPECT_EQ(3.0f, chat->position.x) << "where the point stood when the button was made";
    // The two factories fill opposite targets: this one sets entity and leaves character null,
    // while create does the reverse.
    EXPECT_EQ(nullptr, chat->character);
    EXPECT_EQ(&entity, chat->entity);
    EXPECT_EQ(dialogue, chat->dialogue);
    EXPECT_EQ(0.75f, chat->reach);
}

} // namespace
