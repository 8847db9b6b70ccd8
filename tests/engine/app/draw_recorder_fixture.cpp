/*
 * Swaps the debug drawing sink for one whose callbacks append each line and triangle to the
 * recorder passed as their user pointer, and puts the earlier sink back on destruction. Recorders
 * that overlap in time must therefore end in reverse order of their start.
 */
#include "tests/engine/app/draw_recorder_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

void record_line(void* user, const mm_vec3& from, const mm_vec3& to, uint32_t colour)
{
    static_cast<draw_recorder*>(user)->lines.push_back({from, to, colour});
}

void record_triangle(void* user, const mm_vec3& a, const mm_vec3& b, const mm_vec3& c, uint32_t colour)
{
    static_cast<draw_recorder*>(user)->triangles.push_back({a, b, c, colour});
}

} // namespace

draw_recorder::draw_recorder() : m_sink{record_line, record_triangle, this}, m_saved(mm_debug_draw_get_sink())
{
    mm_debug_draw_set_sink(&m_sink);
}

draw_recorder::~draw_recorder()
{
    mm_debug_draw_set_sink(m_saved);
}

std::vector<recorded_box> draw_recorder::boxes() const
{
    EXPECT_EQ(0u, lines.size() % 12) << "lines that are not whole boxes";
    std::vector<recorded_box> out;
    for (size_t first = 0; first + 12 <= lines.size(); first += 12) {
        // Both corners start at a real point rather than at zero, which would wrongly be taken
        // into a box lying away from the origin.
        recorded_box box{lines[first].from, lines[first].from, lines[first].colour};
        for (size_t i = first; i < first + 12; ++i) {
            for (const mm_vec3& p : {lines[i].from, lines[i].to}) {
                box.min = mm_vec3_min(box.min, p);
                box.max = mm_vec3_max(box.max, p);
            }
            EXPECT_EQ(box.colour, lines[i].colour) << "a box of more than one colour";
        }
        out.push_back(box);
    }
    return out;
}
