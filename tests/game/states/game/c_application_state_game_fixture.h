// The game state under test, driven directly in a real 1280 x 720 window
// (hidden, OpenGL 2.1, under Xvfb): a fresh working folder whose data/system
// and data/rom link the run folder's built content, the user folder (and so
// data.xml) in the working folder's "user/", mm_srand(1), the
// program-wide flags at their start values, and a fresh install's saved
// record with its language's texts loaded.
//
// enter builds nothing itself: a test hands in the state it made, which the
// fixture owns from then on; step and render drive it as the application
// does, loading whatever the context's queues hold between steps. The
// context is told GL is gone after the state is deleted, so nothing is left
// for a window that no longer exists.
#pragma once

#include "game/app/c_app_data.h"
#include "game/states/game/c_application_state_game.h"
#include "tests/engine/files/mm_work_folder_fixture.h"
#include "engine/app/mm_context.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct GLFWwindow;
class c_scene_character_object;
class c_scene_ui_button;
class c_scene_ui_element;

class c_application_state_game_fixture : public mm_work_folder_test {
protected:
    static const int WINDOW_WIDTH = 1280;
    static const int WINDOW_HEIGHT = 720;

    void SetUp() override;
    void TearDown() override;

    // Takes state over and enters it; the queues are loaded afterwards.
    void enter(c_application_state_game* state);
    // count update steps, each followed by loading the queues.
    void step(int count = 1);
    // One frame into the window's back buffer, as the main loop draws it:
    // the buffers the steps rewrote are uploaded first.
    void render();
    // One frame of width x height pixels in the window's corner, drawn as
    // render draws it, and read back as RGB rows, bottom row first; the
    // context's window size is put back to the whole window after.
    std::vector<unsigned char> draw_frame(int width, int height);
    // The window's corner of width x height pixels as it stands, read
    // back as draw_frame reads it.
    static std::vector<unsigned char> read_frame(int width, int height);
    // exit, then the state is deleted.
    void leave();
    void load_queued();

    // Writes text below data/rom/ in a folder of the working folder's own
    // (never one linked from the run folder).
    static void write_level(const std::string& path, const std::string& text);

    c_scene_character_object* character(const char* name) const;
    // The names of the party in order.
    std::vector<std::string> party_names() const;
    // The buttons of an in-world element's bar (a multibox's), in order.
    static std::vector<c_scene_ui_button*> buttons_of(c_scene_ui_element* element);
    // data.xml as the program reads it back: a fresh record bound from the
    // file in the user folder; false when there is none.
    bool read_saved(c_save_data* saved);

    mm_context* context() { return &*m_context; }

    c_app_data app_data;
    std::unique_ptr<c_application_state_game> state;
    GLFWwindow* window = nullptr;
    std::string printed; // what enter printed

private:
    std::optional<mm_context> m_context;
};
