#include "platform/system/mm_stop_signal.h"

#include <gtest/gtest.h>

#include <csignal>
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

TEST_F(mm_stop_signal_test, each_stop_signal_is_recorded_and_gives_all_three_their_default_back)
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
        for (int other : stop_signals)
            EXPECT_TRUE(is_default(other)) << other;
        mm_stop_signal_clear();
        EXPECT_EQ(0, mm_stop_signal_requested());
    }
}

// In a child of its own: the first stop signal lets the program go on to its
// bounded exit, a second one, of the same kind or another, ends it there.
TEST_F(mm_stop_signal_test, a_second_stop_signal_ends_the_program_at_once)
{
    const struct {
        int first;
        int second;
    } rows[] = {{SIGTERM, SIGTERM}, {SIGINT, SIGINT}, {SIGINT, SIGTERM}, {SIGTERM, SIGHUP}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        SCOPED_TRACE(row.second);
        EXPECT_EXIT(
            {
                mm_stop_signal_install();
                raise(row.first);
                if (mm_stop_signal_requested() != row.first)
                    _exit(2);
                raise(row.second);
                _exit(0); // still running: the second signal was caught
            },
            ::testing::KilledBySignal(row.second), "");
    }
}

} // namespace
