/*
 * Checks the progress formula against a table of queue counts, with no window or GL.
 */
#include "game/app/c_loading_bar.h"

#include <gtest/gtest.h>

namespace {

TEST(c_loading_bar, progress_is_the_share_of_queue_work_done_within_zero_and_one)
{
    struct progress_case {
        uint32_t pending_loads;
        uint32_t pending_releases;
        uint32_t loaded;
        float progress;
    };
    // The first row is 1 - (9 + 1) / (9 + 0 + 5). In the last row both the added 1 and the sum
    // exceed 32 bits, so wrapped arithmetic would miss the expected two thirds.
    const progress_case cases[] = {
        {9, 0, 5, 1.0f - 10.0f / 14.0f},
        {0, 0, 0, 0.0f},
        {0, 0, 7, 0.0f}, // nothing waiting: an empty bar
        {3, 0, 0, 0.0f}, // would be -1/3
        {0, 4, 0, 0.75f},
        {1, 1, 2, 0.5f},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 1.0f - 1.0f / 3.0f},
    };
    for (const progress_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pending_loads << " " << c.pending_releases << " " << c.loaded);
        EXPECT_FLOAT_EQ(c.progress, c_loading_bar::get_progress(c.pending_loads, c.pending_releases, c.loaded));
    }
}

} // namespace
