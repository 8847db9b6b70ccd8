/*
 * Follows log messages from the snd calls to their outputs. A message goes through the global
 * CLogger, which drops it when its level is below the minimum; two global flags then choose the
 * debug output, standard output, both or neither. writeLogOutput skips the logger and depends on
 * the flags alone. The fixture gathers debug output in a string through a sink, while standard
 * output is captured by the test that needs it.
 */
#include "sound/base/CLogger.h"
#include "sound/base/snd_log.h"

#include "platform/system/mm_debug_output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sets up the process-wide logger and output flags for one test and puts
// them back afterwards; collects the debug output.
class snd_log_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_debug = snd_internal::debugOutputEnabled;
        saved_standard = snd_internal::standardOutputEnabled;
        // SetUp is about to overwrite the global pointer, so a logger already installed there
        // would be lost.
        ASSERT_EQ(nullptr, snd_internal::globalLogger);
        logger = new snd_internal::CLogger();
        snd_internal::globalLogger = logger;
        // The sink gets the address of debug_text as its user pointer, so it must be removed
        // before the fixture is destroyed; TearDown does that first.
        mm_debug_output_set_sink([](const char* text, void* user) { *static_cast<std::string*>(user) += text; }, &debug_text);
    }

    void TearDown() override
    {
        mm_debug_output_set_sink(nullptr, nullptr);
        // The global is cleared before the logger is dropped, so no message can reach it through a
        // stale pointer.
        snd_internal::globalLogger = nullptr;
        logger->drop();
        snd_internal::debugOutputEnabled = saved_debug;
        snd_internal::standardOutputEnabled = saved_standard;
    }

    void route(bool debug, bool standard)
    {
        snd_internal::debugOutputEnabled = debug;
        snd_internal::standardOutputEnabled = standard;
    }

    // Kept apart from the global so that TearDown can still drop the logger after a test has set
    // the global to null.
    snd_internal::CLogger* logger = nullptr;
    std::string debug_text;
    bool saved_debug = false;
    bool saved_standard = true;
};

} // namespace

TEST_F(snd_log_test, output_flags_choose_the_debug_output_standard_output_both_or_neither)
{
    struct route_case {
        bool debug;
        bool standard;
    };
    const route_case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const route_case& c : cases) {
        route(c.debug, c.standard);
        // The sink appends, so each row has to start from an empty text.
        debug_text.clear();
        testing::internal::CaptureStdout();
        snd::logMessage("Using winMM driver", 0, true);
        // The last argument decides the line end: true adds a newline, as in the call above, and
        // false leaves the text as it is.
        snd::logMessage("no line end", 0, false);
        std::string standard_text = testing::internal::GetCapturedStdout();
        const std::string written = "Using winMM driver\nno line end";
        EXPECT_EQ(c.debug ? written : "", debug_text) << c.debug << c.standard;
        EXPECT_EQ(c.standard ? written : "", standard_text) << c.debug << c.standard;
    }
}

TEST_F(snd_log_test, messages_below_the_minimum_level_are_dropped)
{
    route(true, false);
    EXPECT_EQ(0, logger->getLevel());
    struct level_case {
        int minimum;
        int level;
        bool written;
    };
    // A message is written when its level is at least the minimum: level 1 passes a minimum of 1
    // and is dropped at 2.
    const level_case cases[] = {{0, 0, true}, {0, 2, true}, {1, 0, false}, {1, 1, true}, {2, 1, false}, {3, 2, false}};
    for (const level_case& c : cases) {
        logger->setLevel(c.minimum);
        debug_text.clear();
        snd::logMessage("plain", c.level, true);
        snd::logMessageWithDetail("Loaded plugin", "sepx.dll", c.level, true);
        EXPECT_EQ(c.written ? "plain\nLoaded plugin: sepx.dll\n" : "", debug_text) << c.minimum << " " << c.level;
    }
}

TEST_F(snd_log_test, details_are_joined_by_a_colon_and_texts_are_never_formats)
{
    route(true, false);
    snd::logMessageWithDetail("Could not open sound file", "data/rom/%s%d.wav", 0, true);
    // A null detail counts as empty text, but the colon and space are still written.
    snd::logMessageWithDetail("Cannot find sound source to remove", nullptr, 0, true);
    // Used as a printf format, %n and %s would access arguments that were not passed. The text
    // must come out character for character.
    snd::logMessage("100% %n%s", 0, false);
    EXPECT_EQ("Could not open sound file: data/rom/%s%d.wav\n"
              "Cannot find sound source to remove: \n"
              "100% %n%s",
              debug_text);
}

TEST_F(snd_log_test, without_a_logger_messages_are_lost_but_direct_output_still_writes)
{
    route(true, false);
    // With no logger both message calls return without writing, even though the debug flag is on.
    snd_internal::globalLogger = nullptr;
    snd::logMessage("lost", 0, true);
    snd::logMessageWithDetail("lost", "too", 0, true);
    EXPECT_EQ("", debug_text);
    snd::writeLogOutput("Warning: direct", true);
    EXPECT_EQ("Warning: direct\n", debug_text);
    snd_internal::globalLogger = logger;
}
