#include "engine/files/mm_xml_archive.h"

#include "engine/files/mm_file_system.h"
#include "engine/net/mm_http_message.h"
#include "platform/system/mm_memory.h"
#include "engine/math/mm_transform_angle.h"
#include "engine/math/mm_vec2.h"
#include "engine/math/mm_vec3.h"

#include <rapidxml/rapidxml_print.hpp>

#include <cassert>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The pool's blocks come from the engine's aligned heap, which ends the
// program itself when it runs out, so the pool never sees a null block.
//
// A large document makes the pool ask for thousands of small blocks and give
// them all back together, so blocks are cut from chunks kept per thread. A
// chunk starts with its own record; each block is preceded by a 16-byte
// header naming its chunk, or null for a block too large to cut, which has a
// heap block of its own. When the thread's last block comes back, every chunk
// but the newest is released and that one is reused from its start.
struct mm_xml_pool_chunk {
    mm_xml_pool_chunk* older;
    size_t used;
    size_t size;
    size_t reserved; // keeps the blocks after the record 16-byte aligned
};

struct mm_xml_pool_chunks {
    mm_xml_pool_chunk* newest = nullptr;
    uint64_t live_blocks = 0;

    ~mm_xml_pool_chunks()
    {
        release_older_than(nullptr);
    }
    // Releases every chunk older than keep (all of them for null).
    void release_older_than(mm_xml_pool_chunk* keep)
    {
        mm_xml_pool_chunk* chunk = keep ? keep->older : newest;
        while (chunk) {
            mm_xml_pool_chunk* older = chunk->older;
            mm_aligned_free(chunk);
            chunk = older;
        }
        if (keep)
            keep->older = nullptr;
        else
            newest = nullptr;
    }
};

static const size_t MM_XML_POOL_CHUNK_BYTES = 256 * 1024;
static const size_t MM_XML_POOL_HEADER_BYTES = 16;
static thread_local mm_xml_pool_chunks g_mm_xml_pool_chunks;

static void* mm_xml_archive_alloc(size_t size)
{
    mm_xml_pool_chunks& chunks = g_mm_xml_pool_chunks;
    size_t need = MM_XML_POOL_HEADER_BYTES + ((size + 15) & ~size_t(15));
    unsigned char* header;
    mm_xml_pool_chunk* owner = nullptr;
    if (need > MM_XML_POOL_CHUNK_BYTES / 4) {
        header = static_cast<unsigned char*>(mm_aligned_alloc(need));
    } else {
        mm_xml_pool_chunk* chunk = chunks.newest;
        if (!chunk || chunk->size - chunk->used < need) {
            chunk = static_cast<mm_xml_pool_chunk*>(mm_aligned_alloc(MM_XML_POOL_CHUNK_BYTES));
            chunk->older = chunks.newest;
            chunk->used = sizeof(mm_xml_pool_chunk);
            chunk->size = MM_XML_POOL_CHUNK_BYTES;
            chunks.newest = chunk;
        }
        header = reinterpret_cast<unsigned char*>(chunk) + chunk->used;
        chunk->used += need;
        owner = chunk;
    }
    memcpy(header, &owner, sizeof owner);
    ++chunks.live_blocks;
    return header + MM_XML_POOL_HEADER_BYTES;
}

static void mm_xml_archive_free(void* block)
{
    mm_xml_pool_chunks& chunks = g_mm_xml_pool_chunks;
    unsigned char* header = static_cast<unsigned char*>(block) - MM_XML_POOL_HEADER_BYTES;
    mm_xml_pool_chunk* owner;
    memcpy(&owner, header, sizeof owner);
    if (!owner)
        mm_aligned_free(header);
    assert(chunks.live_blocks && "mm_xml_archive: a pool block freed twice or on another thread");
    if (--chunks.live_blocks == 0 && chunks.newest) {
        chunks.release_older_than(chunks.newest);
        chunks.newest->used = sizeof(mm_xml_pool_chunk);
    }
}

// Appends the printer's characters to an mm_string.
class mm_xml_string_output {
public:
    explicit mm_xml_string_output(mm_string* out) : m_out(out) {}
    mm_xml_string_output& operator*() { return *this; }
    mm_xml_string_output& operator++() { return *this; }
    mm_xml_string_output operator++(int) { return *this; }
    mm_xml_string_output& operator=(char c)
    {
        m_out->push_back(c);
        return *this;
    }

private:
    mm_string* m_out;
};

static bool mm_xml_starts_with(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Skips past the first occurrence of end; null when the text ends first.
static const char* mm_xml_skip_past(const char* text, const char* end)
{
    const char* found = strstr(text, end);
    return found ? found + strlen(end) : nullptr;
}

// The first c from text on; null when the text ends first. A loop of its
// own rather than strchr: the checked build's strchr measures the whole rest
// of the text on every call, which makes a scan over every tag of a long
// file quadratic.
static const char* mm_xml_find(const char* text, char c)
{
    for (; *text; ++text) {
        if (*text == c)
            return text;
    }
    return nullptr;
}

// The characters a start tag's scan stops at: its end, a quote, a slash.
struct mm_xml_tag_stop_table {
    bool stops[256] = {};
    constexpr mm_xml_tag_stop_table()
    {
        for (unsigned char c : {'\0', '>', '"', '\'', '/'})
            stops[c] = true;
    }
    bool operator[](unsigned char c) const { return stops[c]; }
};
static constexpr mm_xml_tag_stop_table g_mm_xml_tag_stops;

// The '>' that ends the start tag whose name begins at name, when the tag
// is plain: before its first '>' no NUL, no apostrophe, and the double
// quotes pair up, so that '>' is outside every value. Null otherwise, and
// the caller reads the tag character by character.
static const char* mm_xml_plain_tag_end(const char* name)
{
    const char* end = mm_xml_find(name, '>');
    if (!end)
        return nullptr;
    // Byte-wide and without branches over the whole tag, which the compiler
    // does many bytes at a time.
    uint8_t odd_quotes = 0;
    uint8_t apostrophes = 0;
    for (const char* c = name; c < end; ++c) {
        odd_quotes ^= uint8_t(*c == '"');
        apostrophes |= uint8_t(*c == '\'');
    }
    return odd_quotes == 0 && apostrophes == 0 ? end : nullptr;
}

// The parser recurses once per open element, so the nesting is measured
// before it runs. The scan follows the parser's own reading of markup:
// comments, CDATA sections, declarations, processing instructions and the
// document type never open an element, quoted attribute values may hold any
// character, and a start tag ending in "/>" closes itself. Returns the start
// tag that goes past the limit, or null when the text stays within it. Text
// the parser would reject anyway may be measured loosely: the parser stops at
// the fault before it nests any deeper.
static const char* mm_xml_find_too_deep(const char* text, uint32_t limit)
{
    uint32_t depth = 0;
    const char* p = mm_xml_find(text, '<');
    while (p) {
        const char* tag = p++;
        if (*p == '/') {
            if (depth)
                --depth;
            ++p;
        } else if (*p == '?') {
            p = mm_xml_skip_past(p + 1, "?>");
        } else if (*p == '!') {
            if (p[1] == '-' && p[2] == '-') {
                p = mm_xml_skip_past(p + 3, "-->");
            } else if (mm_xml_starts_with(p, "![CDATA[")) {
                p = mm_xml_skip_past(p + 8, "]]>");
            } else if (mm_xml_starts_with(p, "!DOCTYPE") &&
                       (p[8] == ' ' || p[8] == '\t' || p[8] == '\n' || p[8] == '\r')) {
                // Brackets of the internal subset nest; the type ends at the
                // first '>' outside them.
                uint32_t brackets = 0;
                for (p += 8; *p && (*p != '>' || brackets); ++p) {
                    if (*p == '[')
                        ++brackets;
                    else if (*p == ']' && brackets)
                        --brackets;
                }
            } else {
                while (*p && *p != '>')
                    ++p;
            }
        } else if (const char* end = mm_xml_plain_tag_end(p)) {
            if (end[-1] != '/' && ++depth > limit)
                return tag;
            p = end;
        } else {
            bool closes_itself = false;
            for (;;) {
                while (!g_mm_xml_tag_stops[static_cast<unsigned char>(*p)])
                    ++p;
                if (!*p || *p == '>')
                    break;
                if (*p == '"' || *p == '\'') {
                    const char quote = *p++;
                    while (*p && *p != quote)
                        ++p;
                    if (!*p)
                        break;
                } else if (p[1] == '>') {
                    closes_itself = true;
                }
                ++p;
            }
            if (!closes_itself && ++depth > limit)
                return tag;
        }
        if (p) {
            // The next tag usually follows a line end and a few indents.
            while (*p == '>' || *p == '\n' || *p == '\t' || *p == ' ' || *p == '\r')
                ++p;
            if (*p != '<')
                p = mm_xml_find(p, '<');
        }
    }
    return nullptr;
}

mm_xml_archive::mm_xml_archive(bool writing)
    : m_writing(writing)
{
    m_document.set_allocator(mm_xml_archive_alloc, mm_xml_archive_free);
    if (m_writing) {
        node* declaration = m_document.allocate_node(rapidxml::node_declaration);
        declaration->append_attribute(m_document.allocate_attribute("version", "1.0"));
        declaration->append_attribute(m_document.allocate_attribute("encoding", "UTF-8"));
        m_document.append_node(declaration);
    }
}

// The document's pool frees every node and block when it is destroyed.
mm_xml_archive::~mm_xml_archive() = default;

void mm_xml_archive::load(mm_file_system* file_system, uint8_t root, const mm_string& path)
{
    m_document.clear();
    m_cursor_element = nullptr;
    m_cursor = nullptr;
    m_cursor_names = 0;
    m_text.assign("");
    if (!file_system->read_text(root, path, m_text)) {
        m_text.assign("");
        return;
    }
    parse();
}

void mm_xml_archive::parse()
{
    char* begin = m_text.data();
    if (m_text.length() >= 3 && memcmp(begin, "\xEF\xBB\xBF", 3) == 0)
        begin += 3;
    if (const char* fault = mm_xml_find_too_deep(begin, MM_XML_NESTING_MAX)) {
        printf("rapidxml: %s %s\n", "elements nested too deep", fault);
        return;
    }
    try {
        m_document.parse<rapidxml::parse_default>(begin);
    } catch (const rapidxml::parse_error& error) {
        printf("rapidxml: %s %s\n", error.what(), error.where<char>());
        m_document.clear();
        return;
    }
    // An empty or blank file is not a document: say so rather than let every
    // record silently keep its values.
    bool has_element = false;
    for (node* child = m_document.first_node(); child && !has_element; child = child->next_sibling())
        has_element = child->type() == rapidxml::node_element;
    if (!has_element) {
        printf("rapidxml: %s %s\n", "no root element", begin);
        m_document.clear();
    }
}

void mm_xml_archive::print(mm_string& out) const
{
    out.assign("");
    rapidxml::print(mm_xml_string_output(&out), m_document);
}

bool mm_xml_archive::save(mm_file_system* file_system, uint8_t root, const mm_string& path)
{
    mm_string text;
    print(text);
    if (file_system->write(root, path, text))
        return true;
    printf("mm_xml_archive: unable to write %s\n", path.data());
    return false;
}

void mm_xml_archive::write_value(node* element, const char* name, const char* text)
{
    assert(element && "mm_xml_archive: writing into a null element; bind into the element bind_element or bind_root gave");
    char* pooled_name = m_document.allocate_string(name);
    char* pooled_text = m_document.allocate_string(text);
    element->append_attribute(m_document.allocate_attribute(pooled_name, pooled_text));
}

// A bit standing for a name; names that share one only cost a full search.
static uint64_t mm_xml_name_bit(const char* name, size_t length)
{
    uint32_t mix = uint32_t(length) * 31u + static_cast<unsigned char>(name[0]) * 7u +
                   (length > 1 ? static_cast<unsigned char>(name[length - 1]) : 0u);
    return uint64_t(1) << (mix & 63u);
}

// Whether the attribute is named name (NUL-terminated); names are short, so
// they are compared in place, the name's end included.
static bool mm_xml_attribute_named(const rapidxml::xml_attribute<char>* attribute, const char* name)
{
    const char* found = attribute->name();
    const char* found_end = found + attribute->name_size();
    while (*name && found != found_end && *found == *name) {
        ++found;
        ++name;
    }
    return !*name && found == found_end;
}

// The element's first attribute named name, or null.
static rapidxml::xml_attribute<char>* mm_xml_first_attribute_named(rapidxml::xml_node<char>* element, const char* name)
{
    for (rapidxml::xml_attribute<char>* a = element->first_attribute(); a; a = a->next_attribute())
        if (mm_xml_attribute_named(a, name))
            return a;
    return nullptr;
}

// A record binds its values in the order it wrote them, so the attribute
// wanted is nearly always the one after the last found. The search keeps the
// rule that the first attribute of a name counts, and looks at each
// attribute once: the cursor has only ever moved from the element's first
// attribute one by one, and m_cursor_names holds the bits of every name it
// passed, so a name whose bit is not there does not come before the cursor
// and is looked for from the cursor on; any other name is looked for from
// the element's first attribute.
inline rapidxml::xml_attribute<char>* mm_xml_archive::find_attribute(node* element, const char* name)
{
    if (!name)
        return element->first_attribute();
    if (element != m_cursor_element) {
        m_cursor_element = element;
        m_cursor = nullptr;
        m_cursor_names = 0;
    }
    rapidxml::xml_attribute<char>* next = m_cursor ? m_cursor->next_attribute() : element->first_attribute();
    if (!next)
        return m_cursor ? mm_xml_first_attribute_named(element, name) : nullptr;
    if (mm_xml_attribute_named(next, name)) {
        uint64_t bit = mm_xml_name_bit(name, next->name_size());
        if (m_cursor_names & bit)
            return mm_xml_first_attribute_named(element, name);
        m_cursor = next;
        m_cursor_names |= bit;
        return next;
    }
    if (m_cursor_names & mm_xml_name_bit(name, strlen(name)))
        return mm_xml_first_attribute_named(element, name);
    for (rapidxml::xml_attribute<char>* a = next->next_attribute(); a; a = a->next_attribute())
        if (mm_xml_attribute_named(a, name))
            return a;
    return nullptr;
}

inline const char* mm_xml_archive::read_value(node* element, const char* name, uint32_t* size)
{
    if (!element)
        return nullptr;
    if (rapidxml::xml_attribute<char>* attribute = find_attribute(element, name)) {
        *size = uint32_t(attribute->value_size());
        return attribute->value();
    }
    if (node* child = element->first_node(name)) {
        *size = uint32_t(child->value_size());
        return child->value();
    }
    return nullptr;
}

// Values are read by the C library's rules. The common forms (plain decimals
// as the archive writes them) take a fast path that gives the same result;
// anything else (leading blanks, a plus sign, hexadecimal, infinities, values
// out of range) is left to the C library itself. The text is NUL-terminated
// at text[size].
static long long mm_xml_read_decimal(const char* text, uint32_t size)
{
    long long read = 0;
    std::from_chars_result parsed = std::from_chars(text, text + size, read, 10);
    if (parsed.ec == std::errc())
        return read;
    // strtoll holds values past 64 bits at the range's ends.
    return strtoll(text, nullptr, 10);
}

// Every power of ten a double holds exactly.
static const double g_mm_xml_exact_tens[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// "-?digits[.digits]" as the archive writes floats, when the digits make an
// integer a double holds exactly: one division of two exact doubles is then
// rounded once, to the same double as the C library's. False for any other
// form, which the caller converts the slow way.
static bool mm_xml_read_plain_decimal(const char* text, double* value)
{
    const char* p = text;
    bool negative = *p == '-';
    if (negative)
        ++p;
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction_digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits)
        mantissa = mantissa * 10 + uint64_t(*p - '0');
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p, ++digits, ++fraction_digits)
            mantissa = mantissa * 10 + uint64_t(*p - '0');
    }
    // 19 digits cannot overflow the mantissa; an exponent, a hexadecimal
    // prefix or a second point go the slow way.
    if (digits == 0 || digits > 19 || mantissa > (uint64_t(1) << 53) || *p == 'e' || *p == 'E' || *p == 'x' ||
        *p == 'X' || *p == '.')
        return false;
    double magnitude = double(mantissa) / g_mm_xml_exact_tens[fraction_digits];
    *value = negative ? -magnitude : magnitude;
    return true;
}

// Eight ASCII digits, the first at the lowest address, as their number; -1
// when any of the bytes is not a digit. Without a branch per digit.
static int64_t mm_xml_eight_digits(uint64_t bytes)
{
    bool digits = ((bytes & 0xF0F0F0F0F0F0F0F0u) | (((bytes + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) ==
                  0x3333333333333333u;
    if (!digits)
        return -1;
    uint64_t v = bytes - 0x3030303030303030u;
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
        32;
    return int64_t(v);
}

static uint64_t mm_xml_load_eight(const char* at)
{
    uint64_t v;
    memcpy(&v, at, sizeof v);
    // The first byte must end up lowest; the test folds away when it is.
    const uint16_t probe = 1;
    unsigned char lowest;
    memcpy(&lowest, &probe, 1);
    if (lowest != 1) {
        uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i)
            swapped |= ((v >> (8 * i)) & 0xFF) << (8 * (7 - i));
        v = swapped;
    }
    return v;
}

// The form the archive writes ("%f": up to eight integer digits, a point and
// six more), read as two blocks of eight digits with no branch per digit.
// Reads eight bytes on either side of the point, so only where they lie
// within [text_begin, text_end). The same float as the C library's double
// rounded to float, as in mm_xml_read_plain_decimal.
static bool mm_xml_read_written_float(const char* text, uint32_t size, const char* text_begin,
                                      const char* text_end, float* value)
{
    if (size < 8 || text[size - 7] != '.')
        return false;
    const char* start = text[0] == '-' ? text + 1 : text;
    const char* point = text + size - 7;
    ptrdiff_t integer_digits = point - start;
    if (integer_digits < 1 || integer_digits > 8 || point - 8 < text_begin || point + 9 > text_end)
        return false;
    // Bytes before the integer digits read as '0'.
    uint64_t kept = ~uint64_t(0) << (8 * (8 - integer_digits));
    if (integer_digits == 8)
        kept = ~uint64_t(0);
    uint64_t integer_bytes = (mm_xml_load_eight(point - 8) & kept) | (0x3030303030303030u & ~kept);
    // Two leading '0's ahead of the six fraction digits.
    uint64_t fraction_bytes = (mm_xml_load_eight(point + 1) << 16) | 0x3030u;
    int64_t integer = mm_xml_eight_digits(integer_bytes);
    int64_t fraction = mm_xml_eight_digits(fraction_bytes);
    if (integer < 0 || fraction < 0)
        return false;
    double mantissa = double(integer * 1000000 + fraction);
    // A product is within two units in the last place of the exactly
    // rounded quotient, so it rounds to the same float unless it lies that
    // close to the midpoint between two floats (a double has 29 bits more).
    double product = mantissa * 1e-6;
    uint64_t bits;
    memcpy(&bits, &product, sizeof bits);
    const uint64_t dropped = bits & ((uint64_t(1) << 29) - 1);
    const uint64_t midpoint = uint64_t(1) << 28;
    float magnitude = dropped + 3 < midpoint || dropped > midpoint + 3 ? float(product) : float(mantissa / 1e6);
    *value = text[0] == '-' ? -magnitude : magnitude;
    return true;
}

static float mm_xml_read_float(const char* text, uint32_t size, const char* text_begin, const char* text_end)
{
    float written = 0.0f;
    if (mm_xml_read_written_float(text, size, text_begin, text_end, &written))
        return written;
    double plain = 0.0;
    if (mm_xml_read_plain_decimal(text, &plain))
        return float(plain);
    const char* digits = text[0] == '-' ? text + 1 : text;
    if ((*digits >= '0' && *digits <= '9') || *digits == '.') {
        double read = 0.0;
        std::from_chars_result parsed = std::from_chars(text, text + size, read, std::chars_format::general);
        // A parse that stops at an 'x' met a hexadecimal number.
        if (parsed.ec == std::errc() && *parsed.ptr != 'x' && *parsed.ptr != 'X')
            return float(read);
    }
    return float(atof(text));
}

// Every integer is written as a signed decimal. Reading follows the C
// library's decimal rule (leading blanks, optional sign, leading digits;
// anything else is 0); values narrower than 64 bits are first held to the
// signed 32-bit range instead of wrapping, then keep their low bits, so a
// 16-bit field reads the same as it always did.
template <typename T>
void mm_xml_archive::bind_integer(node* element, const char* name, T* value)
{
    if (m_writing) {
        char text[32];
        snprintf(text, sizeof text, "%" PRId64, int64_t(*value));
        write_value(element, name, text);
        return;
    }
    uint32_t size = 0;
    const char* text = read_value(element, name, &size);
    if (!text) {
        *value = 0;
        return;
    }
    long long read = mm_xml_read_decimal(text, size);
    if (sizeof(T) < sizeof(int64_t))
        read = read > INT32_MAX ? INT32_MAX : read < INT32_MIN ? INT32_MIN : read;
    *value = T(uint64_t(read));
}

void mm_xml_archive::bind_u16(node* element, const char* name, uint16_t* value)
{
    bind_integer(element, name, value);
}

void mm_xml_archive::bind_s16(node* element, const char* name, int16_t* value)
{
    bind_integer(element, name, value);
}

void mm_xml_archive::bind_int(node* element, const char* name, int32_t* value)
{
    bind_integer(element, name, value);
}

void mm_xml_archive::bind_int64(node* element, const char* name, int64_t* value)
{
    bind_integer(element, name, value);
}

void mm_xml_archive::bind_float(node* element, const char* name, float* value)
{
    if (m_writing) {
        // "%f" of the largest float needs 46 characters.
        char text[64];
        snprintf(text, sizeof text, "%f", double(*value));
        write_value(element, name, text);
        return;
    }
    uint32_t size = 0;
    const char* text = read_value(element, name, &size);
    *value = text ? mm_xml_read_float(text, size, m_text.data(), m_text.data() + m_text.length() + 1) : 0.0f;
}

void mm_xml_archive::bind_string(node* element, const char* name, mm_string* value)
{
    if (m_writing) {
        write_value(element, name, value->data());
        return;
    }
    uint32_t size = 0;
    const char* text = read_value(element, name, &size);
    if (!text) {
        value->assign("");
        return;
    }
    // The whole value, even past a character reference that gave a 0 byte.
    value->resize(size);
    memcpy(value->data(), text, size);
}

void mm_xml_archive::bind_bool(node* element, const char* name, bool* value)
{
    if (m_writing) {
        write_value(element, name, *value ? "true" : "false");
        return;
    }
    uint32_t size = 0;
    const char* text = read_value(element, name, &size);
    *value = text && size == 4 && memcmp(text, "true", 4) == 0;
}

mm_xml_archive::node* mm_xml_archive::bind_element(node* parent, const char* name)
{
    if (!m_writing)
        return find_child(parent, name);
    assert(parent && "mm_xml_archive: writing into a null element; bind into the element bind_element or bind_root gave");
    node* element = m_document.allocate_node(rapidxml::node_element, m_document.allocate_string(name));
    parent->append_node(element);
    return element;
}

mm_xml_archive::node* mm_xml_archive::find_child(node* parent, const char* name)
{
    if (!parent)
        return nullptr;
    for (node* child = parent->first_node(name); child; child = child->next_sibling(name))
        if (child->type() == rapidxml::node_element)
            return child;
    return nullptr;
}

mm_xml_archive::node* mm_xml_archive::find_next(node* item, const char* name)
{
    for (node* sibling = item->next_sibling(name); sibling; sibling = sibling->next_sibling(name))
        if (sibling->type() == rapidxml::node_element)
            return sibling;
    return nullptr;
}

void mm_xml_archive::bind_vec2(node* element, const char* name, mm_vec2* value)
{
    node* child = bind_element(element, name);
    if (!child)
        return;
    bind_float(child, "x", &value->x);
    bind_float(child, "y", &value->y);
}

void mm_xml_archive::bind_vec3(node* element, const char* name, mm_vec3* value)
{
    node* child = bind_element(element, name);
    if (!child)
        return;
    bind_float(child, "x", &value->x);
    bind_float(child, "y", &value->y);
    bind_float(child, "z", &value->z);
}

void mm_xml_archive::bind_bounds(node* element, const char* name, float* xyzw)
{
    node* child = bind_element(element, "bounds");
    if (!child)
        return;
    static const char* const names[4] = {"x", "y", "z", "w"};
    for (int i = 0; i < 4; ++i)
        bind_float(child, names[i], &xyzw[i]);
}

void mm_xml_archive::bind_transform(node* element, const char* name, mm_transform* value)
{
    node* child = bind_element(element, name);
    if (!child)
        return;
    static const char* const names[3][3] = {{"00", "01", "02"}, {"10", "11", "12"}, {"20", "21", "22"}};
    for (int r = 0; r < 3; ++r) {
        bind_float(child, names[r][0], &value->rotation.rows[r].x);
        bind_float(child, names[r][1], &value->rotation.rows[r].y);
        bind_float(child, names[r][2], &value->rotation.rows[r].z);
    }
    bind_float(child, "x", &value->position.x);
    bind_float(child, "y", &value->position.y);
    bind_float(child, "z", &value->position.z);
}

void mm_xml_archive::bind_transform_angle(node* element, const char* name, mm_transform_angle* value)
{
    node* child = bind_element(element, name);
    if (!child)
        return;
    bind_float(child, "x", &value->position.x);
    bind_float(child, "y", &value->position.y);
    bind_float(child, "z", &value->position.z);
    bind_float(child, "rotation", &value->angle);
    if (m_writing)
        return;
    float c = cosf(value->angle);
    float s = sinf(value->angle);
    value->rotation.rows[0] = {c, s, 0.0f};
    value->rotation.rows[1] = {-s, c, 0.0f};
    value->rotation.rows[2] = {0.0f, 0.0f, 1.0f};
}

void mm_xml_archive::bind_params(node* parent, mm_array<mm_string_pair>* params)
{
    bind_list(parent, "params", "param", params, [](mm_xml_archive& archive, node* element, mm_string_pair& pair) {
        archive.bind_string(element, "name", &pair.first);
        archive.bind_string(element, "value", &pair.second);
    });
}

void mm_xml_archive::bind_http_messages(node* parent, mm_list<mm_http_message*>* messages)
{
    node* list = bind_element(parent, "messages");
    if (!list)
        return;
    if (m_writing) {
        for (mm_list<mm_http_message*>::node* n = messages->head(); n; n = n->next)
            n->payload->bind(*this, bind_element(list, "message"));
        return;
    }
    for (node* element = find_child(list, "message"); element; element = find_next(element, "message"))
        messages->add(mm_http_message::construct_from_xml(*this, element));
}

void mm_xml_archive::bind_message_queue(node* parent, mm_list<mm_http_message*>* messages)
{
    node* queue = bind_element(parent, "messages");
    if (queue)
        bind_http_messages(queue, messages);
}
