// What gameplay and the level editor use of the world, called the way they
// call it: every operation under its name and every field they read or
// write, on the fixture level. A rename or a changed signature breaks this
// file first.
#include "game/app/c_app_data.h"
#include "game/world/c_scene.h"
#include "game/world/characters/c_scene_character_type.h"
#include "tests/game/world/c_scene_fixture_level_fixture.h"
#include "tests/game/world/c_world_fixture.h"
#include "tests/engine/app/draw_recorder_fixture.h"
#include "engine/audio/mm_sound_device.h"

#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives each test a freshly loaded fixture level, a fake sound engine and a recording camera.
// Characters are not created yet: tests that need them call views.start themselves.
class c_scene_services_test : public c_world_test {
protected:
    // The order matters. The base class comes first because it supplies context(), the fake sound
    // engine is in place before the scene is initialised, and the level file has to be written
    // before it can be loaded.
    void SetUp() override
    {
        c_world_test::SetUp();
        use_fake_sound_engine();
        c_scene_save_fixture_level(context());
        scene.init(context());
        scene.load(context(), c_scene_fixture_level_path);
        // The recorder is a member, so the camera pointer stays valid for the whole test, and
        // draw_editor calls leave their lines in it.
        unit.context.current_camera = &recorder.camera;
    }

    // Runs while the context still exists. Some tests have already cleared the scene themselves,
    // so a second clear must be harmless.
    void TearDown() override { scene.clear(context()); }

    // A segment straight down through (x, y) from high above.
    static mm_segment down_through(float x, float y)
    {
        // The segment runs along z, from -100 to 100, so for objects within that range a pick
        // depends only on their distance in x and y.
        mm_segment s;
        s.start = {x, y, -100.0f};
        s.end = {x, y, 100.0f};
        return s;
    }

    draw_recorder recorder;
    c_app_data app_data;
    c_scene scene;
    c_scene_fixture_start views;
};

} // namespace

TEST_F(c_scene_services_test, the_scene_and_its_environment)
{
    scene.update(context(), &app_data, true);
    // Set after the world step, so that the single lights.update below accounts for the whole
    // change from 10 to 9.
    scene.lights.flash_countdown = 10;
    scene.lights.update();
    EXPECT_EQ(9, scene.lights.flash_countdown);
    c_scene_light_directional& sun = scene.lights.directional;
    sun.fog_color = {0.1f, 0.2f, 0.3f};
    sun.fog_intensity = 0.4f;
    sun.light_color = sun.ambient_color;
    sun.light_intensity = sun.ambient_intensity * 2.0f;
    // A round trip through a file: save, empty the scene, load again. The node count of 0 in
    // between shows that the level was really gone before it was read back.
    scene.save(context(), "levels/fixture/saved.xml");
    scene.clear(context());
    EXPECT_EQ(0u, scene.paths.nodes.count());
    scene.load(context(), "levels/fixture/saved.xml");
    EXPECT_FLOAT_EQ(0.4f, scene.lights.directional.fog_intensity);
    EXPECT_EQ(0u, scene.coins.count());
    EXPECT_EQ(0u, scene.sprites.count());
}

TEST_F(c_scene_services_test, the_path_network_and_its_walkers)
{
    c_scene_path& paths = scene.paths;
    c_scene_path_node* n4 = paths.find_node("n4");
    c_scene_path_node* n5 = paths.find_node("n5");
    // Stops the test here, because both nodes are dereferenced below.
    ASSERT_TRUE(n4 && n5);
    EXPECT_EQ(nullptr, paths.find_node("nowhere"));
    // Links are directed. This one leads from n4 to n5, and its opposite leads back, so the target
    // of the opposite is n4.
    c_scene_path_link* link = paths.find_link("n4", "n5");
    ASSERT_NE(nullptr, link);
    EXPECT_EQ(link, n4->find_link_to(n5));
    EXPECT_EQ(n5, link->target);
    EXPECT_EQ(n4, link->opposite->target);
    EXPECT_FLOAT_EQ(1.0f, link->direction.x);
    // Loading has already tied the door to the link it stands on.
    EXPECT_EQ(scene.doors.doors[0], link->door);
    (void)link->passable;
    EXPECT_TRUE(link->surface >= 0 && link->surface <= 6);

    c_scene_path_link* nearest_link = nullptr;
    float fraction = -1.0f;
    mm_vec3 point;
    // The query point lies 0.5 off the path, and the result is its projection onto the nearest
    // link, so x stays 3.
    paths.find_nearest_link_point(3.0f, 0.5f, 0.0f, &nearest_link, &fraction, &point);
    ASSERT_NE(nullptr, nearest_link);
    EXPECT_NEAR(3.0f, point.x, 1e-4f);

    // Two extra nodes well along x, joined to each other only, so the edits below leave the loaded
    // network alone.
    c_scene_path_node* a = paths.add_node(30.0f, 0.0f, 0.0f);
    c_scene_path_node* b = paths.add_node(32.0f, 0.0f, 0.0f);
    a->name = "a";
    ASSERT_NE(nullptr, paths.link_nodes(a, b));
    a->position.y = 0.5f;
    // Writing position changes the node alone. Its links keep their old geometry until
    // update_links runs, and the pick on the link comes after that.
    a->update_links();
    b->classify_ladders();
    EXPECT_EQ(a, paths.pick_node(down_through(30.0f, 0.5f)));
    EXPECT_NE(nullptr, paths.pick_link(down_through(31.0f, 0.2f)));
    // Unlinks before removing b, so the check that a no longer reaches b is made while b still
    // exists.
    paths.unlink_nodes(a, b);
    EXPECT_EQ(nullptr, a->find_link_to(b));
    paths.remove_node(b);
    // A new cover point starts with cover_type 1 and is removed again after it has been connected.
    c_scene_path_cover_point* cover = paths.add_cover_point(30.0f, 0.0f, 0.0f);
    EXPECT_EQ(1, cover->cover_type);
    EXPECT_FLOAT_EQ(30.0f, cover->position.x);
    paths.connect_cover_points();
    paths.remove_cover_point(cover);
    a->cover_type = 2;
    EXPECT_LT(0u, a->get_cover_type_name().length());
    paths.validate();
    paths.draw_editor(context());
    // Lines appear only because SetUp installed the recorder as the current camera.
    EXPECT_FALSE(recorder.lines.empty());

    c_scene_path_walker walker;
    walker.node = n4;
    walker.link = link;
    walker.fraction = 0.25f;
    walker.facing = true;
    // Reversing keeps the place but describes it from the other end: node n5 and fraction 1 - 0.25
    // = 0.75. The second call below restores n4 and 0.25.
    walker.reverse();
    EXPECT_EQ(n5, walker.node);
    EXPECT_FLOAT_EQ(0.75f, walker.fraction);
    walker.reverse();
    c_scene_path_link* reached_link = nullptr;
    float reached_fraction = 0.0f;
    mm_vec3 reached;
    // Node a still stands at x 30, but its one link is gone, so the walker can only be given a
    // point on the network short of it.
    walker.find_reachable_point({30.0f, 0.0f, 0.0f}, 7.0f, &reached_link, &reached_fraction, &reached);
    EXPECT_NE(nullptr, reached_link);
    EXPECT_LT(reached.x, 30.0f);
}

TEST_F(c_scene_services_test, characters_their_fields_and_their_orders)
{
    // Creates the characters from the level's stubs. The searches by name below would find nobody
    // without it.
    views.start(context(), &scene);
    c_scene_character& characters = scene.characters;
    // A null stub is accepted and gives no character.
    EXPECT_EQ(nullptr, characters.create(nullptr));
    c_scene_character_object* lirenne = characters.find("lirenne", true);
    c_scene_character_object* guard = characters.find("guard", false);
    ASSERT_TRUE(lirenne && guard);
    testing::internal::CaptureStdout();
    // With true as second argument a failed search also prints a line, which is captured here and
    // compared in full.
    EXPECT_EQ(nullptr, characters.find("nobody", true));
    EXPECT_EQ("c_scene_character : unable to find character \"nobody\"\n", testing::internal::GetCapturedStdout());
    EXPECT_LE(0, characters.threat_level);

    c_scene_character_stub* stub = characters.add_stub(40.0f, 0.0f, 0.0f);
    stub->type = C_SCENE_CHARACTER_BRASK;
    stub->name = "brask";
    // Takes the level's first route, so the fixture has to contain at least one.
    stub->route = scene.routes.routes.head()->payload;
    EXPECT_EQ(stub, characters.pick_stub(down_through(40.0f, 0.5f)));
    characters.draw_stubs(context(), stub);

    // Fields the game state and the chapters read and write.
    c_scene_character_object& c = *lirenne;
    // The reference below is shorthand for the party member. The three animation sets belong to
    // the fixture's views object.
    c.visual.bind_animations(&views.side, &views.quarter, &views.back);
    EXPECT_FLOAT_EQ(0.0f, c.position.x);
    // The character stands at x 0, and its walker has been placed on the matching path node.
    EXPECT_EQ(scene.paths.find_node("n0"), c.walker.node);
    EXPECT_TRUE(c.walker.facing);
    EXPECT_STREQ("lirenne", c.name.data());
    EXPECT_EQ(C_SCENE_CHARACTER_LIRENNE, c.type);
    EXPECT_EQ(c_scene_faction::party, c.faction);
    EXPECT_FALSE(c.dead);
    EXPECT_TRUE(c.playable);
    EXPECT_FALSE(c.torch_on);
    // The guard starts with his torch lit and both of its lights created, while the party member
    // starts with hers off.
    EXPECT_TRUE(guard->torch_on);
    EXPECT_NE(nullptr, guard->torch_spot);
    EXPECT_NE(nullptr, guard->torch_glow);
    EXPECT_FALSE(c.run_selected);
    EXPECT_EQ(0, c.character_index);
    // These writes check that the fields can be assigned with these types. The defaults were
    // tested just before, so the order matters.
    c.run_selected = true;
    c.character_index = 2;
    EXPECT_FLOAT_EQ(1.0f, c.speed_multiplier);
    EXPECT_FLOAT_EQ(1.0f, c.noise_multiplier);
    c.speed_multiplier += 0.1f;
    c.noise_multiplier -= 0.1f;
    EXPECT_EQ(C_SCENE_CHARACTER_MOTION_STANDING, c.motion);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, c.action);
    EXPECT_EQ(0, c.action_stage);
    EXPECT_EQ(0, c.action_timer);
    EXPECT_EQ(0, c.think_delay);
    EXPECT_EQ(0, guard->alert_level);
    EXPECT_EQ(0.0f, guard->last_known_point.x);
    // The patrol route was carried over from the guard's stub.
    EXPECT_EQ(scene.routes.routes.head()->payload, guard->patrol_route);
    EXPECT_EQ(0, guard->route_point_index);
    EXPECT_EQ(0.0f, c.speed);
    EXPECT_EQ(0, c.crouch_timer);
    EXPECT_EQ(0, c.wanted_item);
    EXPECT_EQ(0, c.visual.held_item);
    EXPECT_EQ(0, c.visual.anim_state);
    EXPECT_EQ(0u, c.anim_clock);
    EXPECT_EQ(0, c.death_frames);
    EXPECT_EQ(0u, c.chat_states.count());
    EXPECT_EQ(nullptr, c.overhead_element);
    EXPECT_EQ(nullptr, c.warning_bar);
    (void)c.visual.draw_phase;
    (void)c.visual.aim;
    (void)c.walking_pace;
    (void)c.moving;

    // Orders.
    c.walk_to({6.0f, 0.0f, 0.0f});
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_WALK_TO, c.action);
    EXPECT_TRUE(c.walking_pace);
    // A new order replaces the running one without a cancel in between, and walking_pace flips
    // with it.
    c.run_to({6.0f, 0.0f, 0.0f});
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_RUN_TO, c.action);
    EXPECT_FALSE(c.walking_pace);
    c.cancel_action();
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_NONE, c.action);
    EXPECT_TRUE(c.go_to({4.0f, 0.0f, 0.0f}));
    c.aim_at(guard->position);
    // Given to the guard, not to c, so the cancel further down does not end it.
    guard->investigate({2.0f, 0.0f, 0.0f}, true);
    EXPECT_EQ(C_SCENE_CHARACTER_ACTION_INVESTIGATE, guard->action);
    c.turn_around();
    c.take_down(guard);
    // Drops the take-down straight away. The test only needs the order to be accepted, not carried
    // out.
    c.cancel_action();
    c.set_torch(context(), &scene.lights, true);
    EXPECT_TRUE(c.torch_on);
    c.set_torch(context(), &scene.lights, false);
    EXPECT_FALSE(c.torch_on);
    // Keys are looked up by name, and the same question changes its answer once the key has been
    // added.
    EXPECT_FALSE(c.has_key("gate"));
    c.add_key("gate");
    EXPECT_TRUE(c.has_key("gate"));
    // Without an overhead element there is nothing to attach a button to, so null comes back even
    // for a null argument.
    EXPECT_EQ(nullptr, c.add_chat_button(context(), nullptr)); // no overhead element yet
    // Runs the world with everything changed above still in force, including the guard's
    // investigation.
    for (int step = 0; step < 5; ++step)
        scene.update(context(), &app_data, true);
}

TEST_F(c_scene_services_test, positions_triggers_flipbooks_and_entities)
{
    c_scene_position& positions = scene.positions;
    mm_transform where;
    EXPECT_TRUE(positions.find("coin_1", where));
    EXPECT_FLOAT_EQ(12.0f, where.position.x);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(positions.find("nowhere", where));
    EXPECT_EQ("c_scene_position : unable to find position \"nowhere\"\n", testing::internal::GetCapturedStdout());
    // The failed search left the transform from the successful one in place.
    EXPECT_FLOAT_EQ(12.0f, where.position.x);

    // Needs a marker named "spawn" in the level. The radius 2 is stored as 4.
    c_scene_position_trigger* trigger = positions.add_trigger("spawn", 2.0f);
    ASSERT_NE(nullptr, trigger);
    EXPECT_FLOAT_EQ(4.0f, trigger->radius_sq);
    // Added straight to the list without a marker, so the position test has to pass over it while
    // it shares the list with real triggers.
    c_scene_position_trigger* id = new c_scene_position_trigger;
    positions.triggers.add(id); // a chapter's id record: never fires by position
    c_scene_position_trigger* taken = nullptr;
    EXPECT_TRUE(positions.take_reached_trigger({0.5f, 0.0f, 0.0f}, taken));
    EXPECT_EQ(trigger, taken);
    // A taken trigger has left the list and belongs to the caller.
    delete taken;
    // Removed by its pointer, because it cannot be taken by walking into it.
    positions.remove_trigger(id);
    EXPECT_EQ(0u, positions.triggers.count());
    // The counts of 1 come from the loaded level, before the areas below are added.
    positions.collect_effect_areas();
    EXPECT_EQ(1u, positions.wind_areas.count());
    EXPECT_EQ(1u, positions.splash_emitters.count());

    c_scene_position_flipbook* book = positions.add_flipbook(1.0f, 1.0f, context(), nullptr, where);
    book->enabled = false;
    EXPECT_EQ(0u, book->frame);

    c_scene_position_marker* marker = positions.add_marker("m", 1.0f, 2.0f, 3.0f);
    c_scene_position_linear_area* linear = positions.add_linear_area("l", 30.0f, 0.0f, 0.0f);
    c_scene_position_horizontal_area* horizontal = positions.add_horizontal_area("h", 40.0f, 0.0f, 0.0f);
    EXPECT_STREQ("m", marker->name.data());
    EXPECT_FLOAT_EQ(2.0f, marker->transform.position.y);
    // A linear area at x 30 gets an inner box from 29 and an outer box to 32, which is 1 and 2
    // from its centre.
    EXPECT_FLOAT_EQ(29.0f, linear->inner_min.x);
    EXPECT_FLOAT_EQ(32.0f, linear->outer_max.x);
    (void)linear->inner_max;
    (void)linear->outer_min;
    (void)horizontal->min;
    (void)horizontal->max;
    float distance_sq = 0.0f;
    // The segment passes straight through (1, 2, 3), so the distance is 0 and no other marker can
    // be nearer.
    EXPECT_EQ(marker, positions.pick_marker(down_through(1.0f, 2.0f), distance_sq));
    EXPECT_EQ(linear, positions.pick_linear_area(down_through(30.0f, 0.0f), distance_sq));
    EXPECT_NE(nullptr, positions.pick_horizontal_area(down_through(40.0f, 0.0f), distance_sq));
    // Drawn before the removals, since the three pointers must not be used after them.
    positions.draw_editor(context(), marker, linear, horizontal);
    positions.remove_marker(marker);
    positions.remove_linear_area(linear);
    positions.remove_horizontal_area(horizontal);

    c_scene_entity_object* entity = scene.entities.add_entity("lever", 3.0f, 1.0f, 0.0f);
    EXPECT_STREQ("lever", entity->name.data());
    EXPECT_FLOAT_EQ(1.0f, entity->position.y);
    // The on-screen element is not made with the entity, so code reading it has to expect null.
    EXPECT_EQ(nullptr, entity->element);
}

TEST_F(c_scene_services_test, doors)
{
    c_scene_door& doors = scene.doors;
    c_scene_door_object* door = doors.find("front");
    ASSERT_NE(nullptr, door);
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, doors.find("back"));
    EXPECT_EQ("c_scene_door : unable to find door \"back\"\n", testing::internal::GetCapturedStdout());
    // The front door stands at x 9, exactly on the picking segment.
    EXPECT_EQ(door, doors.pick_door(down_through(9.0f, 0.0f)));
    EXPECT_STREQ("doors/leaf.mmm", door->filename.data());
    EXPECT_FLOAT_EQ(9.0f, door->transform.position.x);
    EXPECT_FALSE(door->is_open);
    EXPECT_FALSE(door->is_locked);
    EXPECT_TRUE(door->is_peakable);
    EXPECT_EQ(0, door->pivot);
    // The two path nodes are the ends of the link that the door blocks or opens.
    EXPECT_EQ(scene.paths.find_node("n4"), door->path_node_0);
    EXPECT_EQ(scene.paths.find_node("n5"), door->path_node_1);
    (void)door->is_shroud_0;
    (void)door->is_shroud_1;
    (void)door->shroud_pos_0;
    (void)door->shroud_pos_1;
    (void)door->leaf_min;
    (void)door->leaf_max;
    (void)door->ui_element;
    (void)door->buttons[c_scene_door_object::BUTTON_COUNT - 1];
    door->load_mesh(context());
    // The body has to be assigned before update_body, which works on it.
    door->body = scene.physics.add_default_box();
    door->update_body(&scene.physics);
    EXPECT_TRUE(door->set_open(context(), &scene.audio, true, false));
    // Passes the door's open state on to the path. The check that the link is passable follows
    // this call, not set_open alone.
    door->update_path_links();
    EXPECT_TRUE(scene.paths.find_link("n4", "n5")->passable);
    door->open_fraction = 1.0f;
    // The fraction is a plain field, so setting it moves nothing until place_leaf puts the leaf
    // where it belongs.
    door->place_leaf();
    doors.animate_all();
    doors.draw_editor(context(), door);
    // A second door that is removed at once. The count of 1 then stands for the level's own door.
    c_scene_door_object* hatch = doors.add_door(context(), "hatch", "doors/leaf.mmm", 30.0f, 0.0f, 0.0f);
    doors.remove_door(hatch);
    EXPECT_EQ(1u, doors.doors.count());
}

TEST_F(c_scene_services_test, lights)
{
    c_scene_light& lights = scene.lights;
    c_scene_light_spot* spot = lights.add_spot(12.0f, 1.0f, context());
    // Replaces the position given to add_spot, so the nearest search below is measured from here.
    spot->camera.position = {30.0f, 5.0f, 0.0f};
    EXPECT_FLOAT_EQ(8.0f, spot->intensity);
    EXPECT_TRUE(spot->volume);
    spot->max_range = 8.0f;
    spot->color = {1.0f, 0.5f, 0.5f};
    (void)spot->camera.rotation;
    (void)spot->camera.near;
    (void)spot->camera.far;
    (void)spot->camera.fov;
    // Called after camera and range have been changed, so that the frustum is built from the new
    // values.
    spot->update_frustum();
    spot->draw_editor(context());
    // The spot is 1 away from this point, closer than the one that came with the level.
    EXPECT_EQ(spot, lights.find_nearest_spot(29.0f, 5.0f, 0.0f));
    c_scene_light_omni* omni = lights.add_omni(context());
    omni->position = {40.0f, 2.0f, 0.0f};
    EXPECT_FLOAT_EQ(10.0f, omni->range);
    EXPECT_FLOAT_EQ(8.0f, omni->intensity);
    // Narrows one side of the light's bounds by hand before update_volume is called to work from
    // them.
    omni->bounds[0] = 35.0f;
    (void)omni->color;
    (void)omni->volume;
    (void)omni->volume_buffer;
    omni->update_volume();
    omni->draw_editor(context());
    EXPECT_EQ(omni, lights.find_nearest_omni(40.0f, 2.0f, 0.0f));
    // Removing both added lights leaves the single spot and single omni of the level.
    lights.remove_spot(context(), spot);
    lights.remove_omni(context(), omni);
    EXPECT_EQ(1u, lights.spots.count());
    EXPECT_EQ(1u, lights.omnis.count());
    lights.active_tint = 2;
    (void)lights.tint_weights[0];
}

TEST_F(c_scene_services_test, the_sound_bank_handles_and_device)
{
    c_scene_audio& audio = scene.audio;
    // The last argument, 15, is the reach of the inner box to each side, and the outer box reaches
    // twice as far, 30. On z the inner box starts at the given 1.
    c_scene_audio_ambient* ambient = audio.add_ambient("audio/misc/jh_02_winch_lp.wav", 30.0f, 2.0f, 1.0f, 15.0f);
    EXPECT_FLOAT_EQ(15.0f, ambient->inner_max.x - 30.0f);
    EXPECT_FLOAT_EQ(-30.0f, ambient->outer_min.y - 2.0f);
    EXPECT_FLOAT_EQ(1.0f, ambient->inner_min.z);
    (void)ambient->outer_max;
    ambient->muted = true;
    EXPECT_EQ(ambient, audio.find_ambient("audio/misc/jh_02_winch_lp.wav"));
    EXPECT_STREQ("audio/misc/jh_02_winch_lp.wav", ambient->file_name.data());
    EXPECT_EQ(ambient, audio.pick_ambient(down_through(30.0f, 2.0f)));
    audio.draw_ambients_editor(context(), ambient);
    audio.remove_ambient(ambient);
    // The lookup goes by file name and now finds nothing, so no second entry of that name was left
    // behind.
    EXPECT_EQ(nullptr, audio.find_ambient("audio/misc/jh_02_winch_lp.wav"));

    const mm_vec3 here{1.0f, 0.0f, 0.0f};
    // The listener is placed first, then the bank is updated for the same point.
    audio.set_listener_position(sound_device(), 0.0f, 0.0f, 0.0f);
    audio.update(context(), 0.0f, 0.0f);
    audio.active_mood = 3;
    audio.play_change_voice(context(), &here, C_SCENE_CHARACTER_TOBEL);
    audio.play_door_open(context(), &here);
    audio.start_boat_engine(context(), &here);
    // Starting the engine adds an ambient sound under this file name, which is how it can be found
    // again.
    EXPECT_NE(nullptr, audio.find_ambient("audio/misc/jh_02_boat_engine_lp.wav"));
    // The bank's handles the chapters play.
    for (c_sound* s : {&audio.hud_examine, &audio.hud_direction, &audio.hud_pause, &audio.dialogue_arrow,
                       &audio.thunder[0], &audio.thunder[3]})
        s->play(context());
    // The listed handles share one type, so the loop also breaks if one of them stops being
    // positional.
    for (c_sound_positional* s :
         {&audio.cover_out, &audio.cover_in, &audio.lock_open[1], &audio.lock_pick[1], &audio.key_pickup,
          &audio.guard_choke[1], &audio.hatch_open, &audio.elevator_break, &audio.winch_pickup, &audio.winch_putdown,
          &audio.bodyfall[2], &audio.reservoir_valve, &audio.reservoir_empty})
        s->play_at(context(), 0.0f, 0.0f, &here);

    c_sound cue;
    cue.load(context(), "audio/ui/click.wav", false);
    cue.play(context());
    EXPECT_FALSE(cue.looped);
    c_sound_positional step;
    step.load(context(), "audio/misc/step.wav", 5.0f);
    step.play(context());
    step.play_at(context(), 0.0f, 0.0f, &here);
    EXPECT_FLOAT_EQ(5.0f, step.range);
    const mm_string* name = sound_device()->find_or_add_name("vo/line.wav");
    // The same text gives the same pointer, so a name is stored once and can be compared by
    // address.
    EXPECT_EQ(name, sound_device()->find_or_add_name("vo/line.wav"));
    mm_sound_instance voice;
    sound_device()->play(&voice, name, false);
    // Removed last, because the pointer was still needed for the play call above.
    sound_device()->remove_name(name);
}

TEST_F(c_scene_services_test, meshes_and_model_instances)
{
    c_scene_mesh& meshes = scene.meshes;
    mm_transform at;
    at.position = {30.0f, 0.0f, 0.0f};
    // The level already contains this mesh, so there are now two objects with one file name, as
    // the searches below require.
    c_scene_mesh_object* added = meshes.add_mesh(context(), "levels/fixture/room.mmm", at);
    ASSERT_NE(nullptr, added);
    // Passing null starts from the beginning, and passing a result continues behind it. Repeating
    // this visits each object that uses the file.
    c_scene_mesh_object* first = meshes.find_next("levels/fixture/room.mmm", nullptr);
    EXPECT_EQ(added, meshes.find_next("levels/fixture/room.mmm", first));
    // The added object stands at x 30, only 1 away from 29.
    EXPECT_EQ(added, meshes.find_nearest_x("levels/fixture/room.mmm", 29.0f));
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, meshes.find_nearest_x("levels/fixture/none.mmm", 0.0f));
    EXPECT_EQ("c_scene_mesh: unable to find mesh levels/fixture/none.mmm\n", testing::internal::GetCapturedStdout());
    EXPECT_STREQ("levels/fixture/room.mmm", added->filename.data());
    ASSERT_NE(nullptr, added->model);
    (void)added->model->parts[0];
    (void)added->model->bounds_min;
    (void)added->model->bounds_max;
    added->transform.position.y = 1.0f;
    // The instances do not follow a write to the object's transform by themselves, so they are
    // rebuilt for this object and then for all.
    meshes.rebuild_instances(added);
    meshes.rebuild_all_instances();
    EXPECT_EQ(nullptr, meshes.find_node_at(100.0f, 100.0f, 0.0f));
    // No node lies at this point, as the line above shows, so hiding there must simply do nothing.
    meshes.hide_nodes_at(100.0f, 100.0f);
    c_scene_mesh_model_instance* instance = meshes.add_model_instance(added->model, at);
    ASSERT_NE(nullptr, instance);
    EXPECT_TRUE(instance->visible);
    instance->visible = false;
    (void)instance->transform.rotation;
    (void)instance->centre;
    (void)instance->radius;
    // No planes means nothing is culled, so the lists are filled by visibility flags alone.
    mm_array<mm_plane> everywhere;
    mm_array<c_scene_draw_item> items;
    meshes.collect_visible(everywhere, items);
    EXPECT_LT(0u, items.count());
    mm_array<c_scene_mesh_draw_entry> entries;
    meshes.collect_visible_groups(everywhere, entries, true, true, true, true);
    // One mesh remains, the level's own, although both share a file name: removal goes by object,
    // not by name.
    meshes.remove_mesh(added);
    EXPECT_EQ(1u, meshes.objects.count());
}

TEST_F(c_scene_services_test, physics_and_the_rigid_body_world)
{
    c_scene_physics& physics = scene.physics;
    mm_transform at;
    at.position = {30.0f, 5.0f, 0.0f};
    c_scene_physics_box* box = physics.add_box(1.0f, {0.5f, 0.5f, 0.5f}, at);
    EXPECT_FLOAT_EQ(1.0f, box->mass);
    EXPECT_FLOAT_EQ(0.5f, box->half_size.x);
    EXPECT_FLOAT_EQ(30.0f, box->transform.position.x);
    ASSERT_NE(nullptr, box->body);
    // A mass of 0 makes a Bullet body static, so this box can serve as the fixed end of the hinge.
    c_scene_physics_box* fixed = physics.add_default_box();
    EXPECT_FLOAT_EQ(0.0f, fixed->mass);
    EXPECT_FLOAT_EQ(1.0f, fixed->transform.position.x);
    // The ray comes down along y through the box's centre. The centre is at 5 and the half size
    // 0.5, so it meets the top face at 5.5.
    mm_segment shot;
    shot.start = {30.0f, 20.0f, 0.0f};
    shot.end = {30.0f, -20.0f, 0.0f};
    mm_vec3 hit;
    EXPECT_EQ(box, physics.ray_test(shot, &hit));
    EXPECT_FLOAT_EQ(5.5f, hit.y);
    // Bullet keeps plain pointers to its bodies, so the old body leaves the world before
    // create_body sets one up again.
    physics.world->removeRigidBody(fixed->body);
    fixed->create_body(physics.world);

    // A chapter's hinge between two bodies, then gone again.
    btHingeConstraint* hinge = new btHingeConstraint(*box->body, *fixed->body, btVector3(0, 1, 0), btVector3(0, -1, 0),
                                                     btVector3(0, 0, 1), btVector3(0, 0, 1));
    // The true switches off collisions between the two hinged bodies, which could otherwise push
    // against each other and the joint.
    physics.world->addConstraint(hinge, true);
    // A sleeping body is not simulated, so it is woken before the step.
    box->body->activate(true);
    // One frame of 1/60 s in fixed substeps of 1/180 s, which makes 3 substeps, below the limit of
    // 10.
    physics.world->stepSimulation(1.0f / 60.0f, 10, 1.0f / 180.0f);
    // The world holds only a pointer to the hinge, so it is taken out before the delete, and both
    // happen while the two boxes still exist.
    physics.world->removeConstraint(hinge);
    delete hinge;

    const mm_transform moved = c_scene_physics_transform_from_bullet(box->body->getWorldTransform());
    // An exact comparison is enough, since even a slight movement in that frame changes the value.
    EXPECT_NE(5.0f, moved.position.y);
    physics.debug_renderer.alpha = 128;
    physics.world->debugDrawWorld();
    physics.remove_box(box);
    physics.remove_box(fixed);
}

TEST_F(c_scene_services_test, routes_smoke_props_and_noise)
{
    c_scene_route& routes = scene.routes;
    c_scene_route_object* route = routes.add_route(30.0f, 0.0f, 0.0f);
    // A route is never created empty: it starts with one point, which has no waiting time.
    ASSERT_EQ(1u, route->points.count());
    EXPECT_FLOAT_EQ(0.0f, route->points[0].wait);
    route->points[0].wait = 2.0f;
    c_scene_route_object* picked_route = nullptr;
    c_scene_route_point* picked_point = nullptr;
    // Returns the route and the point through its two output arguments. The point is the array
    // element itself, not a copy.
    routes.pick_point(down_through(30.0f, 0.0f), &picked_route, &picked_point);
    EXPECT_EQ(route, picked_route);
    EXPECT_EQ(&route->points[0], picked_point);
    routes.draw_editor(context(), route, picked_point);
    // The picked pointers refer into this route, so they are not used after it has been removed.
    routes.remove_route(route);

    c_scene_smoke& smoke = scene.smoke;
    c_scene_smoke_effect* sheet = smoke.add_effect(context(), 30.0f, 2.0f, 0.0f);
    sheet->filename = "fx/smoke.bmp";
    sheet->width = 1.0f;
    sheet->height = 2.0f;
    sheet->texture_aspect = 0.5f;
    sheet->scroll_speed = 0.02f;
    // Width, height and aspect are plain fields, and resize is called after them to apply the new
    // size.
    sheet->resize();
    (void)sheet->quad;
    (void)sheet->texture;
    EXPECT_EQ(sheet, smoke.pick(down_through(30.0f, 2.0f)));
    smoke.draw_editor(context());
    smoke.update(context());
    smoke.remove_effect(sheet);
    // The one remaining sheet came with the level.
    EXPECT_EQ(1u, smoke.effects.count());

    c_scene_anim& anims = scene.anims;
    c_scene_anim_object* prop = anims.add_anim(30.0f, 1.0f, 0.0f);
    EXPECT_FALSE(prop->flip);
    prop->filename = "props/lamp.xml";
    prop->scale = 2.0f;
    prop->speed = uint16_t(300);
    // The file name has to be set first, since the model is loaded from it.
    prop->load_model(context());
    EXPECT_FLOAT_EQ(30.0f, prop->transform.position.x);
    EXPECT_EQ(prop, anims.pick(down_through(30.0f, 1.0f)));
    anims.draw_editor(context());
    anims.update();
    anims.remove_anim(prop);
    EXPECT_EQ(1u, anims.anims.count());

    scene.noise.add_noise(1.0f, 0.0f, 0.0f, 10.0f, c_scene_faction::party, 1.0f);
    // The radius 10 is stored squared. No world step has run, so this noise is the first event in
    // the list.
    EXPECT_FLOAT_EQ(100.0f, scene.noise.events[0].radius_sq);
}

// The editor's picks of props and sheets choose as their neighbours do.
TEST_F(c_scene_services_test, picking_and_removing_props_and_sheets)
{
    // Empties the level's own props and sheets, which would otherwise compete in the picks below,
    // and lets the empty case be checked first.
    scene.anims.clear();
    scene.smoke.clear();
    EXPECT_EQ(nullptr, scene.anims.pick(down_through(0.0f, 0.0f)));
    EXPECT_EQ(nullptr, scene.smoke.pick(down_through(0.0f, 0.0f)));
    c_scene_anim_object* left = scene.anims.add_anim(-2.0f, 0.0f, 0.0f);
    c_scene_anim_object* right = scene.anims.add_anim(2.0f, 0.0f, 0.0f);
    c_scene_anim_object* far = scene.anims.add_anim(9.0f, 0.0f, 0.0f);
    EXPECT_EQ(left, scene.anims.pick(down_through(0.0f, 0.0f))); // a tie: the first
    // At x 1.5 the right prop is 0.5 away and the left one 3.5.
    EXPECT_EQ(right, scene.anims.pick(down_through(1.5f, 0.0f)));
    // The far prop is 11 away and still picked, so there is no greatest picking distance.
    EXPECT_EQ(far, scene.anims.pick(down_through(20.0f, 0.0f)));

    c_scene_smoke_effect* sheets[3];
    for (int i = 0; i < 3; ++i)
        sheets[i] = scene.smoke.add_effect(context(), float(i), 0.0f, 0.0f);
    // Neither a sheet that was never added nor a null pointer may change the list.
    c_scene_smoke_effect stranger;
    scene.smoke.remove_effect(&stranger);
    scene.smoke.remove_effect(nullptr);
    ASSERT_EQ(3u, scene.smoke.effects.count());
    scene.smoke.remove_effect(sheets[1]);
    ASSERT_EQ(2u, scene.smoke.effects.count());
    // Removal closes the gap and keeps the order, so sheet 2 moves to index 1.
    EXPECT_EQ(sheets[0], scene.smoke.effects[0]);
    EXPECT_EQ(sheets[2], scene.smoke.effects[1]);
}

TEST_F(c_scene_services_test, coins_and_sprites)
{
    // Needed for the guard, whose torch lights the coin further down.
    views.start(context(), &scene);
    c_scene_coin* coin = scene.coins.add();
    coin->transform.position = {17.0f, 0.2f, 0.0f};
    coin->index = 3;
    EXPECT_FALSE(coin->lit);
    EXPECT_EQ(0, coin->cooldown);
    EXPECT_EQ(nullptr, coin->element);
    c_scene_character_object* guard = scene.characters.find("guard", true);
    ASSERT_TRUE(guard && guard->torch_spot);
    // Places the torch 3 units before the coin on x and a little above it.
    guard->torch_spot->camera.position = {14.0f, 1.5f, 0.0f};
    guard->torch_spot->camera.rotation = mm_mat3_rotation_y(0.0f);
    // Brings the camera's derived values up to date with the position and rotation just written,
    // before the light test uses them.
    guard->torch_spot->camera.update(1.0f);
    // Static, because it goes over the whole list for one torch. The physics world is passed along
    // with it, and the test makes no claim about the resulting lit value.
    c_scene_coin::update_torch_light(scene.coins, *guard->torch_spot, scene.physics);
    (void)coin->lit;

    // Adds a copy, so the pointer is taken from the array afterwards rather than from the
    // temporary.
    scene.sprites.add(c_scene_sprite());
    c_scene_sprite* sprite = &scene.sprites[0];
    EXPECT_TRUE(sprite->visible);
    sprite->transform.position = {2.0f, 3.0f, 0.0f};
    sprite->visible = false;
    (void)sprite->quad;
    (void)sprite->texture;
    (void)sprite->radius;
}

TEST_F(c_scene_services_test, lifts_cranes_and_attached_bodies)
{
    c_scene_machinery_builder builder;
    // Three heights make three floors, numbered 0 to 2, and the lift starts at the first without a
    // target.
    c_scene_lift* lift = builder.add_lift(context(), &scene, 30.0f, {0.0f, 4.0f, 8.0f});
    EXPECT_EQ(3u, lift->floors.count());
    EXPECT_EQ(0u, lift->current_floor);
    EXPECT_EQ(nullptr, lift->target);
    (void)lift->floors[0].node;
    (void)lift->floors[0].uses_node_a;
    (void)lift->floors[0].element;
    (void)lift->cabin;
    (void)lift->counterweight;
    (void)lift->cabin_node_b;
    (void)lift->cabin_element;
    // A call sets the target and leaves the travelling to later updates.
    lift->call(context(), 2, &scene.paths, &scene.audio);
    EXPECT_EQ(2u, lift->target_floor);
    EXPECT_NE(nullptr, lift->target);
    lift->clear_buttons();
    // Floor 9 does not exist, so the number is limited to the last index, 2.
    lift->set_floor(context(), &scene.paths, 9);
    EXPECT_EQ(2u, lift->current_floor);

    c_scene_crane* crane = builder.add_crane(context(), &scene, {40.0f, 10.0f, 0.0f}, false);
    EXPECT_EQ(nullptr, crane->load_hinge);
    (void)crane->crane_model;
    (void)crane->hook_model;
    (void)crane->hook_body;
    // Control 3 switches raise on, and control 7 below switches it off again.
    crane->set_control(context(), 3, &scene.audio);
    EXPECT_TRUE(crane->raise);
    crane->set_control(context(), 7, &scene.audio);
    EXPECT_FALSE(crane->raise);
    (void)crane->move_left;
    (void)crane->move_right;
    (void)crane->lower;
    crane->update_rope();
    // A chapter hangs a load on the hook, then another in its place.
    for (int load = 0; load < 2; ++load) {
        mm_transform at;
        at.position = {40.0f, 7.0f, 0.0f};
        c_scene_physics_box* box = scene.physics.add_box(1.0f, {0.5f, 0.5f, 0.5f}, at);
        // In the second round the first load is still hinged to the hook. Its hinge is taken out
        // of the world before it is deleted, because Bullet would otherwise keep a dangling
        // pointer.
        if (crane->load_hinge) {
            scene.physics.world->removeConstraint(crane->load_hinge);
            delete crane->load_hinge;
        }
        // The pivots are local to each body: 0.1 below the hook's centre and 0.5 above the box's,
        // which is the middle of its top face.
        crane->load_hinge = new btHingeConstraint(*crane->hook_body->body, *box->body, btVector3(0, -0.1f, 0),
                                                  btVector3(0, 0.5f, 0), btVector3(0, 0, 1), btVector3(0, 0, 1));
        scene.physics.world->addConstraint(crane->load_hinge, true);
    }
    // One of the four is the current load hinge. Had the first one been left in place, there would
    // be five.
    EXPECT_EQ(4, scene.physics.world->getNumConstraints());

    c_scene_attached_body* attached = scene.machinery.add_attached_body();
    // Pairs the hook's model with its body, so the world steps below have a complete record to
    // work on.
    attached->target = crane->hook_model;
    attached->body = crane->hook_body;
    attached->offset = {0.0f, 0.1f, 0.0f};
    attached->half_height = 0.1f;
    for (int step = 0; step < 3; ++step)
        scene.update(context(), &app_data, true);
    // A record may lose its body while it stays in the list, and the next world step has to cope
    // with that.
    attached->body = nullptr;
    scene.update(context(), &app_data, true);
    scene.clear(context());
    // Clearing also removes the load hinge that this test added itself. TearDown then clears the
    // empty scene once more.
    EXPECT_EQ(0, scene.physics.world->getNumConstraints());
}
