// The guard step: what a guard sees, hears and notices of torch light, how
// its awareness meter moves, and how its alert level gives it orders.
#include "tests/game/world/characters/c_scene_character_fixture.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_resources.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Lies well inside the range from 0 to 1, so that a single step's drain or gain shows in full and
// is not cut off at either end.
const float START_AWARENESS = 0.5f;
// No index of a material is negative, so this cannot be mistaken for an icon.
const int ICON_HIDDEN = -1;
const int ICON_QUESTION = int(c_scene_ui_resources::ICON_QUESTION);
const int ICON_EXCLAMATION = int(c_scene_ui_resources::ICON_EXCLAMATION);

// Most cases here place a guard and what it may perceive by hand, run the guard step once and read
// the guard's fields. The last tests go through step() with guards set instead, where characters
// also walk and handle their weapons.
class c_scene_character_guard_test : public c_scene_character_test {
protected:
    void SetUp() override
    {
        c_scene_character_test::SetUp();
        marker.resources = &resources;
        // This counter is not a member of the fixture, so a count left by an earlier test would
        // carry over if it were not set to 0.
        renewed_suspicion_count = 0;
    }

    // Everything but the sound bank goes, so that each case starts afresh.
    void reset_world()
    {
        // The order matters: the party list points at the same characters, so it is emptied before
        // they are deleted, and the characters go before the path nodes they stand on.
        party.remove_all();
        scene.characters.objects.delete_all();
        scene.paths.clear();
        scene.physics.clear_boxes();
        scene.noise.clear();
        shots.clear();
        sound_log.take();
        // The marker belongs to the fixture and is used again by each new guard. Without this, an
        // icon from the row before would still count as shown, and its timer would spoil the check
        // for 0.
        marker.is_emoticon_shown = false;
        marker.emoticon_timer = 0;
        marker.emoticon.icon.material = nullptr;
        app_data.milestone_no_losses = false;
        renewed_suspicion_count = 0;
    }

    // A guard standing on a node at the origin, facing +x, with its marker.
    c_scene_character_object* make_guard()
    {
        // The marker is what lets a test read the guard's icon, through shown_icon().
        c_scene_character_object* guard = character(node(0, 0));
        guard->overhead_element = &marker;
        return guard;
    }

    // A character of the type standing on a node of its own at p.
    c_scene_character_object* standing_at(const mm_vec3& p, int32_t type, int32_t cover_type = 0)
    {
        // The node is linked to nothing. It is made from x and y alone, so the position is then
        // set to the whole of p.
        c_scene_character_object* c = character(node(p.x, p.y, cover_type), type);
        c->position = p;
        return c;
    }

    // A living party member that sight can pick out. The playable flag has to be set by hand,
    // since a guard looks past a member without it.
    c_scene_character_object* member_at(const mm_vec3& p, int32_t cover_type = 0)
    {
        c_scene_character_object* c = standing_at(p, C_SCENE_CHARACTER_BRASK, cover_type);
        c->playable = true;
        party.add(c);
        return c;
    }

    // A dead guard, so a fallen comrade: noticed as a body, but not counted as a loss when a hunt
    // ends.
    c_scene_character_object* body_at(const mm_vec3& p, int32_t cover_type = 0)
    {
        c_scene_character_object* c = standing_at(p, C_SCENE_CHARACTER_GUARD, cover_type);
        c->dead = true;
        return c;
    }

    // A thin wall across the line of sight at x, from the floor up to 3.
    void wall_at(float x)
    {
        mm_transform at;
        // The box sizes are half extents, so a centre at 1.5 with a half height of 1.5 spans 0 to
        // 3. Mass 0 keeps the wall fixed.
        at.position = {x, 1.5f, 0};
        scene.physics.add_box(0.0f, {0.05f, 1.5f, 3.0f}, at);
    }

    // Suspicious and investigating a point far behind, as after a noise.
    void make_suspicious(c_scene_character_object* guard)
    {
        // The level alone is not enough: a suspicious guard without a running investigation goes
        // back to calm in its next step. The false makes him walk, not run.
        guard->alert_level = C_SCENE_CHARACTER_ALERT_SUSPICIOUS;
        guard->investigate({-20, 0, 0}, false);
    }

    // Runs the guard's decisions alone, without the world step. Noises, torch spots and shots stay
    // in their lists until the test clears them.
    void guard_step(c_scene_character_object* guard)
    {
        c_scene_character_object::update_guard_ai(context(), &app_data, &scene.characters, guard, &scene,
                                                  &scene.noise, &scene.muzzle_flashes, &scene.audio, &shots);
    }

    // Finds the icon by comparing the marker's material with each one in the resources, so the
    // result can be checked against the ICON_ constants.
    int shown_icon() const
    {
        if (!marker.is_emoticon_shown)
            return ICON_HIDDEN;
        for (int i = 0; i < int(c_scene_ui_resources::MATERIAL_COUNT); ++i) {
            if (marker.emoticon.icon.material == resources.material(i))
                return i;
        }
        // An icon is shown but matches no known material. The value differs from ICON_HIDDEN, so
        // such a case fails a row that expects no icon.
        return -2;
    }

    // Started sounds by kind since the last count.
    struct sound_count {
        int suspicious = 0;
        int alarm = 0;
        int shot = 0;
    };
    // Taking the log empties it, so each call counts only what came since the call before. A test
    // can therefore call it once just to throw away earlier sounds.
    sound_count count_sounds()
    {
        sound_count n;
        for (const std::string& call : sound_log.take()) {
            // The log holds other calls than starts, and these may name the same files, so only
            // entries that begin with "play " count.
            if (call.find("play ") != 0)
                continue;
            n.suspicious += call.find("guard_suspicious") != std::string::npos;
            n.alarm += call.find("guard_alert") != std::string::npos;
            n.shot += call.find("handgun_fire") != std::string::npos;
        }
        return n;
    }

    // Declared before the marker that points at it, so it is destroyed after the marker.
    c_scene_ui_resources resources;
    c_scene_ui_element_multibox marker;
};

TEST_F(c_scene_character_guard_test, sight_sees_party_members_in_the_cone_and_notices_bodies_in_clear_view)
{
    // Puts x and y both at 2.12, a distance of 3. Only the level part counts towards the gain,
    // which is why the row expects 4.5 and not 9 over 36.
    const float up45 = 3.0f * std::sqrt(0.5f);
    // An angle between the two cones: a calm guard misses a member 70 degrees up, an alerted one
    // sees him.
    const float cos70 = std::cos(70.0f * 3.14159265f / 180.0f);
    const float sin70 = std::sin(70.0f * 3.14159265f / 180.0f);
    // The 0.4 in the names of the rows behind the guard is the squared distance, so the member
    // stands about 0.63 away. At a squared distance of 0.6 he is no longer noticed from behind.
    const float behind = -std::sqrt(0.4f);
    // HIDDEN_MEMBER is a member who is not playable and LOST_MEMBER one who is dead. Both stand in
    // plain view of an alerted guard and must leave him merely suspicious.
    enum kind { MEMBER, HIDDEN_MEMBER, LOST_MEMBER, BODY };
    struct row {
        const char* what;
        kind who;
        mm_vec3 at;
        // An alerted guard starts out suspicious. His reach is 10.8 in place of 6, his cone is
        // wider and his meter does not drain.
        bool alerted;
        int32_t cover_type;
        float wall_x; // 0: no wall
        // The levels are 0 calm, 1 suspicious, 2 alarmed, 3 hunting and 4 searching. An alerted
        // row that notices nothing therefore ends at 1, not at 0.
        int32_t level; // after the step
        // For a member seen, this is the squared level distance over the squared reach, times
        // 0.02. At 5 ahead a calm guard gains 25 / 36 * 0.02, about 0.0139, while a member right
        // on top of him adds nothing.
        float raised; // what sight adds to the meter
    } rows[] = {
        {"5 ahead and level", MEMBER, {5, 0, 0}, false, 0, 0, 2, 25.0f / 36.0f * 0.02f},
        {"6.5 ahead, calm", MEMBER, {6.5f, 0, 0}, false, 0, 0, 0, 0},
        {"6.5 ahead, alerted", MEMBER, {6.5f, 0, 0}, true, 0, 0, 2, 6.5f * 6.5f / (10.8f * 10.8f) * 0.02f},
        {"behind at 0.4, calm", MEMBER, {behind, 0, 0}, false, 0, 0, 2, 0.4f / 36.0f * 0.02f},
        {"behind at 0.4 on cover that hides from -x", MEMBER, {behind, 0, 0}, false, 1, 0, 2, 0.4f / 36.0f * 0.02f},
        {"behind at 0.4 on cover that hides from +x", MEMBER, {behind, 0, 0}, false, 2, 0, 0, 0},
        {"behind at 0.4 on cover 4, alerted", MEMBER, {behind, 0, 0}, true, 4, 0, 2,
         0.4f / (10.8f * 10.8f) * 0.02f},
        {"behind at 0.6", MEMBER, {-std::sqrt(0.6f), 0, 0}, true, 0, 0, 1, 0},
        {"45 degrees up, calm", MEMBER, {up45, up45, 0}, false, 0, 0, 2, 4.5f / 36.0f * 0.02f},
        {"70 degrees up, calm", MEMBER, {3 * cos70, 3 * sin70, 0}, false, 0, 0, 0, 0},
        {"70 degrees up, alerted", MEMBER, {3 * cos70, 3 * sin70, 0}, true, 0, 0, 2,
         9 * cos70 * cos70 / (10.8f * 10.8f) * 0.02f},
        {"a wall between", MEMBER, {5, 0, 0}, false, 0, 2.5f, 0, 0},
        {"not playable", HIDDEN_MEMBER, {2, 0, 0}, true, 0, 0, 1, 0},
        {"a dead party member", LOST_MEMBER, {2, 0, 0}, true, 0, 0, 1, 0},
        {"at the guard's own position", MEMBER, {0, 0, 0}, false, 0, 0, 2, 0},
        {"a body 0.4 ahead, calm", BODY, {0.4f, 0, 0}, false, 0, 0, 0, 0},
        {"a body 0.5 ahead, calm", BODY, {0.5f, 0, 0}, false, 0, 0, 0, 0.0625f / 36.0f * 0.02f},
        {"a body 0.5 ahead on cover, calm", BODY, {0.5f, 0, 0}, false, 2, 0, 0, 0},
        {"a body 5 ahead, alerted", BODY, {5, 0, 0}, true, 0, 0, 4, 25.0f / (10.8f * 10.8f) * 0.02f},
        {"a body 2 behind on cover, alerted", BODY, {-2, 0, 0}, true, 2, 0, 4, 0},
        {"a body 2 behind, calm", BODY, {-2, 0, 0}, false, 0, 0, 0, 0},
        {"a body out of range, alerted", BODY, {10.8f, 0, 0}, true, 0, 0, 1, 0},
        {"a body behind a wall, alerted", BODY, {5, 0, 0}, true, 0, 2.5f, 1, 0},
        {"a body at the guard's own position", BODY, {0, 0, 0}, true, 0, 0, 4, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        reset_world();
        c_scene_character_object* guard = make_guard();
        guard->awareness = START_AWARENESS;
        if (r.alerted)
            make_suspicious(guard);
        if (r.wall_x != 0)
            wall_at(r.wall_x);
        if (r.who == BODY) {
            body_at(r.at, r.cover_type);
        } else {
            c_scene_character_object* member = member_at(r.at, r.cover_type);
            // member_at() makes a living, playable member, and these two lines take that back for
            // the kinds that must go unseen.
            member->playable = r.who != HIDDEN_MEMBER;
            member->dead = r.who == LOST_MEMBER;
        }

        guard_step(guard);
        EXPECT_EQ(r.level, guard->alert_level);
        // In the rows at the guard's own position the distance is 0, so a division by it would
        // show up here as a meter that is no number.
        ASSERT_TRUE(std::isfinite(guard->awareness));
        // Only a calm guard loses 0.001 a step. The first row thus expects 0.5 - 0.001 + 0.0139 =
        // 0.5129, the same member at 6.5 seen by an alerted guard 0.5 + 0.0072.
        float expected = START_AWARENESS - (r.alerted ? 0.0f : 0.001f) + r.raised;
        EXPECT_NEAR(expected, guard->awareness, 2e-7f);
    }
}

TEST_F(c_scene_character_guard_test, the_last_member_seen_in_list_order_is_the_one_chased_and_the_meter_stops_at_1)
{
    c_scene_character_object* guard = make_guard();
    // The nearer member adds about 0.0022 and the farther one 0.0089. With the drain the sum would
    // be 1.0051, so the limit is really reached, and only because both of them count.
    guard->awareness = 0.995f;
    member_at({2, 0, 0});
    // Placed farther away than the first, so that a guard who chased the nearest member would end
    // with 2 as his last known point and fail.
    c_scene_character_object* later = member_at({4, 0, 0});
    guard_step(guard);
    EXPECT_EQ(C_SCENE_CHARACTER_ALERT_ALARMED, guard->alert_level);
    EXPECT_EQ(4.0f, guard->last_known_point.x);
    EXPECT_EQ(later->position.x, guard->last_known_point.x);
    EXPECT_EQ(1.0f, guard->awareness) << "sight fills the meter no further than 1";
}

TEST_F(c_scene_character_guard_test, hearing_and_torch_light_add_to_the_meter_and_a_full_meter_sends_the_guard_to_look)
{
    // Lies far from the lit spots, which shows that a guard who notices torch light goes to
    // whoever carries the torch and not to the spot on the ground.
    const mm_vec3 bearer = {20, 3, 0};
    struct row {
        const char* what;
        std::function<void(c_scene_noise&)> push;
        float awareness; // before the step
        // A noise adds (1 - d * d / (r * r)) * 0.4 times its strength, and half of that from
        // behind. Radius 4 heard from 2 gives 0.75 * 0.4 = 0.3. The ear is 1.5 above the floor,
        // and for a shot at floor level that height counts as 3.6, so 29.78 is just inside 30 and
        // 29.8 just outside.
        float added;
        // Needs both a meter of at least 1 and something perceived in this very step: a meter of
        // 1.5 with nothing heard leaves the guard calm.
        bool suspicious;
        mm_vec3 point; // investigated when suspicious
    } rows[] = {
        {"radius 4, 2 in front at the ear", [](c_scene_noise& n) { n.add_noise(2, 1.5f, 0, 4, c_scene_faction::party, 1); },
         0.8f, 0.3f, true, {2, 1.5f, 0}},
        {"radius 4, 2 behind at the ear",
         [](c_scene_noise& n) { n.add_noise(-2, 1.5f, 0, 4, c_scene_faction::party, 1); }, 0.8f, 0.15f, false, {}},
        {"half strength in front",
         [](c_scene_noise& n) { n.add_noise(2, 1.5f, 0, 4, c_scene_faction::party, 0.5f); }, 0.8f, 0.15f, false, {}},
        {"a comrade's footstep", [](c_scene_noise& n) { n.add_noise(2, 1.5f, 0, 4, c_scene_faction::guards, 1); },
         0.9f, 0, false, {}},
        {"a bystander's noise",
         [](c_scene_noise& n) { n.add_noise(2, 1.5f, 0, 4, c_scene_faction::bystanders, 1); }, 0.9f, 0, false, {}},
        {"a shot on the same floor 29.78 away",
         [](c_scene_noise& n) { n.add_noise(29.78f, 0, 0, 30, c_scene_faction::party, 1); }, 1.001f,
         (1.0f - (29.78f * 29.78f + 3.6f * 3.6f) / 900.0f) * 0.4f, true, {29.78f, 0, 0}},
        {"a shot on the same floor 29.8 away",
         [](c_scene_noise& n) { n.add_noise(29.8f, 0, 0, 30, c_scene_faction::party, 1); }, 1.001f, 0, false, {}},
        {"radius 3 at exactly 3", [](c_scene_noise& n) { n.add_noise(3, 1.5f, 0, 3, c_scene_faction::party, 1); },
         0.9f, 0, false, {}},
        {"a meter above 1 with nothing heard", [](c_scene_noise&) {}, 1.5f, 0, false, {}},
        {"a torch spot 5 in front",
         [&](c_scene_noise& n) { n.add_torch_spot(bearer.x, bearer.y, bearer.z, 5, 0, 0, c_scene_faction::party); },
         0.99f, (1.0f - 25.0f / 64.0f) * 0.08f, true, bearer},
        {"a torch spot 5 behind",
         [&](c_scene_noise& n) { n.add_torch_spot(bearer.x, bearer.y, bearer.z, -5, 0, 0, c_scene_faction::party); },
         0.99f, 0, false, {}},
        {"a torch spot 8 in front",
         [&](c_scene_noise& n) { n.add_torch_spot(bearer.x, bearer.y, bearer.z, 8, 0, 0, c_scene_faction::party); },
         0.99f, 0, false, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        reset_world();
        c_scene_character_object* guard = make_guard();
        guard->awareness = r.awareness;
        r.push(scene.noise);
        guard_step(guard);
        // The tolerance has to be this small because the distant shot adds less than 0.0001. In
        // the first row the meter goes to 0.8 - 0.001 + 0.3 = 1.099, which passes 1, while the
        // noise from behind stops at 0.949.
        EXPECT_NEAR(r.awareness - 0.001f + r.added, guard->awareness, 2e-6f);
        EXPECT_EQ(r.suspicious ? C_SCENE_CHARACTER_ALERT_SUSPICIOUS : C_SCENE_CHARACTER_ALERT_CALM,
                  guard->alert_level);
        if (r.suspicious) {
            EXPECT_EQ(r.point.x, guard->action_target.x);
            EXPECT_EQ(r.point.y, guard->action_target.y);
            EXPECT_EQ(r.point.x, guard->last_known_point.x);
        }
    }
}

TEST_F(c_scene_character_guard_test, a_meter_at_0_9_hearing_0_05_a_step_turns_suspicious_in_the_third_step)
{
    c_scene_character_object* guard = make_guard();
    guard->awareness = 0.9f;
    const float readings[] = {0.949f, 0.998f, 1.047f};
    for (int i = 0; i < 3; ++i) {
        // A sixth of full strength adds 0.3 / 6 = 0.05. Less the drain that is 0.049 a step, so
        // the meter passes 1 only in the third.
        scene.noise.add_noise(2, 1.5f, 0, 4, c_scene_faction::party, 1.0f / 6.0f);
        guard_step(guard);
        // Each step must hear one noise only. If the old ones were left in the list, the gain
        // would grow from step to step.
        scene.noise.clear();
        EXPECT_NEAR(readings[i], guard->awareness, 1e-5f) << "step " << i + 1;
        EXPECT_EQ(i == 2 ? C_SCENE_CHARACTER_ALERT_SUSPICIOUS : C_SCENE_CHARACTER_ALERT_CALM, guard->alert_level)
            << "step " << i + 1;
    }
}

// One row per line of the alert table: the guard's state before, what it
// perceives, and what it does in that one step.
TEST_F(c_scene_character_guard_test, each_alert_level_answers_what_the_guard_perceives)
{
    typedef c_scene_character_object guard_type;
    struct row {
        const char* what;
        // Runs after make_guard(), so each row starts from a calm guard without an action and sets
        // only what differs.
        std::function<void(guard_type*)> before;
        int32_t level;
        int32_t action;
        // Steps the guard will sit out before he decides again: 10 after a shot and 10 at the
        // start of a search, otherwise 0.
        int32_t think_delay;
        // 1 asks for the pistol and 0 for empty hands. Rows that expect 0 often set 1 beforehand,
        // so that putting it away is seen to happen.
        int32_t wanted_item;
        int icon; // set first, from the level before the step
        sound_count sounds;
        // Further checks for this row, run after the common ones. It may be null.
        std::function<void(guard_type*)> check;
    } rows[] = {
        {"calm without an action starts the patrol",
         [this](guard_type*) {}, 0, C_SCENE_CHARACTER_ACTION_PATROL, 0, 0, ICON_HIDDEN,
         {}, nullptr},
        {"calm, sees a party member",
         [this](guard_type*) { member_at({5, 0, 0}); }, 2,
         C_SCENE_CHARACTER_ACTION_NONE, 0, 1, ICON_HIDDEN, {0, 1, 0},
         [this](guard_type* g) {
             EXPECT_EQ(0x7FFF, g->visual.aim);
             EXPECT_EQ(5.0f, g->last_known_point.x);
         }},
        {"calm, hears",
         [this](guard_type* g) {
             // The noise brings the meter to 0.95 - 0.001 + 0.3 = 1.249, well past 1.
             g->awareness = 0.95f;
             g->wanted_item = 1;
             scene.noise.add_noise(2, 1.5f, 0, 4, c_scene_faction::party, 1);
         },
         1, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 0, 0, ICON_HIDDEN, {1, 0, 0},
         [this](guard_type* g) {
             EXPECT_FALSE(g->investigate_running);
             EXPECT_EQ(160, g->action_timer);
             EXPECT_EQ(2.0f, g->action_target.x);
             EXPECT_EQ(45000, g->visual.aim);
         }},
        {"suspicious, sees a party member while investigating",
         [this](guard_type* g) {
             make_suspicious(g);
             member_at({5, 0, 0});
         },
         2, C_SCENE_CHARACTER_ACTION_NONE, 0, 1, ICON_QUESTION, {0, 1, 0}, nullptr},
        {"suspicious, sees a body while investigating",
         [this](guard_type* g) {
             make_suspicious(g);
             body_at({5, 0, 0});
         },
         4, C_SCENE_CHARACTER_ACTION_SEARCH, 10, 0, ICON_QUESTION, {},
         [this](guard_type* g) {
             // The search is centred on the body, which replaces the far point at -20 he was on
             // his way to.
             EXPECT_EQ(5.0f, g->action_target.x);
             EXPECT_EQ(0, g->search_frames);
             EXPECT_EQ(C_SCENE_CHARACTER_MOTION_GOING, g->motion);
         }},
        {"suspicious, hears again while investigating",
         [this](guard_type* g) {
             make_suspicious(g);
             g->awareness = 0.95f;
             scene.noise.add_noise(2, 1.5f, 0, 4, c_scene_faction::party, 1);
         },
         1, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 0, 0, ICON_QUESTION, {},
         [this](guard_type* g) {
             // Hearing again while suspicious is counted and moves the point he walks to, but the
             // level stays and the suspicious sound is not played a second time.
             EXPECT_EQ(1, renewed_suspicion_count);
             EXPECT_EQ(2.0f, g->action_target.x);
         }},
        {"suspicious, the investigation is over",
         [this](guard_type* g) {
             make_suspicious(g);
             // Starting a patrol replaces the investigation, which is how the guard step finds
             // that it has ended. The noise would be enough to renew the suspicion, yet the guard
             // calms down and nothing is counted.
             g->start_patrol();
             g->awareness = 0.95f;
             scene.noise.add_noise(2, 1.5f, 0, 4, c_scene_faction::party, 1);
         },
         0, C_SCENE_CHARACTER_ACTION_PATROL, 0, 0, ICON_QUESTION, {},
         [this](guard_type*) { EXPECT_EQ(0, renewed_suspicion_count); }},
        {"alarmed, the pistol is still coming out",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_ALARMED;
             g->wanted_item = 1;
             g->visual.held_item = 1;
             // One short of 0xFFFF, the value at which the pistol counts as drawn. The guard stays
             // alarmed until that exact value is reached.
             g->visual.draw_phase = 0xFFFE;
         },
         2, C_SCENE_CHARACTER_ACTION_NONE, 0, 1, ICON_EXCLAMATION, {}, nullptr},
        {"alarmed, the pistol is out",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_ALARMED;
             g->last_known_point = {7, 0, 0};
             g->wanted_item = 1;
             g->visual.held_item = 1;
             g->visual.draw_phase = 0xFFFF;
         },
         3, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 0, 1, ICON_EXCLAMATION, {},
         [this](guard_type* g) {
             EXPECT_TRUE(g->investigate_running);
             // The hunt begins at the last known point and at a run, although nobody is in sight.
             EXPECT_EQ(7.0f, g->action_target.x);
         }},
        {"hunting, the investigation is over and nobody is lost",
         [this](guard_type* g) {
             // No investigation is started here, and a hunting guard without one takes the hunt as
             // over.
             g->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
             g->wanted_item = 1;
             body_at({-30, 0, 0}); // a fallen comrade is no loss
         },
         0, C_SCENE_CHARACTER_ACTION_PATROL, 0, 0, ICON_EXCLAMATION, {},
         [this](guard_type* g) {
             EXPECT_EQ(45000, g->visual.aim);
             EXPECT_TRUE(app_data.milestone_no_losses);
         }},
        {"hunting, the investigation is over after a loss",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
             standing_at({-30, 0, 0}, C_SCENE_CHARACTER_TUNNICK)->dead = true;
         },
         0, C_SCENE_CHARACTER_ACTION_PATROL, 0, 0, ICON_EXCLAMATION, {},
         [this](guard_type*) { EXPECT_FALSE(app_data.milestone_no_losses); }},
        {"hunting, sees its target, may shoot and has aimed",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
             g->investigate({9, 0, 0}, true);
             g->wanted_item = 1;
             // He may fire only when more than 60 steps have passed since his last shot, so 61 is
             // the first value that allows it. The aim a new guard starts with already counts as
             // settled.
             g->frames_since_shot = 61;
             member_at({5, 0, 0});
         },
         3, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 10, 1, ICON_EXCLAMATION, {0, 0, 1},
         [this](guard_type* g) {
             EXPECT_EQ(1u, shots.count());
             EXPECT_EQ(0, g->frames_since_shot);
             EXPECT_EQ(5.0f, g->last_known_point.x);
         }},
        {"hunting, may shoot and has aimed, a needed figure first in the line",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
             g->investigate({9, 0, 0}, true);
             g->wanted_item = 1;
             g->frames_since_shot = 61;
             member_at({5, 0, 0});
             // Stands between the guard and his target. The needed figure neither holds back the
             // shot nor makes him wait.
             standing_at({3, 0, 0}, C_SCENE_CHARACTER_KOVRIN)->needed = true;
         },
         3, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 10, 1, ICON_EXCLAMATION, {0, 0, 1},
         [this](guard_type* g) {
             EXPECT_EQ(1u, shots.count()) << "his shot passes the needed figure";
             EXPECT_EQ(0, g->frames_since_shot);
         }},
        {"hunting, may shoot and has aimed, its target needed",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
             g->investigate({9, 0, 0}, true);
             g->wanted_item = 1;
             g->frames_since_shot = 61;
             member_at({5, 0, 0})->needed = true;
         },
         3, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 10, 1, ICON_EXCLAMATION, {0, 0, 1},
         [this](guard_type*) { EXPECT_EQ(1u, shots.count()) << "a member of the party is no one to spare"; }},
        {"hunting, may shoot and has aimed, a needed figure a step behind him",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
             g->investigate({9, 0, 0}, true);
             g->wanted_item = 1;
             g->frames_since_shot = 61;
             member_at({5, 0, 0});
             // Close to the guard but on the side away from his target, so this figure must not
             // keep him from firing.
             standing_at({-0.8f, 0, 0}, C_SCENE_CHARACTER_KOVRIN)->needed = true;
         },
         3, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 10, 1, ICON_EXCLAMATION, {0, 0, 1},
         [this](guard_type*) { EXPECT_EQ(1u, shots.count()) << "a shot meets nobody behind its shooter"; }},
        {"hunting, may shoot and has aimed, a needed figure behind the target and another figure before it",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
             g->investigate({9, 0, 0}, true);
             g->wanted_item = 1;
             g->frames_since_shot = 61;
             member_at({5, 0, 0});
             standing_at({7, 0, 0}, C_SCENE_CHARACTER_KOVRIN)->needed = true;
             standing_at({3, 0, 0}, C_SCENE_CHARACTER_KOVRIN);
         },
         3, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 10, 1, ICON_EXCLAMATION, {0, 0, 1},
         [this](guard_type*) { EXPECT_EQ(1u, shots.count()); }},
        {"hunting, sees its target 60 steps after the last shot",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
             g->investigate({9, 0, 0}, true);
             // Exactly 60 is still too early. Unable to shoot, he closes in on the target instead.
             g->frames_since_shot = 60;
             member_at({5, 0, 0});
         },
         3, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 0, 0, ICON_EXCLAMATION, {},
         [this](guard_type* g) {
             EXPECT_EQ(0u, shots.count());
             EXPECT_EQ(5.0f, g->last_known_point.x);
             // Bodies keep 0.6 apart, so with the target at 5 he may go no farther than 4.4.
             EXPECT_LE(g->action_target.x, 5.0f - 0.6f) << "the investigation moves to a body short of the target";
         }},
        {"hunting, may shoot but the aim has not settled",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
             g->investigate({9, 0, 0}, true);
             g->frames_since_shot = 100;
             // With 100 steps since the last shot only the aim can hold him back. He spends this
             // step raising it, from 0 to 32767 / 32 + 1 = 1024, and leaves his old goal at 9 as
             // it was.
             g->visual.aim = 0;
             member_at({5, 0, 0});
         },
         3, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 0, 0, ICON_EXCLAMATION, {},
         [this](guard_type* g) {
             EXPECT_EQ(0u, shots.count());
             EXPECT_EQ(32767 / 32 + 1, g->visual.aim) << "one step of the aim";
             EXPECT_EQ(9.0f, g->action_target.x);
         }},
        {"hunting on a ladder",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
             g->investigate({9, 0, 0}, true);
             g->frames_since_shot = 100;
             // Everything else would let him fire, but on a ladder he cannot. He goes after the
             // target as he does when it is too early to shoot.
             g->visual.anim_state = C_SCENE_CHARACTER_ANIM_LADDER_TOP;
             member_at({5, 0, 0});
         },
         3, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 0, 0, ICON_EXCLAMATION, {},
         [this](guard_type* g) {
             EXPECT_EQ(0u, shots.count());
             EXPECT_EQ(5.0f, g->last_known_point.x);
             EXPECT_LE(g->action_target.x, 5.0f - 0.6f);
         }},
        {"hunting, hears",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
             g->investigate({9, 0, 0}, true);
             g->awareness = 0.95f;
             // The noise is behind him and adds only 0.15, and an alerted meter does not drain, so
             // 0.95 becomes 1.1 and he still turns to it.
             scene.noise.add_noise(-2, 1.5f, 0, 4, c_scene_faction::party, 1);
         },
         3, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 0, 0, ICON_EXCLAMATION, {},
         [this](guard_type* g) {
             EXPECT_EQ(-2.0f, g->last_known_point.x);
             EXPECT_EQ(-2.0f, g->action_target.x);
             EXPECT_TRUE(g->investigate_running);
         }},
        {"hunting ends but a target seen in the same step sends it running",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
             g->wanted_item = 1;
             // Two things happen in one step: the hunt ends, which makes the guard calm and puts
             // the pistol away, and the member in view still sends him running. The level is 0
             // although he investigates.
             member_at({5, 0, 0});
         },
         0, C_SCENE_CHARACTER_ACTION_INVESTIGATE, 0, 0, ICON_EXCLAMATION, {},
         [this](guard_type* g) {
             EXPECT_TRUE(g->investigate_running);
             EXPECT_EQ(5.0f, g->last_known_point.x);
             EXPECT_LE(g->action_target.x, 5.0f - 0.6f);
         }},
        {"searching",
         [this](guard_type* g) {
             c_scene_character_object::start_search({5, 0, 0}, g);
             // Starting a search makes the guard wait before he thinks again. Without this reset
             // the step would only count the delay down and the row would test nothing.
             g->think_delay = 0;
             g->wanted_item = 1;
         },
         4, C_SCENE_CHARACTER_ACTION_SEARCH, 0, 1, ICON_QUESTION, {}, nullptr},
        {"searching, the search is over",
         [this](guard_type* g) {
             g->alert_level = C_SCENE_CHARACTER_ALERT_SEARCHING;
             g->start_patrol();
             g->wanted_item = 1;
         },
         0, C_SCENE_CHARACTER_ACTION_PATROL, 0, 0, ICON_QUESTION, {},
         [this](guard_type* g) { EXPECT_EQ(45000, g->visual.aim); }},
        {"an unknown level does nothing",
         [this](guard_type* g) {
             // A value none of the levels use. Even with a member in plain view the guard gets no
             // order, no sound and no icon.
             g->alert_level = 7;
             member_at({5, 0, 0});
         },
         7, C_SCENE_CHARACTER_ACTION_NONE, 0, 0, ICON_HIDDEN, {}, nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        reset_world();
        c_scene_character_object* guard = make_guard();
        r.before(guard);
        // Drops the sounds made while the row was set up, so that the count below holds those of
        // the one step.
        count_sounds();
        guard_step(guard);
        EXPECT_EQ(r.level, guard->alert_level);
        EXPECT_EQ(r.action, guard->action);
        EXPECT_EQ(r.think_delay, guard->think_delay);
        EXPECT_EQ(r.wanted_item, guard->wanted_item);
        EXPECT_EQ(r.icon, shown_icon());
        // A step that sets an icon also sets its timer to 40. Otherwise the timer keeps the 0 that
        // reset_world() gave it.
        EXPECT_EQ(r.icon == ICON_HIDDEN ? 0 : 40, marker.emoticon_timer);
        sound_count sounds = count_sounds();
        EXPECT_EQ(r.sounds.suspicious, sounds.suspicious);
        EXPECT_EQ(r.sounds.alarm, sounds.alarm);
        EXPECT_EQ(r.sounds.shot, sounds.shot);
        if (r.check)
            r.check(guard);
    }
}

TEST_F(c_scene_character_guard_test, a_guard_that_is_dead_thinking_or_being_choked_perceives_nothing)
{
    struct row {
        const char* what;
        bool dead;
        int32_t think_delay;
        int32_t motion;
        int32_t think_after;
    } rows[] = {
        {"dead", true, 0, C_SCENE_CHARACTER_MOTION_STANDING, 0},
        {"thinking", false, 5, C_SCENE_CHARACTER_MOTION_STANDING, 4},
        {"being choked", false, 0, C_SCENE_CHARACTER_MOTION_CHOKED, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        reset_world();
        c_scene_character_object* guard = make_guard();
        guard->dead = r.dead;
        guard->think_delay = r.think_delay;
        guard->motion = r.motion;
        guard->awareness = START_AWARENESS;
        marker.is_emoticon_shown = true;
        // Neither 0 nor 40, so a step that cleared the icon or set it anew would be noticed.
        marker.emoticon_timer = 12;
        // Both a member in clear view and a noise close by are present, so a guard who perceived
        // anything at all would change his meter.
        member_at({5, 0, 0});
        scene.noise.add_noise(2, 1.5f, 0, 4, c_scene_faction::party, 1);

        guard_step(guard);
        EXPECT_EQ(C_SCENE_CHARACTER_ALERT_CALM, guard->alert_level);
        EXPECT_EQ(START_AWARENESS, guard->awareness);
        EXPECT_EQ(0, guard->ai_frames);
        // The delay is the one thing that moves: the thinking guard goes from 5 to 4, the others
        // stay at 0.
        EXPECT_EQ(r.think_after, guard->think_delay);
        EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, guard->action);
        EXPECT_EQ(12, marker.emoticon_timer) << "the icon is left to run out by itself";
    }
}

TEST_F(c_scene_character_guard_test, alerted_steps_are_counted_and_the_calm_meter_drains_to_0)
{
    c_scene_character_object* guard = make_guard();
    // One and a half steps' worth of drain: the first step leaves 0.0005, and the second would go
    // below 0 if the meter were not held there.
    guard->awareness = 0.0015f;
    guard_step(guard);
    guard_step(guard);
    EXPECT_EQ(0.0f, guard->awareness);
    EXPECT_EQ(2, guard->ai_frames);
    EXPECT_EQ(0, guard->alert_frames);

    make_suspicious(guard);
    guard->alert_frames = 5;
    guard->awareness = 0.7f;
    guard_step(guard);
    EXPECT_EQ(6, guard->alert_frames);
    EXPECT_EQ(0.7f, guard->awareness) << "no drain while alerted";
    EXPECT_EQ(3, guard->ai_frames);
}

// The whole round through the world steps: seen, alarmed, the pistol drawn
// by the weapon steps, the hunt, and back to calm with the pistol away. An
// intruder who stays is shot once the guard may fire; one who slips away
// leaves the guard to give up the hunt without a loss.
TEST_F(c_scene_character_guard_test, a_hunt_through_the_world_steps_draws_the_pistol_shoots_and_holsters)
{
    for (bool stays : {true, false}) {
        SCOPED_TRACE(stays ? "the intruder stays" : "the intruder slips away");
        reset_world();
        c_scene_character_object* guard = character(line(0, 0, 12));
        guard->overhead_element = &marker;
        c_scene_character_object* intruder = character(scene.paths.nodes[8], C_SCENE_CHARACTER_BRASK);
        intruder->playable = true;
        // Linked to nothing and 100 away, far out of sight and reach, so the guard can only run to
        // where he last saw the intruder.
        c_scene_path_node* hideout = node(100, 0);

        step(1, true);
        EXPECT_EQ(C_SCENE_CHARACTER_ALERT_CALM, guard->alert_level) << "8 away is out of sight";
        // The walker's node and the position are moved together, since the intruder would
        // otherwise stand in one place and walk from another. At 5 he is inside a calm guard's
        // reach of 6.
        intruder->walker.node = scene.paths.nodes[5];
        intruder->position = intruder->walker.node->position;
        step(1, true);
        ASSERT_EQ(C_SCENE_CHARACTER_ALERT_ALARMED, guard->alert_level);
        EXPECT_EQ(1, guard->wanted_item);
        EXPECT_EQ(1, count_sounds().alarm);
        EXPECT_EQ(5.0f, guard->last_known_point.x);
        if (!stays) {
            intruder->walker.node = hideout;
            intruder->position = hideout->position;
        }

        int steps = 0;
        // The limit on steps keeps a guard who never draws from hanging the test. He then fails
        // the check on the count below.
        while (guard->alert_level == C_SCENE_CHARACTER_ALERT_ALARMED && steps < 100) {
            step(1, true);
            ++steps;
            ASSERT_EQ(ICON_EXCLAMATION, shown_icon());
        }
        EXPECT_EQ(42, steps) << "the pistol comes out over 41 weapon steps";
        EXPECT_EQ(C_SCENE_CHARACTER_ALERT_HUNTING, guard->alert_level);
        EXPECT_EQ(C_SCENE_CHARACTER_ACTION_INVESTIGATE, guard->action);
        EXPECT_TRUE(guard->investigate_running);

        if (stays) {
            while (!intruder->dead && steps < 200) {
                step(1, true);
                ++steps;
            }
            EXPECT_TRUE(intruder->dead);
            // The two world steps before the loop are not in the count, so 59 counted steps make
            // the 61 that the new guard needs before he may fire.
            EXPECT_EQ(61, steps + 2) << "the first world step more than 60 after the last shot";
            EXPECT_EQ(0, guard->frames_since_shot);
            EXPECT_EQ(10, guard->think_delay);
            EXPECT_EQ(1, count_sounds().shot);
        }

        while (guard->alert_level != C_SCENE_CHARACTER_ALERT_CALM && steps < 2000) {
            step(1, true);
            ++steps;
        }
        EXPECT_EQ(C_SCENE_CHARACTER_ALERT_CALM, guard->alert_level);
        EXPECT_EQ(0, guard->wanted_item);
        EXPECT_EQ(45000, guard->visual.aim);
        EXPECT_EQ(C_SCENE_CHARACTER_ACTION_PATROL, guard->action);
        // The intruder shot in the first round counts as a loss, so only the round in which he
        // slips away reaches the milestone.
        EXPECT_EQ(!stays, app_data.milestone_no_losses);
        // The icon follows the level from before the step, so it is still shown in the step that
        // calms the guard and goes in the next one.
        step(1, true);
        EXPECT_EQ(ICON_HIDDEN, shown_icon());
    }
}

// A hunting guard who may not fire yet runs up to the member he sees and
// comes to rest a body apart from him and from a needed figure standing
// by, on either side of the member, never inside anyone.
TEST_F(c_scene_character_guard_test, a_hunting_guard_comes_to_rest_a_body_apart_from_everyone)
{
    struct row {
        const char* what;
        // Both places are 0.65 from the member at 8, a little more than the 0.6 a body takes up,
        // so these two do not overlap to begin with.
        float needed_x; // 0: none
    } rows[] = {
        {"the member alone", 0.0f},
        {"a needed figure before the member", 7.35f},
        {"a needed figure behind the member", 8.65f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        reset_world();
        c_scene_character_object* guard = character(line(0, 0, 12));
        guard->overhead_element = &marker;
        c_scene_character_object* member = character(scene.paths.nodes[8], C_SCENE_CHARACTER_BRASK);
        member->playable = true;
        party.add(member);
        std::vector<c_scene_character_object*> others = {member};
        if (r.needed_x != 0.0f) {
            c_scene_character_object* needed = character(node(r.needed_x, 0), C_SCENE_CHARACTER_KOVRIN);
            needed->needed = true;
            others.push_back(needed);
        }
        guard->alert_level = C_SCENE_CHARACTER_ALERT_HUNTING;
        guard->wanted_item = 1;
        guard->last_known_point = member->position;
        guard->investigate(member->position, true);
        int steps = 0;
        for (; steps < 1500; ++steps) {
            // He may not fire: the hunt only runs him on.
            guard->frames_since_shot = 0;
            step(1, true);
            // He also stands still at the very start, so rest counts only after 200 steps, and
            // only when he has stopped moving and lost his speed.
            if (steps > 200 && !guard->moving && guard->speed < 0.001f)
                break;
        }
        EXPECT_LT(steps, 1500) << "the guard to come to rest, at " << guard->position.x;
        for (const c_scene_character_object* other : others)
            EXPECT_GE(std::fabs(guard->position.x - other->position.x), 0.6f)
                << "the guard at " << guard->position.x << " stands inside " << other->position.x;
        // He starts at 0 and the member stands at 8. Keeping 0.6 apart would also hold if he had
        // run through him, which this rules out.
        EXPECT_LT(guard->position.x, member->position.x) << "on his own side";
    }
}

// Through the world steps: a suspicious guard who comes upon a body searches
// around it, keeps searching past 2400 steps until its next wait ends, and
// only then calms down with the pistol put away.
TEST_F(c_scene_character_guard_test, a_search_around_a_body_ends_with_the_first_wait_after_2400_steps)
{
    c_scene_character_object* guard = character(line(0, 0, 41));
    guard->overhead_element = &marker;
    // Being alerted gives him the reach of 10.8 and lets the body at 4 start a search. He stays on
    // the line, where the search can send him up to 40.
    make_suspicious(guard);
    // The pistol is asked for at the start, so that the 0 at the end shows the search really put
    // it away.
    guard->wanted_item = 1;
    c_scene_character_object* fallen = character(scene.paths.nodes[4]);
    fallen->dead = true;

    step(1, true);
    ASSERT_EQ(C_SCENE_CHARACTER_ALERT_SEARCHING, guard->alert_level);
    EXPECT_EQ(4.0f, guard->action_target.x);
    int steps = 1;
    while (guard->alert_level == C_SCENE_CHARACTER_ALERT_SEARCHING && steps < 4000) {
        step(1, true);
        ++steps;
        if (guard->alert_level == C_SCENE_CHARACTER_ALERT_SEARCHING) {
            ASSERT_EQ(ICON_QUESTION, shown_icon());
        }
    }
    EXPECT_GT(steps, 2400);
    // Passing 2400 frames does not stop the search at once, only the end of a wait does. The bound
    // leaves 600 more steps for the walk and the wait under way at that moment.
    EXPECT_LT(steps, 2400 + 200 + 400) << "the wait that ends the search starts within a walk of 20";
    EXPECT_GT(guard->search_frames, 2400);
    EXPECT_EQ(C_SCENE_CHARACTER_ALERT_CALM, guard->alert_level);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_PATROL, guard->action);
    EXPECT_EQ(0, guard->wanted_item);
    EXPECT_EQ(45000, guard->visual.aim);
}

} // namespace
