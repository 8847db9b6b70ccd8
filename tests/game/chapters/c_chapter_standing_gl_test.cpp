// Where the chapters' people stand: everyone a talk button or talk trigger
// speaks with stands as a figure at that talk, turned toward the party
// coming; the party, played through the game's own input, ends a step
// apart after one member follows another, after a lift ride with all three
// aboard, at the intro's talk and at the quay's edge; nobody walks or stops
// inside a prop on the walkway; workers sent to one exit stop side by
// side, and two sent onto one spot of the stairs stand apart on them;
// nobody stands on a ladder with his body or hand through the floor at its
// head, nor is drawn with his feet above it, nor climbs through another,
// nor gives way onto a ladder's head; a talk pressed from afar starts with
// the walker clear of whoever stands there; one the story
// walks off at a talk's end stops beside whoever stands where he goes; and
// a member sent onto one who has left the party, or onto Vimsel left below
// by his leader, ends beside them.
#include "tests/game/chapters/c_chapter_driver_fixture.h"

#include "game/chapters/ch1/c_application_state_game_ch1.h"
#include "game/chapters/ch2/c_application_state_game_ch2.h"
#include "game/chapters/ch3/c_application_state_game_ch3.h"
#include "game/chapters/ch4/c_application_state_game_ch4.h"
#include "game/chapters/ch5/c_application_state_game_ch5.h"
#include "game/chapters/ch6/c_application_state_game_ch6.h"
#include "game/chapters/ch7/c_application_state_game_ch7.h"
#include "game/play/c_scene_ui_button_take_down.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/world/characters/c_scene_character_body.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/c_scene_mesh_model_instance.h"
#include "game/world/characters/c_scene_entity_object.h"
#include "game/world/machinery/c_scene_attached_body.h"
#include "game/world/machinery/c_scene_lift.h"
#include "game/world/c_scene_path_link.h"
#include "game/states/game/c_party_standing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// A talk partner stands this close in x to where its talk is started, and
// on that floor (the markers stand up to 2 above the feet).
const float TALK_REACH_X = 4.0f;
const float MARKER_RISE_MAX = 2.5f;
// Every pair of the party at least this far apart.
const float APART = 0.6f;
// Steps for a member stepping aside to settle.
const int SETTLE_TICKS = 240;
// The title card is over and input reaches the game from here.
const int INPUT_TICKS = 250;
// A figure as drawn: this far either side of its feet in x, a flat sheet
// at their depth.
const float FIGURE_HALF_WIDTH = 0.25f;

// A prop standing on the walkway: its box's middle at its feet, and its
// half extents in x and z.
struct prop_box {
    mm_vec3 at;
    float half_x;
    float half_z;
};

} // namespace

class c_chapter_standing_test : public c_chapter_driver_test {
protected:
    void SetUp() override
    {
        c_chapter_driver_test::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    // Enters chapter at its start and walks Brask through its intro's
    // trigger (one click a step past it), the intro heard to its end.
    bool hear_intro(c_application_state_game* chapter, int32_t level)
    {
        enter_at(chapter, level, 0);
        tick(INPUT_TICKS);
        const mm_vec3 point = state->get_position(mm_string("trigger_intro"));
        int x = 0;
        int y = 0;
        if (!select("brask") || !pixel_of({point.x + 1.0f, point.y + 1.0f, 1.0f}, &x, &y))
            return false;
        click(x, y);
        return wait_for([this] { return state->dialogue_active; }, WALK_TICKS, "the talk") && finish_dialogue();
    }
    // The named member walks to point and comes to a stop.
    bool bring(const char* name, const mm_vec3& point)
    {
        return select(name) && walk_to_point(point, name) &&
               wait_for([this] { return !state->current_character->moving; }, WALK_TICKS, "a stop");
    }
    // One click on the ground at point for the named member, who walks and
    // comes to a stop wherever the game sends him.
    bool send(const char* name, const mm_vec3& point)
    {
        int x = 0;
        int y = 0;
        if (!select(name) || !pixel_of({point.x, point.y + 1.0f, 1.0f}, &x, &y))
            return false;
        click(x, y);
        c_scene_character_object* c = state->current_character;
        return wait_for([c] { return !c->moving && c->action == 0; }, WALK_TICKS, "a stop");
    }

    // Where c stands inside a prop or behind its front (beside it in x, the
    // prop's front at or before his depth), as "x, z", else empty.
    static std::string inside(const c_scene_character_object* c, const prop_box& prop)
    {
        const bool beside = std::fabs(c->position.x - prop.at.x) < prop.half_x + FIGURE_HALF_WIDTH;
        const bool hidden = prop.at.z - prop.half_z <= c->position.z;
        return beside && hidden ? std::to_string(c->position.x) + ", " + std::to_string(c->position.z) : "";
    }

    // The run toggle's event, as its button sends it.
    void set_running(bool run)
    {
        state->on_ui_event(context(), &app_data,
                           run ? c_application_state_game::EVENT_RUN : c_application_state_game::EVENT_WALK);
        tick();
    }

    // Every pair of the party, when closer than APART, as "a-b d".
    std::vector<std::string> crowded_pairs() const
    {
        std::vector<std::string> crowded;
        for (auto* a = state->party.head(); a; a = a->next)
            for (auto* b = a->next; b; b = b->next) {
                const mm_vec3 d = a->payload->position - b->payload->position;
                const float apart = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                if (apart < APART)
                    crowded.push_back(std::string(a->payload->name.data()) + "-" + b->payload->name.data() + " " +
                                      std::to_string(apart));
            }
        return crowded;
    }
};

TEST_F(c_chapter_standing_test, every_talk_partner_stands_as_a_figure_at_its_talk_facing_the_party)
{
    // Where each talk is started (a marker of the level), with whom, and
    // the way the party comes from (-1 west, 1 east, 0 either).
    const struct {
        int32_t level;
        std::function<c_application_state_game*()> make;
        const char* marker;
        const char* partner;
        int comes_from;
    } rows[] = {
        {1, [] { return new c_application_state_game_ch1; }, "bartender", "bartender", -1},
        {1, [] { return new c_application_state_game_ch1; }, "lirenne", "lirenne", 1},
        {4, [] { return new c_application_state_game_ch4; }, "trigger_intro", "kovrin", 0},
        {4, [] { return new c_application_state_game_ch4; }, "trigger_intro", "vimsel", 0},
        {4, [] { return new c_application_state_game_ch4; }, "entity_bruneth", "bruneth", -1},
        {6, [] { return new c_application_state_game_ch6; }, "entity_fennick", "fennick", 0},
        {6, [] { return new c_application_state_game_ch6; }, "entity_kovrin", "kovrin", -1},
        {7, [] { return new c_application_state_game_ch7; }, "entity_oszlan", "oszlan", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.marker) + " / " + row.partner);
        enter_at(row.make(), row.level, 0);
        const mm_vec3 talk = state->get_position(mm_string(row.marker));
        const c_scene_character_object* figure = state->scene.characters.find(mm_string(row.partner), false);
        ASSERT_NE(nullptr, figure);
        EXPECT_FALSE(figure->dead);
        EXPECT_LE(std::fabs(figure->position.x - talk.x), TALK_REACH_X);
        EXPECT_LE(talk.y - figure->position.y, MARKER_RISE_MAX);
        EXPECT_GE(talk.y - figure->position.y, -0.1f);
        if (row.comes_from != 0) {
            EXPECT_EQ(row.comes_from > 0, figure->walker.facing);
        }
        leave();
    }
}

TEST_F(c_chapter_standing_test, a_member_walked_onto_anothers_place_ends_a_step_from_it)
{
    // The talk on the way to the barrels first, as the chapter starts.
    ASSERT_TRUE(hear_intro(new c_application_state_game_ch2, 2));
    c_scene_character_object* brask = state->scene.characters.find(mm_string("brask"), true);
    c_scene_character_object* tobel = state->scene.characters.find(mm_string("tobel"), true);
    ASSERT_NE(nullptr, brask);
    ASSERT_NE(nullptr, tobel);
    // Brask walks on; Tobel is clicked to where he stands.
    ASSERT_TRUE(bring("brask", {6.0f, 0.0f, 0.0f}));
    const mm_vec3 brask_place = brask->position;
    ASSERT_TRUE(send("tobel", brask_place));
    tick(SETTLE_TICKS);
    EXPECT_EQ(std::vector<std::string>{}, crowded_pairs());
    // And Brask is clicked to where Tobel stands.
    const mm_vec3 tobel_place = tobel->position;
    ASSERT_TRUE(send("brask", tobel_place));
    tick(SETTLE_TICKS);
    EXPECT_EQ(std::vector<std::string>{}, crowded_pairs());
}

TEST_F(c_chapter_standing_test, three_sent_to_the_lift_base_ride_side_by_side_in_the_cabin)
{
    using ch3 = c_application_state_game_ch3;
    ch3* chapter = new ch3;
    // The intro talk on the way, then everyone to the one point.
    ASSERT_TRUE(hear_intro(chapter, 3));
    const mm_vec3 base = chapter->points[ch3::P_LIFT_BASE]->position;
    for (const char* member : {"tobel", "lirenne", "brask"})
        ASSERT_TRUE(send(member, base)) << member;
    tick(SETTLE_TICKS);
    EXPECT_EQ(std::vector<std::string>{}, crowded_pairs());
    ASSERT_TRUE(press_first(chapter->points[ch3::P_LIFT_BASE]->element));
    ASSERT_TRUE(wait_for([this] { return state->dialogue_active; }, 3000, "the lift to break"));
    EXPECT_EQ(std::vector<std::string>{}, crowded_pairs());
    // All three rode: they stand on the cabin's floor.
    for (auto* n = state->party.head(); n; n = n->next)
        EXPECT_NEAR(chapter->lift->reference_node->position.y, n->payload->position.y, 0.05f)
            << n->payload->name.data();
}
// A click anywhere on a standing figure sends the walker beside him, not
// into him.
TEST_F(c_chapter_standing_test, a_click_on_a_standing_figure_stops_the_walker_beside_him)
{
    using ch1 = c_application_state_game_ch1;
    ch1* chapter = new ch1;
    enter_at(chapter, 1, 0);
    ASSERT_TRUE(wait_for([chapter] { return !chapter->prologue; }, 4000, "the prologue to end"));
    const c_scene_character_object* bartender = state->scene.characters.find(mm_string("bartender"), false);
    ASSERT_NE(nullptr, bartender);
    // From his feet to his head, as drawn.
    for (float height : {0.2f, 0.7f, 1.2f, 1.7f}) {
        SCOPED_TRACE(height);
        ASSERT_TRUE(bring("brask", bartender->position + mm_vec3{-2.0f, 0.0f, 0.0f}));
        int x = 0;
        int y = 0;
        ASSERT_TRUE(pixel_of(bartender->position + mm_vec3{0.0f, height, 0.0f}, &x, &y));
        click(x, y);
        c_scene_character_object* brask = state->current_character;
        ASSERT_TRUE(brask->moving) << "the click gave no walk";
        ASSERT_TRUE(wait_for([brask] { return !brask->moving; }, WALK_TICKS, "a stop"));
        tick(SETTLE_TICKS);
        EXPECT_GE(std::fabs(brask->position.x - bartender->position.x), APART) << brask->position.x;
    }
}

// After the talk at Bruneth's Vimsel follows Kovrin; a stop within reach of
// Kovrin that Lirenne holds is not where he stops.
TEST_F(c_chapter_standing_test, vimsel_stops_by_his_leader_beside_whoever_stands_there)
{
    using ch4 = c_application_state_game_ch4;
    ch4* chapter = new ch4;
    ASSERT_TRUE(hear_intro(chapter, 4));
    c_scene_character_object* vimsel = state->scene.characters.find(mm_string("vimsel"), false);
    ASSERT_NE(nullptr, vimsel);
    // Kovrin at his place; Lirenne a little short of him on Vimsel's way,
    // where he would come within his following reach of Kovrin.
    const mm_vec3 kovrin_place = state->get_position(mm_string("cp_print_kovrin"));
    ASSERT_TRUE(bring("kovrin", kovrin_place));
    ASSERT_TRUE(bring("lirenne", kovrin_place + mm_vec3{-1.4f, 0.0f, 0.0f}));
    ASSERT_TRUE(bring("brask", state->get_position(mm_string("cp_print_brask"))));
    ASSERT_TRUE(press_first(chapter->entity_bruneth->element));
    ASSERT_EQ(chapter->dialogue2, state->dialogue);
    ASSERT_TRUE(finish_dialogue());
    tick(SETTLE_TICKS * 2);
    const c_scene_character_object* lirenne = chapter->lirenne;
    const c_scene_character_object* kovrin = chapter->kovrin;
    ASSERT_FALSE(vimsel->moving);
    EXPECT_GE(std::fabs(vimsel->position.x - lirenne->position.x), APART) << vimsel->position.x;
    EXPECT_GE(std::fabs(vimsel->position.x - kovrin->position.x), APART) << vimsel->position.x;
}

// A take-down from behind, ordered with the button from two steps behind a
// hotel bodyguard: Brask walks up closer than a step to the guard's back,
// takes him down there, and is not walked away from him before or after.
TEST_F(c_chapter_standing_test, a_take_down_from_behind_is_not_spoilt_by_stepping_aside)
{
    using ch3 = c_application_state_game_ch3;
    ch3* chapter = new ch3;
    // The cemetery's gate, the bodyguards ahead with their backs to Brask.
    enter_at(chapter, 3, last_checkpoint(3));
    tick(INPUT_TICKS);
    ASSERT_TRUE(select("brask"));
    c_scene_character_object* brask = state->current_character;
    ASSERT_FALSE(chapter->bodyguards.count() == 0);
    c_scene_character_object* guard = chapter->bodyguards[0];
    const float behind = guard->walker.facing ? -1.0f : 1.0f;
    ASSERT_TRUE(walk_to_point(guard->position + mm_vec3{2.0f * behind, 0.0f, 0.0f}, "behind a bodyguard"));
    ASSERT_TRUE(wait_for([brask] { return !brask->moving; }, WALK_TICKS, "a stop"));
    c_scene_ui_button* take_down = nullptr;
    for (c_scene_ui_button* b : buttons_of(guard->overhead_element))
        if (dynamic_cast<c_scene_ui_button_take_down*>(b))
            take_down = b;
    ASSERT_NE(nullptr, take_down);
    ASSERT_TRUE(press(guard->overhead_element, take_down, PRESS_TICKS,
                      [brask] { return brask->motion == C_SCENE_CHARACTER_MOTION_CHOKING; }));
    // Up at him, closer than a step, when the take-down starts.
    EXPECT_LT(std::fabs(brask->position.x - guard->position.x), APART);
    ASSERT_TRUE(wait_for([guard] { return guard->dead; }, PRESS_TICKS, "the take-down"));
    ASSERT_TRUE(wait_for([brask] { return brask->motion == C_SCENE_CHARACTER_MOTION_STANDING && !brask->moving; },
                         PRESS_TICKS, "Brask standing"));
    const mm_vec3 after = brask->position;
    tick(SETTLE_TICKS);
    EXPECT_NEAR(after.x, brask->position.x, 0.05f) << "walked away from the guard";
    EXPECT_LT(std::fabs(brask->position.x - guard->position.x), APART);
}

// After the intro Vimsel follows Lirenne. Brask stands a little short of
// her on Vimsel's way, where Vimsel comes to a stop: Vimsel makes room
// himself, not on her spot, and neither she, the member the player steers,
// nor Brask gives way to him.
TEST_F(c_chapter_standing_test, vimsel_makes_room_himself_by_his_leader)
{
    using ch4 = c_application_state_game_ch4;
    ch4* chapter = new ch4;
    ASSERT_TRUE(hear_intro(chapter, 4));
    const c_scene_character_object* vimsel = state->scene.characters.find(mm_string("vimsel"), false);
    ASSERT_NE(nullptr, vimsel);
    const mm_vec3 place = state->get_position(mm_string("cp_print_lirenne"));
    ASSERT_TRUE(bring("brask", place + mm_vec3{-1.4f, 0.0f, 0.0f}));
    // Lirenne walks past Brask from the west, Vimsel behind her.
    ASSERT_TRUE(bring("lirenne", place));
    const c_scene_character_object* lirenne = chapter->lirenne;
    const c_scene_character_object* brask = chapter->brask;
    const float lirenne_x = lirenne->position.x;
    const float brask_x = brask->position.x;
    tick(SETTLE_TICKS * 2);
    ASSERT_FALSE(vimsel->moving);
    EXPECT_NEAR(lirenne_x, lirenne->position.x, 0.05f) << "Lirenne gave way";
    EXPECT_NEAR(brask_x, brask->position.x, 0.05f) << "Brask gave way";
    EXPECT_GE(std::fabs(vimsel->position.x - lirenne->position.x), APART) << vimsel->position.x;
    EXPECT_GE(std::fabs(vimsel->position.x - brask->position.x), APART) << vimsel->position.x;
}

// The intro's trigger stops Brask's first walk: Tobel is not where he stops.
TEST_F(c_chapter_standing_test, the_intro_talk_finds_brask_and_tobel_a_step_apart)
{
    enter_at(new c_application_state_game_ch2, 2, 0);
    tick(INPUT_TICKS);
    const mm_vec3 trigger = state->get_position(mm_string("trigger_intro"));
    int x = 0;
    int y = 0;
    ASSERT_TRUE(select("brask"));
    ASSERT_TRUE(pixel_of({trigger.x + 1.0f, trigger.y + 1.0f, 1.0f}, &x, &y));
    click(x, y);
    ASSERT_TRUE(wait_for([this] { return state->dialogue_active; }, WALK_TICKS, "the talk"));
    // Through the talk, as Brask brakes and after.
    for (int i = 0; i < SETTLE_TICKS && state->dialogue_active; ++i) {
        ASSERT_EQ(std::vector<std::string>{}, crowded_pairs()) << "step " << i;
        tick();
    }
}

// Walking past a prop that stands on the walkway, and clicked onto it, a
// member is seen in front of it, never inside it: chapter 2's cargo
// platform on the quay, chapter 5's machinery where it stands and where
// the crane sets it down, and chapter 6's free sandbags.
TEST_F(c_chapter_standing_test, nobody_walks_or_stops_inside_a_prop_on_the_walkway)
{
    const struct {
        int32_t level;
        int32_t checkpoint;
        const char* member;
        float start_x; // walked to first, the prop in sight
        std::function<prop_box(c_application_state_game*)> prop;
        std::vector<float> clicks; // x on the prop's floor, in order
    } rows[] = {
        {2, 0, "brask", -8.5f,
         [](c_application_state_game* g) {
             auto* c = static_cast<c_application_state_game_ch2*>(g);
             return prop_box{c->cargo->target->transform.position, 0.6f, 0.6f};
         },
         {-10.5f, -12.5f, -14.6f, -12.2f, -9.0f}},
        {5, 2, "tobel", 58.5f,
         [](c_application_state_game* g) {
             auto* c = static_cast<c_application_state_game_ch5*>(g);
             return prop_box{c->cargo->target->transform.position, 0.6f, 0.6f};
         },
         {61.0f, 63.5f, 60.6f, 59.5f}},
        {5, 2, "lirenne", 64.0f,
         [](c_application_state_game* g) {
             auto* c = static_cast<c_application_state_game_ch5*>(g);
             mm_vec3 at = c->cargo_drop_point;
             at.y = 0.0f;
             return prop_box{at, 0.6f, 0.6f};
         },
         {65.5f, 67.0f, 68.5f, 66.8f}},
        {6, 3, "lirenne", 24.0f,
         [](c_application_state_game* g) {
             auto* c = static_cast<c_application_state_game_ch6*>(g);
             return prop_box{c->free_sandbag_a->transform.position, 0.25f, 0.2f};
         },
         {26.0f, 27.5f, 25.8f}},
        {6, 3, "fennick", 28.0f,
         [](c_application_state_game* g) {
             auto* c = static_cast<c_application_state_game_ch6*>(g);
             return prop_box{c->free_sandbag_b->transform.position, 0.25f, 0.2f};
         },
         {27.5f, 26.0f, 27.7f}},
    };
    // Where the entry put each member, for the rows that share it.
    std::vector<std::pair<c_scene_character_object*, mm_vec3>> entered;
    for (size_t r = 0; r < std::size(rows); ++r) {
        const auto& row = rows[r];
        SCOPED_TRACE("chapter " + std::to_string(row.level) + ", " + row.member);
        // Rows at one checkpoint share its entry: each walks his own member
        // to his own prop, the members the rows before walked put back
        // where the entry left them, so no row starts where another ended.
        if (r == 0 || rows[r - 1].level != row.level || rows[r - 1].checkpoint != row.checkpoint) {
            if (state)
                leave();
            enter_at(make_chapter(row.level), row.level, row.checkpoint);
            tick(INPUT_TICKS);
            entered.clear();
            for (auto* n = state->party.head(); n; n = n->next)
                entered.push_back({n->payload, n->payload->position});
        } else {
            for (const auto& member : entered) {
                member.first->cancel_action();
                member.first->speed = 0.0f;
                state->place_character(member.first, member.second);
            }
            tick();
        }
        const prop_box prop = row.prop(state.get());
        ASSERT_TRUE(select(row.member));
        c_scene_character_object* c = state->current_character;
        ASSERT_TRUE(walk_to_point({row.start_x, prop.at.y, 0.0f}, "the prop's floor"));
        for (float click_x : row.clicks) {
            SCOPED_TRACE("clicked at x " + std::to_string(click_x));
            int x = 0;
            int y = 0;
            ASSERT_TRUE(pixel_of({click_x, prop.at.y + 0.5f, prop.at.z}, &x, &y));
            click(x, y);
            for (int i = 0; i < WALK_TICKS && (c->moving || c->action != 0); ++i) {
                ASSERT_EQ("", inside(c, prop)) << "walking";
                tick();
            }
            tick(SETTLE_TICKS);
            EXPECT_EQ("", inside(c, prop)) << "standing";
        }
    }
}

// The reservoir drained (its valve opened by the chapter, as its button
// does), two members sent to the boat's point at the quay's edge stop on
// the quay, a step apart, not a step down its ladder; and round the
// ladder's head nobody stops through the quay or inside another.
TEST_F(c_chapter_standing_test, two_sent_to_the_quays_edge_stand_on_it_side_by_side)
{
    using ch2 = c_application_state_game_ch2;
    ch2* chapter = new ch2;
    // Brask and Tobel at the dock's barrels.
    enter_at(chapter, 2, 1);
    tick(INPUT_TICKS);
    chapter->draining = true;
    ASSERT_TRUE(wait_for([chapter] { return chapter->drained; }, 6000, "the reservoir drained"));
    const mm_vec3 boat = chapter->points[ch2::BOAT]->position;
    for (const char* member : {"brask", "tobel"}) {
        ASSERT_TRUE(select(member) && walk_to_point(boat + mm_vec3{4.0f, 0.0f, 0.0f}, member, 2 * WALK_TICKS));
        ASSERT_TRUE(send(member, boat)) << member;
    }
    tick(SETTLE_TICKS);
    for (const char* member : {"brask", "tobel"}) {
        const c_scene_character_object* c = state->scene.characters.find(mm_string(member), false);
        EXPECT_NEAR(0.0f, c->position.y, 0.01f) << member << " at " << c->position.x;
    }
    EXPECT_EQ(std::vector<std::string>{}, crowded_pairs());

    // Tobel at the head of the ladder down into the drained bed, Brask
    // clicked onto the ladder just under him stops clear down the ladder,
    // not with his body through the quay; then, at its head with Tobel a
    // step east of him, Brask giving way stops neither on the head nor on
    // the ladder's top stretch, but on the quay or clear down the ladder.
    const mm_vec3 ladder_head = {-15.5f, 0.0f, 0.0f};
    const float clearance = c_scene_character_body::FIGURE_HEIGHT + 0.2f;
    ASSERT_TRUE(bring("tobel", ladder_head));
    ASSERT_TRUE(send("brask", ladder_head + mm_vec3{0.0f, -0.5f, 0.0f}));
    c_scene_character_object* brask = state->current_character;
    tick(SETTLE_TICKS);
    const float sent_under = ladder_head.y - brask->position.y;
    EXPECT_TRUE(std::fabs(sent_under) < 0.001f || sent_under > clearance)
        << "brask at " << brask->position.x << ", " << brask->position.y << ", " << brask->position.z;
    EXPECT_EQ(std::vector<std::string>{}, crowded_pairs());
    ASSERT_TRUE(bring("tobel", ladder_head + mm_vec3{0.65f, 0.0f, 0.0f}));
    ASSERT_TRUE(bring("brask", ladder_head));
    ASSERT_TRUE(state->step_aside(brask));
    ASSERT_TRUE(wait_for([brask] { return !brask->moving && brask->speed < 0.001f; }, WALK_TICKS, "brask's stop"));
    tick(SETTLE_TICKS);
    const float under = ladder_head.y - brask->position.y;
    const bool on_quay = std::fabs(under) < 0.001f && std::fabs(brask->position.x - ladder_head.x) > 0.01f;
    EXPECT_TRUE(on_quay || under > clearance)
        << "brask at " << brask->position.x << ", " << brask->position.y << ", " << brask->position.z;

    // Tobel down the ladder, 3.5 under its head; Brask on the quay clicked
    // onto it 1.3 under its head, where his stop is taken down clear of the
    // quay, within a body of Tobel: the click is taken there, so Brask
    // stops beside Tobel's spot, not inside him nor waiting at the head.
    ASSERT_TRUE(bring("brask", ladder_head + mm_vec3{2.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(bring("tobel", ladder_head + mm_vec3{0.0f, -3.5f, 0.0f}));
    ASSERT_TRUE(send("brask", ladder_head + mm_vec3{0.0f, -1.3f, 0.0f}));
    tick(SETTLE_TICKS);
    const float clicked_under = ladder_head.y - brask->position.y;
    EXPECT_TRUE(std::fabs(clicked_under) < 0.001f || clicked_under > clearance)
        << "brask at " << brask->position.x << ", " << brask->position.y << ", " << brask->position.z;
    EXPECT_EQ(std::vector<std::string>{}, crowded_pairs());
}

// Chapter 1 from checkpoint 4: Tunnick stopped on the stairs up from the
// street, Brask clicked at his feet or a little beside them stops a step
// from him on the stairs, neither inside the other.
TEST_F(c_chapter_standing_test, two_sent_onto_one_spot_of_the_stairs_stand_apart_on_them)
{
    using ch1 = c_application_state_game_ch1;
    enter_at(new ch1, 1, 4);
    tick(INPUT_TICKS);
    // The stairs rise from (-12, 0) to (-8, 6).
    const mm_vec3 on_stairs = {-10.0f, 3.0f, 0.0f};
    ASSERT_TRUE(send("tunnick", on_stairs));
    const c_scene_character_object* tunnick = state->current_character;
    for (float beside : {-0.2f, 0.0f, 0.2f}) {
        SCOPED_TRACE("clicked " + std::to_string(beside) + " beside tunnick");
        ASSERT_TRUE(send("brask", tunnick->position + mm_vec3{beside, 0.0f, 0.0f}));
        tick(SETTLE_TICKS);
        const c_scene_character_object* brask = state->current_character;
        EXPECT_FALSE(c_scene_character_body::stand_inside(brask->position, tunnick->position))
            << "brask at " << brask->position.x << ", " << brask->position.y << ", tunnick at "
            << tunnick->position.x << ", " << tunnick->position.y;
        EXPECT_EQ(std::vector<std::string>{}, crowded_pairs());
    }
}

// The alarm sends the hall's workers to their nearer exit: they stop there
// side by side, not as one figure (a figure's width apart at least).
TEST_F(c_chapter_standing_test, workers_sent_to_one_exit_stop_side_by_side)
{
    using ch5 = c_application_state_game_ch5;
    ch5* chapter = new ch5;
    enter_at(chapter, 5, 2);
    tick(INPUT_TICKS);
    ASSERT_TRUE(select("lirenne"));
    ASSERT_TRUE(walk_to_point(chapter->points[ch5::POI_FIRE_ALARM]->position, "the alarm"));
    ASSERT_TRUE(press_first(chapter->points[ch5::POI_FIRE_ALARM]->element));
    ASSERT_TRUE(chapter->workers_leaving);
    ASSERT_TRUE(wait_for(
        [chapter] {
            if (chapter->workers_leaving)
                return false;
            for (uint32_t i = 0; i < chapter->workers.count(); ++i)
                if (chapter->workers[i]->moving)
                    return false;
            return true;
        },
        4000, "the workers at the exits"));
    tick(SETTLE_TICKS);
    for (uint32_t i = 0; i < chapter->workers.count(); ++i)
        for (uint32_t j = 0; j < i; ++j) {
            const mm_vec3 a = chapter->workers[i]->position;
            const mm_vec3 b = chapter->workers[j]->position;
            EXPECT_GE(std::fabs(a.x - b.x) + std::fabs(a.y - b.y), 2.0f * FIGURE_HALF_WIDTH)
                << "workers " << j << " and " << i;
        }
}

// On chapter 2's tall ladder up to the catwalk: a member clicked onto the
// ladder just under the deck stops on the deck or clear below it, never
// with his body or his raised hand through it; one sent to the top past
// another on the ladder waits at its foot, his walk kept, until the other
// is off it, and then climbs; nobody climbs through another, and nobody on
// the ladder or stepping off its head is drawn with his feet above the
// deck.
TEST_F(c_chapter_standing_test, nobody_stands_through_the_catwalks_deck_or_floats_over_it)
{
    using ch2 = c_application_state_game_ch2;
    // The deck's slab, where it reaches over the ladder's head.
    const float DECK_TOP = 12.0f;
    const float DECK_BOTTOM = 11.85f;
    const float DECK_EAST = -3.4f;
    const float FIGURE_HEIGHT = c_scene_character_body::FIGURE_HEIGHT;
    const float ON_DECK = 0.01f;
    // How high over his feet a climber's hand reaches as he holds to the
    // rungs (its joint about 2.03 at the top of the climb, the hand drawn
    // past it).
    const float CLIMB_REACH = 2.2f;
    // Steps the one sent past another is watched waiting at the foot.
    const int WAIT_TICKS = 400;
    // The ladder's foot and head.
    const mm_vec3 FOOT = {-3.5f, 0.0f, 0.0f};
    const mm_vec3 HEAD = {-4.0f, 12.0f, 0.0f};
    auto on_ladder = [&](float height) { return FOOT + (HEAD - FOOT) * (height / HEAD.y); };
    ch2* chapter = new ch2;
    enter_at(chapter, 2, 1);
    tick(INPUT_TICKS);
    ASSERT_TRUE(select("tobel") && walk_to_point(FOOT + mm_vec3{1.0f, 0.0f, 0.0f}, "the ladder's foot", 2 * WALK_TICKS));
    ASSERT_TRUE(select("brask") && walk_to_point(FOOT, "the ladder's foot", 2 * WALK_TICKS));

    // How high the figure's feet are drawn: on the ladder's last stretch
    // its clip may lift it over its feet on the network.
    auto drawn_feet = [this](c_scene_character_object* c) {
        c_scene_character_visual& v = c->visual;
        if (v.anim_state != C_SCENE_CHARACTER_ANIM_LADDER_TOP)
            return c->position.y;
        v.prepare_draw(context(), c->walker.facing, c->position);
        const float lifted = v.view_instance().root->world.position.y;
        v.anim_state = C_SCENE_CHARACTER_ANIM_LADDER;
        v.prepare_draw(context(), c->walker.facing, c->position);
        const float climbing = v.view_instance().root->world.position.y;
        v.anim_state = C_SCENE_CHARACTER_ANIM_LADDER_TOP;
        return c->position.y + lifted - climbing;
    };
    auto climbing = [](const c_scene_character_object* c) {
        const c_scene_path_link* link = c->walker.link;
        return link && link->is_ladder();
    };
    // Each member as he fails, at every step, else empty.
    auto faults = [&]() {
        std::vector<std::string> found;
        for (auto* n = state->party.head(); n; n = n->next) {
            c_scene_character_object* c = n->payload;
            const std::string who = std::string(c->name.data()) + " at " + std::to_string(c->position.y);
            const bool standing = !c->moving && c->speed < 0.001f;
            const bool under_deck = c->position.x < DECK_EAST && c->position.y < DECK_TOP - ON_DECK;
            if (standing && under_deck && c->position.y + FIGURE_HEIGHT > DECK_BOTTOM)
                found.push_back(who + " stands through the deck");
            if (standing && under_deck && climbing(c) && c->position.y + CLIMB_REACH > DECK_BOTTOM)
                found.push_back(who + " holds to the ladder with his hand through the deck");
            if (drawn_feet(c) > DECK_TOP + ON_DECK)
                found.push_back(who + " drawn with his feet at " + std::to_string(drawn_feet(c)));
            for (auto* m = n->next; m; m = m->next)
                if ((climbing(c) || climbing(m->payload)) &&
                    c_scene_character_body::stand_inside(c->position, m->payload->position))
                    found.push_back(who + " and " + m->payload->name.data() + " at " +
                                    std::to_string(m->payload->position.y) + " climb through one another");
        }
        return found;
    };
    // The member sent to point, watched at every step until he and
    // everyone have come to rest and settled.
    auto sent = [&](const char* member, const mm_vec3& point) {
        SCOPED_TRACE(std::string(member) + " sent to " + std::to_string(point.y));
        int x = 0;
        int y = 0;
        ASSERT_TRUE(select(member) && pixel_of({point.x, point.y + 1.0f, 1.0f}, &x, &y));
        c_scene_character_object* c = state->current_character;
        click(x, y);
        ASSERT_TRUE(c->moving);
        for (int i = 0; i < 2 * WALK_TICKS && (c->moving || c->speed >= 0.001f); ++i) {
            ASSERT_EQ(std::vector<std::string>{}, faults()) << "step " << i;
            tick();
        }
        for (int i = 0; i < SETTLE_TICKS; ++i) {
            ASSERT_EQ(std::vector<std::string>{}, faults()) << "settling, step " << i;
            tick();
        }
    };
    sent("brask", on_ladder(10.2f));
    sent("brask", on_ladder(11.5f));
    sent("brask", on_ladder(10.2f));
    c_scene_character_object* brask = state->current_character;
    ASSERT_TRUE(climbing(brask)) << "brask at " << brask->position.y;

    // Tobel, sent to the top past Brask, waits at the foot with his walk.
    int x = 0;
    int y = 0;
    ASSERT_TRUE(select("tobel") && pixel_of(HEAD + mm_vec3{0.0f, 1.0f, 0.0f}, &x, &y));
    c_scene_character_object* tobel = state->current_character;
    click(x, y);
    for (int i = 0; i < WAIT_TICKS; ++i) {
        ASSERT_EQ(std::vector<std::string>{}, faults()) << "step " << i;
        ASSERT_TRUE(!climbing(tobel) && tobel->moving) << "tobel at " << tobel->position.y << ", step " << i;
        tick();
    }
    EXPECT_NEAR(FOOT.x, tobel->position.x, 0.5f);
    // Brask climbs on off the ladder; Tobel follows him up once he is off.
    sent("brask", HEAD + mm_vec3{-1.0f, 1.0f, 0.0f});
    ASSERT_TRUE(wait_for([tobel] { return !tobel->moving && tobel->speed < 0.001f; }, 2 * WALK_TICKS, "tobel's stop"));
    EXPECT_NEAR(HEAD.y, tobel->position.y, 0.01f);
    for (int i = 0; i < SETTLE_TICKS; ++i) {
        ASSERT_EQ(std::vector<std::string>{}, faults()) << "settling, step " << i;
        tick();
    }
}

// Chapter 6's look at the first stage-lift button, pressed by Fennick from
// beyond its reach while Lirenne stands where its reach begins on his way:
// the talk starts with him clear of her, and they stand apart through it.
TEST_F(c_chapter_standing_test, a_look_pressed_from_afar_starts_with_the_walker_clear_of_whoever_stands_there)
{
    using ch6 = c_application_state_game_ch6;
    ch6* chapter = new ch6;
    enter_at(chapter, 6, 1);
    tick(INPUT_TICKS);
    for (const char* name : {"lirenne", "fennick"})
        ASSERT_TRUE(select(name) && walk_to("entity_access_1"));
    ASSERT_TRUE(press_first(chapter->points[ch6::ACCESS_1]->element) && finish_dialogue());
    const c_scene_entity_object* look = chapter->points[ch6::LIFTER_BUTTON_1];
    ASSERT_TRUE(bring("lirenne", look->position + mm_vec3{-2.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(bring("fennick", look->position + mm_vec3{-4.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(press_first(look->element));
    ASSERT_EQ(chapter->dialogues[ch6::DIALOGUE3], state->dialogue);
    for (int i = 0; i < SETTLE_TICKS && state->dialogue_active; ++i) {
        ASSERT_EQ(std::vector<std::string>{}, crowded_pairs()) << "step " << i;
        tick();
    }
    ASSERT_TRUE(finish_dialogue());
}

// The library's talk over, the story walks Tobel off to the library's spot,
// where Lirenne stands: he stops beside her, and she does not have to give
// way to him.
TEST_F(c_chapter_standing_test, one_the_story_walks_off_at_a_talks_end_stops_beside_whoever_stands_there)
{
    using ch3 = c_application_state_game_ch3;
    ch3* chapter = new ch3;
    enter_at(chapter, 3, 1);
    tick(INPUT_TICKS);
    const mm_vec3 library = chapter->library_position;
    ASSERT_TRUE(bring("lirenne", library));
    ASSERT_TRUE(bring("tobel", library + mm_vec3{3.0f, 0.0f, 0.0f}));
    c_scene_character_object* tobel = chapter->tobel;
    const c_scene_character_object* lirenne = chapter->lirenne;
    const mm_vec3 lirenne_place = lirenne->position;
    chapter->on_dialogue_end(context(), &app_data, chapter->dialogues[ch3::D_DIALOGUE3]);
    ASSERT_TRUE(tobel->moving);
    ASSERT_TRUE(wait_for([tobel] { return !tobel->moving && tobel->speed < 0.001f; }, WALK_TICKS, "Tobel's stop"));
    const mm_vec3 d = tobel->position - lirenne->position;
    EXPECT_GE(std::sqrt(mm_vec3_dot(d, d)), APART) << "Tobel at " << tobel->position.x;
    tick(SETTLE_TICKS);
    EXPECT_NEAR(lirenne_place.x, lirenne->position.x, 0.05f) << "Lirenne gave way";
}

// Chapter 4 after the talk at Bruneth's: Lirenne has left the party (she
// can still be played later) and stays where she stood. Brask, sent onto
// her spot from either side, walking and running, ends beside her: where
// his braking carries him into her, he gives way to her as to anyone
// outside the party, for she gives way to nobody.
TEST_F(c_chapter_standing_test, a_member_sent_onto_one_who_left_the_party_stops_beside_her)
{
    using ch4 = c_application_state_game_ch4;
    ch4* chapter = new ch4;
    enter_at(chapter, 4, 2);
    tick(INPUT_TICKS);
    const c_scene_character_object* lirenne = chapter->lirenne;
    const c_scene_character_object* brask = chapter->brask;
    for (auto* n = state->party.head(); n; n = n->next)
        ASSERT_NE(lirenne, n->payload) << "Lirenne is still a member";
    const struct {
        float from;
        bool run;
    } rows[] = {{-5.0f, false}, {-5.0f, true}, {2.5f, false}, {2.5f, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("from ") + std::to_string(row.from) + (row.run ? ", running" : ", walking"));
        const mm_vec3 place = lirenne->position;
        ASSERT_TRUE(select("brask"));
        set_running(false);
        ASSERT_TRUE(bring("brask", place + mm_vec3{row.from, 0.0f, 0.0f}));
        set_running(row.run);
        ASSERT_TRUE(send("brask", place));
        tick(SETTLE_TICKS);
        EXPECT_GE(std::fabs(brask->position.x - lirenne->position.x), APART)
            << "Brask at " << brask->position.x << ", Lirenne at " << lirenne->position.x;
    }
}

// After the intro Vimsel follows Lirenne; she and Kovrin ride the lift up
// without him, and he stands below where his walk after her ends. Brask,
// running onto his spot from either side, braking into him, ends beside
// him: out of his stopping reach of his leader Vimsel makes no room
// himself, so Brask gives way.
TEST_F(c_chapter_standing_test, vimsel_left_below_by_his_leader_is_given_way_to)
{
    using ch4 = c_application_state_game_ch4;
    ch4* chapter = new ch4;
    ASSERT_TRUE(hear_intro(chapter, 4));
    const c_scene_character_object* vimsel = state->scene.characters.find(mm_string("vimsel"), false);
    ASSERT_NE(nullptr, vimsel);
    c_scene_lift* lift = chapter->lift;
    ASSERT_NE(nullptr, lift);
    ASSERT_TRUE(bring("brask", lift->reference_node->position + mm_vec3{-10.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(send("kovrin", lift->reference_node->position));
    ASSERT_TRUE(send("lirenne", lift->reference_node->position + mm_vec3{0.75f, 0.0f, 0.0f}));
    tick(SETTLE_TICKS);
    ASSERT_TRUE(press_first(lift->cabin_element));
    ASSERT_TRUE(wait_for([lift] { return !lift->target && lift->current_floor == 1; }, PRESS_TICKS, "floor 1"));
    tick(SETTLE_TICKS);
    ASSERT_LT(vimsel->position.y, chapter->lirenne->position.y - 1.0f) << "Vimsel rode up with her";
    const c_scene_character_object* brask = chapter->brask;
    for (float from : {-4.0f, 4.0f}) {
        SCOPED_TRACE("from " + std::to_string(from));
        ASSERT_TRUE(select("brask"));
        set_running(false);
        ASSERT_TRUE(bring("brask", vimsel->position + mm_vec3{from, 0.0f, 0.0f}));
        set_running(true);
        ASSERT_TRUE(send("brask", vimsel->position));
        tick(SETTLE_TICKS);
        EXPECT_GE(std::fabs(brask->position.x - vimsel->position.x), APART)
            << "Brask at " << brask->position.x << ", Vimsel at " << vimsel->position.x;
    }
}
