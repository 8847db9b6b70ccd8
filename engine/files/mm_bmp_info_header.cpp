/*
 * Takes each value where the previous one ended, so the order of the calls is the file layout. A
 * longer header needs no skipping, since mm_image seeks to the pixel offset.
 */
#include "engine/files/mm_bmp_info_header.h"

#include "engine/files/mm_binary.h"

void mm_bmp_info_header::parse(mm_binary& stream)
{
    stream.parse_value(header_size);
    stream.parse_value(width);
    stream.parse_value(height);
    stream.parse_value(planes);
    stream.parse_value(bits_per_pixel);
    stream.parse_value(compression);
    stream.parse_value(image_size);
    stream.parse_value(x_pixels_per_metre);
    stream.parse_value(y_pixels_per_metre);
    stream.parse_value(colours_used);
    stream.parse_value(colours_important);
}
