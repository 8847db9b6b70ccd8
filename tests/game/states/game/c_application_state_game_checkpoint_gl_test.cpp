// Checkpoints on the test level: what one state instance saves, the next one
// puts back after its chapter's set-up.
#include "tests/game/states/game/c_application_state_game_fixture.h"

#include "game/world/c_scene_character_anim.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "tests/game/states/game/c_application_state_game_events_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A chapter on the test level with Brask leading and the lift built from
// the level's meshes, standing at the ground floor.
class lift_chapter : public c_application_state_game {
public:
    void load_level(mm_context* context, c_app_data*) override { scene.load(context, mm_string("tex/scene.xml")); }
    void setup_level(mm_context* context, c_app_data*) override
    {
        c_scene_character_object* brask = scene.characters.find("Brask", true);
        brask->playable = true;
        party.add(brask);
        current_character = brask;
        // The pointer is set here, before the floors, because add_lift_floor needs the lift it
        // adds to. Floors take their index from the order of these calls: floor0 is 0 and floor1
        // is 1.
        lift = add_lift(context, mm_string("props/liftcar.mmm"), mm_string("props/liftroofwheel.mmm"),
                        mm_string("props/liftcounterweight.mmm"), mm_string("props/liftpulleywheel.mmm"),
                        mm_string("props/liftenginewheel.mmm"), mm_string("lift0"), mm_string("lift1"),
                        mm_string("lift2"), true);
        add_lift_floor(context, lift, mm_string("floor0"), &material_walk);
        add_lift_floor(context, lift, mm_string("floor1"), &material_walk);
        // Set-up puts the lift at floor 0 in each new instance, so a test that later finds it at
        // floor 1 knows the position came from the saved data.
        lift->set_floor(context, &scene.paths, 0);
    }
    c_scene_lift* lift = nullptr;
};

// Runs each test against the in-memory record in app_data, which outlives the state instances. A
// test saves from one lift_chapter, may alter the record, then enters a second one that reads it.
// Tests are skipped where the base fixture could open no window.
class c_application_state_game_checkpoint : public c_application_state_game_fixture {
protected:
    void SetUp() override
    {
        c_application_state_game_fixture::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
        app_data.save_data.reset();
        app_data.save_data.current_level = 3;
    }

    // The cast is unchecked and holds only because the tests here enter nothing but lift_chapter.
    lift_chapter* chapter() { return static_cast<lift_chapter*>(state.get()); }

    // Leaves the running instance and enters a fresh one on the same saved
    // data, as the program does when a chapter is played again.
    void enter_again()
    {
        // The old instance has to go through exit before it is replaced, since enter alone would
        // delete it without that call. Pointers and references into the old scene are dead from
        // here on, so tests look their characters up again.
        leave();
        enter(new lift_chapter);
    }

    // Counts the nodes in the shroud group of each mesh in the scene. A checkpoint stores one
    // visibility flag per such node, so this is the length the saved shroud array must have.
    uint32_t mesh_node_count()
    {
        uint32_t nodes = 0;
        for (auto* n = state->scene.meshes.objects.head(); n; n = n->next)
            nodes += n->payload->model->parts[c_scene_mesh::SHROUD_GROUP].count();
        return nodes;
    }

    // Onto the network point nearest to p, as a walk there would leave it.
    void move_to(c_scene_character_object* character, const mm_vec3& p)
    {
        c_scene_path_link* link = nullptr;
        float fraction = 0.0f;
        mm_vec3 point;
        state->scene.paths.find_nearest_link_point(p.x, p.y, p.z, &link, &fraction, &point);
        character->position = point;
        character->walker.link = link;
        // The opposite link runs back along the same stretch, so its target is the end this link
        // starts from. The restore test expects the same relation between node and link
        // afterwards.
        character->walker.node = link->opposite->target;
        character->walker.fraction = fraction;
    }
};

} // namespace

// Changes one thing of each saved kind away from what set-up gives, saves, and checks the file and
// then a second instance. Neighbours left alone, such as the bodyguard's torch and the shroud at x
// 10, show that the restore does not simply switch everything.
TEST_F(c_application_state_game_checkpoint, the_next_instance_gets_back_the_guards_torches_lifts_and_shrouds)
{
    enter(new lift_chapter);
    c_scene& scene = state->scene;
    c_scene_character_object* guard = character("guard");
    c_scene_character_object* bodyguard = character("bodyguard");
    c_scene_character_object* marksman = character("marskguard");
    c_scene_character_object* brask = character("Brask");
    ASSERT_TRUE(guard && bodyguard && marksman && brask);
    // These must exist before the kill, or the null checks after the restore would prove nothing.
    ASSERT_TRUE(guard->overhead_element && guard->warning_bar);
    ASSERT_TRUE(marksman->torch_on);

    guard->kill(context(), &scene.audio);
    move_to(bodyguard, {24.3f, 3.0f, 0.0f});
    bodyguard->route_point_index = 1;
    // Taken by value, because the character it comes from is deleted with the first instance.
    const mm_vec3 moved_to = bodyguard->position;
    marksman->set_torch(context(), &scene.lights, false);
    // Brask's dead flag is recorded but never given back.
    brask->dead = true;
    chapter()->lift->set_floor(context(), &scene.paths, 1);
    c_scene_mesh_shroud* west = scene.meshes.find_node_at(5.0f, 1.5f, 0.0f);
    ASSERT_NE(nullptr, west);
    west->visible = false;
    state->save_checkpoint(context(), &app_data, 3);

    // Read from data.xml rather than app_data, so these checks cover the writing of the file as
    // well as the filling of the record.
    c_save_data saved;
    ASSERT_TRUE(read_saved(&saved));
    EXPECT_EQ(3, saved.current_checkpoint);
    EXPECT_EQ(mesh_node_count(), saved.checkpoint_shroud_data.count());
    EXPECT_EQ(scene.characters.objects.count(), saved.checkpoint_character_data.count());
    ASSERT_EQ(1u, saved.checkpoint_lift_data.count());
    EXPECT_EQ(1, saved.checkpoint_lift_data[0]);

    enter_again();
    guard = character("guard");
    bodyguard = character("bodyguard");
    marksman = character("marskguard");
    brask = character("Brask");
    EXPECT_TRUE(guard->dead);
    // No update step has run since enter, so the death pose and its phase of 0xFFFF come from the
    // restore itself and not from an animation that has had time to play.
    EXPECT_EQ(C_SCENE_CHARACTER_ANIM_DEATH, guard->visual.anim_state);
    EXPECT_EQ(0xFFFF, guard->visual.phase);
    EXPECT_EQ(nullptr, guard->overhead_element);
    EXPECT_EQ(nullptr, guard->warning_bar);
    EXPECT_FALSE(bodyguard->dead);
    EXPECT_EQ(moved_to.x, bodyguard->position.x);
    EXPECT_EQ(moved_to.y, bodyguard->position.y);
    EXPECT_EQ(1, bodyguard->route_point_index);
    ASSERT_NE(nullptr, bodyguard->walker.link);
    EXPECT_EQ(bodyguard->walker.node, bodyguard->walker.link->opposite->target);
    // Facing is not compared with a saved value but with the link: true when the link's direction
    // has an x of zero or more.
    EXPECT_EQ(bodyguard->walker.link->direction.x >= 0.0f, bodyguard->walker.facing);
    EXPECT_FALSE(marksman->torch_on);
    EXPECT_TRUE(bodyguard->torch_on);
    EXPECT_FALSE(brask->dead);
    EXPECT_EQ(1u, chapter()->lift->current_floor);
    EXPECT_NEAR(3.0f, chapter()->lift->reference_node->position.y, 1e-5f);
    EXPECT_FALSE(state->scene.meshes.find_node_at(5.0f, 1.5f, 0.0f)->visible);
    EXPECT_TRUE(state->scene.meshes.find_node_at(10.0f, 1.5f, 0.0f)->visible);
    // The complaint about a wrong number of shroud states contains this word, so its absence means
    // the saved and built counts agreed.
    EXPECT_EQ(std::string::npos, printed.find("shroud"));
}

TEST_F(c_application_state_game_checkpoint, a_second_save_replaces_the_first_and_a_lost_game_saves_nothing)
{
    enter(new lift_chapter);
    // Entering the chapter may queue events of its own; counting them first lets the later checks
    // see only those of the saves.
    const size_t events_before = c_game_events(app_data).size();
    state->save_checkpoint(context(), &app_data, 3);
    state->save_checkpoint(context(), &app_data, 4);
    const c_save_data& save = app_data.save_data;
    EXPECT_EQ(4, save.current_checkpoint);
    // The notice at the bottom tells the player.
    EXPECT_GT(state->notice_ticks, 0);
    EXPECT_EQ(&state->material_checkpoint, state->notice_icon->quad.material);
    EXPECT_EQ(mesh_node_count(), save.checkpoint_shroud_data.count());
    EXPECT_EQ(state->scene.characters.objects.count(), save.checkpoint_character_data.count());
    EXPECT_EQ(1u, save.checkpoint_lift_data.count());
    const std::vector<std::string> events = c_game_events(app_data, events_before);
    ASSERT_EQ(2u, events.size());
    // A find result of 0 means the line starts with this text; what follows it is left open.
    EXPECT_EQ(0u, events[0].find("checkpoint save "));
    EXPECT_EQ(0u, events[1].find("checkpoint save "));
    c_save_data saved;
    ASSERT_TRUE(read_saved(&saved));
    EXPECT_EQ(4, saved.current_checkpoint);
    EXPECT_EQ(save.checkpoint_character_data.count(), saved.checkpoint_character_data.count());

    // Lost: neither the record, nor the events, nor data.xml change.
    ASSERT_EQ(0, remove((user_folder + "data.xml").c_str()));
    // With data.xml just removed, a save that went ahead would create it again, so the failed read
    // below shows that nothing was written.
    state->failed = true;
    state->save_checkpoint(context(), &app_data, 5);
    EXPECT_EQ(4, save.current_checkpoint);
    EXPECT_EQ(2u, c_game_events(app_data, events_before).size());
    EXPECT_FALSE(read_saved(&saved));
}

TEST_F(c_application_state_game_checkpoint, a_level_with_one_node_more_than_saved_says_so_once)
{
    enter(new lift_chapter);
    state->save_checkpoint(context(), &app_data, 2);
    mm_array<bool>& shrouds = app_data.save_data.checkpoint_shroud_data;
    ASSERT_GT(shrouds.count(), 0u);
    // Taking the last entry moves no other, so the remaining flags still belong to their nodes and
    // only the count is one short. The next instance reads this record in memory, not the file.
    shrouds.remove_at_swap(shrouds.count() - 1);
    enter_again();
    const std::string message = "c_game: wrong number of shroud visibility states saved\n";
    const size_t at = printed.find(message);
    EXPECT_NE(std::string::npos, at) << printed;
    EXPECT_EQ(std::string::npos, printed.find(message, at + 1));
}

// Overwrites the saved indices with values outside the route and the lift's two floors, then
// enters again for each case. Waypoints of -5 and 99 both come back as 0, while floor 9 becomes 1,
// the last, and floor -1 leaves the 0 from set-up.
TEST_F(c_application_state_game_checkpoint, waypoints_and_floors_out_of_range_are_kept_in_range)
{
    enter(new lift_chapter);
    state->save_checkpoint(context(), &app_data, 2);
    c_save_data& save = app_data.save_data;
    const struct {
        int32_t waypoint;
        int32_t floor;
        uint32_t expected_floor;
    } cases[] = {
        // A negative floor leaves the lift where the chapter put it.
        {-5, -1, 0},
        // A floor past the last is the last.
        {99, 9, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waypoint);
        for (uint32_t i = 0; i < save.checkpoint_character_data.count(); ++i)
            save.checkpoint_character_data[i].waypoint = c.waypoint;
        save.checkpoint_lift_data[0] = c.floor;
        enter_again();
        for (const char* name : {"guard", "bodyguard"}) {
            c_scene_character_object* routed = character(name);
            ASSERT_NE(nullptr, routed->patrol_route) << name;
            EXPECT_EQ(0, routed->route_point_index) << name;
        }
        // Without a route the saved index means nothing.
        EXPECT_EQ(0, character("marskguard")->route_point_index);
        EXPECT_EQ(c.expected_floor, chapter()->lift->current_floor);
        // Runs two updates so that the restored indices are also used by the moving game, not just
        // stored.
        step(2);
    }
}

// A guard killed on the stairs and saved there lies where it was saved: its
// body does not slide down the slope a second time.
TEST_F(c_application_state_game_checkpoint, a_guard_restored_dead_on_a_slope_stays_where_it_was_saved)
{
    enter(new lift_chapter);
    c_scene_character_object* guard = character("guard");
    ASSERT_NE(nullptr, guard);
    move_to(guard, {15.5f, 1.5f, 0.0f});
    ASSERT_GT(guard->position.y, 1.0f) << "not on the stairs";
    guard->kill(context(), &state->scene.audio);
    // Recorded after the kill but before any update, so it is the spot on the slope that goes into
    // the checkpoint.
    const mm_vec3 saved_at = guard->position;
    state->save_checkpoint(context(), &app_data, 2);

    enter_again();
    guard = character("guard");
    ASSERT_TRUE(guard->dead);
    EXPECT_NEAR(saved_at.x, guard->position.x, 1e-4f);
    EXPECT_NEAR(saved_at.y, guard->position.y, 1e-4f);
    // Ten updates more than the slide's length, so a slide started by the restore would have run
    // its course and shown up in the position.
    step(c_scene_character_object::SLIDE_FRAMES + 10);
    EXPECT_NEAR(saved_at.x, guard->position.x, 1e-4f);
    EXPECT_NEAR(saved_at.y, guard->position.y, 1e-4f);
}
