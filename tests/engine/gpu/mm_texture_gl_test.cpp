/*
 * Writes small BMP images into the test's content folders, loads them through mm_texture and reads
 * the OpenGL state back, so pixels, formats, mipmaps and filtering are judged by what the driver
 * holds. The two helpers query whatever is bound to GL_TEXTURE_2D, so a test binds the texture
 * first and unbinds it afterwards. Failed loads are judged by the printed line and a texture name
 * of 0.
 */
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/files/mm_graphics_settings.h"
#include "engine/gpu/mm_texture.h"

#include <string>

namespace {

using mm_texture_test = mm_gpu_test;

// Level 0 of the bound 2D texture read back in format, tightly packed.
std::string texture_bytes(GLenum format, size_t size)
{
    // The filler 0x77 occurs in no expected string, so bytes that GL leaves unwritten show up as a
    // mismatch.
    std::string bytes(size, '\x77');
    // Under GL's default alignment of 4 the second 9-byte row of the RGB case would start at byte
    // 12 and end at 21, past the 18-byte buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, &bytes[0]);
    return bytes;
}

GLint level_parameter(GLint level, GLenum name)
{
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

// Restores the process-wide setting a test changes.
struct aniso_setting {
    // The value is saved on construction and put back by the destructor, so it is restored even
    // when an ASSERT leaves the test early.
    bool saved = aniso;
    ~aniso_setting() { aniso = saved; }
};

} // namespace

TEST_F(mm_texture_test, each_bmp_depth_uploads_in_its_format)
{
    struct Case {
        const char* name;
        int32_t width, height;
        uint16_t bpp;
        // File and info headers take 14 + 40 = 54 bytes; four palette entries of 4 bytes bring the
        // 8-bit case to 70.
        uint32_t pixel_offset;
        std::string stored; // as in the file: bottom row first, padded rows
        GLenum format;
        // BMP stores blue first, so 01 02 03 comes back as 03 02 01, while a fourth byte, alpha,
        // stays in place.
        std::string uploaded; // level 0 read back, bottom row first, unpadded
    } cases[] = {
        // Three pixels a row: 9 bytes of BGR and 3 of padding per row.
        {"rgb.bmp", 3, 2, 24, 54,
         std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09PPP\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12PPP", 24), GL_RGB,
         std::string("\x03\x02\x01\x06\x05\x04\x09\x08\x07\x0C\x0B\x0A\x0F\x0E\x0D\x12\x11\x10", 18)},
        {"rgba.bmp", 2, 2, 32, 54, std::string("\x0A\x14\x1E\x28\x01\x02\x03\x04\x05\x06\x07\x08\xFF\x00\x80\x40", 16),
         GL_RGBA, std::string("\x1E\x14\x0A\x28\x03\x02\x01\x04\x07\x06\x05\x08\x80\x00\xFF\x40", 16)},
        // Palette indices after a four-entry palette; the palette is not used.
        {"index.bmp", 3, 2, 8, 70, std::string("\x05\x06\x07P\x08\x09\x0AP", 8), GL_RED,
         std::string("\x05\x06\x07\x08\x09\x0A", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(std::string("data/rom/") + c.name, bmp_file(c.width, c.height, c.bpp, c.stored, c.pixel_offset));
        mm_texture texture(mm_file_system::ROOT_CONTENT, c.name);
        testing::internal::CaptureStdout();
        texture.load(content.files);
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        ASSERT_NE(0u, texture.texture);

        glBindTexture(GL_TEXTURE_2D, texture.texture);
        EXPECT_EQ(GLint(c.format), level_parameter(0, GL_TEXTURE_INTERNAL_FORMAT));
        EXPECT_EQ(c.width, level_parameter(0, GL_TEXTURE_WIDTH));
        EXPECT_EQ(c.height, level_parameter(0, GL_TEXTURE_HEIGHT));
        // Level 1 halves a width of 3 or 2, rounded down, to 1; a level that does not exist would
        // report 0.
        EXPECT_EQ(1, level_parameter(1, GL_TEXTURE_WIDTH)) << "mipmaps were made";
        GLint min_filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
        EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, min_filter);
        EXPECT_EQ(c.uploaded, texture_bytes(c.format, c.uploaded.size()));
        glBindTexture(GL_TEXTURE_2D, 0);

        texture.unload();
        EXPECT_EQ(0u, texture.texture);
    }
}

TEST_F(mm_texture_test, unreadable_image_prints_its_line_and_makes_no_texture)
{
    // A 16-bit image reads without pixels: nothing to upload.
    write_text("data/system/deep.bmp", bmp_file(2, 2, 16, std::string(8, '\x11')));
    const char* names[] = {"missing.bmp", "deep.bmp"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        mm_texture texture(mm_file_system::ROOT_SYSTEM, name);
        testing::internal::CaptureStdout();
        texture.load(content.files);
        EXPECT_EQ(std::string("mm_texture: file not found: ") + name + "\n", testing::internal::GetCapturedStdout());
        EXPECT_EQ(0u, texture.texture);
        texture.unload();
    }
}

TEST_F(mm_texture_test, aniso_setting_chooses_the_largest_anisotropy)
{
    if (!GLEW_EXT_texture_filter_anisotropic)
        GTEST_SKIP() << "the driver has no anisotropic filtering";
    aniso_setting restore;
    GLfloat largest = 0.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
    // With a limit of 1 both passes would expect the same value and the setting would go untested.
    ASSERT_GT(largest, 1.0f);
    write_text("data/system/a.bmp", bmp_file(1, 1, 32, std::string("\x01\x02\x03\x04", 4)));

    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        aniso = on;
        mm_texture texture(mm_file_system::ROOT_SYSTEM, "a.bmp");
        texture.load(content.files);
        glBindTexture(GL_TEXTURE_2D, texture.texture);
        GLfloat anisotropy = 0.0f;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_EQ(on ? largest : 1.0f, anisotropy);
        glBindTexture(GL_TEXTURE_2D, 0);
        texture.unload();
    }
}
