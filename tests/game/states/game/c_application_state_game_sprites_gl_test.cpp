// The 35 character sprite sets the game state loads at enter, and the sets
// each character type is drawn with.
#include "tests/game/states/game/c_application_state_game_fixture.h"

#include "game/states/game/c_application_state_game_tex.h"

#include "tests/engine/model/mm_model_files_fixture.h"
#include "engine/model/mm_model_node.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

using c_application_state_game_sprites_test = c_application_state_game_fixture;

// Checks the sprite sets at three points: how each file is read, which sets a character type
// picks, and whether the real content is complete. The table of rows below is the shared
// reference. A row's position is the index of its set in the state's sprite_sets, and
// sprite_views_of returns such indices too, so reordering rows breaks both the loading checks and
// the meaning of the type table.
struct sprite_set_row {
    const char* file;
    float scale;
    float offset;
};

// Three views per character; Vimsel smaller and lower; no back view of the
// factory worker.
const sprite_set_row SETS[] = {
    {"characters/lirenne/side0.xml", 0.0026f, 1.0f},     {"characters/lirenne/quarter0.xml", 0.0026f, 0.94f},
    {"characters/lirenne/back0.xml", 0.0026f, 0.96f},    {"characters/brask/side0.xml", 0.0026f, 1.0f},
    {"characters/brask/quarter0.xml", 0.0026f, 0.94f},   {"characters/brask/back0.xml", 0.0026f, 0.96f},
    {"characters/police/side0.xml", 0.0026f, 1.0f},      {"characters/police/quarter0.xml", 0.0026f, 0.94f},
    {"characters/police/back0.xml", 0.0026f, 0.96f},     {"characters/police02/side0.xml", 0.0026f, 1.0f},
    {"characters/police02/quarter0.xml", 0.0026f, 0.94f}, {"characters/police02/back0.xml", 0.0026f, 0.96f},
    {"characters/police03/side0.xml", 0.0026f, 1.0f},    {"characters/police03/quarter0.xml", 0.0026f, 0.94f},
    {"characters/police03/back0.xml", 0.0026f, 0.96f},   {"characters/tunnick/side0.xml", 0.0026f, 1.0f},
    {"characters/tunnick/quarter0.xml", 0.0026f, 0.94f}, {"characters/tunnick/back0.xml", 0.0026f, 0.96f},
    {"characters/tobel/side0.xml", 0.0026f, 1.0f},       {"characters/tobel/quarter0.xml", 0.0026f, 0.94f},
    {"characters/tobel/back0.xml", 0.0026f, 0.96f},      {"characters/kovrin/side0.xml", 0.0026f, 1.0f},
    {"characters/kovrin/quarter0.xml", 0.0026f, 0.94f},  {"characters/kovrin/back0.xml", 0.0026f, 0.96f},
    {"characters/vimsel/side0.xml", 0.0021f, 0.8f},      {"characters/vimsel/quarter0.xml", 0.0021f, 0.74f},
    {"characters/vimsel/back0.xml", 0.0021f, 0.76f},     {"characters/bellhop/side0.xml", 0.0026f, 1.0f},
    {"characters/bellhop/quarter0.xml", 0.0026f, 0.94f}, {"characters/bellhop/back0.xml", 0.0026f, 0.96f},
    {"characters/oszlan/side0.xml", 0.0026f, 1.0f},      {"characters/oszlan/quarter0.xml", 0.0026f, 0.94f},
    {"characters/oszlan/back0.xml", 0.0026f, 0.96f},     {"characters/ftyworker01/side0.xml", 0.0026f, 1.0f},
    {"characters/ftyworker01/quarter0.xml", 0.0026f, 0.94f},
};
// The loops below run to SPRITE_SET_COUNT while indexing SETS, so a missing row stops the build
// instead of reading past the table.
static_assert(sizeof(SETS) / sizeof(SETS[0]) == c_application_state_game::SPRITE_SET_COUNT, "35 sets");

} // namespace

// The node position shows the scale, while offset and mirroring are read from the model's own
// fields.
TEST_F(c_application_state_game_sprites_test, every_set_is_read_from_its_file_at_its_scale_offset_and_mirrored)
{
    if (!window)
        GTEST_SKIP() << "no GL context";
    // The run folder's figures make way for one node at (100, 200) in every
    // file, so that each set shows the scale it was read at.
    ASSERT_EQ(0, unlink("data/rom/characters"));
    using namespace mm_model_files;
    const std::string model = list_xml("nodes", node_xml("root", 65535, "-1", {}, {100.0f, 200.0f, 0.0f, 0.0f}));
    // The files have to be in place before enter, which reads them.
    for (const sprite_set_row& set : SETS)
        write_level(set.file, "<?xml version=\"1.0\"?>\n" + model);

    enter(new c_application_state_game);
    for (int i = 0; i < c_application_state_game::SPRITE_SET_COUNT; ++i) {
        SCOPED_TRACE(SETS[i].file);
        const mm_model& sprites = state->sprite_sets[i];
        // Asserted, because nodes[0] is read next; SCOPED_TRACE adds the file's name to a failure.
        ASSERT_EQ(1u, sprites.nodes.count());
        EXPECT_FLOAT_EQ(100.0f * SETS[i].scale, sprites.nodes[0]->transform.position.x);
        // At scale 0.0026 the node lands at (0.26, 0.52), at Vimsel's 0.0021 at (0.21, 0.42). The
        // offset stays out of the node's position: 0.52 here, not 1.52.
        EXPECT_FLOAT_EQ(200.0f * SETS[i].scale, sprites.nodes[0]->transform.position.y);
        EXPECT_EQ(0.0f, sprites.offset.x);
        EXPECT_FLOAT_EQ(SETS[i].offset, sprites.offset.y);
        EXPECT_EQ(0.0f, sprites.offset.z);
        EXPECT_TRUE(sprites.flip);
    }
}

// The numbers are rows of SETS: type 1 gives 0, 1, 2, the Lirenne files. Types 0, 10 and 13 share
// the police set, and -1 falls back to it as well. Type 12 has two views of its own, 33 and 34,
// and borrows 23, the Kovrin back view.
TEST_F(c_application_state_game_sprites_test, each_character_type_is_drawn_with_its_three_views)
{
    const struct {
        int32_t type;
        int side, quarter, back;
    } rows[] = {
        {0, 6, 7, 8},    {1, 0, 1, 2},    {2, 3, 4, 5},       {3, 15, 16, 17},  {4, 18, 19, 20},
        {5, 27, 28, 29}, {6, 21, 22, 23}, {7, 12, 13, 14},    {8, 9, 10, 11},   {9, 24, 25, 26},
        {10, 6, 7, 8},   {11, 21, 22, 23}, {12, 33, 34, 23}, {13, 6, 7, 8},    {-1, 6, 7, 8},
    };
    for (const auto& row : rows) {
        // Called on the class, so the mapping is checked without entering a state or needing a
        // window.
        const c_application_state_game::sprite_views views = c_application_state_game::sprite_views_of(row.type);
        EXPECT_EQ(row.side, views.side) << row.type;
        EXPECT_EQ(row.quarter, views.quarter) << row.type;
        EXPECT_EQ(row.back, views.back) << row.type;
    }
}

TEST_F(c_application_state_game_sprites_test, entering_the_test_level_finds_every_icon_portrait_and_sprite_set)
{
    if (!window)
        GTEST_SKIP() << "no GL context";
    // Textures report a missing file when the queue loads them, after enter.
    testing::internal::CaptureStdout();
    // The capture has to be running before enter and last until load_queued returns, as messages
    // can come from both.
    state.reset(new c_application_state_game_tex);
    state->enter(context(), &app_data);
    load_queued();
    printed = testing::internal::GetCapturedStdout();
    // Looks for the folder names anywhere in the output, so a message about other content does not
    // fail this test.
    for (const char* folder : {"icons/", "characters/"})
        EXPECT_EQ(std::string::npos, printed.find(folder)) << printed;
    // Silence alone would not show that the models were read, so each set must also hold at least
    // one node. EXPECT lets the loop go on and name every empty set in one run.
    for (int i = 0; i < c_application_state_game::SPRITE_SET_COUNT; ++i)
        EXPECT_NE(0u, state->sprite_sets[i].nodes.count()) << SETS[i].file;
}
