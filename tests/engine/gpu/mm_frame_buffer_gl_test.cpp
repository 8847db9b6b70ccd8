/*
 * Checks render targets and the frame buffers built over them by loading each one in a real
 * context and asking GL what came out. The targets load first, then the frame buffer that points
 * at them, and unloading runs in reverse. Storage, completeness and clears are read back through
 * small query helpers, which work on whatever texture or frame buffer is bound at that moment. The
 * tests therefore lean on load and bind_and_clear leaving their object bound.
 */
#include "engine/gpu/mm_frame_buffer.h"
#include "tests/engine/gpu/mm_gpu_fixture.h"
#include "engine/gpu/mm_render_target.h"

#include <memory>
#include <string>

namespace {

using mm_render_target_test = mm_gpu_test;
using mm_frame_buffer_test = mm_gpu_test;

// Asks about level 0 of the texture bound to the active unit. The -1 start value survives a query
// that GL rejects, so a failed call can't pass for a width or format.
GLint level_parameter(GLenum name)
{
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}

GLint texture_parameter(GLenum name)
{
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Reads one depth value from the frame buffer bound for reading. Stored depths lie in 0 to 1, so
// -1 shows that nothing was written.
float depth_at(int x, int y)
{
    float depth = -1.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

// Loads a frame buffer over the given targets, returning what load printed.
std::string load_quietly(mm_resource& resource, mm_file_system& files)
{
    // The capture must end before another can start, so each call pairs the two around a single
    // load.
    testing::internal::CaptureStdout();
    resource.load(files);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST_F(mm_render_target_test, each_kind_gets_its_storage_and_sampling)
{
    struct Case {
        int kind;
        GLint internal_format; // -1: no storage at all
    } cases[] = {
        {mm_render_target::KIND_DEPTH, GL_DEPTH_COMPONENT},
        {mm_render_target::KIND_RGBA, GL_RGBA},
        {mm_render_target::KIND_RG, GL_RG},
        {7, -1},
    };
    // Kind 7 stands for a value outside the three named kinds: load still creates a texture with
    // its sampling set, but gives it no image, so its level 0 width reads 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        mm_render_target target(c.kind, 16, 8);
        EXPECT_STREQ("render target", target.describe().data());
        // Leaves unit 3 active on purpose. The check for unit 0 below then passes only if load
        // selects that unit itself.
        glActiveTexture(GL_TEXTURE3);
        target.load(content.files);
        ASSERT_NE(0u, target.texture);
        GLint unit = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        EXPECT_EQ(GL_TEXTURE0, unit);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLint(target.texture), bound) << "the texture stays bound";
        if (c.internal_format >= 0) {
            EXPECT_EQ(c.internal_format, level_parameter(GL_TEXTURE_INTERNAL_FORMAT));
            EXPECT_EQ(16, level_parameter(GL_TEXTURE_WIDTH));
            EXPECT_EQ(8, level_parameter(GL_TEXTURE_HEIGHT));
        } else {
            EXPECT_EQ(0, level_parameter(GL_TEXTURE_WIDTH));
        }
        EXPECT_EQ(GL_LINEAR, texture_parameter(GL_TEXTURE_MAG_FILTER));
        EXPECT_EQ(GL_LINEAR, texture_parameter(GL_TEXTURE_MIN_FILTER));
        EXPECT_EQ(GL_CLAMP_TO_EDGE, texture_parameter(GL_TEXTURE_WRAP_S));
        EXPECT_EQ(GL_CLAMP_TO_EDGE, texture_parameter(GL_TEXTURE_WRAP_T));
        // The name is copied because unload resets the field to 0, and glIsTexture needs the old
        // name to show that the texture is gone.
        GLuint name = target.texture;
        target.unload();
        EXPECT_FALSE(glIsTexture(name));
        EXPECT_EQ(0u, target.texture);
    }
}

TEST_F(mm_frame_buffer_test, colour_frame_buffers_are_complete_and_clear_to_their_colour)
{
    // The packed value is split from its low byte up: 0x80FF4000 gives red 0x00 = 0, green 0x40 =
    // 64, blue 0xFF = 255 and alpha 0x80 = 128.
    struct Case {
        int kind;
        uint32_t packed; // red in the low byte
        mm_rgba expected;
    } cases[] = {
        {mm_render_target::KIND_RGBA, 0xFF0000FF, {255, 0, 0, 255}},
        {mm_render_target::KIND_RGBA, 0x80FF4000, {0, 64, 255, 128}},
        // Two channels: blue reads 0 and alpha 1.
        {mm_render_target::KIND_RG, 0x0000CC33, {51, 204, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " colour " << std::hex << c.packed);
        mm_render_target color(c.kind, 16, 8);
        mm_render_target depth(mm_render_target::KIND_DEPTH, 16, 8);
        // The frame buffer is given pointers to targets that have no textures yet, so both must be
        // loaded before it is, and both must outlive it.
        mm_frame_buffer frame(16, 8, &color, &depth);
        EXPECT_STREQ("frame buffer", frame.describe().data());
        color.load(content.files);
        depth.load(content.files);
        EXPECT_EQ("", load_quietly(frame, content.files));
        ASSERT_NE(0u, frame.frame_buffer);
        EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER)) << "left bound";

        // Binding the window's buffer first makes bind_and_clear prove that it binds the frame
        // buffer itself.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // bind_and_clear takes no depth value; the depth it writes is the one set here. 0.25
        // differs from GL's default of 1, so a skipped depth clear shows up.
        glClearDepth(0.25);
        frame.bind_and_clear(c.packed, true);
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLint(frame.frame_buffer), bound);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(0, viewport[0]);
        EXPECT_EQ(0, viewport[1]);
        EXPECT_EQ(16, viewport[2]);
        EXPECT_EQ(8, viewport[3]);
        EXPECT_EQ(c.expected, read_pixel(0, 0));
        // (15, 7) is the far corner of a 16 x 8 target, so together with (0, 0) it shows that the
        // clear reaches the full size.
        EXPECT_EQ(c.expected, read_pixel(15, 7));
        EXPECT_FLOAT_EQ(0.25f, depth_at(3, 3));
        GLfloat clear[4] = {-1, -1, -1, -1};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        for (float channel : clear)
            EXPECT_EQ(0.0f, channel) << "the clear colour goes back to zero";

        // Without the depth flag only the colour is cleared.
        glClearDepth(0.75);
        // The clear depth is now 0.75, yet the pixel must still read 0.25 from the first pass. A
        // result of 0.75 would mean the flag was ignored.
        frame.bind_and_clear(0, false);
        // Both kinds are cleared to zero, but a two-channel target has no alpha to store, so
        // reading it back yields 255 there instead of 0.
        const mm_rgba cleared = c.kind == mm_render_target::KIND_RG ? mm_rgba{0, 0, 0, 255} : mm_rgba{0, 0, 0, 0};
        EXPECT_EQ(cleared, read_pixel(5, 5));
        EXPECT_FLOAT_EQ(0.25f, depth_at(5, 5));
        glClearDepth(1.0);

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLuint name = frame.frame_buffer;
        frame.unload();
        EXPECT_FALSE(glIsFramebuffer(name));
        EXPECT_EQ(0u, frame.frame_buffer);
        depth.unload();
        color.unload();
    }
}

TEST_F(mm_frame_buffer_test, depth_only_frame_buffer_is_complete_and_clears_its_depth)
{
    mm_render_target depth(mm_render_target::KIND_DEPTH, 32, 32);
    mm_frame_buffer shadow(32, 32, nullptr, &depth);
    depth.load(content.files);
    EXPECT_EQ("", load_quietly(shadow, content.files));
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
    // Draw and read buffers belong to the bound frame buffer. With no colour attachment they must
    // be GL_NONE, or GL of this generation reports the object as incomplete.
    GLint draw_buffer = -1, read_buffer = -1;
    glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
    glGetIntegerv(GL_READ_BUFFER, &read_buffer);
    EXPECT_EQ(GL_NONE, draw_buffer);
    EXPECT_EQ(GL_NONE, read_buffer);

    glClearDepth(0.5);
    // The white colour has nowhere to go here; only the depth clear leaves something to read.
    shadow.bind_and_clear(0xFFFFFFFF, true);
    glClearDepth(1.0);
    EXPECT_FLOAT_EQ(0.5f, depth_at(0, 0));
    EXPECT_FLOAT_EQ(0.5f, depth_at(31, 31));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadow.unload();
    depth.unload();
}

TEST_F(mm_frame_buffer_test, incomplete_frame_buffer_prints_its_status)
{
    // A colour target of no known kind has no storage.
    mm_render_target empty(9, 8, 8);
    empty.load(content.files);
    // With no attachment at all GL reports 36055. With a texture attached that has no image it
    // reports 36054, so the two cases tell a missing target from an unusable one.
    struct Case {
        mm_render_target* color;
        const char* expected;
    } cases[] = {
        {nullptr, "framebuffer fail 36055\n"}, // GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT
        {&empty, "framebuffer fail 36054\n"}, // GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        mm_frame_buffer frame(8, 8, c.color, nullptr);
        EXPECT_EQ(c.expected, load_quietly(frame, content.files));
        EXPECT_NE(0u, frame.frame_buffer) << "an incomplete frame buffer stays in use";
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        frame.unload();
    }
    // Unloaded only after the loop, since the second case's frame buffer refers to it.
    empty.unload();
}
