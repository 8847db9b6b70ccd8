// Contrast as legibility rules measure it: the relative luminance of an sRGB
// pixel of 8-bit channels, and the ratio (L1 + 0.05) / (L2 + 0.05) of the
// lighter to the darker of two luminances.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

inline double c_relative_luminance(const uint8_t* rgb)
{
    double linear[3];
    for (int i = 0; i < 3; ++i) {
        const double c = rgb[i] / 255.0;
        linear[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
}

inline double c_contrast_ratio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
