#include "platform/system/mm_stop_signal.h"

#include <gtest/gtest.h>

#include <csignal>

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

private:
    struct sigaction m_previous[3];
};

TEST_F(mm_stop_signal_test, each_stop_signal_is_recorded_and_the_program_goes_on)
{
    EXPECT_EQ(0, mm_stop_signal_requested());
    for (int signal_number : stop_signals) {
        SCOPED_TRACE(signal_number);
        // raise returns only after the handler has run.
        ASSERT_EQ(0, raise(signal_number));
        EXPECT_EQ(signal_number, mm_stop_signal_requested());
        mm_stop_signal_clear();
        EXPECT_EQ(0, mm_stop_signal_requested());
    }
}

} // namespace
