// The harness of the in-world layer tests: an engine context without GL,
// the game's regular and bold fonts made from the test font, and a layer
// whose resources are built over them. Helpers read back vertex data and
// the upload requests, and stand in for world objects by address only.
#pragma once

#include "game/ui/c_font_local.h"
#include "game/play/c_scene_ui_layer.h"
#include "tests/engine/ui/mm_font_fixture.h"
#include "engine/math/mm_geometry_local.h"
#include "engine/gpu/mm_quad.h"
#include "engine/gpu/mm_shader_program_color_texture.h"

#include <gtest/gtest.h>

#include <cstdint>

class c_scene_ui_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string font = mm_test_font_text(mm_test_latin_codes());
        mm_unit_context::write_content("fonts/font_en.fnt", font);
        mm_unit_context::write_content("fonts/bold_en.fnt", font);
        ASSERT_TRUE(regular.load(&context, &font_program, "fonts/font", 2));
        ASSERT_TRUE(bold.load(&context, &font_program, "fonts/bold", 2));
        layer.resources.init(&context, &regular, &bold);
    }

    mm_material* icon(uint32_t place) { return layer.resources.material(place); }

    // A world object that is only ever pointed to.
    template <typename T>
    static T* fake(uintptr_t n)
    {
        return reinterpret_cast<T*>(n * 64);
    }

    static mm_vec3 vertex_position(const mm_render_buffer* buffer, uint32_t i)
    {
        return mm_vertex_get_vec3(const_cast<mm_render_buffer*>(buffer)->vertices, i, MM_ATTRIBUTE_POSITION);
    }

    static uint32_t vertex_color(const mm_quad& quad, uint32_t i = 0)
    {
        const unsigned char* rgba = mm_vertex_attribute(quad.buffer->vertices, i, MM_ATTRIBUTE_COLOR);
        return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
    }

    // How many uploads of resource are waiting.
    uint32_t uploads_of(const mm_resource* resource) const
    {
        uint32_t n = 0;
        for (auto* node = context.resource_queue.pending_updates.head(); node; node = node->next)
            n += node->payload == resource ? 1 : 0;
        return n;
    }

    // Ticks an element n times with the camera at camera.
    void tick(c_scene_ui_element& element, int n, const mm_vec3& camera = {}, bool hide_all = false,
              int character_type = 0)
    {
        for (int i = 0; i < n; ++i)
            element.update(&context, &layer.resources, camera, hide_all, character_type);
    }

    mm_unit_context unit;
    mm_context& context = unit.context;
    mm_shader_program_color_texture font_program;
    c_font_local regular;
    c_font_local bold;
    c_scene_ui_layer layer;
};
