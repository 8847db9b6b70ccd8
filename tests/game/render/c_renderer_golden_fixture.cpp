/*
 * Compares a read-back with a P3 text image, or writes that image anew when the environment asks
 * for it. Both paths build their file names in golden_path, and write_ppm serves the rewrite as
 * well as the copy of a frame that did not match. The comparison collects its message in a string
 * stream, and an empty stream at the end means the images agree.
 */
#include "tests/game/render/c_renderer_golden_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string golden_path(const char* name, const char* suffix)
{
    return std::string(MM_SOURCE_DIR) + "/tests/game/golden/" + name + suffix;
}

// Rows top first, as a PPM holds them; RGB only.
bool write_ppm(const std::string& path, const uint8_t* rgba, int width, int height)
{
    std::ofstream out(path);
    out << "P3\n" << width << " " << height << "\n255\n";
    // The buffer starts with the bottom row, so counting down puts the top row out first: at
    // height 2, row 1 goes before row 0.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = rgba + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x)
            out << int(row[x * 4]) << " " << int(row[x * 4 + 1]) << " " << int(row[x * 4 + 2])
                << (x + 1 < width ? " " : "\n");
    }
    return bool(out);
}

// False when the file is missing or not a P3 image of 8-bit channels.
bool read_ppm(const std::string& path, int& width, int& height, std::vector<int>& rgb)
{
    std::ifstream in(path);
    std::string magic;
    int maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P3" || maximum != 255 || width <= 0 ||
        height <= 0 || width > 4096 || height > 4096)
        return false;
    // The size limits above bound this allocation, so a damaged header cannot ask for more than
    // 4096 x 4096 x 3 values.
    rgb.resize(size_t(width) * size_t(height) * 3);
    for (int& value : rgb) {
        if (!(in >> value) || value < 0 || value > 255)
            return false;
    }
    return true;
}

} // namespace

void c_renderer_expect_golden(const char* name, const uint8_t* rgba, int width, int height)
{
    const char* rewrite = getenv("MM_WRITE_GOLDEN");
    if (rewrite && strcmp(rewrite, "1") == 0) {
        // On a failed write ASSERT_TRUE returns from this function at once, which is why the
        // function has to return void.
        ASSERT_TRUE(write_ppm(golden_path(name, ".ppm"), rgba, width, height)) << name;
        std::cout << "wrote the golden image " << name << ".ppm\n";
        return;
    }

    int golden_width = 0;
    int golden_height = 0;
    std::vector<int> golden;
    const bool found = read_ppm(golden_path(name, ".ppm"), golden_width, golden_height, golden);
    std::ostringstream first_difference;
    if (!found) {
        first_difference << "no readable golden image " << golden_path(name, ".ppm");
    } else if (golden_width != width || golden_height != height) {
        first_difference << "the golden is " << golden_width << " x " << golden_height;
    } else {
        // The break below leaves only the inner loop; the empty-message condition here stops the
        // remaining rows, so one pixel is reported.
        for (int y = 0; y < height && first_difference.str().empty(); ++y) {
            // Golden rows run top down and the read-back bottom up: at height 720, y 0 reads row
            // 719.
            const uint8_t* row = rgba + size_t(height - 1 - y) * size_t(width) * 4;
            for (int x = 0; x < width; ++x) {
                const int* expected = &golden[(size_t(y) * size_t(width) + size_t(x)) * 3];
                bool close = true;
                // Alpha takes no part. A channel that is off by 4 still passes, one that is off by
                // 5 fails.
                for (int c = 0; c < 3; ++c)
                    close = close && std::abs(int(row[x * 4 + c]) - expected[c]) <= GOLDEN_TOLERANCE;
                if (!close) {
                    first_difference << "pixel (" << x << ", " << y << ") from the top left is " << int(row[x * 4])
                                     << " " << int(row[x * 4 + 1]) << " " << int(row[x * 4 + 2]) << ", golden "
                                     << expected[0] << " " << expected[1] << " " << expected[2];
                    break;
                }
            }
        }
    }
    if (first_difference.str().empty())
        return;
    const std::string actual = golden_path(name, ".actual.ppm");
    // An unreadable golden or one of another size ends here too, so the actual image is written in
    // those cases as well.
    write_ppm(actual, rgba, width, height);
    ADD_FAILURE() << name << ": " << first_difference.str() << "; the actual image is in " << actual;
}
