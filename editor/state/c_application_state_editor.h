// c_application_state_editor: the level editor, built for state id 2. An
// empty scene under a free camera, a column of twelve tabs down the left
// edge and, beside it, the panel of the selected tool page; the pages edit
// the scene in place and the file page saves and loads level files. The
// editor has no command to leave: it runs until the program closes.
//
// Input: the UI root sees keys and left clicks first (a focused name box
// takes every key it is pressed); Space or the middle button lets the mouse
// move the camera (pan, or with left Alt an orbit about the last middle-
// clicked point), the wheel moves it along its view, M steps the renderer's
// debug view. The current page receives every UI event before the tabs
// switch pages; switching only hides and shows panels. After a level load
// every page hears that the scene was cleared.
//
// Ownership: the view bundle and the twelve pages by value (pages destroyed
// first); the UI root owns the tab bar and the panels; the context's queues
// own the programs and textures. Constructing the editor makes no GL call.
// The game never names this class: the program entry hands
// c_application its create. Main thread only.
#pragma once

#include "editor/pages/c_editor_substate_ai.h"
#include "editor/pages/c_editor_substate_anim.h"
#include "editor/pages/c_editor_substate_audio.h"
#include "editor/pages/c_editor_substate_camera.h"
#include "editor/pages/c_editor_substate_door.h"
#include "editor/pages/c_editor_substate_file.h"
#include "editor/pages/c_editor_substate_graphics.h"
#include "editor/pages/c_editor_substate_lighting.h"
#include "editor/pages/c_editor_substate_paths.h"
#include "editor/pages/c_editor_substate_physics.h"
#include "editor/pages/c_editor_substate_position.h"
#include "editor/pages/c_editor_substate_smoke.h"
#include "editor/state/c_editor_view.h"
#include "game/app/c_app_data.h"
#include "engine/app/mm_application_state.h"
#include "engine/math/mm_vec3.h"

class mm_ui_element_composite;

class c_application_state_editor : public mm_application_state<c_app_data> {
public:
    enum : int {
        PAGE_COUNT = 12,
        KEY_SPACE = 32,
        KEY_M = 77,
        KEY_LEFT_ALT = 342,
    };

    // A new editor state, for c_application::editor_maker.
    static mm_application_state<c_app_data>* create();

    c_application_state_editor();

    void enter(mm_context* context, c_app_data* app_data) override;
    void update(mm_context* context, c_app_data* app_data) override;
    void render(mm_context* context, c_app_data* app_data) override;
    void on_key(mm_context* context, c_app_data* app_data, int key, int action) override;
    void on_mouse_move(mm_context* context, c_app_data* app_data, int dx, int dy, int wheel, int x, int y) override;
    void on_mouse_button(mm_context* context, c_app_data* app_data, int button, int action, int x, int y) override;
    void on_char(mm_context* context, c_app_data* app_data, unsigned char character) override;
    void on_ui_event(mm_context* context, c_app_data* app_data, int event_id) override;

    // Makes page current and shows its panel, hiding the old one; nothing
    // when it is current already. No page operation is called.
    void select_page(c_editor_substate* page);
    // Page index of the tab order (tab event index + 1 selects it), or null.
    c_editor_substate* page(int index);

    c_editor_view view;
    mm_ui_element_composite* tab_bar = nullptr;
    c_editor_substate_file file_page;
    c_editor_substate_camera camera_page;
    c_editor_substate_physics physics_page;
    c_editor_substate_paths paths_page;
    c_editor_substate_graphics graphics_page;
    c_editor_substate_lighting lighting_page;
    c_editor_substate_ai ai_page;
    c_editor_substate_audio audio_page;
    c_editor_substate_position position_page;
    c_editor_substate_door door_page;
    c_editor_substate_smoke smoke_page;
    c_editor_substate_anim anim_page;
    // The twelve pages in tab order, through which every call reaches them.
    c_editor_substate* pages[PAGE_COUNT];
    c_editor_substate* current_page = nullptr;
    bool camera_move = false;
    mm_vec3 orbit_pivot = {0.0f, 0.0f, 0.0f};

private:
    void build_tab_bar(mm_context* context);
    // The depth of the scene's opaque geometry drawn again into the window,
    // so that overlays drawn next hide behind it.
    void redraw_scene_depth(mm_context* context);
};
