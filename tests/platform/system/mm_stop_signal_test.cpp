#include "platform/system/mm_stop_signal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int stop_signals[] = {SIGTERM, SIGHUP, SIGINT};

// Installs the handlers for one test and puts the test program's own back.
class mm_stop_signal_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(0, sigaction(stop_signals[i], nullptr, &m_previous[i]));
        mm_stop_signal_clear();
        ASSERT_TRUE(mm_stop_signal_install());
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i)
            sigaction(stop_signals[i], &m_previous[i], nullptr);
        mm_stop_signal_clear();
    }

    static bool is_default(int signal_number)
    {
        struct sigaction now;
        return sigaction(signal_number, nullptr, &now) == 0 && now.sa_handler == SIG_DFL;
    }

private:
    struct sigaction m_previous[3];
};

TEST_F(mm_stop_signal_test, each_stop_signal_is_recorded_and_only_an_interrupt_gives_up_its_handler)
{
    EXPECT_EQ(0, mm_stop_signal_requested());
    for (int signal_number : stop_signals) {
        SCOPED_TRACE(signal_number);
        ASSERT_TRUE(mm_stop_signal_install());
        for (int other : stop_signals)
            EXPECT_FALSE(is_default(other)) << other << " handled once installed";
        // raise returns only after the handler has run.
        ASSERT_EQ(0, raise(signal_number));
        EXPECT_EQ(signal_number, mm_stop_signal_requested());
        EXPECT_EQ(signal_number == SIGINT, is_default(SIGINT));
        EXPECT_FALSE(is_default(SIGTERM));
        EXPECT_FALSE(is_default(SIGHUP));
        mm_stop_signal_clear();
        EXPECT_EQ(0, mm_stop_signal_requested());
    }
}

// In a child of its own, two stop signals back to back: only a second
// interrupt ends the program there; after any other pair it goes on to its
// bounded exit, with the last signal recorded.
TEST_F(mm_stop_signal_test, only_a_second_interrupt_ends_the_program_at_once)
{
    const struct {
        int first;
        int second;
        bool ended;
    } rows[] = {
        {SIGINT, SIGINT, true},    // Ctrl+C twice
        {SIGHUP, SIGHUP, false},   // a terminal closing
        {SIGTERM, SIGTERM, false}, // a session ending
        {SIGTERM, SIGHUP, false},  {SIGHUP, SIGTERM, false},
        {SIGINT, SIGHUP, false},   // Ctrl+C, then the terminal closed
        {SIGINT, SIGTERM, false},  {SIGHUP, SIGINT, false}, {SIGTERM, SIGINT, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        SCOPED_TRACE(row.second);
        const auto expected = [&row](int status) {
            return row.ended ? WIFSIGNALED(status) && WTERMSIG(status) == row.second
                             : WIFEXITED(status) && WEXITSTATUS(status) == 0;
        };
        EXPECT_EXIT(
            {
                mm_stop_signal_install();
                raise(row.first);
                if (mm_stop_signal_requested() != row.first)
                    _exit(2);
                raise(row.second);
                _exit(mm_stop_signal_requested() == row.second ? 0 : 3);
            },
            expected, "");
    }
}

} // namespace
