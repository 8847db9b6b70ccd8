/*
 * Fills the shared table of textured materials, one for each file name, and the one untextured
 * material. Both kinds refer to shader programs that init queues first. Elements take pointers to
 * these materials when they attach, so init has to run before an element is added.
 */
#include "game/play/c_scene_ui_resources.h"

#include "engine/app/mm_context.h"
#include "engine/gpu/mm_shader_program_color.h"
#include "engine/gpu/mm_shader_program_color_texture.h"

// The order is the enum's order: init loads entry i into material i, so a name moved here changes
// the picture behind a constant. For example, ICON_FLOOR_0 is 21 and picks n0.bmp.
const char* const c_scene_ui_resources::material_files[MATERIAL_COUNT] = {
    "icons/question.bmp",
    "icons/exclamation.bmp",
    "icons/cover.bmp",
    "icons/chat.bmp",
    "icons/examine.bmp",
    "icons/door.bmp",
    "icons/door_closed.bmp",
    "icons/hatch_open.bmp",
    "icons/hatch_close.bmp",
    "icons/lock.bmp",
    "icons/lockpick.bmp",
    "icons/peek.bmp",
    "icons/key.bmp",
    "icons/melee.bmp",
    "icons/coins.bmp",
    "icons/cycle.bmp",
    "icons/alarm.bmp",
    "icons/repair.bmp",
    "icons/valve.bmp",
    "icons/novalve.bmp",
    "icons/warning_bar.bmp",
    "icons/n0.bmp",
    "icons/n1.bmp",
    "icons/n2.bmp",
    "icons/n3.bmp",
    "icons/n4.bmp",
    "icons/n5.bmp",
    "icons/n6.bmp",
    "icons/arrowleft.bmp",
    "icons/arrowright.bmp",
    "icons/arrowup.bmp",
    "icons/arrowdown.bmp",
    "icons/glow.bmp",
    "characters/portraits/brask_d.bmp",
    "characters/portraits/lirenne_d.bmp",
    "characters/portraits/barman_d.bmp",
    "characters/portraits/tunnick_d.bmp",
    "characters/portraits/kovrim_d.bmp",
    "characters/portraits/tobel_d.bmp",
    "characters/portraits/bellhop_d.bmp",
    "characters/portraits/hotelguest_d.bmp",
    "characters/portraits/vimsel_d.bmp",
    "characters/portraits/bruneth_d.bmp",
    "characters/portraits/announcer_d.bmp",
    "characters/portraits/oszlan_d.bmp",
    "characters/portraits/newspaper_d.bmp",
    "characters/portraits/wanted01_d.bmp",
};
// These check the enum, not the table: a name left out above still compiles and leaves a null
// pointer in the last place.
static_assert(c_scene_ui_resources::MATERIAL_COUNT == 47, "c_scene_ui_resources: 33 icons and 14 portraits");
static_assert(c_scene_ui_resources::ICON_GLOW == 32, "c_scene_ui_resources: the glow is the last icon");

void c_scene_ui_resources::init(mm_context* context, c_font_local* regular, c_font_local* bold)
{
    program_color = context->queue_load(new mm_shader_program_color);
    program_color_texture = context->queue_load(new mm_shader_program_color_texture);
    // Each material holds its program twice, in the general field and in the one for its own
    // program type; both must name the same object.
    color_material.program = program_color;
    color_material.program_color = program_color;
    for (uint32_t i = 0; i < MATERIAL_COUNT; ++i) {
        m_materials[i].program = program_color_texture;
        m_materials[i].program_color_texture = program_color_texture;
        m_materials[i].texture = context->get_texture(mm_file_system::ROOT_CONTENT, mm_string(material_files[i]));
    }
    regular_font = regular;
    bold_font = bold;
}
