// Dialogue playback on the test level with a small script of its own:
// speakers and portraits, typing and Next, replies and jumps, the end, and
// the voice lines.
#include "tests/game/states/game/c_application_state_game_fixture.h"

#include "game/records/c_dialogue_script.h"
#include "game/ui/c_ui_element_vidi_printer.h"
#include "tests/engine/audio/fake_sound_engine_fixture.h"
#include "tests/game/states/game/c_application_state_game_events_fixture.h"
#include "engine/gpu/mm_render_buffer.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Lines: speaker, text, voice, portrait, r1, r2, r3, jump.
const char* const SCRIPT =
    "<script><sequences>\n"
    "<sequence name=\"faces\"><messages>\n"
    "  <message character_name=\"narrator\" dialogue=\"LOC_T0\" audio=\"\" portrait=\"0\" r1=\"-1\" r2=\"-1\" "
    "r3=\"-1\" jump=\"-1\"/>\n"
    "  <message character_name=\"LOC_WHO\" dialogue=\"LOC_T1\" audio=\"\" portrait=\"1\" r1=\"-1\" r2=\"-1\" "
    "r3=\"-1\" jump=\"-1\"/>\n"
    "  <message character_name=\"LOC_WHO\" dialogue=\"LOC_T2\" audio=\"\" portrait=\"14\" r1=\"-1\" r2=\"-1\" "
    "r3=\"-1\" jump=\"-1\"/>\n"
    "</messages></sequence>\n"
    "<sequence name=\"talk\"><messages>\n"
    "  <message character_name=\"LOC_WHO\" dialogue=\"LOC_Q2\" audio=\"a.wav\" portrait=\"0\" r1=\"1\" r2=\"2\" "
    "r3=\"-1\" jump=\"-1\"/>\n"
    "  <message character_name=\"LOC_WHO\" dialogue=\"LOC_R1\" audio=\"\" portrait=\"0\" r1=\"-1\" r2=\"-1\" "
    "r3=\"-1\" jump=\"-1\"/>\n"
    "  <message character_name=\"LOC_WHO\" dialogue=\"LOC_R2\" audio=\"b.wav\" portrait=\"0\" r1=\"-1\" r2=\"-1\" "
    "r3=\"-1\" jump=\"-1\"/>\n"
    "  <message character_name=\"LOC_WHO\" dialogue=\"LOC_Q3\" audio=\"\" portrait=\"0\" r1=\"4\" r2=\"5\" "
    "r3=\"6\" jump=\"-1\"/>\n"
    "  <message character_name=\"LOC_WHO\" dialogue=\"LOC_S1\" audio=\"\" portrait=\"0\" r1=\"-1\" r2=\"-1\" "
    "r3=\"-1\" jump=\"7\"/>\n"
    "  <message character_name=\"LOC_WHO\" dialogue=\"LOC_S2\" audio=\"\" portrait=\"0\" r1=\"-1\" r2=\"-1\" "
    "r3=\"-1\" jump=\"-1\"/>\n"
    "  <message character_name=\"LOC_WHO\" dialogue=\"LOC_S3\" audio=\"\" portrait=\"0\" r1=\"-1\" r2=\"-1\" "
    "r3=\"-1\" jump=\"-1\"/>\n"
    "  <message character_name=\"LOC_WHO\" dialogue=\"LOC_LAST\" audio=\"\" portrait=\"0\" r1=\"-1\" r2=\"-1\" "
    "r3=\"-1\" jump=\"-1\"/>\n"
    "</messages></sequence>\n"
    "</sequences></script>\n";

// Loads the test script next to the scene and records each finished sequence. The recorded
// pointers lead into script, so they are good only while this instance lives.
class dialogue_chapter : public c_application_state_game {
public:
    void load_level(mm_context* context, c_app_data*) override
    {
        scene.load(context, mm_string("tex/scene.xml"));
        script.load(context, mm_string("dialogue_test/script.xml"));
    }
    void setup_level(mm_context*, c_app_data*) override
    {
        c_scene_character_object* brask = scene.characters.find("Brask", true);
        brask->playable = true;
        party.add(brask);
        current_character = brask;
    }
    void on_dialogue_end(mm_context*, c_app_data*, c_dialogue_sequence* ended) override { ends.push_back(ended); }

    c_dialogue_script script;
    std::vector<c_dialogue_sequence*> ends;
};

// Replaces the sound engine with a logging fake and writes the script before a test enters a
// chapter, as load_level reads that file during enter. The helpers drive start_dialogue and
// next_line and then run the printer to its end, so that the following Next advances the dialogue
// instead of only hurrying the text.
class c_application_state_game_dialogue : public c_application_state_game_fixture {
protected:
    void SetUp() override
    {
        c_application_state_game_fixture::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
        mm_sound_device& device = context()->sound_device;
        // The reference to the real engine is given up before its pointer is overwritten, or it
        // would leak.
        if (device.engine)
            device.engine->drop();
        // The fake writes into sound_log, which is a member of the fixture and so still exists
        // when TearDown destroys the context.
        device.engine = fake_sound_engine_create(&sound_log);
        write_level("dialogue_test/script.xml", SCRIPT);
        // Each key reads as itself, without a message.
        for (const char* key : {"LOC_T0", "LOC_T1", "LOC_T2", "LOC_WHO", "LOC_Q2", "LOC_R1", "LOC_R2", "LOC_Q3",
                                "LOC_S1", "LOC_S2", "LOC_S3", "LOC_LAST"})
            app_data.local_table.texts.insert(mm_string(key), mm_string(key));
    }

    void enter_chapter(int32_t chapter)
    {
        // Set before enter, so the state already sees the chapter number when it starts; the
        // portrait test depends on it.
        app_data.save_data.current_level = chapter;
        enter(new dialogue_chapter);
    }

    dialogue_chapter* chapter() { return static_cast<dialogue_chapter*>(state.get()); }
    c_dialogue_sequence* sequence(const char* name) { return chapter()->script.find_sequence(name); }

    void start(const char* name)
    {
        state->start_dialogue(context(), &app_data, sequence(name));
        type_out();
    }
    // Until the printer has typed everything.
    void type_out()
    {
        // The limit of 2000 updates keeps a printer that never finishes from hanging the test; the
        // checks that follow would then fail instead.
        for (int i = 0; i < 2000 && state->dialogue_printer->is_typing(); ++i)
            state->dialogue_printer->update(context(), 0);
    }
    void next()
    {
        state->next_line(context(), &app_data);
        type_out();
    }

    // Reads the first vertex only and packs red into the lowest byte and alpha into the highest.
    // Opaque grey of 0x55 in each channel thus reads 0xff555555, and a fully clear black reads 0.
    static uint32_t colour_of(const mm_ui_element_graphic* graphic)
    {
        const unsigned char* rgba = mm_vertex_attribute(graphic->quad.buffer->vertices, 0, MM_ATTRIBUTE_COLOR);
        return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
    }

    // The text the printer still has to type.
    std::string queued_text() const
    {
        // Each queue entry is followed by a bar, so a test can tell two entries from one: a name
        // and its words read "LOC_WHO:|<1>LOC_T1|".
        std::string all;
        for (auto* n = state->dialogue_printer->queue.head(); n; n = n->next)
            all += std::string(n->payload.data()) + "|";
        return all;
    }

    // Looks through the sound device's own list of names, which shows whether the device still
    // holds a sound; the fake's log shows what was done to it.
    bool has_name(const char* name)
    {
        for (auto* n = context()->sound_device.sound_names.head(); n; n = n->next)
            if (std::string(n->payload.data()) == name)
                return true;
        return false;
    }

    fake_sound_log sound_log;
};

} // namespace

// Plays the three lines of "faces" in four chapters: a narrator, a speaker with portrait 1, and a
// speaker with portrait 14. Chapters 5 and 6 light the left portrait for the second line; 1 and 7
// grey it and light the right one.
TEST_F(c_application_state_game_dialogue, the_speaker_lights_the_chapters_portrait_and_a_narrator_none)
{
    const uint32_t BRASK = c_scene_ui_resources::PORTRAIT_FIRST, LIRENNE = BRASK + 1;
    const struct {
        int32_t chapter;
        bool left_lit;
    } cases[] = {{1, false}, {5, true}, {6, true}, {7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chapter);
        enter_chapter(c.chapter);
        // Called directly rather than through start, which would type everything out and leave no
        // queue to inspect.
        state->start_dialogue(context(), &app_data, sequence("faces"));
        EXPECT_EQ(std::string::npos, queued_text().find("LOC_WHO"));
        EXPECT_NE(std::string::npos, queued_text().find("LOC_T0"));
        type_out();
        EXPECT_TRUE(state->dialogue_active);
        EXPECT_TRUE(state->panel_dialogue->visible);
        EXPECT_FALSE(state->panel_hud->visible);
        // The narrator: the words alone, both portraits clear.
        EXPECT_EQ(0u, colour_of(state->portrait_left));
        EXPECT_EQ(0u, colour_of(state->portrait_right));

        // A speaker: the name on a line of its own, then the words.
        state->next_line(context(), &app_data);
        EXPECT_NE(std::string::npos, queued_text().find("LOC_WHO:|<1>LOC_T1")) << queued_text();
        type_out();
        // White leaves the picture at full brightness, while 0xff555555 darkens it to a third
        // without making it transparent.
        EXPECT_EQ(c.left_lit ? 0xffffffffu : 0xff555555u, colour_of(state->portrait_left));
        if (!c.left_lit) {
            EXPECT_TRUE(state->portrait_right->visible);
            EXPECT_EQ(0xffffffffu, colour_of(state->portrait_right));
            EXPECT_EQ(state->scene_ui.resources.material(LIRENNE), state->portrait_right->quad.material);
        }

        // No fifteenth portrait: nobody lit, one line naming it.
        testing::internal::CaptureStdout();
        next();
        // The whole captured output is compared, so a second complaint, or any other print, fails
        // the test too.
        EXPECT_EQ("c_game: sequence faces asks for portrait 14, which does not exist\n",
                  testing::internal::GetCapturedStdout());
        EXPECT_FALSE(state->portrait_right->visible);
        EXPECT_EQ(0xff555555u, colour_of(state->portrait_left));
        leave();
    }
}

TEST_F(c_application_state_game_dialogue, next_hurries_the_typing_then_follows_replies_jumps_and_the_end)
{
    enter_chapter(1);
    c_dialogue_sequence* talk = sequence("talk");
    // Leaves out what entering the chapter queued, so the list at the end starts with the
    // dialogue's own events.
    const size_t first_event = c_game_events(app_data).size();
    state->start_dialogue(context(), &app_data, talk);
    ASSERT_TRUE(state->dialogue_printer->is_typing());
    EXPECT_EQ(0, state->current_character->speed);

    // Typing: Next only hurries it.
    state->next_line(context(), &app_data);
    EXPECT_EQ(0, state->dialogue_line);
    // A pace of 0 is the mark of a hurried printer; the line number stays, so the same line is
    // still being typed.
    EXPECT_EQ(0, state->dialogue_printer->pace);
    type_out();

    // Two replies: Next waits for a choice.
    EXPECT_EQ(2, state->reply_count);
    // The panels are centred as a group with a step of about 0.8989 between neighbours: two stand
    // half a step to each side of the middle, three stand at the middle and one full step away.
    const float two[] = {-0.4494f, 0.4494f};
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(state->reply_panels[k]->visible) << k;
        EXPECT_FLOAT_EQ(two[k], state->reply_panels[k]->x) << k;
    }
    EXPECT_FALSE(state->reply_panels[2]->visible);
    // The count includes the "<1>" mark in front of the words: 3 characters and 6 make 9.
    EXPECT_EQ(int(strlen("<1>LOC_R2")), state->reply_texts[1]->char_count);
    next();
    EXPECT_EQ(0, state->dialogue_line);
    state->choose_reply(context(), &app_data, 2);
    type_out();
    EXPECT_EQ(2, state->dialogue_line);
    EXPECT_FALSE(state->reply_panels[0]->visible);

    // Three replies, the first jumping to 7, the last line ending it.
    next();
    EXPECT_EQ(3, state->dialogue_line);
    EXPECT_EQ(3, state->reply_count);
    const float three[] = {-0.8989f, 0.0f, 0.8989f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(state->reply_panels[k]->visible) << k;
        EXPECT_FLOAT_EQ(three[k], state->reply_panels[k]->x) << k;
    }
    state->choose_reply(context(), &app_data, 1);
    type_out();
    EXPECT_EQ(4, state->dialogue_line);
    next();
    EXPECT_EQ(7, state->dialogue_line);
    EXPECT_TRUE(chapter()->ends.empty());
    next();
    EXPECT_FALSE(state->dialogue_active);
    EXPECT_TRUE(state->panel_hud->visible);
    EXPECT_FALSE(state->panel_dialogue->visible);
    ASSERT_EQ(1u, chapter()->ends.size());
    EXPECT_EQ(talk, chapter()->ends[0]);

    EXPECT_EQ((std::vector<std::string>{"dialog start talk", "dialog accelerate talk", "dialog select talk 2",
                                        "dialog next talk 3", "dialog select talk 4", "dialog next talk 7",
                                        "dialog end talk", "dialog next talk 8"}),
              c_game_events(app_data, first_event));
}

TEST_F(c_application_state_game_dialogue, a_voiced_line_replaces_the_voice_before_it_and_a_silent_one_leaves_it)
{
    enter_chapter(1);
    sound_log.take();
    start("talk");
    EXPECT_TRUE(has_name("vo/a.wav"));
    const fake_sound_state* first = sound_log.last_sound();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("data/rom/vo/a.wav", first->path);
    EXPECT_FALSE(first->looped);
    // Kept as an index so that the later checks look the entry up afresh once more sounds have
    // been logged.
    const size_t first_index = sound_log.sounds.size() - 1;

    // Reply 1 has no voice: the first keeps playing.
    state->choose_reply(context(), &app_data, 1);
    type_out();
    EXPECT_TRUE(sound_log.sounds[first_index].alive);
    EXPECT_TRUE(has_name("vo/a.wav"));

    // The line after it has one: the first is stopped and let go.
    next();
    EXPECT_FALSE(has_name("vo/a.wav"));
    EXPECT_TRUE(has_name("vo/b.wav"));
    // Stopped and no longer alive are checked apart: a voice could fall silent and still be held
    // by the device.
    EXPECT_TRUE(sound_log.sounds[first_index].stopped);
    EXPECT_FALSE(sound_log.sounds[first_index].alive);
    ASSERT_NE(nullptr, state->voice.sound);
    EXPECT_EQ("data/rom/vo/b.wav", sound_log.sounds[sound_log.sounds.size() - 1].path);
}
