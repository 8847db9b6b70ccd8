// The harness of the update-step and input tests, without window or GL: a
// chapter state whose hooks count their calls, over a small level built in
// code on a context with a recording sound engine.
//
//   x:  0    2    4    6    8   10 ...  30     (y 0; one node every 2 units)
//                      |
//                      n16 (6, 4)           a ladder up from n3
//
//   Tobel (4) on n1, Brask (2) on n2, Lirenne (1) on n4: the party in that
//   order, Brask current; a guard (0) on n10. Each has its overhead marker.
//
// The four HUD panels are plain composites (the HUD shown, with the bottom
// notice's parts), the in-world layer's resources are built over the test
// font, and the target highlight is in the layer. The title card is over
// (tick 1000, not showing) and the window is 1280 x 720, so clicks and the
// stick act at once. Program-wide gamepad state starts cleared and mm_rand
// at seed 1.
#pragma once

#include "game/app/c_app_data.h"
#include "game/app/c_game_globals.h"
#include "game/play/c_scene_ui_element_highlight.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/states/game/c_application_state_game.h"
#include "game/world/characters/c_scene_character_type.h"
#include "tests/engine/ui/mm_font_fixture.h"
#include "tests/game/world/c_scene_fixture_level_fixture.h"
#include "tests/game/world/c_world_fixture.h"
#include "engine/gpu/mm_shader_program_color_texture.h"
#include "engine/ui/mm_ui_element_composite.h"
#include "engine/ui/mm_ui_element_graphic.h"
#include "engine/ui/mm_ui_element_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// A chapter that records what the base hands it.
class c_counting_chapter : public c_application_state_game {
public:
    void update_level(mm_context* context, c_app_data* app_data) override { ++level_updates; }
    void on_trigger(mm_context* context, c_app_data* app_data, c_scene_position_trigger* trigger) override
    {
        // Reading the record proves it is alive (AddressSanitizer).
        trigger_radii.push_back(trigger->radius_sq);
        triggers.push_back(trigger);
    }
    void on_key_added(mm_context* context, c_app_data* app_data, mm_string key_name) override
    {
        keys.push_back(key_name.data());
    }

    int level_updates = 0;
    std::vector<c_scene_position_trigger*> triggers;
    std::vector<float> trigger_radii;
    std::vector<std::string> keys;
};

class c_game_step_test : public c_world_test {
protected:
    static const int NODES = 16;

    void SetUp() override
    {
        c_world_test::SetUp();
        use_fake_sound_engine();
        g_gamepad_used = false;
        c_application_state_game::last_press_panel = nullptr;
        c_application_state_game::pause_stick_latch = false;
        c_scene_write_fixture_files();

        mm_context& c = unit.context;
        c.window_width = c.framebuffer_width = 1280;
        c.window_height = c.framebuffer_height = 720;
        c.aspect = 1280.0f / 720.0f;

        const std::string font = mm_test_font_text(mm_test_latin_codes());
        mm_unit_context::write_content("fonts/font_en.fnt", font);
        mm_unit_context::write_content("fonts/bold_en.fnt", font);
        ASSERT_TRUE(regular.load(&c, &font_program, "fonts/font", 2));
        ASSERT_TRUE(bold.load(&c, &font_program, "fonts/bold", 2));
        game.scene_ui.resources.init(&c, &regular, &bold);

        mm_ui_element_composite** panels[] = {&game.panel_hud, &game.panel_info, &game.panel_dialogue,
                                              &game.panel_pause};
        for (mm_ui_element_composite** panel : panels) {
            *panel = new mm_ui_element_composite;
            (*panel)->visible = panel == panels[0];
            game.ui.add_child(*panel);
        }

        // The bottom notice, as the HUD has it.
        game.notice = new mm_ui_element_composite;
        game.panel_hud->add_child(game.notice);
        game.notice_icon = new mm_ui_element_graphic(0.0f, 0.4f, 0.1f, 0.1f, &c, &game.material_checkpoint);
        game.notice_box = new mm_ui_element_graphic(0.0f, 0.205f, 0.1f, 0.1f, &c, &game.material_color);
        game.notice_text = new mm_ui_element_text(0.0f, 0.2f, 0.35f, 0.1f, &c, &bold.font, mm_string("notice"));
        for (mm_ui_element* part : {static_cast<mm_ui_element*>(game.notice_icon),
                                    static_cast<mm_ui_element*>(game.notice_box),
                                    static_cast<mm_ui_element*>(game.notice_text)})
            game.notice->add_child(part);

        game.scene.init(&c);
        build_level();
        game.target_highlight = new c_scene_ui_element_highlight;
        game.scene_ui.add_element(&c, game.target_highlight);

        game.level_running = true;
        game.title_showing = false;
        game.title_ticks = 1000;
        game.thunder_ticks = 600;
        game.camera.position = {brask->position.x, brask->position.y + 2.0f, -17.0f};
        sound_log.take();
    }

    void TearDown() override
    {
        delete game.pending_action;
        game.pending_action = nullptr;
        game.scene.clear(&unit.context);
    }

    void build_level()
    {
        c_scene& scene = game.scene;
        for (int i = 0; i < NODES; ++i) {
            scene.paths.add_node(float(i) * 2.0f, 0.0f, 0.0f);
            if (i)
                link(scene.paths.nodes[uint32_t(i - 1)], scene.paths.nodes[uint32_t(i)]);
        }
        c_scene_path_node* top = scene.paths.add_node(6.0f, 4.0f, 0.0f);
        link(scene.paths.nodes[3], top);
        mm_transform floor_at;
        floor_at.position = {15.0f, -0.5f, 0.0f};
        scene.physics.add_box(0.0f, {16.0f, 0.5f, 2.0f}, floor_at);

        tobel = add_character("Tobel", C_SCENE_CHARACTER_TOBEL, 1, true);
        brask = add_character("Brask", C_SCENE_CHARACTER_BRASK, 2, true);
        lirenne = add_character("Lirenne", C_SCENE_CHARACTER_LIRENNE, 4, true);
        guard = add_character("guard", C_SCENE_CHARACTER_GUARD, 10, false);
        game.current_character = brask;
    }

    void link(c_scene_path_node* a, c_scene_path_node* b)
    {
        c_scene_path_link* back = game.scene.paths.link_nodes(a, b);
        back->update_geometry(b);
        back->opposite->update_geometry(a);
    }

    c_scene_character_object* add_character(const char* name, int32_t type, uint32_t node, bool member)
    {
        c_scene_character_object* c = game.scene.characters.create(game.scene.paths.nodes[node]);
        c->name = name;
        c->type = type;
        c->faction = member ? c_scene_faction::party : c_scene_faction::guards;
        c->playable = member;
        c->overhead_element = game.scene_ui.add_multibox(&unit.context, c->position);
        if (member)
            game.party.add(c);
        return c;
    }

    // Posts an action as a button would.
    c_scene_ui_action* post(int type, const mm_vec3& position)
    {
        c_scene_ui_action* action = new c_scene_ui_action;
        action->type = type;
        action->position = position;
        game.scene_ui.actions.add(action);
        return action;
    }

    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            game.update(&unit.context, &app_data);
    }

    // The window pixel whose picking segment passes through p.
    void pixel_of(const mm_vec3& p, int* x, int* y) const
    {
        const mm_camera_perspective& camera = game.camera;
        const mm_vec3 d = p - camera.position;
        const float t = tanf(camera.fov * 0.5f);
        const float sx = (d.x / d.z / (unit.context.aspect * t) + 1.0f) * 0.5f;
        const float sy = (1.0f - d.y / d.z / t) * 0.5f;
        *x = int(lroundf(sx * float(unit.context.window_width)));
        *y = int(lroundf(sy * float(unit.context.window_height)));
    }

    // A left click at window pixel (x, y), pressed and released.
    void click(int x, int y)
    {
        game.on_mouse_button(&unit.context, &app_data, 0, 1, x, y);
        game.on_mouse_button(&unit.context, &app_data, 0, 0, x, y);
    }

    // How many of the sound log's calls since the last take played file.
    int plays_of(const char* file)
    {
        int n = 0;
        for (const std::string& call : sound_log.take())
            n += call.rfind("play", 0) == 0 && call.find(file) != std::string::npos ? 1 : 0;
        return n;
    }

    mm_shader_program_color_texture font_program;
    c_font_local regular;
    c_font_local bold;
    c_app_data app_data;
    c_counting_chapter game;
    c_scene_character_object* tobel = nullptr;
    c_scene_character_object* brask = nullptr;
    c_scene_character_object* lirenne = nullptr;
    c_scene_character_object* guard = nullptr;
};
