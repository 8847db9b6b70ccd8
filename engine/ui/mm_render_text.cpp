/*
 * Turns marked-up UTF-8 text into coloured quads and draws them, one batch per font slot. set_text
 * calls layout, which has break_lines decode the string into items and group them into lines,
 * sizes each slot's batch from the returned glyph counts, then writes positions, texture
 * coordinates and colours. Those counts must match the glyphs that layout places, since each
 * placed glyph takes the next quad of its slot. set_alpha and set_color later rewrite only the
 * vertex colours, and drawing uses the batches as they stand.
 */
#include "engine/ui/mm_render_text.h"

#include "engine/math/mm_geometry_local.h"

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// Decodes the sequence at bytes[*p] and moves *p past it. Bytes past the end
// of the text count as 0 and the position stops at the end.
uint32_t decode(const uint8_t* bytes, uint32_t length, uint32_t* p)
{
    // *p must be below length, since the lead byte is read at once. Each call moves on by at least
    // one byte, so a caller's loop ends. The bytes E2 82 AC give 0x2000 + 0x80 + 0x2C = 0x20AC.
    const uint32_t n = mm_render_text::sequence_length(bytes[*p]);
    uint32_t b[4] = {0, 0, 0, 0};
    for (uint32_t k = 0; k < n && *p + k < length; ++k)
        b[k] = bytes[*p + k];
    *p = length - *p < n ? length : *p + n;
    switch (n) {
    case 4:
        return (b[0] & 0x07) << 18 | (b[1] & 0x3F) << 12 | (b[2] & 0x3F) << 6 | (b[3] & 0x3F);
    case 3:
        return (b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F);
    case 2:
        return (b[0] & 0x1F) << 6 | (b[1] & 0x3F);
    default:
        return b[0];
    }
}

// The slot number of a tag's text: its leading decimal integer.
int tag_value(const mm_string& tag)
{
    // Text without a leading number gives 0. The clamps keep a huge number out of the slot range:
    // cut to 32 bits, 4294967297 would become 1 and select slot 1.
    long long value = strtoll(tag.data(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

void set_quad_color(mm_render_buffer* buffer, uint32_t quad, uint32_t colour)
{
    // Computed in 64 bits so that a large quad number cannot wrap around and pass the test. A quad
    // beyond the buffer's vertices is left uncoloured.
    if (!buffer || uint64_t(quad) * 4 + 4 > buffer->vertices.count())
        return;
    for (uint32_t i = 0; i < 4; ++i)
        mm_vertex_set_color(buffer->vertices, 4 * quad + i, colour);
}

} // namespace

void mm_render_text::add_slot(mm_font* font, uint32_t color, float scale)
{
    assert(slot_count < int(SLOT_COUNT) && "mm_render_text: a text has four font slots at most");
    assert(font && "mm_render_text: give every slot a font");
    if (slot_count >= int(SLOT_COUNT))
        return;
    slot& s = slots[slot_count];
    s.font = font;
    s.color = color;
    s.scale = scale;
    // Lines keep the height of slot 0 even where a tag switches to a larger font.
    if (slot_count == 0)
        line_height = float(font ? font->line_height : 0) * scale;
    ++slot_count;
}

void mm_render_text::set_text(mm_context* context, const mm_string& text)
{
    // The direction is read at each call, so text already laid out keeps its own until it is set
    // again.
    layout(context, text, right_to_left);
}

void mm_render_text::break_lines(const mm_string& text, const slot* slots, int* glyph_counts, int slot_count,
                                 float max_width, int max_lines, mm_array<item, 256>* items,
                                 mm_array<line, 256>* lines)
{
    items->clear();
    lines->clear();

    // The string into items.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const uint32_t length = text.length();
    int s = 0;
    uint32_t previous = 0;
    bool in_tag = false;
    mm_string tag;
    for (uint32_t p = 0; p < length;) {
        const uint32_t ch = decode(bytes, length, &p);
        if (in_tag) {
            if (ch == '>') {
                int n = tag_value(tag);
                // The unsigned comparison sends negative numbers to slot 0 as well: -1 becomes
                // 4294967295, which is not below slot_count.
                s = uint32_t(n) < uint32_t(slot_count) ? n : 0;
                tag.assign("");
                in_tag = false;
                // The character before the tag may come from another font, so it must not form a
                // kerning pair with the one after it.
                previous = 0;
            } else {
                tag.push_back(char(ch));
            }
            continue;
        }
        if (ch == '<') {
            in_tag = true;
            continue;
        }
        const mm_font* font = slots[s].font;
        const mm_font::glyph* glyph = font ? font->find_glyph(ch) : nullptr;
        if (!glyph && ch != 10) {
            printf("mm_render_text: missing glyph %d\n", int(ch));
            glyph = font ? font->find_glyph('X') : nullptr;
        }
        // A line feed does become an item, because the second pass finds the line ends by its
        // code.
        if (ch != 13) {
            item* it = items->add();
            it->glyph = glyph;
            it->slot = s;
            it->code = int(ch);
            it->kerning = font ? font->find_kerning(previous, ch) : 0;
        }
        previous = ch;
    }

    // The items into lines. w counts the letters since the last space: the
    // word that goes to the next line when this one overflows.
    for (uint32_t k = 0; k < SLOT_COUNT; ++k)
        glyph_counts[k] = 0;
    *lines->add() = {0, 0, 0.0f};
    int w = 0;
    const int count = int(items->count());
    // With max_lines 2, the loop fills two lines and ends once a third has been added.
    for (int i = 0; i < count && int(lines->count()) <= max_lines; ++i) {
        line& current = (*lines)[lines->count() - 1];
        const item& it = (*items)[i];
        if (it.code == 10) {
            current.count = i - current.first;
            *lines->add() = {i + 1, 0, 0.0f};
            w = 0;
            continue;
        }
        w = it.code == 32 ? 0 : w + 1;
        ++current.count;
        if (it.glyph) {
            current.line_width += float(it.glyph->xadvance) * slots[it.slot].scale;
            ++glyph_counts[it.slot];
        }
        // If the word began after a space on this line, its w items are taken back, which leaves i
        // on that space and lets the loop resume with the word. With max_width 50 and advances of
        // 10, "ab cdef" overflows at e (60): w is 3, the line keeps "ab " at width 30 and the next
        // starts at item 3. A word that fills the line from its start is cut after the overflowing
        // letter instead; moved whole, it would only overflow again.
        if (current.line_width > max_width) {
            if (0 < w && w < current.count) {
                for (int k = 0; k < w; ++k) {
                    const item& back = (*items)[i];
                    if (back.glyph) {
                        // The count has to drop here, because the glyph is counted again on the
                        // next line, or not at all when the lines have run out.
                        --glyph_counts[back.slot];
                        current.line_width -= float(back.glyph->xadvance) * slots[back.slot].scale;
                    }
                    --current.count;
                    --i;
                }
            }
            *lines->add() = {i + 1, 0, 0.0f};
            w = 0;
        }
    }
}

void mm_render_text::layout(mm_context* context, const mm_string& text, bool from_right)
{
    assert(slot_count > 0 && "mm_render_text: add a font slot before setting the text");
    mm_array<item, 256> items;
    mm_array<line, 256> lines;
    int glyph_counts[SLOT_COUNT];
    break_lines(text, slots, glyph_counts, slot_count, max_width, max_lines, &items, &lines);

    // Every batch is sized before the placing loop below writes quads into it. A slot this text
    // does not use gets count 0, so drawing skips it.
    for (int s = 0; s < slot_count; ++s) {
        mm_quad_batch& batch = slots[s].batch;
        batch.count = glyph_counts[s];
        // Past the batch's limit, a count one above it still names the overflow.
        const uint32_t quads = uint32_t(glyph_counts[s]) > mm_quad_batch::MAX_QUADS
                                   ? uint32_t(mm_quad_batch::MAX_QUADS) + 1
                                   : uint32_t(glyph_counts[s]);
        batch.resize(context, uint32_t(glyph_counts[s]), quads * 4, quads * 6);
        batch.fill_indices();
    }

    width = 0.0f;
    for (uint32_t b = 0; b < lines.count(); ++b) {
        if (lines[b].line_width > width)
            width = lines[b].line_width;
    }
    // Empty lines count in full, the extra one past max_lines included. Three lines of height 20
    // with spacing 5 make 2 * 5 + 60 = 70.
    const float n = float(lines.count());
    height = (n - 1.0f) * line_spacing + n * line_height;

    // One counter per slot, as a line can mix slots. Quads are numbered in text order, which is
    // why draw_partial shows the beginning of each slot's text.
    uint32_t next_quad[SLOT_COUNT] = {0, 0, 0, 0};
    for (uint32_t b = 0; b < lines.count(); ++b) {
        const line& l = lines[b];
        float x = 0.0f;
        float y = 0.0f;
        if (anchor >= 0 && anchor <= 8) {
            const int column = anchor % 3;
            const int row = anchor / 3;
            if (!from_right)
                x = column == 0 ? margin_x : column == 1 ? -l.line_width / 2.0f : -l.line_width - margin_x;
            else
                x = column == 1 ? l.line_width / 2.0f : max_width - margin_x;
            // y is the top of the line. In the middle row, three lines of height 20 with spacing 5
            // (height 70) have their tops at 35, 10 and -15, and the last one ends at -35.
            y = row == 0 ? -margin_y : row == 1 ? height / 2.0f : margin_y + height;
            y -= (line_spacing + line_height) * float(b);
        }

        float pen = x;
        for (int i = l.first; i < l.first + l.count; ++i) {
            const item& it = items[uint32_t(i)];
            const mm_font::glyph* g = it.glyph;
            // break_lines did not count these items either, so they must not take a quad.
            if (!g)
                continue;
            slot& s = slots[it.slot];
            const float k = s.scale;
            pen += float(it.kerning) * k;
            float x0, x1;
            // Both branches leave x0 as the left edge, so glyphs are not mirrored. With pen 100,
            // xoffset 2, width 10, advance 12 and scale 1, the quad spans 102 to 112 and pen moves
            // to 112; from the right it spans 88 to 98 and pen moves to 88.
            if (!from_right) {
                x0 = pen + float(g->xoffset) * k;
                x1 = x0 + float(g->width) * k;
                pen += float(g->xadvance) * k;
            } else {
                x1 = pen - float(g->xoffset) * k;
                x0 = x1 - float(g->width) * k;
                pen -= float(g->xadvance) * k;
            }
            // yoffset is measured down from the top of the line, hence the subtraction while y
            // grows upwards.
            const float top = y - float(g->yoffset) * k;
            const float bottom = top - float(g->height) * k;
            const uint32_t q = next_quad[it.slot]++;
            s.batch.set_quad_positions(q, x0, x1, bottom, top);
            s.batch.set_quad_uvs(q, g->u_left, g->u_right, g->v_bottom, g->v_top);
            set_quad_color(s.batch.buffer, q, s.color);
        }
    }
}

void mm_render_text::fill_colors(mm_context* context, bool keep_slot_colors, uint32_t colour)
{
    for (slot& s : slots) {
        mm_render_buffer* buffer = s.batch.buffer;
        if (!buffer || s.batch.count <= 0)
            continue;
        // With keep_slot_colors, colour carries only an alpha, which replaces the slot's own:
        // alpha 0x80 over 0xFF3366CC gives 0x803366CC.
        const uint32_t value = keep_slot_colors ? (colour << 24) | (s.color & 0xffffffu) : colour;
        for (uint32_t v = 0; v < buffer->vertices.count(); ++v)
            mm_vertex_set_color(buffer->vertices, v, value);
        context->queue_update(buffer);
    }
}

void mm_render_text::set_alpha(mm_context* context, uint8_t alpha)
{
    // The alpha is not stored, so the next set_text returns to the slots' own alpha and the caller
    // has to set it again.
    fill_colors(context, true, alpha);
}

void mm_render_text::set_color(mm_context* context, uint32_t colour)
{
    // A later set_alpha starts from the slot colours again and so drops this colour.
    fill_colors(context, false, colour);
}

void mm_render_text::draw_slots(mm_context* context, const mm_transform& transform, int limit)
{
    for (int s = 0; s < slot_count; ++s) {
        const slot& sl = slots[s];
        mm_render_buffer* buffer = sl.batch.buffer;
        if (sl.batch.count <= 0 || !buffer || !sl.font)
            continue;
        // The limit applies to each slot by itself: 3 with two slots of five glyphs draws six.
        // Zero or a negative limit draws nothing.
        const int quads = limit < sl.batch.count ? limit : sl.batch.count;
        if (quads <= 0)
            continue;
        context->bind_material(sl.font->material);
        context->bind_render_buffer(buffer);
        // set_world goes to the material that is current after the bind, so it must follow
        // bind_material and needs this test.
        if (!context->current_material)
            continue;
        context->current_material->set_world(transform);
        // Before the buffer's load has made its GL buffers GL would read the
        // indices from address 0.
        if (!buffer->vertex_buffer.buffer || !buffer->index_buffer.buffer)
            continue;
        // Six indices make one quad. The product is taken in 64 bits because a large count could
        // overflow an int, and it is capped because the count may exceed what the buffer holds.
        uint64_t indices = uint64_t(quads) * 6;
        if (indices > buffer->indices.count())
            indices = buffer->indices.count();
        // The null pointer is an offset of 0 into the bound index buffer, so drawing starts at the
        // slot's first quad.
        glDrawElements(GL_TRIANGLES, GLsizei(indices), GL_UNSIGNED_SHORT, nullptr);
    }
}

void mm_render_text::draw(mm_context* context, const mm_transform& transform)
{
    draw_slots(context, transform, INT_MAX);
}

void mm_render_text::draw_partial(mm_context* context, const mm_transform& transform, int n)
{
    draw_slots(context, transform, n);
}
