/*
 * Builds a working folder, a hidden GL window and an engine context for each test, and takes them
 * down in the reverse order. A test hands a state to enter, drives it with step and render, and
 * may end it with leave; TearDown does so otherwise. The context's queues are drained after enter,
 * after each step and after leave, so loading is finished before a test looks at the result.
 * Without a display SetUp stops early, leaving window null and no context, and tests must check
 * window before using either.
 */
#include "tests/game/states/game/c_application_state_game_fixture.h"

#include "game/app/c_game_globals.h"
#include "game/play/c_scene_ui_button.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "tests/engine/files/mm_run_content_fixture.h"
#include "tests/engine/gpu/mm_gl_fixture.h"
#include "engine/app/mm_context.h"
#include "engine/app/mm_window.h"
#include "engine/gpu/mm_texture.h"
#include "engine/core/mm_globals.h"
#include "engine/files/mm_xml_archive.h"
#include "platform/system/mm_random.h"

#define GLFW_INCLUDE_NONE
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <sys/stat.h>
#include <unistd.h>

void c_application_state_game_fixture::SetUp()
{
    mm_work_folder_test::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so it has to be asked
    // for here.
    if (HasFatalFailure())
        return;
    // The run folder brings its own script folder.
    ASSERT_EQ(0, rmdir("data/rom/script"));
    // The empty script folder had to go first, because its name is needed for the link.
    mm_link_run_content();
    mm_srand(1);
    g_force_forward_render = false;
    g_gamepad_used = false;
    right_to_left = false;
    // These are static and outlive a state; a panel pointer left by an earlier test would lead
    // into a deleted one.
    c_application_state_game::last_press_panel = nullptr;
    c_application_state_game::pause_stick_latch = false;

    if (!mm_gl_require_display())
        return;
    ASSERT_TRUE(mm_window_system_glfw.init());
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    window = glfwCreateWindow(WINDOW_WIDTH, WINDOW_HEIGHT, "c_application_state_game_fixture", nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    glfwMakeContextCurrent(window);
    ASSERT_EQ(GLenum(GLEW_OK), glewInit());
    mm_gl_keep_driver_loaded();
    mm_gl_take_error();
    glViewport(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);

    testing::internal::CaptureStdout();
    // Built only now that a GL context is current and the GLEW functions are loaded. Output from
    // here to the loading of the texts is captured and dropped.
    m_context.emplace();
    // A fresh install's record and its language's texts, as the program
    // starts.
    app_data.save_data.reset();
    // The language number comes from the record, so the reset has to come first.
    app_data.local_table.load(&m_context->file_system, uint32_t(app_data.save_data.lang));
    testing::internal::GetCapturedStdout();
    mm_context& c = *m_context;
    c.window_width = c.framebuffer_width = WINDOW_WIDTH;
    c.window_height = c.framebuffer_height = WINDOW_HEIGHT;
    c.aspect = float(WINDOW_WIDTH) / float(WINDOW_HEIGHT);
}

void c_application_state_game_fixture::TearDown()
{
    if (state)
        leave();
    if (m_context) {
        // Set after the state has gone through leave with GL still current, and before the context
        // is destroyed, so that the context knows the window is ending.
        m_context->window_terminated = true;
        m_context.reset();
    }
    if (window) {
        glfwMakeContextCurrent(nullptr);
        glfwDestroyWindow(window);
        window = nullptr;
    }
    glfwTerminate();
    g_force_forward_render = false;
    g_gamepad_used = false;
    right_to_left = false;
    c_application_state_game::last_press_panel = nullptr;
    c_application_state_game::pause_stick_latch = false;
    mm_work_folder_test::TearDown();
}

void c_application_state_game_fixture::enter(c_application_state_game* entered)
{
    // Deletes a state still held without calling its exit; call leave first when replacing one.
    state.reset(entered);
    testing::internal::CaptureStdout();
    state->enter(context(), &app_data);
    printed = testing::internal::GetCapturedStdout();
    load_queued();
}

void c_application_state_game_fixture::step(int count)
{
    for (int i = 0; i < count; ++i) {
        state->update(context(), &app_data);
        load_queued();
    }
}

void c_application_state_game_fixture::render()
{
    // The main loop uploads what the steps rewrote before it draws: without
    // that a frame shows the buffers of an earlier text, marker or box.
    context()->resource_queue.flush_updates();
    // The frame fills the context's framebuffer size from the window's
    // corner, a fraction of the window where a test draws small frames: the
    // rest is neither drawn nor read, and the software renderer takes
    // longer to clear the whole window than to draw such a frame.
    const mm_context& c = *context();
    // glClear ignores the viewport but obeys the scissor box, which is what limits the clearing to
    // the frame's corner.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, GLsizei(c.framebuffer_width), GLsizei(c.framebuffer_height));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    state->render(context(), &app_data);
    context()->unbind_all();
}

// Only the sizes in the context change, not the real window or the context's aspect, which stays
// at 1280 / 720.
std::vector<unsigned char> c_application_state_game_fixture::draw_frame(int width, int height)
{
    mm_context& c = *context();
    c.window_width = c.framebuffer_width = width;
    c.window_height = c.framebuffer_height = height;
    render();
    std::vector<unsigned char> pixels = read_frame(width, height);
    c.window_width = c.framebuffer_width = WINDOW_WIDTH;
    c.window_height = c.framebuffer_height = WINDOW_HEIGHT;
    return pixels;
}

std::vector<unsigned char> c_application_state_game_fixture::read_frame(int width, int height)
{
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3);
    // With the default alignment of 4, rows are padded: a width of 5 needs 15 bytes but would take
    // 16, shifting the rows and overrunning the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void c_application_state_game_fixture::leave()
{
    state->exit(context(), &app_data);
    state.reset();
    // What the state queued for deletion goes now, while GL is still here.
    load_queued();
}

void c_application_state_game_fixture::load_queued()
{
    mm_context& c = *m_context;
    // Each step call handles a part of the queue and returns false once nothing is left to do.
    while (c.resource_queue.step(c.file_system)) {
    }
    while (c.texture_queue.step(c.file_system)) {
    }
}

void c_application_state_game_fixture::write_level(const std::string& path, const std::string& text)
{
    std::string full = "data/rom/" + path;
    // "data/rom/" is 9 characters long, so the search starts behind it and visits only folders
    // below it. For "dialogue_test/script.xml" the one slash found is at 22, giving
    // "data/rom/dialogue_test".
    for (size_t slash = full.find('/', 9); slash != std::string::npos; slash = full.find('/', slash + 1)) {
        struct stat s;
        const std::string folder = full.substr(0, slash);
        // A linked run-folder entry is never written through.
        ASSERT_FALSE(lstat(folder.c_str(), &s) == 0 && S_ISLNK(s.st_mode)) << folder;
        // The result is ignored because the folder may exist already from an earlier call.
        mkdir(folder.c_str(), 0755);
    }
    write_file(full, text);
}

c_scene_character_object* c_application_state_game_fixture::character(const char* name) const
{
    return state->scene.characters.find(name, false);
}

std::vector<std::string> c_application_state_game_fixture::party_names() const
{
    std::vector<std::string> names;
    for (mm_list<c_scene_character_object*>::node* n = state->party.head(); n; n = n->next)
        names.push_back(n->payload->name.data());
    return names;
}

std::vector<c_scene_ui_button*> c_application_state_game_fixture::buttons_of(c_scene_ui_element* element)
{
    std::vector<c_scene_ui_button*> buttons;
    // An element of another kind gives a null pointer here and so an empty list, not a failure.
    c_scene_ui_element_multibox* box = dynamic_cast<c_scene_ui_element_multibox*>(element);
    if (!box)
        return buttons;
    for (mm_list<c_scene_ui_button*>::node* n = box->button_bar.buttons.head(); n; n = n->next)
        buttons.push_back(n->payload);
    return buttons;
}

bool c_application_state_game_fixture::read_saved(c_save_data* saved)
{
    uint8_t root = 0;
    mm_string path;
    if (!c_save_data::get_file_path(&root, &path))
        return false;
    // Zero serves as the mark for "nothing read": loading a saved record replaces it, while a
    // missing file leaves it. This also keeps a record reused from an earlier read from passing as
    // a new one.
    saved->format_version = 0;
    mm_xml_load(&context()->file_system, root, path, saved, "data");
    return saved->format_version != 0;
}
