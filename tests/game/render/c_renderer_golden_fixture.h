// Golden images for the renderer tests: a read-back of the window compared
// with a committed plain-text PPM (P3, 8 bits a channel) under
// tests/game/golden/, channel by channel within GOLDEN_TOLERANCE.
//
// On a mismatch the actual image is written beside the golden as
// <name>.actual.ppm for review (ignored by git). A golden is rewritten only
// when the environment variable MM_WRITE_GOLDEN is set to 1; the test then
// passes with a note and the new file is reviewed like any other change.
#pragma once

#include <cstdint>

// Per channel, out of 255: enough for rounding differences between
// software rasterisers, far below any colour the tests tell apart.
const int GOLDEN_TOLERANCE = 4;

// rgba: width x height pixels, bottom row first (as glReadPixels gives
// them). Records a test failure naming the first differing pixel.
void c_renderer_expect_golden(const char* name, const uint8_t* rgba, int width, int height);
