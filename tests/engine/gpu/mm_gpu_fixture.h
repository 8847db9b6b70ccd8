// The GL fixture for the engine's GPU objects: a 64 x 64 GL 2.1 window
// (mm_gl_fixture) plus a temporary working folder with its data/ roots and a
// file system over it (mm_content_folder), so tests write the shader and BMP
// files they load.
//
// A test body runs only with a current GL context: without a display the
// test is skipped (or, in CI, failed) before it starts.
#pragma once

#include "tests/engine/gpu/mm_gl_fixture.h"
#include "tests/engine/files/mm_temp_folder_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

class mm_gpu_test : public mm_gl_fixture {
protected:
    void SetUp() override
    {
        mm_gl_fixture::SetUp();
        if (!window)
            GTEST_SKIP() << "no GL context";
    }

    void TearDown() override
    {
        if (window) {
            EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error()) << "a GL error was left behind";
        }
        mm_gl_fixture::TearDown();
    }

    // Writes text to a path relative to the working folder, making its folder.
    static void write_text(const std::string& path, const std::string& text)
    {
        size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            mkdir(path.substr(0, slash).c_str(), 0755);
        mm_temp_folder::write(path, text.data(), text.size());
    }

    // The committed shaders of data/system/shaders/, copied into the working
    // folder under the same path.
    static void copy_system_shader(const std::string& name)
    {
        std::string source = std::string(MM_SOURCE_DIR) + "/data/system/shaders/" + name;
        FILE* f = fopen(source.c_str(), "rb");
        ASSERT_NE(nullptr, f) << source;
        std::string text;
        char block[4096];
        size_t n;
        while ((n = fread(block, 1, sizeof block, f)) > 0)
            text.append(block, n);
        fclose(f);
        write_text("data/system/shaders/" + name, text);
    }

    // The two basic shader pairs.
    static void copy_basic_shaders()
    {
        for (const char* name : {"basic_shader_color.glslv", "basic_shader_color.glslf",
                                 "basic_shader_color_texture.glslv", "basic_shader_color_texture.glslf"})
            copy_system_shader(name);
    }

    // A BMP file: the two headers (bits per pixel bpp, pixel data at
    // pixel_offset, gap filled with zeros) followed by pixels exactly as
    // stored: bottom row first, BGR(A) order, rows padded to 4 bytes.
    static std::string bmp_file(int32_t width, int32_t height, uint16_t bpp, const std::string& pixels,
                                uint32_t pixel_offset = 54)
    {
        std::string bytes;
        auto put16 = [&bytes](uint32_t v) {
            bytes.push_back(char(v & 0xFF));
            bytes.push_back(char((v >> 8) & 0xFF));
        };
        auto put32 = [&](uint32_t v) {
            put16(v & 0xFFFF);
            put16(v >> 16);
        };
        bytes += "BM";
        put32(uint32_t(pixel_offset + pixels.size()));
        put32(0);
        put32(pixel_offset);
        put32(40);
        put32(uint32_t(width));
        put32(uint32_t(height));
        put16(1);
        put16(bpp);
        for (int i = 0; i < 6; ++i)
            put32(0);
        bytes.resize(pixel_offset, '\0');
        return bytes + pixels;
    }

    mm_content_folder content;
};
