#include "engine/gpu/mm_texture.h"

#include "engine/files/mm_graphics_settings.h"
#include "engine/files/mm_image.h"

#include <GL/glew.h>

#include <cstdio>

namespace {

// Bytes per pixel and GL format of each image kind; the format doubles as the
// internal format. Kinds without pixels of their own upload one red channel.
struct upload_format {
    uint32_t bytes_per_pixel;
    GLenum format;
};

upload_format upload_format_of(mm_image::kind_t kind)
{
    switch (kind) {
    case mm_image::KIND_RGB8:
        return {3, GL_RGB};
    case mm_image::KIND_RGBA8:
        return {4, GL_RGBA};
    default:
        return {1, GL_RED};
    }
}

} // namespace

mm_texture::mm_texture(uint8_t root, const mm_string& file_name)
    : root(root)
    , file_name(file_name)
{
}

mm_texture::~mm_texture() = default;

void mm_texture::load(mm_file_system& file_system)
{
    mm_image image;
    bool read = image.load_bmp(file_system, root, file_name);
    upload_format format = upload_format_of(image.kind);
    // GL reads height rows of width pixels, each row padded to 4 bytes; an
    // image holding less (no pixels for an unsupported depth) is refused
    // rather than read past its end.
    uint64_t row_bytes = (uint64_t(image.width) * format.bytes_per_pixel + 3) / 4 * 4;
    if (!read || image.pixels.size() < row_bytes * image.height) {
        printf("mm_texture: file not found: %s\n", file_name.data());
        return;
    }

    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // A driver without the extension knows neither name; asking would only
    // leave a GL error behind.
    if (aniso && GLEW_EXT_texture_filter_anisotropic) {
        GLfloat largest = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, largest);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format.format), image.width, image.height, 0, format.format,
                 GL_UNSIGNED_BYTE, image.pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void mm_texture::unload()
{
    glDeleteTextures(1, &texture);
    texture = 0;
}
