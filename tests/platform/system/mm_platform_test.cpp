/*
 * Checks the platform layer's small services one by one: the seeded generator, random bytes, the
 * millisecond clock, aligned memory, the user folder lookup and folder creation. The clock and
 * lookup tests change process-wide state (the time source, two environment variables, the folder
 * override) and undo it at their end, because later tests in the same program would otherwise see
 * the fake values.
 */
#include "platform/system/mm_clock.h"
#include "platform/system/mm_memory.h"
#include "platform/system/mm_random.h"
#include "platform/system/mm_user_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(mm_rand, seed_one_gives_the_classic_sequence)
{
    mm_srand(1);
    EXPECT_EQ(41, mm_rand());
    EXPECT_EQ(18467, mm_rand());
    EXPECT_EQ(6334, mm_rand());
    // Seeding with 1 again must restart the sequence at 41, whatever was drawn in between.
    mm_srand(1);
    EXPECT_EQ(41, mm_rand());
}

TEST(mm_rand, results_stay_within_fifteen_bits)
{
    mm_srand(12345);
    for (int i = 0; i < 10000; ++i) {
        int r = mm_rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, MM_RAND_MAX);
    }
}

TEST(mm_random_bytes, two_draws_differ)
{
    uint8_t a[16], b[16];
    ASSERT_TRUE(mm_random_bytes(a));
    ASSERT_TRUE(mm_random_bytes(b));
    // Two honest 16-byte draws match by chance once in 2^128, so equality means the bytes are not
    // random.
    EXPECT_NE(0, memcmp(a, b, 16));
}

static uint32_t g_fake_ms = 0;

TEST(mm_clock, test_source_replaces_and_restores_the_clock)
{
    mm_clock_set_source([] { return g_fake_ms; });
    g_fake_ms = 0xFFFFFFF0u;
    EXPECT_EQ(0xFFFFFFF0u, mm_clock_ms());
    // The sum wraps in 32 bits: 0xFFFFFFF0 + 0x20 = 0x10. The clock has to hand the wrapped value
    // on unchanged.
    g_fake_ms += 0x20;
    EXPECT_EQ(0x10u, mm_clock_ms());
    mm_clock_set_source(nullptr);
    uint32_t a = mm_clock_ms();
    usleep(20000);
    uint32_t b = mm_clock_ms();
    // Unsigned subtraction gives the elapsed time even across a wrap. The bounds are loose around
    // the 20 ms sleep, for coarse ticks below and a busy machine above.
    EXPECT_GE(b - a, 15u);
    EXPECT_LT(b - a, 2000u);
}

TEST(mm_aligned_alloc, blocks_are_aligned_and_realloc_keeps_contents)
{
    EXPECT_EQ(nullptr, mm_aligned_alloc(0));
    unsigned char* p = static_cast<unsigned char*>(mm_aligned_alloc(24));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % MM_ALIGNMENT);
    for (int i = 0; i < 24; ++i)
        p[i] = static_cast<unsigned char>(i);
    p = static_cast<unsigned char*>(mm_aligned_realloc(p, 4096));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % MM_ALIGNMENT);
    for (int i = 0; i < 24; ++i)
        ASSERT_EQ(i, p[i]);
    // Resizing to 0 returns null, and p is neither used nor freed after this.
    EXPECT_EQ(nullptr, mm_aligned_realloc(p, 0));
    mm_aligned_free(nullptr);
}

struct user_folder_case {
    const char* xdg;
    const char* home;
    const char* expected; // null: the lookup refuses
};

TEST(mm_user_folder, follows_xdg_then_home_and_refuses_relative_paths)
{
    // A trailing slash is not doubled, a relative XDG value falls through to HOME, and an empty
    // one with HOME at the root is refused.
    const user_folder_case cases[] = {
        {"/x/data", "/home/u", "/x/data/VanteelOsketh/"},
        {"/x/data/", "/home/u", "/x/data/VanteelOsketh/"},
        {nullptr, "/home/u", "/home/u/.local/share/VanteelOsketh/"},
        {"relative", "/home/u", "/home/u/.local/share/VanteelOsketh/"},
        {nullptr, nullptr, nullptr},
        {nullptr, "relative", nullptr},
        {"", "/", nullptr},
    };
    // The values are copied because setenv may invalidate what getenv returned. The two flags
    // below tell an unset variable from an empty one.
    std::string saved_xdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
    bool had_xdg = getenv("XDG_DATA_HOME") != nullptr;
    bool had_home = getenv("HOME") != nullptr;
    for (const user_folder_case& c : cases) {
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        char path[256];
        bool ok = mm_user_folder_path(path, sizeof path);
        if (c.expected) {
            EXPECT_TRUE(ok) << c.expected;
            EXPECT_STREQ(c.expected, path);
        } else {
            EXPECT_FALSE(ok);
        }
    }
    had_xdg ? setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    had_home ? setenv("HOME", saved_home.c_str(), 1) : unsetenv("HOME");

    char small[8];
    mm_user_folder_set_override("/tmp/a/long/folder");
    // The result needs 20 bytes, 19 characters and the terminator, so an 8-byte buffer must be
    // refused.
    EXPECT_FALSE(mm_user_folder_path(small, sizeof small));
    char path[256];
    EXPECT_TRUE(mm_user_folder_path(path, sizeof path));
    EXPECT_STREQ("/tmp/a/long/folder/", path);
    mm_user_folder_set_override(nullptr);
}

TEST(mm_user_folder, make_folders_creates_every_missing_level)
{
    char base[] = "/tmp/mm_platform_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(base));
    std::string deep = std::string(base) + "/a/b/c/";
    ASSERT_TRUE(mm_make_folders(deep.c_str()));
    // The second call finds every level in place and must still succeed.
    ASSERT_TRUE(mm_make_folders(deep.c_str()));
    struct stat st;
    ASSERT_EQ(0, stat(deep.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    std::string cleanup = "rm -rf " + std::string(base);
    ASSERT_EQ(0, system(cleanup.c_str()));
}
