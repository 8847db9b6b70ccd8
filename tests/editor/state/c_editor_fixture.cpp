/*
 * Drives the level editor in process: content and a window are set up, then input calls go
 * straight to the editor's handlers. Those calls only deliver events; update runs through step and
 * rendering through frame, so a caller picks when queued UI events are handled and when pixels are
 * fresh. Lookups by label or pointer share one walk over the visible UI tree, and clicks turn the
 * centre it finds into window pixels. The cursor position is shared state: motions are measured
 * from it, and button and wheel events are sent at it.
 */
#include "tests/editor/state/c_editor_fixture.h"

#include "tests/engine/app/mm_unit_context_fixture.h"
#include "engine/app/mm_window.h"
#include "engine/gpu/mm_texture.h"
#include "engine/ui/mm_ui_element_button_push.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_editbox.h"

#include <GL/glew.h>
#include <unistd.h>

namespace {

const int KEY_BACKSPACE = 259;

// The UI root's children and theirs, with each one's centre in UI units.
template <typename Visit>
bool walk(const mm_ui_element_composite* parent, float centre_x, float centre_y, Visit visit)
{
    // Depth first, parent before its children; the first visit that returns true ends the whole
    // walk, through the recursion as well.
    for (auto* n = parent->children.head(); n; n = n->next) {
        const mm_ui_element* child = n->payload;
        // Skipping here also skips the descent, so a visible button inside a hidden panel is not
        // reached.
        if (!child->visible)
            continue;
        float ox = 0.0f;
        float oy = 0.0f;
        // A child's position is relative to its anchor point in the parent's box. With the parent
        // centred at 0, an anchor offset of -0.5 and a child x of 0.1, the centre is at -0.4.
        mm_ui_element::anchor_offset(child->anchor, parent->width, parent->height, &ox, &oy);
        const float x = centre_x + ox + child->x;
        const float y = centre_y + oy + child->y;
        if (visit(child, x, y))
            return true;
        if (const auto* composite = dynamic_cast<const mm_ui_element_composite*>(child)) {
            if (walk(composite, x, y, visit))
                return true;
        }
    }
    return false;
}

} // namespace

void c_editor_fixture::SetUp()
{
    mm_work_folder_test::SetUp();
    if (!mm_gl_require_display()) {
        skipped = true;
        return;
    }
    for (const char* folder : {"deferred", "shaders"})
        ASSERT_TRUE(mm_unit_context::copy_committed_content(folder)) << folder;
    const std::string system_shaders = std::string(MM_SOURCE_DIR) + "/data/system/shaders";
    ASSERT_EQ(0, symlink(system_shaders.c_str(), "data/system/shaders"));
    add_content();
    // Nothing between here and the end of the capture may assert, as an early return would leave
    // stdout captured; the outcome is held in opened and checked afterwards.
    testing::internal::CaptureStdout();
    context = std::make_unique<mm_context>();
    context->graphics_settings.fullscreen = false;
    const bool opened = context->open_window("editor test");
    if (opened) {
        mm_gl_keep_driver_loaded();
        context->update_window_size();
        editor = new c_application_state_editor;
        editor->enter(context.get(), &app_data);
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(opened) << printed;
    // The first frame fits the UI root to the window, so clicks land.
    frame();
}

void c_editor_fixture::TearDown()
{
    // The editor goes first, while the context and its window still exist. After a skipped SetUp
    // both pointers are null and this does nothing.
    delete editor;
    editor = nullptr;
    if (context) {
        if (context->window)
            mm_window_terminate(context.get());
        context.reset();
    }
    mm_work_folder_test::TearDown();
}

void c_editor_fixture::step()
{
    editor->update(context.get(), &app_data);
}

void c_editor_fixture::frame()
{
    mm_context& c = *context;
    c.update_window_size();
    // Both queues are run until they report no more work, so content requested before this frame
    // is processed before it is drawn. Textures come second, which also covers those requested by
    // the resource steps.
    while (c.resource_queue.step(c.file_system)) {
    }
    while (c.texture_queue.step(c.file_system)) {
    }
    c.resource_queue.flush_updates();
    c.texture_queue.clear_updates();
    c.begin_frame();
    editor->render(&c, &app_data);
    mm_window_get_system()->end_frame();
    glFinish();
    c.unbind_all();
    // A clean frame does not reset last_gl_error, so an error from an earlier frame still shows at
    // the end of a test.
    const GLenum error = mm_gl_take_error();
    if (error != GL_NO_ERROR)
        last_gl_error = error;
}

void c_editor_fixture::key(int code, int action)
{
    editor->on_key(context.get(), &app_data, code, action);
}

void c_editor_fixture::tap_key(int code)
{
    key(code, PRESS);
    key(code, RELEASE);
}

void c_editor_fixture::type(const std::string& text)
{
    // One event per byte. The cast keeps bytes above 127 positive where char is signed: 0xE9
    // arrives as 233, not -23.
    for (char c : text)
        editor->on_char(context.get(), &app_data, static_cast<unsigned char>(c));
}

void c_editor_fixture::move_to(int x, int y)
{
    // The motion must be taken before the cursor is overwritten. Targets are not clamped to the
    // window: from (640, 360), a move by (30, 5000) ends at (670, 5360).
    const int dx = x - cursor_x;
    const int dy = y - cursor_y;
    cursor_x = x;
    cursor_y = y;
    if (dx || dy)
        editor->on_mouse_move(context.get(), &app_data, dx, dy, 0, x, y);
}

void c_editor_fixture::move_by(int dx, int dy)
{
    move_to(cursor_x + dx, cursor_y + dy);
}

void c_editor_fixture::wheel(int steps)
{
    editor->on_mouse_move(context.get(), &app_data, 0, 0, steps, cursor_x, cursor_y);
}

void c_editor_fixture::button(int which, int action)
{
    editor->on_mouse_button(context.get(), &app_data, which, action, cursor_x, cursor_y);
}

void c_editor_fixture::click_at(int x, int y)
{
    move_to(x, y);
    button(BUTTON_LEFT, PRESS);
    button(BUTTON_LEFT, RELEASE);
    step();
}

void c_editor_fixture::drag(int x0, int y0, int x1, int y1)
{
    move_to(x0, y0);
    button(BUTTON_LEFT, PRESS);
    // No step follows the release, unlike a click; a caller that needs queued UI events handled
    // steps itself.
    move_to(x1, y1);
    button(BUTTON_LEFT, RELEASE);
}

void c_editor_fixture::link_shipped_font()
{
    for (const char* file : {"arial.xml", "arial_0.bmp"}) {
        const std::string from = std::string(MM_RUN_FOLDER) + "/data/system/" + file;
        ASSERT_EQ(0, symlink(from.c_str(), (std::string("data/system/") + file).c_str())) << from;
    }
}

void c_editor_fixture::each_shown(const std::function<void(const mm_ui_element*, float, float)>& visit) const
{
    walk(&editor->view.ui, 0.0f, 0.0f, [&](const mm_ui_element* element, float x, float y) {
        visit(element, x, y);
        return false;
    });
}

mm_ui_element* c_editor_fixture::find_control(const std::string& text) const
{
    const mm_ui_element* found = nullptr;
    walk(&editor->view.ui, 0.0f, 0.0f, [&](const mm_ui_element* element, float, float) {
        const auto* button = dynamic_cast<const mm_ui_element_button_push*>(element);
        if (!button || text != std::string(button->text.data(), button->text.length()))
            return false;
        // With duplicate labels the first in walk order wins.
        found = element;
        return true;
    });
    return const_cast<mm_ui_element*>(found);
}

bool c_editor_fixture::element_point(const mm_ui_element* element, int* x, int* y) const
{
    const mm_ui& ui = editor->view.ui;
    float ux = 0.0f;
    float uy = 0.0f;
    const bool found = walk(&ui, 0.0f, 0.0f, [&](const mm_ui_element* e, float cx, float cy) {
        if (e != element)
            return false;
        ux = cx;
        uy = cy;
        return true;
    });
    // On failure x and y stay untouched. Otherwise UI units, with y up from the centre, become
    // pixels with y down: at a UI height of 2 and a 720-pixel window, uy = 0.88 gives (0.5 - 0.44)
    // * 720, cut to 43.
    if (!found)
        return false;
    *x = int((ux / ui.width + 0.5f) * float(context->window_width));
    *y = int((0.5f - uy / ui.height) * float(context->window_height));
    return true;
}

bool c_editor_fixture::click_element(const mm_ui_element* element)
{
    int x = 0;
    int y = 0;
    if (!element || !element_point(element, &x, &y))
        return false;
    click_at(x, y);
    return true;
}

bool c_editor_fixture::click_control(const std::string& text)
{
    return click_element(find_control(text));
}

bool c_editor_fixture::window_point(const mm_vec3& point, int* x, int* y) const
{
    const mm_camera_perspective& camera = editor->view.camera;
    // Rejects points level with or behind the camera, where a perspective divide gives no usable
    // position.
    if (mm_vec3_dot(camera.rotation.rows[2], point - camera.position) <= 0.0f)
        return false;
    float px = 0.0f;
    float py = 0.0f;
    camera.project(point, context->aspect, px, py);
    *x = int((px + 1.0f) * 0.5f * float(context->framebuffer_width) + 0.5f);
    *y = int((1.0f - py) * 0.5f * float(context->framebuffer_height) + 0.5f);
    return true;
}

mm_rgba c_editor_fixture::pixel(int x, int y) const
{
    mm_rgba value = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom, so y = 0 in a 720-pixel framebuffer reads row 719.
    glReadPixels(x, int(context->framebuffer_height) - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &value.r);
    return value;
}

void c_editor_fixture::enter_name(const std::string& path)
{
    ASSERT_TRUE(click_control("file"));
    mm_ui_element_editbox* box = editor->file_page.name_box;
    if (!box->focused) {
        ASSERT_TRUE(click_element(box));
    }
    ASSERT_TRUE(box->focused);
    // Ends only because the focused box takes each backspace, hence the assertion before it.
    while (box->value.length())
        key(KEY_BACKSPACE, PRESS);
    type(path);
}

void c_editor_fixture::load_level(const std::string& path)
{
    enter_name(path);
    ASSERT_TRUE(click_control("load"));
}

void c_editor_fixture::save_level(const std::string& path)
{
    enter_name(path);
    ASSERT_TRUE(click_control("save"));
}
