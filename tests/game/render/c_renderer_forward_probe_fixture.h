// A forward base the tests can build: the frame steps made public and the
// renderer operations doing nothing, so collection and light choice run
// without the forward renderer's materials.
#pragma once

#include "game/render/c_renderer_base_forward.h"

class c_renderer_forward_probe : public c_renderer_base_forward {
public:
    void init(mm_context*) override {}
    void update(mm_context*) override {}
    void render(mm_context*, c_scene*, mm_camera*, bool) override {}
    mm_string get_stats() override { return mm_string(); }
    void next_debug_view() override {}
    int32_t get_debug_view() override { return 0; }

    using c_renderer_base_forward::add_lit_items;
    using c_renderer_base_forward::collect_lights;
};
