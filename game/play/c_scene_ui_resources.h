// c_scene_ui_resources: what every in-world marker and button draws with:
// the colour and colour-texture shader programs, the untextured colour
// material of the bubbles and bar backgrounds, the 47 textured materials of
// the icons and dialogue portraits (picked by their place in the list), and
// the game state's regular and bold fonts.
//
// One per in-world layer, built once by init when the game state is entered.
// The programs and textures belong to the context's resource queues, the
// fonts to the game state; the materials are the resources' own. init makes
// no GL call. Main thread only.
#pragma once

#include "engine/gpu/mm_material_basic_color.h"
#include "engine/gpu/mm_material_basic_color_texture.h"

#include <cassert>
#include <cstdint>

class c_font_local;
class mm_context;
class mm_shader_program_color;
class mm_shader_program_color_texture;

class c_scene_ui_resources {
public:
    // Places in the materials: the icons, then the portraits (a dialogue line's
    // portrait index p is PORTRAIT_FIRST + p).
    enum : uint32_t {
        ICON_QUESTION = 0,
        ICON_EXCLAMATION,
        ICON_COVER,
        ICON_CHAT,
        ICON_EXAMINE,
        ICON_DOOR,
        ICON_DOOR_CLOSED,
        ICON_HATCH_OPEN,
        ICON_HATCH_CLOSE,
        ICON_LOCK,
        ICON_LOCKPICK,
        ICON_PEEK,
        ICON_KEY,
        ICON_MELEE,
        ICON_COINS,
        ICON_CYCLE,
        ICON_ALARM,
        ICON_REPAIR,
        ICON_VALVE,
        ICON_NOVALVE,
        ICON_WARNING_BAR,
        ICON_FLOOR_0, // seven floor numbers, 0 to 6
        ICON_ARROW_LEFT = ICON_FLOOR_0 + 7,
        ICON_ARROW_RIGHT,
        ICON_ARROW_UP,
        ICON_ARROW_DOWN,
        ICON_GLOW,
        PORTRAIT_FIRST,
        PORTRAIT_COUNT = 14,
        MATERIAL_COUNT = PORTRAIT_FIRST + PORTRAIT_COUNT,
    };

    c_scene_ui_resources() = default;
    c_scene_ui_resources(const c_scene_ui_resources&) = delete;
    c_scene_ui_resources& operator=(const c_scene_ui_resources&) = delete;

    // Queues both programs and the 47 textures (content root) and builds the
    // materials over them; keeps the two fonts.
    void init(mm_context* context, c_font_local* regular_font, c_font_local* bold_font);

    // The texture file of each place of materials.
    static const char* const material_files[MATERIAL_COUNT];

    // The icon or portrait at place (one of the places above). Take each
    // one through here: the array holds the textured type, so a base
    // material pointer to its start steps by the wrong size.
    mm_material_basic_color_texture* material(uint32_t place)
    {
        assert(place < MATERIAL_COUNT && "c_scene_ui_resources::material: place past MATERIAL_COUNT");
        return &m_materials[place];
    }
    const mm_material_basic_color_texture* material(uint32_t place) const
    {
        assert(place < MATERIAL_COUNT && "c_scene_ui_resources::material: place past MATERIAL_COUNT");
        return &m_materials[place];
    }

    mm_shader_program_color* program_color = nullptr;
    mm_shader_program_color_texture* program_color_texture = nullptr;
    mm_material_basic_color color_material;
    c_font_local* regular_font = nullptr;
    c_font_local* bold_font = nullptr;

private:
    mm_material_basic_color_texture m_materials[MATERIAL_COUNT];
};
