// The editor's test harness: the level editor entered in the context's own
// 1280 x 720 window (run under xvfb-run), in a fresh working folder holding
// the committed shaders, with input played in as the main loop delivers it:
// cursor positions and motions in window pixels (y down), GLFW key codes and
// typed characters, straight into the state's input slots.
//
// A frame works the resource queues, renders the editor and leaves the
// image in the back buffer for reading. Controls are found by their label
// (or pointer) among the visible elements of the UI root and clicked at
// their centre. Levels and meshes are written by the tests themselves into
// data/rom/. Without a display the test is skipped (outside CI).
#pragma once

#include "editor/state/c_application_state_editor.h"
#include "game/app/c_app_data.h"
#include "tests/engine/files/mm_work_folder_fixture.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "engine/app/mm_context.h"
#include "engine/math/mm_vec3.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class mm_ui_element;

class c_editor_fixture : public mm_work_folder_test {
protected:
    static const int WINDOW_WIDTH = 1280;
    static const int WINDOW_HEIGHT = 720;
    enum : int {
        BUTTON_LEFT = 0,
        BUTTON_RIGHT = 1,
        BUTTON_MIDDLE = 2,
        PRESS = 1,
        RELEASE = 0,
    };

    void SetUp() override;
    void TearDown() override;
    // Called in the working folder before the editor is entered, for content
    // of a test's own; nothing by default.
    virtual void add_content() {}
    // For add_content: the font the program ships, in place of none.
    static void link_shipped_font();

    // One fixed update step (the UI events queued so far reach the editor).
    void step();
    // The queues worked, one frame rendered; GL errors of the frame are
    // drained into last_gl_error.
    void frame();

    void key(int code, int action);
    void tap_key(int code);
    void type(const std::string& text);
    // The cursor moved to (x, y): one motion event when it changed.
    void move_to(int x, int y);
    // A motion of (dx, dy) pixels from where the cursor is.
    void move_by(int dx, int dy);
    void wheel(int steps);
    void button(int which, int action);
    // Left press and release at (x, y), then a step so that queued UI events
    // are handled.
    void click_at(int x, int y);
    // A left drag from one window point to another in one motion.
    void drag(int x0, int y0, int x1, int y1);
    // Clicks the visible control whose label is text (then a step); false
    // when none is shown.
    bool click_control(const std::string& text);
    // Clicks a control (then a step); false when it is not shown.
    bool click_element(const mm_ui_element* element);
    // The centre of a visible element in window pixels; false when hidden
    // or not in the UI.
    bool element_point(const mm_ui_element* element, int* x, int* y) const;
    // The visible push button or toggle labelled text, or null.
    mm_ui_element* find_control(const std::string& text) const;
    // Every shown element under the UI root, parents first, with its centre
    // in UI units (the window's centre at 0, y up).
    void each_shown(const std::function<void(const mm_ui_element* element, float x, float y)>& visit) const;
    // Where a world point shows in the window, in pixels (y down); false
    // when it lies behind the camera.
    bool window_point(const mm_vec3& point, int* x, int* y) const;
    // Window pixel (x, y down) of the last frame.
    mm_rgba pixel(int x, int y) const;

    // On the file page: the name box focused and emptied, then path typed.
    void enter_name(const std::string& path);
    // The file page's name box given path, then "load" or "save" clicked.
    void load_level(const std::string& path);
    void save_level(const std::string& path);

    bool skipped = false;
    std::unique_ptr<mm_context> context;
    c_app_data app_data;
    c_application_state_editor* editor = nullptr;
    GLenum last_gl_error = GL_NO_ERROR;
    int cursor_x = WINDOW_WIDTH / 2;
    int cursor_y = WINDOW_HEIGHT / 2;
};
