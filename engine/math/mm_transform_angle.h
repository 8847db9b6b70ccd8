// A transform whose rotation is a single angle about the Z axis, in radians.
//
// Whoever sets angle also rebuilds rotation from it (mm_mat3_rotation_z); the
// two are not kept in step by the type. The default is the identity with angle
// 0. A plain record copied by value.
#pragma once

#include "engine/math/mm_transform.h"

struct mm_transform_angle : mm_transform {
    float angle = 0.0f;
};
