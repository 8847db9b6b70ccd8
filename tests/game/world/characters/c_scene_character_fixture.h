// The harness of the character tests: a scene with the recording sound
// engine and a loaded sound bank, an application record, and helpers that
// build path networks, routes and characters in code and step the world.
#pragma once

#include "game/app/c_app_data.h"
#include "game/world/c_scene.h"
#include "game/world/characters/c_scene_character_type.h"
#include "tests/game/world/c_world_fixture.h"

#include <string>

class c_scene_character_test : public c_world_test {
protected:
    void SetUp() override
    {
        c_world_test::SetUp();
        use_fake_sound_engine();
        scene.audio.load_sounds(context());
        sound_log.take();
        scene.characters.party = &party;
    }

    void TearDown() override
    {
        party.remove_all();
        scene.clear(context());
    }

    c_scene_path_node* node(float x, float y, int32_t cover_type = 0)
    {
        c_scene_path_node* n = scene.paths.add_node(x, y, 0.0f);
        n->cover_type = cover_type;
        return n;
    }

    // A pair a -> b, b -> a with its kind from the slope; returns a -> b.
    c_scene_path_link* link(c_scene_path_node* a, c_scene_path_node* b)
    {
        c_scene_path_link* back = scene.paths.link_nodes(a, b);
        back->update_geometry(b);
        back->opposite->update_geometry(a);
        return back->opposite;
    }

    // A straight level line of n nodes one unit apart from (x0, y).
    c_scene_path_node* line(float x0, float y, int n, c_scene_path_node** last = nullptr)
    {
        c_scene_path_node* first = node(x0, y);
        c_scene_path_node* previous = first;
        for (int i = 1; i < n; ++i) {
            c_scene_path_node* next = node(x0 + float(i), y);
            link(previous, next);
            previous = next;
        }
        if (last)
            *last = previous;
        return first;
    }

    c_scene_character_object* character(c_scene_path_node* at, int32_t type = C_SCENE_CHARACTER_GUARD,
                                        const char* name = "")
    {
        c_scene_character_object* c = scene.characters.create(at);
        if (c) {
            c->type = type;
            c->faction = c_scene_character_faction_of(type);
            c->name = name;
        }
        return c;
    }

    c_scene_route_object* route(std::initializer_list<c_scene_route_point> points)
    {
        c_scene_route_object* r = new c_scene_route_object;
        for (const c_scene_route_point& p : points)
            *r->points.add() = p;
        return scene.routes.routes.add(r);
    }

    // n world steps of the characters (guard steps when guards is set).
    void step(int n = 1, bool guards = false)
    {
        for (int i = 0; i < n; ++i)
            scene.characters.update(context(), &app_data, &scene.positions, &scene, &scene.audio, &scene.noise,
                                    &scene.muzzle_flashes, guards);
    }

    // Steps until done() holds or the bound runs out; the steps taken.
    template <typename F>
    int step_until(F done, int bound = 5000)
    {
        int n = 0;
        for (; !done() && n < bound; ++n)
            step();
        return n;
    }

    // One step of one character alone, its noises kept.
    void step_one(c_scene_character_object* c)
    {
        c->update(context(), &app_data, &scene.audio, &scene.noise, &scene, &scene.muzzle_flashes, &shots);
    }

    // Sounds started since the last take whose file name holds part.
    int sounds_named(const char* part)
    {
        int n = 0;
        for (const std::string& call : sound_log.take())
            n += call.find(part) != std::string::npos && call.find("play ") == 0 ? 1 : 0;
        return n;
    }

    c_app_data app_data;
    c_scene scene;
    c_scene_shot_list shots;
    // The party's list, as a game state keeps it; empty unless a test
    // makes members.
    mm_list<c_scene_character_object*> party;
};
