// mm_xml_archive: one XML document that every record of the program reads
// from or writes into through one binding function per record.
//
// An archive is built in one mode. In writing mode each binder appends what
// it names to the element it is given (values as attributes, vectors and
// lists as child elements, in binding order); in reading mode the same call
// finds the value and stores it into the record. A record's binding function
// therefore writes the field names, their order and their nesting down once.
//
// Reading rules: a value is the attribute of that name, else the text of the
// first child element of that name; a missing value reads as 0, 0.0, false or
// the empty string, a missing vector or transform element leaves the value as
// it was, a missing list reads no items, and lists append to their container.
//
// Ownership: the document and its memory pool belong to the archive; while
// reading, names and values point into the archive's text, and while writing
// every name and value is first copied into the pool. Elements handed out are
// valid until the archive is destroyed or loads again. The archive lives for
// one load-and-bind or one bind-and-save (mm_xml_load, mm_xml_save) and is
// not copied. Main thread only.
//
// load never throws and never crashes on bad text: a parse fault, a document
// nested deeper than MM_XML_NESTING_MAX elements or one without any element
// prints "rapidxml: <message> <text from the fault>" and leaves the document
// empty, so every root binder finds nothing and records keep their values.
#pragma once

#include "engine/core/mm_array.h"
#include "engine/core/mm_list.h"
#include "engine/core/mm_string.h"
#include "engine/core/mm_string_pair.h"

// The XML library's pool: a 1024-byte block inside the document and further
// blocks of at least 1024 bytes. The sizes change the document's layout, so
// every source reaches the library through this header and no other way.
#ifdef RAPIDXML_HPP_INCLUDED
#error "mm_xml_archive.h: include this header before rapidxml.hpp so that the engine's pool sizes apply"
#endif
#define RAPIDXML_STATIC_POOL_SIZE 1024
#define RAPIDXML_DYNAMIC_POOL_SIZE 1024
#include <rapidxml/rapidxml.hpp>

#include <cstdint>

class mm_file_system;
class mm_http_message;
struct mm_vec2;
struct mm_vec3;
struct mm_transform;
struct mm_transform_angle;

// Deeper documents are refused before the recursive parser sees them; the
// program's own files nest fewer than ten levels.
static const uint32_t MM_XML_NESTING_MAX = 256;

class mm_xml_archive {
public:
    typedef rapidxml::xml_node<char> node;

    explicit mm_xml_archive(bool writing);
    ~mm_xml_archive();
    mm_xml_archive(const mm_xml_archive&) = delete;
    mm_xml_archive& operator=(const mm_xml_archive&) = delete;

    bool is_writing() const { return m_writing; }

    // Replaces the document with the file's; a missing file leaves it empty
    // without a message.
    void load(mm_file_system* file_system, uint8_t root, const mm_string& path);
    // Prints the document (one node per line, tab indents) and writes it;
    // false, with a printed line, when the file could not be written.
    bool save(mm_file_system* file_system, uint8_t root, const mm_string& path);

    // Value binders. A null name takes the element's first attribute or child.
    void bind_u16(node* element, const char* name, uint16_t* value);
    void bind_s16(node* element, const char* name, int16_t* value);
    void bind_int(node* element, const char* name, int32_t* value);
    void bind_int64(node* element, const char* name, int64_t* value);
    void bind_float(node* element, const char* name, float* value);
    void bind_string(node* element, const char* name, mm_string* value);
    void bind_bool(node* element, const char* name, bool* value);
    void bind_vec2(node* element, const char* name, mm_vec2* value);
    void bind_vec3(node* element, const char* name, mm_vec3* value);
    // Four floats x, y, z, w in a child element always named "bounds".
    void bind_bounds(node* element, const char* name, float* xyzw);
    void bind_transform(node* element, const char* name, mm_transform* value);
    // Position and the angle about Z; reading rebuilds the rotation rows.
    void bind_transform_angle(node* element, const char* name, mm_transform_angle* value);

    // Writing: a new element appended as parent's last child. Reading: the
    // first child element of that name, or null.
    node* bind_element(node* parent, const char* name);
    // bind_element on the document: the root element of a file.
    node* bind_root(const char* name) { return bind_element(&m_document, name); }

    // Reading helpers for lists: the first child of parent named name, and
    // the next sibling of item with the same name (others are passed over).
    static node* find_child(node* parent, const char* name);
    static node* find_next(node* item, const char* name);

    // The list pattern: the plural element (written even when the list is
    // empty) holding one item element per array element, in array order.
    // Reading appends one value-initialised element per item element found
    // and binds it. bind_item is called as bind_item(archive, element, T&).
    template <typename T, uint32_t STEP, bool ZERO_FILL, typename F>
    void bind_list(node* parent, const char* plural, const char* item, mm_array<T, STEP, ZERO_FILL>* items,
                   F bind_item)
    {
        node* list = bind_element(parent, plural);
        if (!list)
            return;
        if (m_writing) {
            for (uint32_t i = 0; i < items->count(); ++i)
                bind_item(*this, bind_element(list, item), (*items)[i]);
            return;
        }
        for (node* e = find_child(list, item); e; e = find_next(e, item)) {
            prefetch_ahead(e);
            bind_item(*this, e, *items->add());
        }
    }

    // Items are bound one after another through memory the parse left far
    // behind: start loading the next item's text and the item after's nodes
    // while this one binds.
    static void prefetch_ahead(node* item)
    {
        node* next = item->next_sibling();
        if (!next)
            return;
        const char* bytes = reinterpret_cast<const char*>(next);
        for (int line = 0; line < 16; ++line)
            __builtin_prefetch(bytes + line * 64);
    }

    // "params" / "param" with "name" and "value": a message's form fields.
    void bind_params(node* parent, mm_array<mm_string_pair>* params);
    // "messages" / "message": reading constructs each message from its
    // element and appends it at the tail; writing goes head to tail.
    void bind_http_messages(node* parent, mm_list<mm_http_message*>* messages);
    // The outer "messages" element that holds bind_http_messages' list.
    void bind_message_queue(node* parent, mm_list<mm_http_message*>* messages);

private:
    void parse();
    void print(mm_string& out) const;
    template <typename T>
    void bind_integer(node* element, const char* name, T* value);
    void write_value(node* element, const char* name, const char* text);
    // Inline in the archive's own source: every value read passes through
    // both, so each binder reads its attribute without a call.
    inline const char* read_value(node* element, const char* name, uint32_t* size);
    // The first attribute of element named name (any, for a null name).
    inline rapidxml::xml_attribute<char>* find_attribute(node* element, const char* name);

    rapidxml::xml_document<char> m_document;
    mm_string m_text;
    bool m_writing;
    // Where the last attribute search of a reading archive ended
    // (find_attribute).
    node* m_cursor_element = nullptr;
    rapidxml::xml_attribute<char>* m_cursor = nullptr;
    uint64_t m_cursor_names = 0;
};

// Builds a reading archive, loads the file and binds the root element named
// root_name into record (record->bind(archive, element)); a missing file or
// root leaves the record as it was.
template <typename T>
void mm_xml_load(mm_file_system* file_system, uint8_t root, const mm_string& path, T* record, const char* root_name)
{
    mm_xml_archive archive(false);
    archive.load(file_system, root, path);
    if (mm_xml_archive::node* element = archive.bind_root(root_name))
        record->bind(archive, element);
}

// Builds a writing archive, binds record under a new root element and saves.
template <typename T>
void mm_xml_save(mm_file_system* file_system, uint8_t root, const mm_string& path, T* record, const char* root_name)
{
    mm_xml_archive archive(true);
    record->bind(archive, archive.bind_root(root_name));
    archive.save(file_system, root, path);
}
