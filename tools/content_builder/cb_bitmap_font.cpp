/*
 * Turns a font face into a set of glyph images with kerning, arranges them on one texture page,
 * and writes that page and an XML description of it. The glyph list carries the data through:
 * build() fills in the images and rectangle sizes, pack() adds positions and the page size, and
 * draw_page() copies the coverage and leaves the encoded picture in page_file. save() only writes
 * this stored state, so it can run several times with different paths after one successful pack().
 */
#include "tools/content_builder/cb_bitmap_font.h"
#include "tools/content_writers/cb_bmp_writer.h"

// The XML archive header goes before anything that may include the XML
// library.
#include "engine/files/mm_xml_archive.h"

#include "engine/core/mm_byte_buffer.h"
#include "engine/files/mm_file_system.h"
#include "engine/core/mm_string.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

// Red, green, blue, alpha: white, transparent.
static const unsigned char CB_PAGE_BACKGROUND[4] = {0xFF, 0xFF, 0xFF, 0x00};

// The codes must ascend: glyphs keeps their order, and both the binary search in find() and the
// early exits of the kerning loops depend on it. When a glyph fails to render, the glyphs made
// before it stay in the list, so the record should not be used after false.
bool cb_bitmap_font::build(cb_font_face& face, const std::vector<uint32_t>& codes, int size, bool is_bold,
                           bool is_italic)
{
    face_name = face.family_name();
    pixel_size = size;
    bold = is_bold;
    italic = is_italic;
    line_height = face.line_height();
    base = face.base();
    glyphs.clear();
    kernings.clear();

    for (uint32_t code : codes) {
        // An unmapped code has glyph index 0, so rendering it would put the face's
        // missing-character shape on the page.
        if (!face.has_glyph(code))
            continue;
        cb_font_glyph glyph;
        if (!face.render(code, glyph.image))
            return false;
        // A 10 x 12 bitmap gets a 12 x 14 rectangle. A glyph without ink, such as a space, keeps 0
        // x 0 but stays in the list because its advance is still needed.
        if (glyph.image.width > 0 && glyph.image.height > 0) {
            glyph.width = glyph.image.width + 2 * GLYPH_BORDER;
            glyph.height = glyph.image.height + 2 * GLYPH_BORDER;
        }
        glyphs.push_back(std::move(glyph));
    }

    if (!face.has_kerning())
        return true;
    for (const cb_font_glyph& left : glyphs) {
        // Codes ascend, so every later glyph is past the limit too.
        if (left.image.code >= KERNING_CODE_LIMIT)
            break;
        for (const cb_font_glyph& right : glyphs) {
            if (right.image.code >= KERNING_CODE_LIMIT)
                break;
            int amount = face.kerning(left.image.code, right.image.code);
            // An amount of 200 is stored as 127, and one of -200 as -128. Walking both loops in
            // code order leaves the pairs sorted by first and then second code.
            if (amount != 0)
                kernings.push_back({left.image.code, right.image.code, std::clamp(amount, -128, 127)});
        }
    }
    return true;
}

// Returns null for a code that was left out. The pointer leads into glyphs, so it is invalid after
// the next build().
const cb_font_glyph* cb_bitmap_font::find(uint32_t code) const
{
    auto at = std::lower_bound(glyphs.begin(), glyphs.end(), code,
                               [](const cb_font_glyph& glyph, uint32_t c) { return glyph.image.code < c; });
    return at != glyphs.end() && at->image.code == code ? &*at : nullptr;
}

// Tries page widths of 64, 128 and so on up to 2048 and keeps the first on which every glyph fits
// within a square. Each try overwrites the positions left by the one before.
bool cb_bitmap_font::pack()
{
    uint64_t area = 0;
    for (const cb_font_glyph& glyph : glyphs)
        area += uint64_t(glyph.width + GLYPH_SPACING) * uint64_t(glyph.height + GLYPH_SPACING);
    // Shelves of tallest first waste little when heights are as alike as a
    // font's.
    std::vector<size_t> order(glyphs.size());
    // Indices are sorted instead of the glyphs, because glyphs must stay in code order for find()
    // and save().
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        // Glyphs of equal size keep their code order through the stable sort, so the same input
        // gives the same page.
        if (glyphs[a].height != glyphs[b].height)
            return glyphs[a].height > glyphs[b].height;
        return glyphs[a].width > glyphs[b].width;
    });

    // Starting one height step wide keeps the rounded-up height within the
    // width.
    for (int width = PAGE_HEIGHT_STEP; width <= PAGE_SIZE_MAX; width *= 2) {
        // Skips widths whose square is smaller than the summed rectangles and spacing. A sum of
        // 5000 rules out 64 (4096 pixels) and starts at 128 (16384 pixels).
        if (uint64_t(width) * uint64_t(width) < area)
            continue;
        int x = 0;
        int y = 0;
        int shelf_height = 0;
        bool fits = true;
        for (size_t i : order) {
            cb_font_glyph& glyph = glyphs[i];
            // A glyph without ink takes no room on a shelf and gets the corner (0, 0).
            if (glyph.width == 0) {
                glyph.x = glyph.y = 0;
                continue;
            }
            // Starting a new shelf cannot help a glyph wider than the page, so this width is given
            // up.
            if (glyph.width > width) {
                fits = false;
                break;
            }
            // On a 64-pixel page with x at 55, a glyph 12 wide would end at 67, so it opens a new
            // shelf. If the shelf above starts at 0 and is 20 high, the new one starts at 21.
            if (x + glyph.width > width) {
                y += shelf_height + GLYPH_SPACING;
                x = 0;
                shelf_height = 0;
            }
            glyph.x = x;
            glyph.y = y;
            x += glyph.width + GLYPH_SPACING;
            shelf_height = std::max(shelf_height, glyph.height);
        }
        int used_height = y + shelf_height;
        if (!fits || used_height > width)
            continue;
        page_width = width;
        // A used height of 130 takes 3 steps and gives a page 192 high. The minimum of one step
        // keeps the page from having no height when no glyph has ink.
        int steps = std::max(1, (used_height + PAGE_HEIGHT_STEP - 1) / PAGE_HEIGHT_STEP);
        page_height = steps * PAGE_HEIGHT_STEP;
        return draw_page();
    }
    printf("cb_bitmap_font: %zu glyphs of %s at %d pixels do not fit one %d x %d page\n", glyphs.size(),
           face_name.c_str(), pixel_size, PAGE_SIZE_MAX, PAGE_SIZE_MAX);
    return false;
}

// Needs the positions and page size that pack() has just set. Glyph images go in one pixel inside
// their rectangles, which leaves the border as background.
bool cb_bitmap_font::draw_page()
{
    const uint32_t row_bytes = uint32_t(page_width) * 4; // already a multiple of 4: no row padding
    mm_byte_buffer pixels;
    pixels.allocate(row_bytes * uint32_t(page_height));
    // The background is white even where it is transparent, so filtering at a glyph's edge changes
    // only the alpha and does not darken the colour.
    for (uint32_t i = 0; i < pixels.size(); i += 4)
        memcpy(pixels.data() + i, CB_PAGE_BACKGROUND, 4);
    for (const cb_font_glyph& glyph : glyphs) {
        const cb_glyph_image& image = glyph.image;
        if (glyph.width == 0)
            continue;
        for (int row = 0; row < image.height; ++row) {
            int page_row = glyph.y + GLYPH_BORDER + row;
            // Positions count from the top but the buffer starts with the bottom row: on a page 64
            // high, page row 0 goes to buffer row 63.
            unsigned char* pixel = pixels.data() + size_t(page_height - 1 - page_row) * row_bytes +
                                   size_t(glyph.x + GLYPH_BORDER) * 4;
            const uint8_t* coverage = image.coverage.data() + size_t(row) * size_t(image.width);
            // Only the alpha byte is replaced, and the three colour bytes stay white.
            for (int column = 0; column < image.width; ++column, pixel += 4)
                pixel[3] = coverage[column];
        }
    }

    if (!cb_bmp_encode(page_width, page_height, 32, pixels, page_file)) {
        printf("cb_bitmap_font: cannot encode the %d x %d page of %s\n", page_width, page_height, face_name.c_str());
        return false;
    }
    return true;
}

bool cb_bitmap_font::save(mm_file_system& files, uint8_t root, const mm_string& font_path,
                          const mm_string& page_path) const
{
    files.create_directories(root, font_path);
    files.create_directories(root, page_path);
    // The page goes first, so a failure here returns before the old font file is touched.
    if (!files.write(root, page_path, page_file)) {
        printf("cb_bitmap_font: cannot write %s\n", page_path.data());
        return false;
    }

    typedef mm_xml_archive::node node;
    mm_xml_archive archive(true);
    node* font = archive.bind_root("font");

    node* info = archive.bind_element(font, "info");
    // The bind calls take addresses and this method is const, so members are copied into locals of
    // the bound type before they are handed over.
    mm_string face(face_name.c_str());
    int32_t size = pixel_size;
    int32_t is_bold = bold ? 1 : 0;
    int32_t is_italic = italic ? 1 : 0;
    archive.bind_string(info, "face", &face);
    archive.bind_int(info, "size", &size);
    archive.bind_int(info, "bold", &is_bold);
    archive.bind_int(info, "italic", &is_italic);

    node* common = archive.bind_element(font, "common");
    // The page sides are at most 2048, so they fit the 16-bit attributes.
    int16_t metrics[4] = {int16_t(line_height), int16_t(base), int16_t(page_width), int16_t(page_height)};
    const char* metric_names[4] = {"lineHeight", "base", "scaleW", "scaleH"};
    for (int i = 0; i < 4; ++i)
        archive.bind_s16(common, metric_names[i], &metrics[i]);
    int32_t page_count = 1;
    archive.bind_int(common, "pages", &page_count);

    node* page = archive.bind_element(archive.bind_element(font, "pages"), "page");
    int32_t page_id = 0;
    // From here on page_file means this local path and hides the member that holds the picture's
    // bytes.
    mm_string page_file = page_path;
    archive.bind_int(page, "id", &page_id);
    archive.bind_string(page, "file", &page_file);

    node* chars = archive.bind_element(font, "chars");
    int32_t char_count = int32_t(glyphs.size());
    archive.bind_int(chars, "count", &char_count);
    for (const cb_font_glyph& glyph : glyphs) {
        const cb_glyph_image& image = glyph.image;
        // The offsets step back by the border so that the ink lands where the face put it. With
        // base 20, a bitmap top of 15 and a left of 2, yoffset is 4 and xoffset is 1. Without ink
        // both are 0 and only the advance matters.
        bool ink = glyph.width > 0;
        // All on page 0, the coverage in the alpha channel ("chnl" 8).
        int32_t values[10] = {
            int32_t(image.code),
            glyph.x,
            glyph.y,
            glyph.width,
            glyph.height,
            ink ? image.left - GLYPH_BORDER : 0,
            ink ? base - image.top - GLYPH_BORDER : 0,
            image.advance,
            0,
            8,
        };
        static const char* const names[10] = {"id",      "x",       "y",        "width", "height",
                                              "xoffset", "yoffset", "xadvance", "page",  "chnl"};
        node* element = archive.bind_element(chars, "char");
        for (int i = 0; i < 10; ++i)
            archive.bind_int(element, names[i], &values[i]);
    }

    // Written even without pairs, with a count of 0.
    node* pairs = archive.bind_element(font, "kernings");
    int32_t pair_count = int32_t(kernings.size());
    archive.bind_int(pairs, "count", &pair_count);
    for (const cb_kerning& kerning : kernings) {
        int32_t values[3] = {int32_t(kerning.first), int32_t(kerning.second), kerning.amount};
        static const char* const names[3] = {"first", "second", "amount"};
        node* element = archive.bind_element(pairs, "kerning");
        for (int i = 0; i < 3; ++i)
            archive.bind_int(element, names[i], &values[i]);
    }

    // The archive reports a failed write with a printed line only; with the
    // old file gone first, reading the new one back tells.
    mm_string full_path = files.roots[root].second + font_path;
    remove(full_path.data());
    archive.save(&files, root, font_path);
    mm_byte_buffer written;
    if (!files.read(root, font_path, written)) {
        printf("cb_bitmap_font: cannot write %s\n", font_path.data());
        return false;
    }
    return true;
}
