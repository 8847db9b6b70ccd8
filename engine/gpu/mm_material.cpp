/*
 * Gives materials empty defaults, so a subclass overrides only what it needs.
 */
#include "engine/gpu/mm_material.h"

mm_material::mm_material() = default;

mm_material::~mm_material() = default;

void mm_material::bind(const mm_camera* camera)
{
}

void mm_material::unbind()
{
}

void mm_material::set_world(const mm_transform& world)
{
}
