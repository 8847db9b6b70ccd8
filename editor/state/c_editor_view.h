// c_editor_view: what every page of the level editor shares: the free camera
// with its pitch and yaw, the shader programs and materials of the panels,
// the font, the UI root, the scene being edited and its renderer.
//
// A plain record owned by value by c_application_state_editor, built with it
// and handed by address to each page's constructor; members are built in
// declaration order and destroyed in reverse (renderer first, camera last).
// The two programs belong to the context's resource queue once queued on
// enter; the textures to its texture queue. The UI root owns the tab bar and
// every page panel with their controls.
//
// Invariant: camera.rotation is always the rows that pitch and yaw give
// (c_editor_set_rotation), and pitch stays within -1.3 .. 1.3. Main thread
// only.
#pragma once

#include "game/render/c_renderer_deferred.h"
#include "game/world/c_scene.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/gpu/mm_material_basic_color.h"
#include "engine/gpu/mm_material_basic_color_texture.h"
#include "engine/ui/mm_font.h"
#include "engine/ui/mm_ui.h"

class mm_shader_program_color;
class mm_shader_program_color_texture;

struct c_editor_view {
    mm_camera_perspective camera;
    mm_shader_program_color* program_color = nullptr;
    mm_shader_program_color_texture* program_color_texture = nullptr;
    mm_material_basic_color material_color;
    mm_material_basic_color_texture material_font; // the page texture of font
    mm_material_basic_color_texture material_ui_1; // narrow step buttons
    mm_material_basic_color_texture material_ui_2; // tabs and ordinary controls
    mm_material_basic_color_texture material_ui_4;
    mm_material_basic_color_texture material_dot;
    mm_font font;
    mm_ui ui;
    c_scene scene;
    c_renderer_deferred renderer;
    float pitch = 0.0f; // radians, -1.3 .. 1.3
    float yaw = 0.0f; // radians, unbounded
    bool alt_held = false;
};
