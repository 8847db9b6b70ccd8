// Two strings held together: a file-system root, an HTTP parameter, a map row.
//
// Starts as two empty strings; copies are deep. second is destroyed before
// first.
#pragma once

#include "engine/core/mm_string.h"

struct mm_string_pair {
    mm_string first;
    mm_string second;
};
