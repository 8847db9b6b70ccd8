/*
 * Turns one moment of a game state into a list of readable layout breaks. The free functions
 * gather every shown marker part into one flat list, each with a kind, an owner and a world-space
 * rectangle, and breaks_rule decides from kinds and owners alone which pairs matter. violations
 * then tests those pairs, first in the world and then in window pixels through the mapper given at
 * construction, and afterwards measures parts under a floor against the row of that floor's edge.
 * The state is only read; under_floor is the one thing that carries over from call to call.
 */
#include "tests/game/chapters/c_chapter_marker_check_fixture.h"

#include "game/play/c_scene_ui_element_multibox.h"
#include "game/play/c_scene_ui_rect.h"
#include "game/states/game/c_application_state_game.h"
#include "game/ui/c_ui_element_objective.h"
#include "game/world/characters/c_scene_character_body.h"
#include "game/world/characters/c_scene_character_object.h"
#include "game/world/doors/c_scene_door_object.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

// Rows grow downward, so top is the smaller number. The right and bottom edges are exclusive:
// overlap_shows counts no pixel for rectangles that merely touch.
struct c_chapter_marker_check::pixels {
    int left, top, right, bottom;
};

namespace {

// What a marker's part is to the rule: a button bar and words must stay
// uncovered, and so must what a marker marks; an icon and the objective's
// arrow only have to stay off those.
enum part_kind { BUTTONS, WORDS, ICON, PIN, MARKED };

// The owner serves only as an identity to compare: the multibox, or the objective for its own
// parts. It lets a marker's icon lie over its own words, and lets violations pick out the parts
// that belong to one figure's marker.
struct part {
    std::string what;
    part_kind kind;
    const void* owner;
    c_scene_ui_rect area;
};

typedef c_chapter_marker_check::pixels pixels;

std::string text_of(const pixels& p)
{
    char text[64];
    // Columns come first, then rows: left 10, top 20, right 110, bottom 40 reads [10..110 x
    // 20..40].
    std::snprintf(text, sizeof text, "[%d..%d x %d..%d]", p.left, p.right, p.top, p.bottom);
    return text;
}

std::string where(const mm_vec3& p)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", p.x, p.y);
    return text;
}

// Null means no character carries this box overhead, so it belongs to a door or stands by itself.
const c_scene_character_object* figure_of(const c_application_state_game& state,
                                          const c_scene_ui_element_multibox* box)
{
    for (auto* n = state.scene.characters.objects.head(); n; n = n->next)
        if (n->payload->overhead_element == box)
            return n->payload;
    return nullptr;
}

// The name of what a multibox marks: its figure, its door, or where it
// stands.
std::string owner_name(const c_application_state_game& state, const c_scene_ui_element_multibox* box)
{
    if (const c_scene_character_object* figure = figure_of(state, box))
        return figure->name.data();
    for (uint32_t i = 0; i < state.scene.doors.doors.count(); ++i)
        if (state.scene.doors.doors[i]->ui_element == box)
            return std::string("door ") + state.scene.doors.doors[i]->name.data();
    return "the marker at " + where(box->transform.position);
}

std::vector<part> shown_parts(const c_application_state_game& state)
{
    std::vector<part> out;
    for (auto* e = state.scene_ui.elements.head(); e; e = e->next) {
        // The list can hold other kinds of element; those yield null here and are passed over.
        const auto* box = dynamic_cast<const c_scene_ui_element_multibox*>(e->payload);
        if (!box)
            continue;
        const std::string name = owner_name(state, box);
        // Anything above zero alpha counts as shown, so a part still fading in or out is checked
        // too.
        if (box->emoticon.box.alpha > 0)
            out.push_back({name + "'s icon", ICON, box, box->emoticon.box.area(box->emoticon.transform.position)});
        if (box->button_bar.box.alpha > 0 && box->button_bar.available_count > 0)
            out.push_back({name + "'s buttons", BUTTONS, box,
                           box->button_bar.box.area(box->button_bar.transform.position)});
        if (box->status.box.alpha > 0)
            out.push_back({name + "'s words", WORDS, box, box->status.box.area(box->status.transform.position)});
        // Figures are left out because their heads are added in the loop below; without this test
        // a figure could be listed as marked twice.
        if (box->is_marking && !figure_of(state, box))
            out.push_back({"what " + name + " marks", MARKED, box, box->marked});
    }
    // A figure's marker marks the figure: its head stays uncovered.
    for (auto* n = state.scene.characters.objects.head(); n; n = n->next) {
        const c_scene_character_object* figure = n->payload;
        // A dead figure adds no head, so covering it is no break, though its marker's shown parts
        // are still listed.
        if (figure->overhead_element && !figure->dead)
            out.push_back({figure->name.data() + std::string("'s head"), MARKED, figure->overhead_element,
                           c_scene_character_body::head_area(figure->position)});
    }
    const c_ui_element_objective* pin = state.objective;
    if (pin && pin->active) {
        out.push_back({"the objective's arrow", PIN, pin, pin->arrow_area(state.camera)});
        if (pin->label.width > 0.001f)
            out.push_back({"the objective's label", WORDS, pin, pin->label_area(state.camera)});
        if (pin->is_marking)
            out.push_back({"what the objective marks", MARKED, pin, pin->marked});
    }
    return out;
}

// Whether a, drawn where it is, covers b against the rule: b is a
// button bar (any but itself), another marker's words, or what any
// marker marks.
bool breaks_rule(const part& a, const part& b)
{
    // The relation runs one way: a marked thing can be covered but never covers. An icon over a
    // button bar breaks the rule, while the bar over the icon does not.
    if (a.kind == MARKED)
        return false;
    switch (b.kind) {
    case BUTTONS:
        return true;
    case WORDS:
        // Within one marker, icon and words may overlap. Buttons and marked things get no such
        // allowance, even from their own marker.
        return a.owner != b.owner;
    case MARKED:
        return true;
    default:
        return false;
    }
}

} // namespace

c_chapter_marker_check::c_chapter_marker_check(const pixel_mapper& pixel_of, int window_width, int window_height)
    : m_pixel_of(pixel_of), m_window_width(window_width), m_window_height(window_height)
{
}

pixels c_chapter_marker_check::on_window(const c_scene_ui_rect& r) const
{
    pixels p = {0, 0, 0, 0};
    m_pixel_of({r.left, r.top, r.z}, &p.left, &p.top);
    // Both corners are mapped at the rectangle's single depth, r.z, so perspective scales them
    // alike.
    m_pixel_of({r.right, r.bottom, r.z}, &p.right, &p.bottom);
    return p;
}

bool c_chapter_marker_check::overlap_shows(const pixels& a, const pixels& b) const
{
    // Intersects both rectangles with the window. In a window 800 wide, columns 700..900 and
    // 780..950 leave 780..800, which shows; 700..900 and 800..950 leave 800..800, which is empty
    // and does not.
    const int left = std::max({a.left, b.left, 0});
    const int right = std::min({a.right, b.right, m_window_width});
    const int top = std::max({a.top, b.top, 0});
    const int bottom = std::min({a.bottom, b.bottom, m_window_height});
    return left < right && top < bottom;
}

int c_chapter_marker_check::floor_edge_row(const mm_vec3& ceiling, const mm_vec3& under) const
{
    int x = 0;
    int over_point = 0;
    int near_edge = 0;
    // Takes the underside at the ceiling's height but at the point's own column and depth. The x
    // output is required by the mapper and otherwise unused.
    m_pixel_of({under.x, ceiling.y, under.z}, &x, &over_point);
    m_pixel_of(ceiling, &x, &near_edge);
    // The larger row is the lower one on screen: rows 210 and 180 give 210, and a part must start
    // at 210 or below.
    return std::max(over_point, near_edge);
}

std::vector<std::string> c_chapter_marker_check::violations(const c_application_state_game& state,
                                                            const std::string& when)
{
    std::vector<std::string> out;
    const std::vector<part> parts = shown_parts(state);
    const mm_vec3& eye = state.camera.position;
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = 0; j < parts.size(); ++j) {
            const part& a = parts[i];
            const part& b = parts[j];
            // A pair each must keep clear of is told once.
            const bool told = j < i && breaks_rule(b, a);
            // Two button bars break the rule both ways, so the second order is dropped as told; an
            // icon over words breaks it one way and is reported in whichever order meets it. The
            // world test precedes the pixel test, and both must agree.
            if (i == j || told || !breaks_rule(a, b) || !a.area.meets(b.area, eye))
                continue;
            const pixels pa = on_window(a.area);
            const pixels pb = on_window(b.area);
            if (overlap_shows(pa, pb))
                out.push_back(when + ": " + a.what + " " + text_of(pa) + " covers " + b.what + " " + text_of(pb));
        }
    // A figure under a floor is seen under the floor's edge.
    for (auto* n = state.scene.characters.objects.head(); n; n = n->next) {
        const c_scene_ui_element_multibox* box = n->payload->overhead_element;
        // A ceiling height of FLT_MAX stands for no floor overhead, so there is no edge to measure
        // against.
        if (!box || box->ceiling.y == FLT_MAX)
            continue;
        for (const part& p : parts) {
            // The marked entry is the figure's head rather than something the marker draws, so the
            // floor's edge does not bind it.
            if (p.owner != box || p.kind == MARKED)
                continue;
            // Counted before the check, so parts that keep the rule are included and a caller can
            // tell whether any such layout was met at all.
            ++under_floor;
            const pixels pp = on_window(p.area);
            // Worked out anew for each part, since the underside's row depends on the part's own
            // depth.
            const int edge = floor_edge_row(box->ceiling, {p.area.left, p.area.top, p.area.z});
            // Starting exactly on the edge is allowed: with the edge at row 200, a top of 200
            // passes and 199 is reported.
            if (pp.top < edge)
                out.push_back(when + ": " + p.what + " " + text_of(pp) + " rises over the floor's edge at row " +
                              std::to_string(edge) + " over " + n->payload->name.data());
        }
    }
    const c_ui_element_objective* pin = state.objective;
    if (pin && pin->active && pin->goal_on_screen && pin->ceiling.y != FLT_MAX) {
        // Unlike the figures' parts, the arrow and label share one edge, taken at the goal's
        // position.
        const int edge = floor_edge_row(pin->ceiling, pin->goal);
        for (const part& p : parts) {
            if (p.owner != pin || p.kind == MARKED)
                continue;
            ++under_floor;
            const pixels pp = on_window(p.area);
            if (pp.top < edge)
                out.push_back(when + ": " + p.what + " " + text_of(pp) + " rises over the floor's edge at row " +
                              std::to_string(edge) + " over the goal " + where(pin->goal));
        }
    }
    return out;
}

