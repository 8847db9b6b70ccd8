#include "game/play/c_scene_ui_button_trigger.h"
#include "game/play/c_scene_ui_element_button_cover.h"
#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_element_warning_bar.h"
#include "game/ui/c_ui_element_objective.h"
#include "tests/game/play/c_scene_ui_fixture.h"
#include "engine/gpu/mm_camera_perspective.h"
#include "engine/gpu/mm_shader_program_color.h"
#include "engine/gpu/mm_texture.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

using c_scene_ui_layer_test = c_scene_ui_test;

// Deletes the layer's elements as it goes out of scope: declared after the
// log its logging elements write into, it makes the elements still in the
// layer (which log as they are destroyed) go before the log does.
struct c_elements_deleted_first {
    c_scene_ui_layer& layer;
    ~c_elements_deleted_first() { layer.elements.delete_all(); }
};

// Writes what happens to it into a shared log, one letter per call: "u"
// update, "d" pointer down, "p" pointer up, "x" destroyed, each after its
// name.
class c_logging_element : public c_scene_ui_element {
public:
    c_logging_element(std::string* log, char name, bool takes_pointer = false)
        : m_log(log)
        , m_name(name)
        , m_takes_pointer(takes_pointer)
    {
    }
    ~c_logging_element() override { note('x'); }

    void attach(mm_context* context, c_scene_ui_resources* resources) override
    {
        attached_to = resources;
    }
    void update(mm_context* context, c_scene_ui_resources* resources, const mm_vec3& camera_position, bool hide_all,
                int character_type) override
    {
        note('u');
    }
    void render(mm_context* context, c_scene_ui_resources* resources) override {}
    bool on_pointer_down(mm_context* context, c_scene_ui_resources* resources, const mm_segment& ray,
                         mm_list<c_scene_ui_action*>& actions) override
    {
        note('d');
        last_ray = ray;
        return m_takes_pointer;
    }
    bool on_pointer_up(mm_context* context, c_scene_ui_resources* resources, const mm_segment& ray,
                       mm_list<c_scene_ui_action*>& actions) override
    {
        note('p');
        return m_takes_pointer;
    }

    c_scene_ui_resources* attached_to = nullptr;
    mm_segment last_ray;

private:
    void note(char what)
    {
        m_log->push_back(m_name);
        m_log->push_back(what);
    }

    std::string* m_log;
    char m_name;
    bool m_takes_pointer;
};

TEST_F(c_scene_ui_layer_test, a_finished_element_is_updated_once_more_then_deleted)
{
    std::string log;
    c_elements_deleted_first before_log{layer};
    c_scene_ui_element* a = layer.add_element(&context, new c_logging_element(&log, 'a'));
    c_scene_ui_element* b = layer.add_element(&context, new c_logging_element(&log, 'b'));
    layer.add_element(&context, new c_logging_element(&log, 'c'));
    EXPECT_EQ(&layer.resources, static_cast<c_logging_element*>(a)->attached_to);

    b->is_finished = true;
    EXPECT_EQ(3u, layer.elements.count()) << "nothing goes before the next update";
    layer.update(&context, {}, false, 0);
    EXPECT_EQ("aububxcu", log);
    ASSERT_EQ(2u, layer.elements.count());
    EXPECT_EQ(a, layer.elements.head()->payload);

    a->is_finished = true;
    log.clear();
    layer.update(&context, {}, false, 0);
    EXPECT_EQ("auaxcu", log);
    EXPECT_EQ(1u, layer.elements.count());
}

TEST_F(c_scene_ui_layer_test, the_pointer_goes_to_the_elements_in_order_until_one_takes_it)
{
    std::string log;
    c_elements_deleted_first before_log{layer};
    auto* a = static_cast<c_logging_element*>(layer.add_element(&context, new c_logging_element(&log, 'a')));
    layer.add_element(&context, new c_logging_element(&log, 'b', true));
    layer.add_element(&context, new c_logging_element(&log, 'c', true));
    // Window pixels over the window's size; a larger frame buffer changes
    // nothing.
    context.window_width = 200;
    context.window_height = 100;
    context.framebuffer_width = 400;
    context.framebuffer_height = 200;
    context.aspect = 2.0f;
    mm_camera_perspective camera;
    camera.position = {1.0f, 2.0f, -10.0f};
    camera.update(context.aspect);

    EXPECT_TRUE(layer.on_pointer(&context, 1, 50, 75, camera));
    EXPECT_EQ("adbd", log);
    mm_segment want;
    camera.get_ray(0.25f, 0.75f, 2.0f, want);
    EXPECT_FLOAT_EQ(want.start.x, a->last_ray.start.x);
    EXPECT_FLOAT_EQ(want.start.y, a->last_ray.start.y);
    EXPECT_FLOAT_EQ(want.end.x, a->last_ray.end.x);
    EXPECT_FLOAT_EQ(want.end.z, a->last_ray.end.z);

    log.clear();
    EXPECT_TRUE(layer.on_pointer(&context, 0, 50, 75, camera));
    EXPECT_EQ("apbp", log);

    log.clear();
    for (int press : {2, -1}) {
        EXPECT_FALSE(layer.on_pointer(&context, press, 50, 75, camera)) << press;
    }
    EXPECT_EQ("", log);
}

// A cover spot drawn behind a button (earlier in the list, as the level's
// markers are) lies on the ray of a click on the button: the release ends
// the press on the button, which posts its order, and sends nobody to the
// spot. A release with no press on a button still takes the spot.
TEST_F(c_scene_ui_layer_test, a_release_ends_the_press_on_its_button_before_a_cover_spot_behind_it)
{
    context.window_width = 160;
    context.window_height = 90;
    context.framebuffer_width = 160;
    context.framebuffer_height = 90;
    context.aspect = 16.0f / 9.0f;
    // The button is drawn at (0, 2.5, 0); the spot's marker at (0, 2.5, 2).
    c_scene_ui_element_button_cover* cover = layer.add_button_cover(&context, {0.0f, 1.5f, 2.0f}, {0.0f, 1.5f, 2.0f});
    c_scene_ui_element_multibox* box = layer.add_multibox(&context, {0.0f, 0.0f, 0.0f});
    auto* button = new c_scene_ui_button_trigger(&context, icon(c_scene_ui_resources::ICON_EXAMINE),
                                                 fake<c_scene_position_trigger>(1), {0.0f, 0.0f, 0.0f}, 2.0f);
    box->button_bar.add_button(button);
    mm_camera_perspective camera;
    camera.position = {0.0f, 2.5f, -17.0f};
    camera.update(context.aspect);
    for (int i = 0; i < 40; ++i)
        layer.update(&context, camera.position, false, 0);
    ASSERT_EQ(255, box->button_bar.box.alpha);
    ASSERT_EQ(2.5f, cover->transform.position.y);

    EXPECT_TRUE(layer.on_pointer(&context, 1, 80, 45, camera));
    EXPECT_TRUE(button->is_pressed);
    EXPECT_TRUE(layer.on_pointer(&context, 0, 80, 45, camera));
    ASSERT_EQ(1u, layer.actions.count());
    EXPECT_EQ(c_scene_ui_action::TRIGGER, layer.actions.head()->payload->type) << "the button's order, not the spot's";
    EXPECT_FALSE(button->is_pressed);
    layer.actions.delete_all();

    EXPECT_TRUE(layer.on_pointer(&context, 0, 80, 45, camera));
    ASSERT_EQ(1u, layer.actions.count());
    EXPECT_EQ(c_scene_ui_action::GO_TO_COVER, layer.actions.head()->payload->type);
    layer.actions.delete_all();
}

// Two figures' bars, each with one button: a press goes to the button
// drawn under the pointer, the later bar's where the two overlap (it is
// drawn over the other), and off both drawn buttons to the one nearer the
// pointer within the pick's reach, whichever bar comes first in the list.
TEST_F(c_scene_ui_layer_test, a_press_goes_to_the_button_drawn_under_the_pointer_else_to_the_nearer)
{
    context.window_width = 160;
    context.window_height = 90;
    context.framebuffer_width = 160;
    context.framebuffer_height = 90;
    context.aspect = 16.0f / 9.0f;
    struct row {
        float second_x;  // the first button stands at 0
        float pointer_x; // the camera looks straight at this x
        int pressed;
        const char* what;
    };
    const row rows[] = {
        {1.0f, 0.6f, 1, "a unit apart, 0.6 from the first and 0.4 from the second"},
        {1.0f, 0.4f, 0, "a unit apart, 0.4 from the first and 0.6 from the second"},
        // Bars that would overlap stack, the later over the earlier: the
        // pointer at the buttons' height meets the first alone.
        {0.22f, 0.07f, 0, "0.22 apart, nearer the first's centre, the second lifted over it"},
        {0.22f, 0.15f, 0, "0.22 apart, under the second's centre, the second lifted over the first"},
        {0.22f, -0.3f, 0, "0.22 apart, on the first where it shows past the second"},
    };
    for (const row& r : rows) {
        layer.elements.delete_all();
        c_scene_ui_button* buttons[2] = {};
        for (int i = 0; i < 2; ++i) {
            const mm_vec3 at = {i == 0 ? 0.0f : r.second_x, 0.0f, 0.0f};
            c_scene_ui_element_multibox* box = layer.add_multibox(&context, at);
            buttons[i] = new c_scene_ui_button_trigger(&context, icon(c_scene_ui_resources::ICON_EXAMINE),
                                                       fake<c_scene_position_trigger>(i + 1), at, 2.0f);
            box->button_bar.add_button(buttons[i]);
        }
        mm_camera_perspective camera;
        camera.position = {r.pointer_x, 2.5f, -17.0f};
        camera.update(context.aspect);
        for (int i = 0; i < 40; ++i)
            layer.update(&context, camera.position, false, 0);
        EXPECT_TRUE(layer.on_pointer(&context, 1, 80, 45, camera)) << r.what;
        EXPECT_TRUE(buttons[r.pressed]->is_pressed) << r.what;
        EXPECT_FALSE(buttons[1 - r.pressed]->is_pressed) << r.what;
        EXPECT_TRUE(layer.on_pointer(&context, 0, 80, 45, camera)) << r.what;
        ASSERT_EQ(1u, layer.actions.count()) << r.what;
        EXPECT_EQ(fake<c_scene_position_trigger>(r.pressed + 1), layer.actions.head()->payload->trigger) << r.what;
        layer.actions.delete_all();
    }
}

TEST_F(c_scene_ui_layer_test, the_adders_place_their_markers_over_the_point)
{
    c_scene_ui_element_multibox* box = layer.add_multibox(&context, {1.0f, 2.0f, 3.0f});
    c_scene_ui_element_button_cover* cover = layer.add_button_cover(&context, {5.0f, 0.0f, 0.0f}, {5.0f, 0.5f, 1.0f});
    c_scene_ui_element_warning_bar* bar = layer.add_warning_bar(&context, {-1.0f, 2.0f, 0.0f});
    ASSERT_EQ(3u, layer.elements.count());
    EXPECT_EQ(bar, layer.elements.tail()->payload);
    EXPECT_EQ(4.0f, box->status.transform.position.y);
    EXPECT_EQ(5.0f, cover->target.x);
    EXPECT_EQ(0.0f, cover->target.y);
    EXPECT_EQ(1.5f, cover->transform.position.y);
    EXPECT_EQ(1.0f, cover->transform.position.z);
    EXPECT_EQ(4.0f, bar->transform.position.y);
    EXPECT_EQ(0, bar->level);
}

TEST_F(c_scene_ui_layer_test, the_resources_hold_the_shared_materials_in_their_order)
{
    const c_scene_ui_resources& r = layer.resources;
    EXPECT_EQ(static_cast<mm_shader_program*>(r.program_color), r.color_material.program);
    const struct {
        uint32_t place;
        const char* file;
    } cases[] = {{0, "icons/question.bmp"},
                 {20, "icons/warning_bar.bmp"},
                 {21, "icons/n0.bmp"},
                 {27, "icons/n6.bmp"},
                 {c_scene_ui_resources::ICON_ARROW_LEFT, "icons/arrowleft.bmp"},
                 {32, "icons/glow.bmp"},
                 {33, "characters/portraits/brask_d.bmp"},
                 {37, "characters/portraits/kovrim_d.bmp"},
                 {46, "characters/portraits/wanted01_d.bmp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const mm_material_basic_color_texture& m = *r.material(c.place);
        EXPECT_EQ(static_cast<mm_shader_program*>(r.program_color_texture), m.program);
        ASSERT_NE(nullptr, m.texture);
        EXPECT_STREQ(c.file, m.texture->file_name.data());
        EXPECT_EQ(1, m.texture->root);
    }
    EXPECT_EQ(&regular, r.regular_font);
    EXPECT_EQ(&bold, r.bold_font);
}

// Where the rectangle from low to high (at one depth) shows through camera,
// in normalised device coordinates.
struct screen_rect {
    float left, right, bottom, top;

    bool meets(const screen_rect& o) const
    {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
};

screen_rect on_screen(const mm_camera& camera, const mm_vec3& low, const mm_vec3& high)
{
    float x[2], y[2];
    const mm_vec3 corners[2] = {low, high};
    for (int i = 0; i < 2; ++i) {
        const float* m = camera.view_proj.m;
        const mm_vec3& p = corners[i];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        x[i] = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
        y[i] = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
    }
    return {std::fmin(x[0], x[1]), std::fmax(x[0], x[1]), std::fmin(y[0], y[1]), std::fmax(y[0], y[1])};
}

// A character's bubble stands 0.2 over his feet (his multibox is placed
// there every tick); a point of interest's stands on the ground under its
// marker, its buttons bound to one character. The camera follows the
// character from 17 units away, 2 above his feet, as in play. Once the
// words are set, no tick may show them over any button of a bar that shows
// (buttons are 0.8 across, half a unit over their bar's anchor).
TEST_F(c_scene_ui_layer_test, words_never_cover_the_buttons_of_a_bar_that_shows)
{
    const int BRASK = 2;
    const int TOBEL = 4;
    const struct {
        const char* what;
        mm_vec3 feet;
        mm_vec3 point;
        uint32_t first_icon;
        int buttons;
        const char* words;
        int type_before, type_after; // the current character's, before and after the words
        bool lifted; // whether the words stand higher than over the character's own bar
    } cases[] = {
        {"a refusal at the crane's arrows", {62.4f, 0.0f, 0.0f}, {62.0f, 0.0f, 0.0f},
         c_scene_ui_resources::ICON_ARROW_LEFT, 4, "We can't leave without the canisters", TOBEL, TOBEL, true},
        {"a refusal at a magnifier", {9.2f, 0.0f, 0.0f}, {9.5f, 0.0f, 0.0f}, c_scene_ui_resources::ICON_EXAMINE, 1,
         "Both characters must be close by", TOBEL, TOBEL, true},
        {"a name tag after a switch, at the new member's equipment", {23.5f, 0.0f, 0.0f}, {23.5f, 0.0f, 0.0f},
         c_scene_ui_resources::ICON_EXAMINE, 1, "Tobel", BRASK, TOBEL, true},
        {"a name tag beside a bar", {30.0f, 0.0f, 0.0f}, {35.0f, 0.0f, 0.0f}, c_scene_ui_resources::ICON_EXAMINE, 1,
         "Tobel", TOBEL, TOBEL, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c_scene_ui_element_multibox* point = layer.add_multibox(&context, c.point);
        for (int i = 0; i < c.buttons; ++i) {
            auto* button = new c_scene_ui_button_trigger(&context, icon(c.first_icon + uint32_t(i)),
                                                         fake<c_scene_position_trigger>(1), c.point, 2.0f);
            button->is_bound = true;
            button->character_type = TOBEL;
            point->button_bar.add_button(button);
        }
        const mm_vec3 overhead = {c.feet.x, c.feet.y + 0.2f, c.feet.z};
        c_scene_ui_element_multibox* character = layer.add_multibox(&context, overhead);
        mm_camera_perspective camera;
        camera.position = {c.feet.x, c.feet.y + 2.0f, -17.0f};
        camera.update(16.0f / 9.0f);
        auto tick_layer = [&](int type) {
            character->set_position(overhead.x, overhead.y, overhead.z);
            layer.update(&context, camera.position, false, type);
        };
        for (int t = 0; t < 40; ++t)
            tick_layer(c.type_before);

        character->status.set_text(&context, c.words);
        for (int t = 0; t < 60; ++t) {
            tick_layer(c.type_after);
            const c_scene_ui_element_status& status = character->status;
            if (status.box.alpha == 0)
                continue;
            const mm_vec3& s = status.transform.position;
            const screen_rect words = on_screen(camera, {s.x - status.box.width / 2.0f, s.y, s.z},
                                                {s.x + status.box.width / 2.0f, s.y + status.box.height, s.z});
            for (const c_scene_ui_element_multibox* owner : {point, character}) {
                const c_scene_ui_element_button_bar& bar = owner->button_bar;
                for (int i = 0; bar.box.alpha > 0 && i < bar.available_count; ++i) {
                    const mm_vec3 b = bar.button_position(i);
                    const screen_rect button =
                        on_screen(camera, {b.x - 0.4f, b.y + 0.1f, b.z}, {b.x + 0.4f, b.y + 0.9f, b.z});
                    EXPECT_FALSE(words.meets(button)) << "tick " << t << ", button " << i;
                }
            }
        }
        EXPECT_EQ(255, character->status.box.alpha);
        EXPECT_EQ(255, point->button_bar.box.alpha) << "the point's bar shows";
        EXPECT_EQ(c.lifted, character->status.transform.position.y > overhead.y + 2.0f + 0.001f);

        point->is_finished = character->is_finished = true;
        layer.update(&context, camera.position, false, c.type_after);
        ASSERT_EQ(0u, layer.elements.count());
    }
}

// The markers of one scene, placed once their owners set them up: a marker
// at anchor with a bar of buttons, words in its bubble and what it marks
// (low to high, facing the camera); and the objective's arrow at goal with
// its label, marking what stands there too. The camera looks on from 17
// units away, 2 above the origin, as in play, and every marker is placed
// again each tick, as the characters place theirs.
//
// Once all show, no arrow, label, bubble or bar covers a button that shows
// (another marker's, for a bar) or another marker's words, no arrow, label or bubble covers what any
// marker marks, no bar what its own marks, and the arrow still stands
// straight over its goal.
TEST_F(c_scene_ui_layer_test, markers_never_cover_buttons_words_or_what_they_mark)
{
    struct marker_row {
        mm_vec3 anchor;
        int buttons;
        const char* words; // or null
        bool marks;
        mm_vec3 low, high;
        float ceiling = FLT_MAX; // the underside over the marker, FLT_MAX for none
    };
    struct objective_row {
        mm_vec3 goal;
        const char* label;
        bool marks;
        mm_vec3 low, high;
    };
    const mm_vec3 none = {0.0f, 0.0f, 0.0f};
    const struct {
        const char* what;
        marker_row markers[2];
        bool has_objective;
        objective_row objective;
    } cases[] = {
        {"the pin over the key's button",
         {{{0.0f, 0.0f, 0.0f}, 1, nullptr, false, none, none}, {none, 0, nullptr, false, none, none}},
         true,
         {{0.0f, 2.8f, 0.0f}, "Take the key", false, none, none}},
        {"the pin over the phone box's chat",
         {{{1.0f, 0.0f, 0.0f}, 2, nullptr, false, none, none}, {none, 0, nullptr, false, none, none}},
         true,
         {{1.3f, 2.4f, 0.0f}, "Call from the phone box", false, none, none}},
        {"the pin and its label over the documents' button",
         {{{-2.0f, 0.5f, 0.0f}, 1, nullptr, false, none, none}, {none, 0, nullptr, false, none, none}},
         true,
         {{-2.0f, 1.9f, 0.0f}, "Find the documents", false, none, none}},
        {"the objective box over a name tag after a switch and a door's button",
         {{{0.0f, 0.2f, 0.0f}, 0, "Brask", false, none, none}, {{0.8f, 0.3f, 0.0f}, 1, nullptr, false, none, none}},
         true,
         {{0.0f, 1.4f, 0.0f}, "Open the side door", false, none, none}},
        {"a refusal box over the pin",
         {{{0.0f, 0.2f, 0.0f}, 0, "Both characters must be close by", false, none, none},
          {none, 0, nullptr, false, none, none}},
         true,
         {{0.5f, 2.6f, 0.0f}, "Reach the office", false, none, none}},
        {"the label and the arrow bar over the hook and its load",
         {{{0.0f, 0.0f, 0.0f}, 4, nullptr, true, {-0.8f, 0.5f, 0.0f}, {0.8f, 3.0f, 0.0f}},
          {none, 0, nullptr, false, none, none}},
         true,
         {{0.0f, 2.0f, 0.0f}, "Sabotage the factory", true, {-0.8f, 0.5f, 0.0f}, {0.8f, 3.0f, 0.0f}}},
        {"a refusal beside the crane over its hook and load",
         {{{0.0f, 0.0f, 0.0f}, 4, nullptr, true, {-0.8f, 0.5f, 0.0f}, {0.8f, 3.0f, 0.0f}},
          {{-1.5f, 0.2f, 0.0f}, 0, "I can't see through this door", false, none, none}},
         false,
         {none, nullptr, false, none, none}},
        {"a valve's button over its lamp",
         {{{0.0f, 0.0f, 0.0f}, 1, nullptr, true, {-0.25f, 2.25f, 0.0f}, {0.25f, 2.75f, 0.0f}},
          {{3.0f, 0.2f, 0.0f}, 0, "The valve needs its key", true, {2.6f, 2.0f, 0.0f}, {3.4f, 2.6f, 0.0f}}},
         false,
         {none, nullptr, false, none, none}},
        {"the bars of two figures standing close",
         {{{0.0f, 0.2f, 0.0f}, 1, nullptr, false, none, none}, {{0.5f, 0.2f, 0.0f}, 2, nullptr, false, none, none}},
         false,
         {none, nullptr, false, none, none}},
        {"a figure's bar and a point's bar beside it, under the pin",
         {{{0.0f, 0.2f, 0.0f}, 2, nullptr, false, none, none}, {{1.2f, 0.0f, 0.0f}, 1, nullptr, false, none, none}},
         true,
         {{0.0f, 2.2f, 0.0f}, "Speak to Lirenne", false, none, none}},
        // Figures' heads, under a floor too low to stand anything over them.
        {"a figure's words under a low floor",
         {{{0.0f, 0.2f, 0.0f}, 0, "Lirenne", true, {-0.2f, 1.35f, 0.0f}, {0.2f, 1.8f, 0.0f}, 2.1f},
          {none, 0, nullptr, false, none, none}},
         false,
         {none, nullptr, false, none, none}},
        {"a figure's talk button and a name tag close beside it, under a low floor",
         {{{0.0f, 0.2f, 0.0f}, 1, nullptr, true, {-0.2f, 1.35f, 0.0f}, {0.2f, 1.8f, 0.0f}, 2.1f},
          {{0.65f, 0.2f, 0.0f}, 0, "Brask", true, {0.45f, 1.35f, 0.0f}, {0.85f, 1.8f, 0.0f}, 2.1f}},
         false,
         {none, nullptr, false, none, none}},
    };
    const float aspect = 16.0f / 9.0f;
    context.aspect = aspect;
    mm_camera_perspective camera;
    camera.fov = 1.0f;
    camera.position = {0.0f, 2.0f, -17.0f};
    camera.update(aspect);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c_scene_ui_element_multibox* boxes[2] = {};
        for (int m = 0; m < 2; ++m) {
            const marker_row& row = c.markers[m];
            if (row.buttons == 0 && !row.words)
                continue;
            boxes[m] = layer.add_multibox(&context, row.anchor);
            for (int i = 0; i < row.buttons; ++i)
                boxes[m]->button_bar.add_button(new c_scene_ui_button_trigger(
                    &context, icon(c_scene_ui_resources::ICON_ARROW_LEFT), fake<c_scene_position_trigger>(1),
                    row.anchor, 2.0f));
            if (row.words)
                boxes[m]->status.set_text(&context, row.words);
            boxes[m]->is_marking = row.marks;
            boxes[m]->marked = {row.low.x, row.high.x, row.low.y, row.high.y, row.low.z};
            boxes[m]->ceiling = {row.anchor.x, row.ceiling, row.anchor.z};
        }
        c_ui_element_objective objective(&context, icon(0), &layer.resources.color_material, &regular.font);
        if (c.has_objective) {
            objective.goal = c.objective.goal;
            objective.active = true;
            objective.set_text(&context, c.objective.label);
            objective.is_marking = c.objective.marks;
            const objective_row& o = c.objective;
            objective.marked = {o.low.x, o.high.x, o.low.y, o.high.y, o.low.z};
        }

        for (int t = 0; t < 40; ++t) {
            for (int m = 0; m < 2; ++m)
                if (boxes[m])
                    boxes[m]->set_position(c.markers[m].anchor.x, c.markers[m].anchor.y, c.markers[m].anchor.z);
            layer.update(&context, camera.position, false, 0);
            objective.update_position(&context, camera);
            mm_array<c_scene_ui_rect> kept;
            layer.add_kept_areas(kept);
            objective.keep_clear(kept, camera, aspect);
        }

        // What must stay visible, and what may cover it, on the screen.
        struct owned_rect {
            screen_rect r;
            int owner; // the marker's place, 2 for the objective
        };
        std::vector<owned_rect> buttons, words, marked;
        for (int m = 0; m < 2; ++m) {
            const c_scene_ui_element_multibox* box = boxes[m];
            if (!box)
                continue;
            const c_scene_ui_element_button_bar& bar = box->button_bar;
            if (c.markers[m].buttons > 0)
                ASSERT_EQ(255, bar.box.alpha) << "marker " << m << "'s bar shows";
            for (int i = 0; i < bar.available_count; ++i) {
                const mm_vec3 b = bar.button_position(i);
                buttons.push_back({on_screen(camera, {b.x - 0.4f, b.y + 0.1f, b.z}, {b.x + 0.4f, b.y + 0.9f, b.z}), m});
            }
            const c_scene_ui_element_status& status = box->status;
            if (c.markers[m].words) {
                ASSERT_EQ(255, status.box.alpha) << "marker " << m << "'s words show";
                const mm_vec3& s = status.transform.position;
                words.push_back({on_screen(camera, {s.x - status.box.width / 2.0f, s.y, s.z},
                                           {s.x + status.box.width / 2.0f, s.y + status.box.height, s.z}),
                                 m});
            }
            if (c.markers[m].marks)
                marked.push_back({on_screen(camera, c.markers[m].low, c.markers[m].high), m});
            if (bar.box.alpha > 0) {
                EXPECT_LE(bar.box.area(bar.transform.position).top, c.markers[m].ceiling)
                    << "marker " << m << "'s bar stands under its floor";
            }
            if (status.box.alpha > 0) {
                EXPECT_LE(status.box.area(status.transform.position).top, c.markers[m].ceiling)
                    << "marker " << m << "'s words stand under its floor";
            }
        }
        std::vector<owned_rect> pin;
        if (c.has_objective) {
            // HUD units run -aspect..aspect across.
            const float half = objective.width / 2.0f;
            pin.push_back({{(objective.x - half) / aspect, (objective.x + half) / aspect, objective.y - half,
                            objective.y + half},
                           2});
            const float lx = objective.x + objective.label_offset.x;
            const float ly = objective.y + objective.label_offset.y;
            const float lw = objective.label.width / 2.0f;
            const float lh = objective.box_height / 2.0f;
            pin.push_back({{(lx - lw) / aspect, (lx + lw) / aspect, ly - lh, ly + lh}, 2});
            if (c.objective.marks)
                marked.push_back({on_screen(camera, c.objective.low, c.objective.high), 2});

            float gx = 0.0f, gy = 0.0f;
            camera.project(c.objective.goal, aspect, gx, gy);
            EXPECT_NEAR(gx * aspect, objective.x, 1e-5f) << "the arrow stands straight over its goal";
            EXPECT_GE(objective.y + 1e-5f, gy) << "the arrow stands over its goal";
        }

        for (const owned_rect& p : pin) {
            for (const owned_rect& b : buttons)
                EXPECT_FALSE(p.r.meets(b.r)) << "the objective covers marker " << b.owner << "'s button";
            for (const owned_rect& w : words)
                EXPECT_FALSE(p.r.meets(w.r)) << "the objective covers marker " << w.owner << "'s words";
            for (const owned_rect& k : marked)
                EXPECT_FALSE(p.r.meets(k.r)) << "the objective covers what marker " << k.owner << " marks";
        }
        for (const owned_rect& w : words) {
            for (const owned_rect& b : buttons)
                EXPECT_FALSE(w.r.meets(b.r)) << "marker " << w.owner << "'s words cover a button";
            for (const owned_rect& other : words)
                EXPECT_FALSE(&other != &w && w.r.meets(other.r)) << "marker " << w.owner << "'s words cover words";
            for (const owned_rect& k : marked)
                EXPECT_FALSE(w.r.meets(k.r)) << "marker " << w.owner << "'s words cover what marker " << k.owner
                                             << " marks";
        }
        for (const owned_rect& b : buttons) {
            for (const owned_rect& k : marked)
                EXPECT_FALSE(k.owner == b.owner && b.r.meets(k.r))
                    << "marker " << b.owner << "'s button covers what it marks";
            for (const owned_rect& other : buttons)
                EXPECT_FALSE(other.owner != b.owner && b.r.meets(other.r))
                    << "marker " << b.owner << "'s button covers marker " << other.owner << "'s";
        }

        for (c_scene_ui_element_multibox* box : boxes)
            if (box)
                box->is_finished = true;
        layer.update(&context, camera.position, false, 0);
        ASSERT_EQ(0u, layer.elements.count());
    }
}

} // namespace
