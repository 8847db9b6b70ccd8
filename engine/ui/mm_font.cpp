/*
 * Reads a font's XML description into sorted tables and answers glyph and kerning queries from
 * them. load takes the sections in an order that matters: read_glyph divides by the page size, so
 * "common" has to be read before "chars". A missing section is skipped and load still returns
 * true; only a missing "font" root makes it fail. find_glyph and find_kerning then search the
 * tables that load filled.
 */
#include "engine/ui/mm_font.h"

// Before anything that may include the XML library.
#include "engine/files/mm_xml_archive.h"

#include <cstdio>

namespace {

typedef mm_xml_archive::node node;

// One child element of "chars": the eight values the font keeps. x, y, width
// and height enter the texture sums as unsigned 16-bit values.
void read_glyph(mm_xml_archive& archive, node* element, const mm_font& font, uint32_t* code, mm_font::glyph* out)
{
    int32_t id = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    archive.bind_int(element, "id", &id);
    archive.bind_u16(element, "x", &x);
    archive.bind_u16(element, "y", &y);
    archive.bind_s16(element, "width", &out->width);
    archive.bind_s16(element, "height", &out->height);
    archive.bind_s16(element, "xoffset", &out->xoffset);
    archive.bind_s16(element, "yoffset", &out->yoffset);
    archive.bind_s16(element, "xadvance", &out->xadvance);
    *code = uint32_t(id);

    // A page size of 0 gives non-finite coordinates; the glyph then draws
    // without a meaningful image but the text still lays out.
    const float width = float(uint16_t(out->width));
    const float height = float(uint16_t(out->height));
    const float scale_w = float(font.scale_w);
    const float scale_h = float(font.scale_h);
    // On a 256 x 256 page, a glyph at x 64, y 0, 32 wide and 64 high gets u from 0.25 to 0.375 and
    // v from 0.75 to 1. Subtracting from 1 turns the file's downward y into the upward v.
    out->u_left = float(x) / scale_w;
    out->u_right = (float(x) + width) / scale_w;
    out->v_bottom = 1.0f - (float(y) + height) / scale_h;
    out->v_top = 1.0f - float(y) / scale_h;
}

} // namespace

bool mm_font::load(mm_file_system* file_system, mm_material* font_material, uint8_t root, const mm_string& file_name)
{
    // Kept before the file is read, so a failed load replaces the material too.
    material = font_material;

    mm_xml_archive archive(false);
    archive.load(file_system, root, file_name);
    node* font = archive.bind_root("font");
    if (!font) {
        printf("mm_font: cannot read font %s\n", file_name.data());
        return false;
    }

    if (node* common = archive.bind_element(font, "common")) {
        archive.bind_s16(common, "lineHeight", &line_height);
        archive.bind_s16(common, "base", &base);
        archive.bind_s16(common, "scaleW", &scale_w);
        archive.bind_s16(common, "scaleH", &scale_h);
    }

    if (node* page_list = archive.bind_element(font, "pages")) {
        for (node* page = mm_xml_archive::find_child(page_list, "page"); page;
             page = mm_xml_archive::find_next(page, "page"))
            archive.bind_string(page, "file", pages.add());
    }

    // Every child element is a glyph or a pair, whatever its name.
    if (node* chars = archive.bind_element(font, "chars")) {
        for (node* element = mm_xml_archive::find_child(chars, nullptr); element;
             element = mm_xml_archive::find_next(element, nullptr)) {
            glyph* record = new glyph();
            uint32_t code = 0;
            read_glyph(archive, element, *this, &code, record);
            // glyph_records owns the record; glyphs holds a second pointer to it for the search by
            // code.
            glyph_records.add(record);
            glyphs.insert(code, record);
        }
    }

    if (node* pairs = archive.bind_element(font, "kernings")) {
        for (node* element = mm_xml_archive::find_child(pairs, nullptr); element;
             element = mm_xml_archive::find_next(element, nullptr)) {
            int32_t first = 0;
            int32_t second = 0;
            int32_t amount = 0;
            archive.bind_int(element, "first", &first);
            archive.bind_int(element, "second", &second);
            archive.bind_int(element, "amount", &amount);
            // Only the low eight bits of the amount are kept and read as signed: -3 becomes 253
            // and then -3 again, while 200 becomes -56.
            kernings.insert(kerning_key(uint32_t(first), uint32_t(second)), int(int8_t(uint8_t(amount))));
        }
    }
    return true;
}

const mm_font::glyph* mm_font::find_glyph(uint32_t code) const
{
    // at is read only after a hit, when it holds the entry's index.
    uint32_t at = 0;
    return glyphs.find(code, &at) ? glyphs[at].value : nullptr;
}

int mm_font::find_kerning(uint32_t first, uint32_t second) const
{
    // The order of the pair counts: (65, 86) has the key 0x00410056, (86, 65) the key 0x00560041.
    uint32_t at = 0;
    return kernings.find(kerning_key(first, second), &at) ? kernings[at].value : 0;
}
