/*
 * Checks how the character visual picks one of three views for a state, plays and layers its
 * clips, and hands on the muzzle and beam transforms. Most tests write fixture model files, load
 * them into the side, quarter and back models and bind the visual to them; then they set the
 * visual's public fields, call prepare_draw and read node states, world transforms or the draw
 * list. The order matters: files are written before loading, models are loaded before binding, and
 * a muzzle is read only after a prepare, because it comes from the pose that prepare left.
 * Expected numbers come from the keys the fixture writes, so a changed key there shifts the values
 * here.
 */
#include "tests/game/world/c_scene_character_files_fixture.h"
#include "game/world/c_scene_character_visual.h"
#include "engine/model/mm_anim_graph.h"
#include "engine/model/mm_model.h"
#include "tests/engine/app/mm_unit_context_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace c_scene_character_files;

namespace {

// Bound for values read from a key or blended between two. The level aim checks use 1e-4 instead,
// because one phase step of the aim clip is 2 / 65534, about 3e-5, which already exceeds this.
const float EPS = 1e-5f;

// Holds one set of models and one visual for a whole test. Table tests call bind again for each
// case, so the same models are reloaded and rebound, and any visual field a case depends on has to
// be set again in that case.
class c_scene_character_visual_test : public ::testing::Test {
protected:
    // Writes the three views of folder (any text may be replaced or left
    // out), loads them and binds the visual; returns what was printed.
    std::string bind(const std::string& folder, const character_options& options = {}, bool back_flip = false,
                     const char* quarter_text = nullptr, bool write_quarter = true)
    {
        for (character_view v : {SIDE, QUARTER, BACK}) {
            if (v == QUARTER && !write_quarter)
                continue;
            // A non-null quarter_text replaces the generated quarter view only; the side and back
            // views still follow the options.
            const std::string text = v == QUARTER && quarter_text ? std::string(quarter_text) : view_xml(v, options);
            mm_unit_context::write_content(view_path(folder, v), text);
        }
        // Capturing starts before the loads so that messages from both loading and binding end up
        // in the returned text. Google Test allows one stdout capture at a time, so this has to be
        // closed before a test starts another.
        testing::internal::CaptureStdout();
        side_model.load(&context, view_path(folder, SIDE).c_str(), 1.0f, {}, false);
        quarter_model.load(&context, view_path(folder, QUARTER).c_str(), 1.0f, {}, false);
        // back_flip reaches the back model alone; the side and quarter models load with the flag
        // off in every case.
        back_model.load(&context, view_path(folder, BACK).c_str(), 1.0f, {}, back_flip);
        visual.bind_animations(&side_model, &quarter_model, &back_model);
        return testing::internal::GetCapturedStdout();
    }

    // Changes only the state and then poses the figure. Held item, phases, aim and wind keep what
    // the test or an earlier call left in the visual.
    void prepare(int32_t state, bool facing, mm_vec3 position = {})
    {
        visual.anim_state = state;
        visual.prepare_draw(&context, facing, position);
    }

    // The index is a NODE_ constant, which works because node states follow the file order of the
    // nodes. NODE_MUZZLE must not be used with the back view, whose nodes end at NODE_BEAM.
    static mm_model_node_instance* node(mm_model_instance& instance, int index)
    {
        return instance.node_states[uint32_t(index)];
    }

    // True when every draw list entry is a node state of instance.
    bool list_from(const mm_model_instance& instance) const
    {
        // Entries are matched by pointer, so an equal node of another view does not count. An
        // empty list passes, which is why the caller checks the count as well.
        for (uint32_t i = 0; i < visual.draw_list.count(); ++i) {
            bool found = false;
            for (uint32_t s = 0; s < instance.node_states.count(); ++s)
                found = found || instance.node_states[s] == visual.draw_list[i].value;
            if (!found)
                return false;
        }
        return true;
    }

    // Must stay ahead of context, which is bound to a member of it. The models likewise stand
    // before the visual: members are destroyed in reverse order, so the visual goes while the
    // models it was bound to still exist.
    mm_unit_context unit;
    mm_context& context = unit.context;
    mm_model side_model;
    mm_model quarter_model;
    mm_model back_model;
    c_scene_character_visual visual;
};

} // namespace

TEST_F(c_scene_character_visual_test, a_full_set_binds_without_a_missing_clip_and_starts_the_pistol_blank)
{
    // An absent clip prints an error line, so empty output means that every lookup found its clip.
    EXPECT_EQ("", bind("full"));
    EXPECT_NE(nullptr, visual.side_beam);
    EXPECT_NE(nullptr, visual.quarter_beam);
    EXPECT_NE(nullptr, visual.back_torch);
    EXPECT_NE(nullptr, visual.side_muzzle);
    EXPECT_NE(nullptr, visual.quarter_muzzle);
    // The files give both the hand and the holster the pistol graphic, and no prepare has run yet,
    // so a blank here shows that the swap is already done once binding ends.
    EXPECT_EQ(visual.side_blank, node(visual.side, NODE_HAND)->graphic);
    EXPECT_EQ(visual.side_blank, node(visual.side, NODE_HOLSTER)->graphic);
    EXPECT_EQ(visual.quarter_blank, node(visual.quarter, NODE_HAND)->graphic);
    EXPECT_EQ(visual.quarter_blank, node(visual.quarter, NODE_HOLSTER)->graphic);
    EXPECT_EQ(side_model.graphics[GRAPHIC_PISTOL], visual.side_pistol);
    EXPECT_EQ(quarter_model.graphics[GRAPHIC_PISTOL], visual.quarter_pistol);
    // The back view has no pistol parts: its holster keeps its own graphic.
    EXPECT_EQ(back_model.graphics[GRAPHIC_PISTOL], node(visual.back, NODE_HOLSTER)->graphic);
}

TEST_F(c_scene_character_visual_test, each_state_shows_its_view_and_plays_its_base_clip)
{
    bind("full");
    const struct {
        int32_t state;
        int32_t idle_variant;
        character_view view;
        const char* clip; // null: no base clip is set
    } cases[] = {
        {0, 0, QUARTER, "idle_01"},
        {0, 1, QUARTER, "idle_02"},
        {0, 2, QUARTER, "idle_03"},
        {0, 3, QUARTER, nullptr},
        {1, 0, SIDE, "walk"},
        {2, 0, SIDE, "run"},
        {3, 0, SIDE, "walk_crouched"},
        {4, 0, SIDE, "run_crouched"},
        {5, 0, SIDE, "stairs_down"},
        {6, 0, SIDE, "stairs_up"},
        {7, 0, SIDE, "run_DownStairQuick"},
        {8, 0, SIDE, "run_UpstairsQuick"},
        {9, 0, BACK, "ladder"},
        {10, 0, BACK, "ladder_top"},
        {11, 0, QUARTER, "cover_idle01"},
        {12, 0, QUARTER, "cover_idle02"},
        {13, 0, QUARTER, "death"},
        {14, 0, QUARTER, "choke"},
        {15, 0, QUARTER, "struggle"},
        {16, 0, QUARTER, nullptr},
        {-1, 0, QUARTER, nullptr},
    };
    // Indexed by character_view, so the order must stay side, quarter, back. The cast to
    // c_scene_character_view further down relies on the same order.
    mm_model_instance* instances[] = {&visual.side, &visual.quarter, &visual.back};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " variant " << c.idle_variant);
        mm_model_instance& instance = *instances[c.view];
        // A value no clip can produce, since the legs marks run from 0.01 to 0.22. If it survives
        // the prepare, nothing wrote the legs; if a clip played, its mark has replaced it.
        node(instance, NODE_LEGS)->position.x = 7.0f;
        visual.idle_variant = c.idle_variant;
        // Base clips lift the legs from 0 at frame 0 to 0.1 at frame 1000, so frame 500 gives
        // 0.05. A clip that was set but not advanced would give 0.
        visual.phase = 500;
        prepare(c.state, true);
        EXPECT_EQ(c_scene_character_view(c.view), visual.view());
        EXPECT_EQ(&instance, &visual.view_instance());
        // The list counts nodes, not graphics: root and beam have no graphic and are still in it.
        // The back view has no muzzle node, hence 7 instead of 8.
        EXPECT_EQ(8u - (c.view == BACK ? 1u : 0u), visual.draw_list.count());
        EXPECT_TRUE(list_from(instance));
        const mm_vec3& legs = node(instance, NODE_LEGS)->position;
        if (c.clip) {
            EXPECT_NEAR(legs_mark(c.view, c.clip), legs.x, EPS);
            EXPECT_NEAR(0.05f, legs.y, EPS) << "halfway between the clip's keys";
        } else {
            EXPECT_EQ(7.0f, legs.x) << "the pose stays as last set";
        }
    }
}

TEST_F(c_scene_character_visual_test, the_facing_mirrors_except_from_the_back_and_a_model_flag_inverts_it)
{
    const struct {
        const char* name;
        int32_t state;
        bool facing;
        bool back_flip;
        bool mirrored;
    } cases[] = {
        {"side facing +x", 1, true, false, true},
        {"side facing -x", 1, false, false, false},
        {"quarter facing +x", 0, true, false, true},
        {"ladder facing +x", 9, true, false, false},
        {"ladder top facing -x", 10, false, false, false},
        {"flagged ladder facing +x", 9, true, true, true},
        {"flagged ladder facing -x", 9, false, true, true},
        // The flag belongs to the back model alone.
        {"side beside a flagged back", 1, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bind(c.back_flip ? "flagged" : "plain", {}, c.back_flip);
        prepare(c.state, c.facing, {2, 0, 0});
        const mm_model_node_instance* arm = node(visual.view_instance(), NODE_ARM);
        // The mirror sits in the root's rotation, so it carries to every child. With the figure at
        // x 2 and the arm 0.2 from the root, the arm lands at 2 + 0.2 = 2.2, or at 2 - 0.2 = 1.8
        // when mirrored.
        EXPECT_EQ(c.mirrored ? -1.0f : 1.0f, visual.view_instance().root->world.rotation.rows[0].x);
        EXPECT_NEAR(c.mirrored ? 1.8f : 2.2f, arm->world.position.x, EPS);
    }
}

TEST_F(c_scene_character_visual_test, the_torch_arm_is_added_where_the_model_has_it)
{
    const struct {
        const char* name;
        bool torch_aim;
        int32_t state;
        int32_t held_item;
        float arm_angle;
    } cases[] = {
        {"idle", true, 0, 0, 0.5f},
        {"walking", true, 1, 0, 0.5f},
        {"in cover", true, 11, 0, 0.0f},
        {"on a ladder", true, 9, 0, 0.0f},
        {"idle without the clip", false, 0, 0, 0.0f},
        {"walking without the clip", false, 1, 0, 0.0f},
        {"pistol instead", true, 1, 1, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        character_options options;
        options.torch_aim = c.torch_aim;
        const std::string printed = bind(c.torch_aim ? "torch" : "no_torch", options);
        if (!c.torch_aim) {
            // The line appears twice because the side and the quarter view each look the clip up.
            // The back view adds none, although its file never has the clip.
            EXPECT_EQ("mm_anim: error missing animation \"torch_aim\"\n"
                      "mm_anim: error missing animation \"torch_aim\"\n",
                      printed);
        }
        visual.held_item = c.held_item;
        // With a pistol held and fully drawn the aim clip sets the arm, and aim 0 is its first
        // key, -1. Were the torch arm still added, the last case would read -0.5. The cases
        // without a held item ignore both fields.
        visual.draw_phase = c_scene_character_visual::DRAW_PHASE_DONE;
        visual.aim = 0;
        prepare(c.state, true);
        EXPECT_NEAR(c.arm_angle, node(visual.view_instance(), NODE_ARM)->angle, EPS);
        EXPECT_EQ(c.state == 9 ? 7u : 8u, visual.draw_list.count());
    }
}

TEST_F(c_scene_character_visual_test, the_figure_sways_only_with_all_four_wind_clips)
{
    // An unmirrored figure expects -0.02 and a mirrored one 0.02; as mirroring negates x, both
    // lean the same way in the world. Half weight still expects the full 0.02, while 0.01 counts
    // as calm.
    const struct {
        const char* name;
        bool all_wind;
        float weight;
        int32_t state;
        bool facing;
        float body_x;
    } cases[] = {
        {"quarter, unmirrored", true, 1.0f, 0, false, -0.02f},
        {"quarter, mirrored", true, 1.0f, 0, true, 0.02f},
        {"side, mirrored", true, 0.5f, 1, true, 0.02f},
        {"back", true, 1.0f, 9, true, 0.0f},
        {"calm", true, 0.01f, 0, false, 0.0f},
        {"one clip missing, quarter", false, 1.0f, 0, true, 0.0f},
        {"one clip missing, side", false, 1.0f, 1, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        character_options options;
        // Only the side's wind_right is left out. The quarter view keeps both of its wind clips
        // and must stand still all the same, so that the sway does not come and go as the view
        // changes.
        options.side_wind_right = c.all_wind;
        bind(c.all_wind ? "windy" : "half_windy", options);
        visual.wind_weight = c.weight;
        // The wind clip adds to the body's x, so the pose has to be set afresh on each prepare. If
        // the offset were kept, three steps would reach 0.06 instead of 0.02.
        for (int step = 0; step < 3; ++step) {
            prepare(c.state, c.facing);
            EXPECT_NEAR(c.body_x, node(visual.view_instance(), NODE_BODY)->position.x, EPS) << "step " << step;
        }
    }
}

TEST_F(c_scene_character_visual_test, a_half_drawn_pistol_takes_the_quarter_figure_and_only_the_side_arm)
{
    bind("armed");
    visual.held_item = 1;
    // Half of the draw clip's 60000 frames, so the arm is at 1.2 / 2 = 0.6. It is also the very
    // frame of the key that moves the pistol from holster to hand.
    visual.draw_phase = 30000;
    visual.phase = 500;

    prepare(0, true);
    const mm_model_instance& quarter = visual.quarter;
    EXPECT_NEAR(0.5f, quarter.node_states[NODE_LEGS]->position.x, EPS) << "the draw clip's own pose";
    // The idle clip would lift the legs to 0.05 at phase 500, so 0 shows that the draw clip has
    // replaced it on the whole figure.
    EXPECT_NEAR(0.0f, quarter.node_states[NODE_LEGS]->position.y, EPS);
    EXPECT_NEAR(0.6f, quarter.node_states[NODE_ARM]->angle, EPS);
    EXPECT_EQ(visual.quarter_pistol, quarter.node_states[NODE_HAND]->graphic);
    EXPECT_EQ(visual.quarter_blank, quarter.node_states[NODE_HOLSTER]->graphic);

    prepare(1, true);
    const mm_model_instance& side = visual.side;
    EXPECT_NEAR(legs_mark(SIDE, "walk"), side.node_states[NODE_LEGS]->position.x, EPS) << "the legs keep walking";
    EXPECT_NEAR(0.05f, side.node_states[NODE_LEGS]->position.y, EPS);
    // Exactly the draw clip's angle: the torch arm would have made it 1.1.
    EXPECT_NEAR(0.6f, side.node_states[NODE_ARM]->angle, EPS);
    EXPECT_EQ(visual.side_pistol, side.node_states[NODE_HAND]->graphic);

    // Fully out: the aim clips at the level aim.
    visual.draw_phase = c_scene_character_visual::DRAW_PHASE_DONE;
    prepare(1, true);
    EXPECT_NEAR(0.0f, side.node_states[NODE_ARM]->angle, 1e-4f);
    prepare(0, true);
    EXPECT_NEAR(0.0f, quarter.node_states[NODE_ARM]->angle, 1e-4f);
    EXPECT_NEAR(0.5f, quarter.node_states[NODE_LEGS]->position.x, EPS);

    // Dying, choking and struggling ignore the pistol.
    prepare(13, true);
    // Held item and draw phase are still set from above, yet the legs show the death mark, not the
    // pistol pose's 0.5, and the arm is back at its standing angle.
    EXPECT_NEAR(legs_mark(QUARTER, "death"), quarter.node_states[NODE_LEGS]->position.x, EPS);
    EXPECT_NEAR(0.0f, quarter.node_states[NODE_ARM]->angle, EPS);
}

TEST_F(c_scene_character_visual_test, a_side_model_without_the_draw_clip_still_draws_its_walk)
{
    character_options options;
    options.draw = false;
    // One line only, because the option drops the clip from the side view while the quarter view
    // still writes its pistol_draw.
    EXPECT_EQ("mm_anim: error missing animation \"draw\"\n", bind("no_draw", options));
    visual.held_item = 1;
    visual.phase = 500;
    // Covers a draw that has not begun, one halfway and the largest phase. In each the walk must
    // go on moving the legs, as the missing clip concerns the arm.
    for (uint16_t draw_phase : {0, 30000, 0xFFFF}) {
        visual.draw_phase = draw_phase;
        prepare(1, false);
        EXPECT_EQ(8u, visual.draw_list.count());
        EXPECT_NEAR(legs_mark(SIDE, "walk"), visual.side.node_states[NODE_LEGS]->position.x, EPS);
    }
}

TEST_F(c_scene_character_visual_test, the_muzzle_comes_from_the_side_or_quarter_view_and_mirrors_facing_minus_x)
{
    bind("muzzle");
    mm_transform given;
    // The 2 and 3 are recognisable and not zero, so a sign change shows as -2 and -3, and a
    // transform that was left alone can be told from one taken from a node.
    given.rotation.rows[1] = {0.0f, 2.0f, 0.0f};
    given.rotation.rows[2] = {0.0f, 0.0f, 3.0f};
    given.position = {9, 9, 9};
    const struct {
        int32_t state;
        bool facing;
    } cases[] = {{9, true}, {9, false}, {10, false}, {1, true}, {1, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " facing " << c.facing);
        prepare(c.state, c.facing, {1, 2, 3});
        mm_transform expected = given;
        // The ladder states show the back view, which has no muzzle node, so the caller's own
        // transform stays as the starting point. The sign change for facing -x applies to it as
        // well.
        if (c.state != 9 && c.state != 10)
            expected = node(visual.view_instance(), NODE_MUZZLE)->world;
        if (!c.facing) {
            expected.rotation.rows[1].y = -expected.rotation.rows[1].y;
            expected.rotation.rows[2].z = -expected.rotation.rows[2].z;
        }
        mm_transform t = given;
        visual.get_muzzle_transform(&t, c.facing);
        // Compared exactly, since the values are only copied or negated and no rounding can come
        // in.
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(expected.rotation.rows[r].x, t.rotation.rows[r].x);
            EXPECT_EQ(expected.rotation.rows[r].y, t.rotation.rows[r].y);
            EXPECT_EQ(expected.rotation.rows[r].z, t.rotation.rows[r].z);
        }
        EXPECT_EQ(expected.position.x, t.position.x);
        EXPECT_EQ(expected.position.y, t.position.y);
    }
    // The side muzzle, unmirrored: character (1, 2, 3) + arm (0.2, 1.5), then
    // along the arm turned 0.5 by the torch arm: hand 0.4 + muzzle (0.3, 0.1).
    prepare(1, false, {1, 2, 3});
    mm_transform t;
    visual.get_muzzle_transform(&t, true);
    // Hand and muzzle lie at (0.7, 0.1) in the arm's frame. Turned by 0.5 and added to the arm at
    // (1.2, 3.5), this gives about (1.766, 3.923).
    EXPECT_NEAR(1.2f + 0.7f * cosf(0.5f) - 0.1f * sinf(0.5f), t.position.x, EPS);
    EXPECT_NEAR(3.5f + 0.7f * sinf(0.5f) + 0.1f * cosf(0.5f), t.position.y, EPS);
}

TEST_F(c_scene_character_visual_test, the_beam_is_the_attachment_node_turned_a_quarter_about_y)
{
    // Every view: a root and its attachment node, unturned.
    const auto attachment_view = [](const char* name) {
        return list_xml("nodes", node_xml("root", 65535, "-1", {1}, {0, 0, 0, 0}) +
                                     node_xml(name, 65535, "0", {}, {0.5f, 0.25f, 0, 0}));
    };
    mm_unit_context::write_content("beam/side0.xml", attachment_view("beam"));
    mm_unit_context::write_content("beam/back0.xml", attachment_view("torch"));
    testing::internal::CaptureStdout();
    side_model.load(&context, "beam/side0.xml", 1.0f, {}, false);
    // The quarter view loads the side file because both look for a node named "beam". The files
    // hold no clips, so the captured output is dropped.
    quarter_model.load(&context, "beam/side0.xml", 1.0f, {}, false);
    back_model.load(&context, "beam/back0.xml", 1.0f, {}, false);
    visual.bind_animations(&side_model, &quarter_model, &back_model);
    testing::internal::GetCapturedStdout();

    const mm_mat3 turn = mm_mat3_rotation_y(1.5707964f);
    for (int32_t state : {1, 0, 9}) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        // Reset so that each state has to write the beam itself; otherwise a view that skipped it
        // would pass on the result of the state before.
        visual.beam_transform = mm_transform();
        prepare(state, false, {1, 2, 3});
        for (int r = 0; r < 3; ++r) {
            EXPECT_NEAR(turn.rows[r].x, visual.beam_transform.rotation.rows[r].x, EPS);
            EXPECT_NEAR(turn.rows[r].y, visual.beam_transform.rotation.rows[r].y, EPS);
            EXPECT_NEAR(turn.rows[r].z, visual.beam_transform.rotation.rows[r].z, EPS);
        }
        EXPECT_NEAR(1.5f, visual.beam_transform.position.x, EPS);
        EXPECT_NEAR(2.25f, visual.beam_transform.position.y, EPS);
        EXPECT_NEAR(3.0f, visual.beam_transform.position.z, EPS);
    }

    // A turned node: row 0 becomes row 0 cos 90 - row 2 sin 90, row 2 row 0 sin 90 + row 2 cos 90.
    visual.side.node_states[1]->angle = 1.5707964f;
    prepare(1, false);
    const mm_mat3& node_rows = visual.side.node_states[1]->world.rotation;
    const mm_mat3& beam = visual.beam_transform.rotation;
    EXPECT_NEAR(-node_rows.rows[2].x, beam.rows[0].x, EPS);
    EXPECT_NEAR(-node_rows.rows[2].z, beam.rows[0].z, EPS);
    EXPECT_NEAR(node_rows.rows[1].x, beam.rows[1].x, EPS);
    EXPECT_NEAR(node_rows.rows[1].y, beam.rows[1].y, EPS);
    EXPECT_NEAR(node_rows.rows[0].x, beam.rows[2].x, EPS);
    EXPECT_NEAR(node_rows.rows[0].y, beam.rows[2].y, EPS);
}

namespace {

std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, as it would match at every
    // step and the loop would never end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST_F(c_scene_character_visual_test, broken_view_files_bind_pose_and_draw_without_a_crash)
{
    const std::string quarter = view_xml(QUARTER);
    const struct {
        const char* name;
        bool quarter_written;
        std::string quarter_text;
        bool attachments_renamed;
    } cases[] = {
        {"quarter view missing", false, "", false},
        {"quarter view not XML", true, "this is no model\x01\xff", false},
        {"quarter view cut short", true, quarter.substr(0, quarter.size() / 2), false},
        {"quarter view empty", true, "", false},
        {"no beam, torch or muzzle nodes", true, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = replace_all(c.name, " ", "_");
        for (character_view v : {SIDE, BACK}) {
            std::string text = view_xml(v);
            // The quotes are part of the search, so only whole names match: "torch" is renamed
            // while the clip name "torch_aim" stays.
            if (c.attachments_renamed)
                text = replace_all(replace_all(replace_all(text, "\"beam\"", "\"lamp\""), "\"torch\"", "\"lamp\""),
                                   "\"pistol_muzzle\"", "\"barrel\"");
            mm_unit_context::write_content(view_path(folder, v), text);
        }
        std::string quarter_text = c.attachments_renamed
                                       ? replace_all(replace_all(quarter, "\"beam\"", "\"lamp\""), "\"pistol_muzzle\"",
                                                     "\"barrel\"")
                                       : c.quarter_text;
        if (c.quarter_written)
            mm_unit_context::write_content(view_path(folder, QUARTER), quarter_text);
        testing::internal::CaptureStdout();
        side_model.load(&context, view_path(folder, SIDE).c_str(), 1.0f, {}, false);
        quarter_model.load(&context, view_path(folder, QUARTER).c_str(), 1.0f, {}, false);
        back_model.load(&context, view_path(folder, BACK).c_str(), 1.0f, {}, false);
        // A new visual for each case, gone before the next case reloads the models, so no fields
        // or lookups carry over.
        c_scene_character_visual fresh;
        fresh.bind_animations(&side_model, &quarter_model, &back_model);
        testing::internal::GetCapturedStdout();
        const bool quarter_loaded = quarter_model.root != nullptr;
        // Only the renamed case has a usable quarter file. It comes last, so in the four cases
        // before it quarter_model has never held a loaded tree.
        EXPECT_EQ(c.attachments_renamed, quarter_loaded);

        fresh.wind_weight = 1.0f;
        mm_transform given;
        given.position = {4, 5, 6};
        for (int32_t held = 0; held < 2; ++held) {
            fresh.held_item = held;
            for (uint16_t draw_phase : {0, 30000, 0xFFFF}) {
                fresh.draw_phase = draw_phase;
                for (int32_t state = -1; state <= 16; ++state) {
                    for (bool facing : {true, false}) {
                        fresh.anim_state = state;
                        // The sweep makes 2 x 3 x 18 x 2 = 216 prepares. Steps of 700 add up to
                        // 151200, so the phase wraps past 65535 more than once and the clips are
                        // also sampled far beyond their last key.
                        fresh.phase = uint16_t(fresh.phase + 700);
                        fresh.wind_phase = uint16_t(fresh.wind_phase + 512);
                        fresh.prepare_draw(&context, facing, {1, 2, 3});
                        // For a quarter view that did not load, the list has to be emptied, not
                        // left with the entries of the side or back view prepared before it.
                        const bool draws = fresh.view() != C_SCENE_CHARACTER_VIEW_QUARTER || quarter_loaded;
                        EXPECT_EQ(draws, fresh.draw_list.count() != 0) << "state " << state;
                        mm_transform t = given;
                        fresh.get_muzzle_transform(&t, true);
                        // Without a muzzle node the given position must come back unchanged. In
                        // the broken quarter cases only the side still has that node, so it alone
                        // is exempt.
                        if (c.attachments_renamed || fresh.view() != C_SCENE_CHARACTER_VIEW_SIDE) {
                            EXPECT_EQ(4.0f, t.position.x);
                        }
                    }
                }
            }
        }
        if (c.attachments_renamed) {
            // A beam written from a node would hold the cosine of 90 degrees here, about 0, so 1
            // means that no state in the sweep touched it.
            EXPECT_EQ(1.0f, fresh.beam_transform.rotation.rows[0].x) << "no attachment: the beam stays put";
        }
    }
}
