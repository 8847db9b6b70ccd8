/*
 * Runs the level editor as one application state over a shared view bundle of camera, scene,
 * renderer, materials and UI root. Entering builds the shared resources first, then the tab bar
 * and the pages, as each stage uses the one before. Input handlers move the camera and pass what
 * the UI root does not take to the current page. The update step hands out the UI events,
 * refreshes the page's panel and then advances the scene. Rendering goes from the scene to its
 * depth, the page's overlays, the axes and last the UI.
 */
#include "editor/state/c_application_state_editor.h"

#include "editor/state/c_editor_tools.h"
#include "game/world/c_scene_draw_item.h"
#include "game/world/c_scene_mesh_draw_entry.h"
#include "engine/app/mm_context.h"
#include "engine/files/mm_file_system.h"
#include "engine/gpu/mm_shader_program_color.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_composite.h"

#include <btBulletDynamicsCommon.h>
#include <GL/glew.h>

namespace {

const int BUTTON_LEFT = 0;
const int BUTTON_MIDDLE = 2;
const int ACTION_PRESS = 1;

// One physics step of 1/60 s in at most ten substeps of 1/180 s, as the game.
const float PHYSICS_STEP = 1.0f / 60.0f;
// Bullet discards time beyond this many substeps in one call. An update needs (1/60) / (1/180) =
// 3, give or take one for rounding, so the limit leaves ample room.
const int PHYSICS_MAX_SUBSTEPS = 10;
const float PHYSICS_SUBSTEP = 1.0f / 180.0f;

const float CAMERA_NEAR = 1.0f;

// The tabs are cells of the pages' grid: the column left of every panel.
const float TAB_WIDTH = c_editor_substate::TAB_WIDTH;
const float TAB_X = TAB_WIDTH / 2.0f;
const float TAB_HEIGHT = c_editor_substate::CELL_HEIGHT;
// Tab k is placed at -(k + 0.5) cell heights: the first half a cell from the anchor, the others
// one whole cell apart.
const float TAB_FIRST_Y = -TAB_HEIGHT / 2.0f;
const int ANCHOR_TOP_LEFT = 0;

const float AXIS_LENGTH = 100.0f;
// The lowest byte holds red, the next green and the third blue.
const uint32_t AXIS_X_COLOR = 0xff0000ffu; // red
const uint32_t AXIS_Y_COLOR = 0xff00ff00u; // green
const uint32_t AXIS_Z_COLOR = 0xffff0000u; // blue

// Entry k labels the tab that opens pages[k], so the order has to match the constructor's list. A
// missing entry would compile as a null pointer; an extra one would not compile.
const char* const tab_labels[c_application_state_editor::PAGE_COUNT] = {
    "file", "camera", "physics", "paths", "graphics", "lighting",
    "ai",   "audio",  "position", "doors", "smoke",   "anim",
};

// Names a material of the view by member pointer, so that enter can set up the textured ones in
// one loop.
struct textured_material {
    mm_material_basic_color_texture c_editor_view::*member;
    uint8_t root;
    const char* file;
};

const textured_material textured_materials[] = {
    {&c_editor_view::material_font, mm_file_system::ROOT_SYSTEM, "arial_0.bmp"},
    {&c_editor_view::material_ui_1, mm_file_system::ROOT_CONTENT, "ui_1.bmp"},
    {&c_editor_view::material_ui_2, mm_file_system::ROOT_CONTENT, "ui_2.bmp"},
    {&c_editor_view::material_ui_4, mm_file_system::ROOT_CONTENT, "ui_4.bmp"},
    {&c_editor_view::material_dot, mm_file_system::ROOT_SYSTEM, "dot.bmp"},
};
static_assert(sizeof(textured_materials) / sizeof(textured_materials[0]) == 5, "editor textured materials");

} // namespace

mm_application_state<c_app_data>* c_application_state_editor::create()
{
    return new c_application_state_editor;
}

// view is declared before the pages, so it is already built when they receive its address. The
// pages array points into this very object: a copied editor would still reach the original's
// pages.
c_application_state_editor::c_application_state_editor()
    : file_page(&view), camera_page(&view), physics_page(&view), paths_page(&view), graphics_page(&view),
      lighting_page(&view), ai_page(&view), audio_page(&view), position_page(&view), door_page(&view),
      smoke_page(&view), anim_page(&view),
      pages{&file_page, &camera_page, &physics_page, &paths_page, &graphics_page, &lighting_page, &ai_page,
            &audio_page, &position_page, &door_page, &smoke_page, &anim_page}
{
    view.camera.fov = 1.0f;
}

// Gives null for an index outside 0 .. 11, which select_page accepts as no page.
c_editor_substate* c_application_state_editor::page(int index)
{
    return index >= 0 && index < PAGE_COUNT ? pages[index] : nullptr;
}

void c_application_state_editor::enter(mm_context* context, c_app_data* app_data)
{
    // No page is current until a tab is chosen, so calls through current_page have to test it for
    // null.
    current_page = nullptr;
    view.alt_held = false;
    camera_move = false;
    c_editor_reset_view(&view);
    view.camera.near = CAMERA_NEAR;

    view.scene.init(context);
    view.renderer.init(context);

    // The programs come first because the materials below copy these pointers.
    view.program_color = context->queue_load(new mm_shader_program_color);
    view.program_color_texture = context->queue_load(new mm_shader_program_color_texture);
    view.material_color.program = view.program_color;
    view.material_color.program_color = view.program_color;
    for (const textured_material& entry : textured_materials) {
        mm_material_basic_color_texture& material = view.*entry.member;
        material.program = view.program_color_texture;
        material.program_color_texture = view.program_color_texture;
        material.texture = context->get_texture(entry.root, mm_string(entry.file));
    }
    // The font takes its material by address and is loaded before the tab bar, whose buttons use
    // both.
    view.font.load(&context->file_system, &view.material_font, mm_file_system::ROOT_SYSTEM, "arial.xml");

    build_tab_bar(context);
    // All pages are activated here, not when first shown; select_page later just switches panel
    // visibility.
    for (int i = 0; i < PAGE_COUNT; ++i)
        page(i)->activate(context, app_data);
    // Runs last because it walks the elements under the UI root at this moment; a button added
    // afterwards would not be rescaled by it.
    c_editor_scale_labels(context, &view.ui);
}

void c_application_state_editor::build_tab_bar(mm_context* context)
{
    tab_bar = new mm_ui_element_composite;
    tab_bar->anchor = ANCHOR_TOP_LEFT;
    tab_bar->width = 2.0f;
    // With a UI unit of 360 pixels at 1280 x 720, a height of 2 spans the full 720 pixels.
    tab_bar->height = 2.0f;
    view.ui.add_child(tab_bar);
    for (int k = 0; k < PAGE_COUNT; ++k) {
        // Event ids start at 1: "doors" is k = 9 and sends 10, which on_ui_event turns back into
        // page(9), the door page.
        tab_bar->add_child(new mm_ui_element_button_push(TAB_X, TAB_FIRST_Y - TAB_HEIGHT * float(k), TAB_WIDTH,
                                                         TAB_HEIGHT, context, &view.material_ui_2, &view.font,
                                                         mm_string(tab_labels[k]), 0, k + 1));
    }
}

void c_application_state_editor::update(mm_context* context, c_app_data* app_data)
{
    // Events go first, so that a page opened by one of them is already current for the refresh
    // below.
    dispatch_ui_events(context, app_data, &view.ui);
    if (current_page)
        current_page->refresh_panel(context);

    c_scene& scene = view.scene;
    // The step can be constant because mm_application_base calls update at a fixed 60 steps a
    // second, several times in a pass when it has to catch up.
    scene.physics.world->stepSimulation(PHYSICS_STEP, PHYSICS_MAX_SUBSTEPS, PHYSICS_SUBSTEP);
    scene.doors.animate_all();
    scene.smoke.update(context);
    scene.anims.update();

    const mm_vec3& eye = view.camera.position;
    scene.audio.set_listener_position(&context->sound_device, eye.x, eye.y, eye.z);
    scene.audio.update(context, eye.x, eye.y);
}

// Gathers what lies in the camera's frustum and draws it with colour writes off, so the picture
// stays as it is and the depth values change.
void c_application_state_editor::redraw_scene_depth(mm_context* context)
{
    c_scene& scene = view.scene;
    mm_array<mm_plane> planes;
    view.camera.get_frustum(context->aspect, planes);
    mm_array<c_scene_draw_item> items;
    mm_array<c_scene_mesh_draw_entry> cut;
    const mm_array<c_scene_mesh_draw_entry> no_shroud;
    mm_array<c_scene_door_object*> doors;
    mm_array<c_renderer_deferred_model> props;
    scene.meshes.collect_visible(planes, items);
    scene.meshes.collect_visible_groups(planes, cut, false, true, false, false);
    scene.doors.collect_visible(planes, doors);
    view.renderer.collect_props(&scene, planes, props);

    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // OpenGL writes depth only while the depth test is enabled, so the test and the mask are both
    // needed.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    view.renderer.draw_depth(context, &scene, items, cut, no_shroud, doors, props);
    // Without this the overlays, axes and UI drawn next would leave no colour.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The depth pass has to precede the page's overlays and the axes, which are tested against it. The
// UI is drawn last so that it lies over them.
void c_application_state_editor::render(mm_context* context, c_app_data* app_data)
{
    view.renderer.render(context, &view.scene, &view.camera, false);
    c_renderer_deferred::make_camera_current(context, &view.camera);
    redraw_scene_depth(context);
    if (current_page)
        current_page->draw(context);
    const mm_vec3 origin = {0.0f, 0.0f, 0.0f};
    context->draw_line(origin, {AXIS_LENGTH, 0.0f, 0.0f}, AXIS_X_COLOR);
    context->draw_line(origin, {0.0f, AXIS_LENGTH, 0.0f}, AXIS_Y_COLOR);
    context->draw_line(origin, {0.0f, 0.0f, AXIS_LENGTH}, AXIS_Z_COLOR);
    view.ui.draw(context);
}

void c_application_state_editor::on_key(mm_context* context, c_app_data* app_data, int key, int action)
{
    // A key the UI takes ends here, so typing an m into a name box does not step the debug view.
    if (view.ui.on_key(context, &view.ui.events, key, action))
        return;
    if (key == KEY_LEFT_ALT)
        view.alt_held = action == ACTION_PRESS;
    else if (key == KEY_SPACE)
        camera_move = action == ACTION_PRESS;
    else if (key == KEY_M && action == ACTION_PRESS)
        view.renderer.next_debug_view();
}

// The camera moves before the UI is asked, so dragging and the wheel also work with the cursor
// over a panel. The page hears of the motion last, and a pick it makes then uses the camera's new
// place.
void c_application_state_editor::on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel,
                                               int x, int y)
{
    if (camera_move) {
        if (view.alt_held)
            c_editor_orbit(&view, orbit_pivot, dx, dy);
        else
            c_editor_pan(&view, dx, dy);
    }
    // Two notches at 5 units each move the camera 10 units; a negative wheel moves it back.
    if (wheel != 0)
        c_editor_move_forward(&view, float(wheel) * C_EDITOR_WHEEL_STEP);
    if (view.ui.on_cursor_move(context, dx, dy, x, y))
        return;
    if (current_page)
        current_page->on_mouse_move(context, app_data, dx, dy, wheel, x, y);
}

void c_application_state_editor::on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action,
                                                 int x, int y)
{
    // The middle button is not offered to the UI, and after setting the camera flag it still goes
    // on to the current page.
    if (button == BUTTON_MIDDLE) {
        camera_move = action == ACTION_PRESS;
        if (action == ACTION_PRESS) {
            const mm_segment segment = c_editor_picking_segment(context, &view, x, y);
            // The pivot is the point the ray hits in the physics world, else the crossing with the
            // ground plane. Without a crossing the second call leaves orbit_pivot alone.
            if (!view.scene.physics.ray_test(segment, &orbit_pivot))
                c_editor_segment_ground_point(segment, &orbit_pivot);
        }
    } else if (button == BUTTON_LEFT) {
        if (view.ui.on_mouse_button(context, action, x, y))
            return;
    }
    if (current_page)
        current_page->on_mouse_button(context, app_data, button, action, x, y);
}

void c_application_state_editor::on_char(mm_context* context, c_app_data* app_data, unsigned char character)
{
    view.ui.on_char(context, &view.ui.events, character);
}

void c_application_state_editor::on_ui_event(mm_context* context, c_app_data* app_data, int event_id)
{
    if (current_page)
        current_page->on_ui_event(context, app_data, event_id);
    // A one-shot flag, lowered before the loop so that one load is announced once. Hidden pages
    // are told as well as the current one.
    if (file_page.loaded) {
        file_page.loaded = false;
        for (int i = 0; i < PAGE_COUNT; ++i)
            page(i)->on_scene_cleared(context);
    }
    // Ids 1 .. 12 belong to the tabs: a page control that sent one of them would switch pages too.
    if (event_id >= 1 && event_id <= PAGE_COUNT)
        select_page(page(event_id - 1));
}

// A null next hides the current panel and leaves no page selected.
void c_application_state_editor::select_page(c_editor_substate* next)
{
    if (next == current_page)
        return;
    // A page that built no panel shows none.
    if (current_page && current_page->panel)
        current_page->panel->visible = false;
    current_page = next;
    if (current_page && current_page->panel)
        current_page->panel->visible = true;
}
