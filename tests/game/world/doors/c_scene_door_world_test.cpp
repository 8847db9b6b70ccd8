// Doors with the scene around them: their sounds through the recording
// engine, the shrouds they keep covered, and the editor's drawing.
#include "game/world/c_scene.h"
#include "game/world/doors/c_scene_door.h"
#include "tests/game/world/c_scene_level_fixture.h"
#include "game/world/c_scene_mesh_shroud.h"
#include "tests/game/world/c_world_fixture.h"
#include "tests/engine/app/draw_recorder_fixture.h"

#include <string>
#include <vector>

namespace {

// Runs real door code against a fake sound engine and reads back the calls it logged. The fake has
// to be in place before the sounds are loaded, and the log is emptied last, so a test starts with
// only its own actions to account for. Each action is then followed by played(), which drains the
// log again.
class c_scene_door_world_test : public c_world_test {
protected:
    void SetUp() override
    {
        c_world_test::SetUp();
        use_fake_sound_engine();
        audio.load_sounds(context());
        sound_log.take();
    }
    void TearDown() override { audio.destroy(context()); }

    // The one sound the last action played, or "" when it played none.
    std::string played()
    {
        // Log entries look like "play <path> ...". The path starts at 5 and ends before the next
        // space: in "play a.wav 0.8" that space is at 10, so 5 characters are taken. Other kinds
        // of call are skipped.
        std::string path;
        for (const std::string& call : sound_log.take()) {
            if (call.rfind("play ", 0) == 0) {
                EXPECT_EQ("", path) << "two sounds";
                path = call.substr(5, call.find(' ', 5) - 5);
            }
        }
        return path;
    }

    c_scene_audio audio;
};

// The middle of the text is free, so any numbered variant of a sound matches. The size test comes
// first because it keeps the suffix offset from wrapping below zero and stops the two ends from
// sharing characters: "abc" does not match "ab" with "bc". An empty text, meaning no sound, fails
// for the prefixes used here.
bool has_prefix_and_suffix(const std::string& text, const std::string& prefix, const std::string& suffix)
{
    return text.size() >= prefix.size() + suffix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

TEST_F(c_scene_door_world_test, each_pivot_plays_its_sound_at_the_door)
{
    struct {
        int32_t pivot;
        const char* open_prefix; // null: no sound
        const char* open_suffix;
        const char* close_suffix;
    } cases[] = {
        {0, "data/rom/audio/doors/jh_woodendoor0", "_open.wav", "_close.wav"},
        {1, "data/rom/audio/doors/jh_woodendoor0", "_open.wav", "_close.wav"},
        {2, "data/rom/audio/doors/jh_hatch", "_open.wav", "_close.wav"},
        {5, "data/rom/audio/doors/jh_hatch", "_open.wav", "_close.wav"},
        {-1, nullptr, nullptr, nullptr},
        {7, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pivot);
        c_scene_door_object door;
        door.pivot = c.pivot;
        door.transform.position = {2, 0, 0};
        // The result is the door's state after the call, not whether the call worked: true after
        // opening, false after closing.
        EXPECT_TRUE(door.set_open(context(), &audio, true, false));
        std::string open = played();
        EXPECT_FALSE(door.set_open(context(), &audio, false, false));
        std::string close = played();
        // A peek is expected to use the opening sound, hence the open suffix for it below.
        door.peek(context(), &audio);
        std::string peek = played();
        if (!c.open_prefix) {
            EXPECT_EQ("", open);
            EXPECT_EQ("", close);
            EXPECT_EQ("", peek);
            // A silent pivot has no sound of its own to measure, so the volume and pan checks must
            // be skipped.
            continue;
        }
        EXPECT_TRUE(has_prefix_and_suffix(open, c.open_prefix, c.open_suffix)) << open;
        EXPECT_TRUE(has_prefix_and_suffix(close, c.open_prefix, c.close_suffix)) << close;
        EXPECT_TRUE(has_prefix_and_suffix(peek, c.open_prefix, c.open_suffix)) << peek;
        // At (2, 0) from a listener at the origin, over a range of 10.
        const fake_sound_state* sound = sound_log.last_sound();
        // Volume falls off linearly: 1 - 2 / 10 = 0.8. The sound measured is the one from the
        // peek, the last to be played.
        EXPECT_FLOAT_EQ(0.8f, sound->volume);
        EXPECT_FLOAT_EQ(-0.1f, sound->pan);
    }
}

TEST_F(c_scene_door_world_test, a_shrouded_door_peeks_until_its_shroud_is_gone_and_then_opens_for_good)
{
    c_scene scene;
    c_scene_load_text(context(), &scene, "doors/scene.xml",
                      "<scene><paths><nodes>"
                      "<node><links><link target_id=\"1\" opposite_index=\"0\"/></links></node>"
                      "<node><links><link target_id=\"0\" opposite_index=\"0\"/></links>"
                      "<position x=\"2\" y=\"0\" z=\"0\"/></node>"
                      "</nodes></paths><doors><doors><door name=\"gate\" node_0=\"0\" node_1=\"1\">"
                      "<position 00=\"1\" 11=\"1\" 22=\"1\" x=\"1\" y=\"0\" z=\"0\"/></door></doors></doors></scene>");
    c_scene_door_object* door = scene.doors.doors[0];
    // The two nodes link to each other, one link per direction. Both are watched because the door
    // has to switch them together.
    c_scene_path_link& there = *scene.paths.nodes[0]->links[0];
    c_scene_path_link& back = *scene.paths.nodes[1]->links[0];
    door->update_path_links();
    c_scene_mesh_shroud near_room;
    c_scene_mesh_shroud far_room;
    // Only the second shroud is set here, so this also covers a door whose other shroud is null.
    door->shroud_1 = &far_room;
    EXPECT_TRUE(door->is_shrouded()) << "either shroud counts";

    // The last argument asks the door to respect its shrouds. With one still visible the request
    // turns into a peek: the sound plays and the countdown starts, but the door stays closed, the
    // link stays blocked and the shroud stays up.
    EXPECT_FALSE(door->set_open(context(), &audio, true, true));
    EXPECT_EQ(80u, door->peek_countdown);
    EXPECT_FALSE(door->is_open);
    EXPECT_FALSE(there.passable);
    EXPECT_TRUE(far_room.visible);
    EXPECT_NE("", played());

    door->shroud_0 = &near_room;
    // A shroud counts only while visible, so the near one alone keeps the door shrouded until it
    // is hidden too.
    far_room.visible = false;
    EXPECT_TRUE(door->is_shrouded());
    near_room.visible = false;
    EXPECT_FALSE(door->is_shrouded());
    // Both are shown again so that the forced opening below has something to hide.
    near_room.visible = true;
    far_room.visible = true;

    // Opened without asking: both shrouds go and both links open.
    EXPECT_TRUE(door->set_open(context(), &audio, true, false));
    EXPECT_FALSE(near_room.visible);
    EXPECT_FALSE(far_room.visible);
    EXPECT_TRUE(there.passable);
    EXPECT_TRUE(back.passable);
    EXPECT_FALSE(door->set_open(context(), &audio, false, true));
    EXPECT_FALSE(near_room.visible) << "a shroud once hidden stays hidden";
    EXPECT_FALSE(there.passable);
    // The same arguments gave a peek earlier. They open the door now because the forced opening
    // hid both shrouds.
    EXPECT_TRUE(door->set_open(context(), &audio, true, true)) << "nothing left to peek at";
    EXPECT_TRUE(back.passable);
}

TEST_F(c_scene_door_world_test, the_editor_draws_each_door_with_its_nodes_and_shrouds)
{
    draw_recorder recorder;
    // Editor lines are drawn through the current camera, so the recorder's camera must be set
    // before drawing.
    unit.context.current_camera = &recorder.camera;
    c_scene scene;
    // Door "a" has two real nodes and a shroud position. Door "b" names nodes -1 and 7, neither of
    // which exists, so no node lines may be drawn for it.
    c_scene_load_text(context(), &scene, "doors/scene.xml",
                      "<scene><paths><nodes><node><position x=\"0\" y=\"0\" z=\"0\"/></node>"
                      "<node><position x=\"2\" y=\"0\" z=\"0\"/></node></nodes></paths>"
                      "<doors><doors><door name=\"a\" node_0=\"0\" node_1=\"1\" is_shroud_1=\"true\">"
                      "<position x=\"1\" y=\"5\" z=\"0\"/><shroud_pos_1 x=\"1\" y=\"5\" z=\"4\"/></door>"
                      "<door name=\"b\" node_0=\"-1\" node_1=\"7\"><position x=\"9\" y=\"5\" z=\"0\"/></door>"
                      "</doors></doors></scene>");
    scene.doors.draw_editor(context(), scene.doors.doors[1]);
    const uint32_t grey = 0xff808080, white = 0xffffffff;
    // Door "a" gives seven lines: three for the cross, one down, two to its nodes and one to its
    // shroud. Door "b" gives four, its cross white because it is the door passed to draw_editor().
    const std::vector<uint32_t> colours = {grey,       grey,       grey,       0xaaffaaff, 0xaa8888ff, 0xaa8888ff,
                                           0xaaff00ff, white,      white,      white,      0xaaffaaff};
    // The loop below indexes the recorded lines by this count, so a mismatch has to end the test
    // here.
    ASSERT_EQ(colours.size(), recorder.lines.size());
    for (size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(colours[i], recorder.lines[i].colour) << i;
    // The door stands at x = 1 and the cross reaches 1 to either side, so its first line runs from
    // 0 to 2.
    EXPECT_FLOAT_EQ(0.0f, recorder.lines[0].from.x) << "a 2-unit cross";
    EXPECT_FLOAT_EQ(2.0f, recorder.lines[0].to.x);
    EXPECT_FLOAT_EQ(2.0f, recorder.lines[3].to.y) << "3 units down";
    EXPECT_FLOAT_EQ(2.0f, recorder.lines[5].to.x) << "to the second node";
    EXPECT_FLOAT_EQ(4.0f, recorder.lines[6].to.z) << "to the shroud position";
}
