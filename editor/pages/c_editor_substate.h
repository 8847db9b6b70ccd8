// c_editor_substate: the base of the level editor's twelve tool pages.
//
// A page is built with the editor's view bundle and keeps it for life. On
// enter the editor calls activate once on every page: the page builds its
// panel (a composite just right of the tab column, appended to the UI root,
// hidden) and resets its tools. Only the current page gets refresh_panel,
// draw, on_ui_event (before the tab handling) and the mouse slots; a hidden
// page keeps its selection and tool state. After the file page has loaded a
// level, every page hears on_scene_cleared and drops each pointer it holds
// into the scene. deactivate is never called.
//
// The UI root owns the panel and every control; a page holds plain pointers
// to them and owns only its own arrays. Pages live by value in the editor
// state and are destroyed before the view bundle. The helpers place
// controls on the panel grid, measured from the panel's top-left corner:
// rows CELL_HEIGHT apart from y = -CELL_HEIGHT / 2, three columns
// CELL_WIDTH apart from x = CELL_WIDTH / 2; a pair of narrow buttons halves
// the first column's cell. The tab column is one cell wide and the panel
// starts right of it. Main thread only.
#pragma once

#include "engine/core/mm_paged_array.h"

class c_app_data;
class mm_context;
class mm_ui_element_button_push;
class mm_ui_element_button_toggle;
class mm_ui_element_composite;
class mm_ui_element_editbox;
class mm_ui_element_text;
struct c_editor_view;

class c_editor_substate {
public:
    enum : int {
        COLUMN_1 = 0,
        COLUMN_2 = 1,
        COLUMN_3 = 2,
    };
    // A cell holds the longest label ("remove point (J)", 0.32 wide) at the
    // editor's label scale with a little room; the tab column and three
    // columns of cells (1.48) stay left of the view's centre in a 16:9 or
    // 16:10 window (1.78 and 1.6 from its left edge).
    static constexpr float CELL_WIDTH = 0.37f;
    static constexpr float CELL_HEIGHT = 0.08f;
    static constexpr float NARROW_WIDTH = CELL_WIDTH / 2.0f;
    static constexpr float NARROW_LEFT_X = NARROW_WIDTH * 0.5f;
    static constexpr float NARROW_RIGHT_X = NARROW_WIDTH * 1.5f;
    static constexpr float TAB_WIDTH = CELL_WIDTH;
    static constexpr float PANEL_X = TAB_WIDTH; // just right of the tab column

    explicit c_editor_substate(c_editor_view* editor_view) : view(editor_view) {}
    c_editor_substate(const c_editor_substate&) = delete;
    c_editor_substate& operator=(const c_editor_substate&) = delete;

    virtual void activate(mm_context* context, c_app_data* app_data) {}
    virtual void deactivate(mm_context* context, c_app_data* app_data) {}
    virtual void refresh_panel(mm_context* context) {}
    virtual void draw(mm_context* context) {}
    virtual void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) {}
    // Cursor motion that the UI root did not take, as the editor received it.
    virtual void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x, int y) {}
    // Button 0 left, 1 right, 2 middle; action 1 press, 0 release.
    virtual void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x, int y) {}
    // The scene was emptied (and perhaps filled again): forget every pointer
    // into it.
    virtual void on_scene_cleared(mm_context* context) {}

    // Row k's y and column c's x on the panel grid.
    static constexpr float row_y(int row) { return -CELL_HEIGHT / 2.0f - CELL_HEIGHT * float(row); }
    static constexpr float column_x(int column) { return CELL_WIDTH / 2.0f + CELL_WIDTH * float(column); }

    c_editor_view* const view;
    mm_ui_element_composite* panel = nullptr;

protected:
    ~c_editor_substate() = default;

    // A new empty panel, appended to the UI root; activate hides it once
    // built (hide_panel).
    void create_panel();
    void hide_panel();
    mm_ui_element_button_push* add_push(mm_context* context, int column, int row, const char* label, int click_event);
    mm_ui_element_button_toggle* add_toggle(mm_context* context, int column, int row, const char* label, int on_event,
                                            int off_event, mm_paged_array<mm_ui_element_button_toggle*>* group,
                                            int hot_key);
    mm_ui_element_editbox* add_editbox(mm_context* context, int column, int row, const char* text);
    mm_ui_element_text* add_text(mm_context* context, int column, int row, const char* text);
    // The pair of narrow "-" and "+" buttons sharing the first column's cell.
    void add_step_buttons(mm_context* context, int row, int down_event, int up_event,
                          mm_ui_element_button_push** down, mm_ui_element_button_push** up);
    // "%.2f" of step into label.
    static void show_step(mm_context* context, mm_ui_element_text* label, float step);
    // For a page's destructor: the group's toggles outlive the page (the UI
    // root deletes them later), so they forget the group before its array
    // goes.
    static void release_group(mm_paged_array<mm_ui_element_button_toggle*>* group);
};
