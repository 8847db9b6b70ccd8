/*
 * Reads the header field by field, because in memory type is followed by padding the file lacks.
 */
#include "engine/files/mm_bmp_file_header.h"

#include "engine/files/mm_binary.h"

void mm_bmp_file_header::parse(mm_binary& stream)
{
    stream.parse_value(type);
    stream.parse_value(file_size);
    stream.parse_value(reserved1);
    stream.parse_value(reserved2);
    stream.parse_value(pixel_offset);
}
