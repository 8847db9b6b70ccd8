// The effect textures the build draws into the run folder, read the way the
// texture loader reads them.
#include "engine/files/mm_file_system.h"
#include "engine/files/mm_image.h"
#include "engine/core/mm_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The path is relative to data/rom in the run folder. The result is the loader's own, so check it
// before reading the image.
bool load_texture(const char* path, mm_image& image)
{
    // What the file system prints while it is constructed is captured and dropped.
    testing::internal::CaptureStdout();
    mm_file_system files;
    testing::internal::GetCapturedStdout();
    const std::string full = std::string(MM_RUN_FOLDER) + "/data/rom/" + path;
    return image.load_bmp(files, mm_file_system::ROOT_ABSOLUTE, mm_string(full.c_str()));
}

} // namespace

TEST(mm_content_builder, every_effect_texture_loads_with_alpha_at_its_size)
{
    const struct {
        const char* path;
        uint16_t size;
    } cases[] = {
        {"textures/additive/torchlight_d.bmp", 64}, {"textures/particles/rain.bmp", 64},
        {"textures/particles/coins.bmp", 64},       {"textures/particles/splash.bmp", 128},
        {"textures/puddles/puddle_r.bmp", 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        mm_image image;
        // A failed load ends the whole test here, so the textures after it go unchecked.
        ASSERT_TRUE(load_texture(c.path, image));
        EXPECT_EQ(mm_image::KIND_RGBA8, image.kind);
        EXPECT_EQ(c.size, image.width);
        EXPECT_EQ(c.size, image.height);
    }
}

// Each of the sixteen frames is a picture of its own, or a splash would stall.
TEST(mm_content_builder, the_splash_atlas_holds_sixteen_different_frames)
{
    mm_image image;
    ASSERT_TRUE(load_texture("textures/particles/splash.bmp", image));
    const uint32_t cell = image.width / 4;
    auto same_cell = [&](uint32_t a, uint32_t b) {
        for (uint32_t row = 0; row < cell; ++row) {
            // Frames are numbered row by row, four to a row, at four bytes a pixel. In a 128-pixel
            // atlas a cell is 32 pixels, so frame 6 starts 32 rows down and 2 * 32 * 4 = 256 bytes
            // in.
            const uint8_t* pa = image.pixels.data() + (a / 4 * cell + row) * image.stride + a % 4 * cell * 4;
            const uint8_t* pb = image.pixels.data() + (b / 4 * cell + row) * image.stride + b % 4 * cell * 4;
            if (memcmp(pa, pb, cell * 4) != 0)
                return false;
        }
        return true;
    };
    // Starting b above a keeps a frame from meeting itself and compares each of the 120 pairs
    // once.
    for (uint32_t a = 0; a < 16; ++a) {
        for (uint32_t b = a + 1; b < 16; ++b)
            EXPECT_FALSE(same_cell(a, b)) << "cells " << a << " and " << b;
    }
}
