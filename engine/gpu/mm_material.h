// The material base: what the engine context binds before drawing a render
// buffer. A material names its shader program and uploads that program's
// uniforms.
//
// The context (mm_context::bind_material) makes program current and enables
// its attribute arrays, then calls bind with the current camera; it calls
// unbind on the material it replaces. Owners call set_world before each draw
// that needs its own world transform. Materials and their programs are owned
// by whoever draws with them (a state, the UI root, a renderer); program is
// not owned and is set by that owner before the first bind.
//
// The base does nothing in bind, unbind and set_world. Main thread only.
#pragma once

class mm_camera;
class mm_shader_program;
struct mm_transform;

class mm_material {
public:
    mm_material();
    virtual ~mm_material();
    mm_material(const mm_material&) = delete;
    mm_material& operator=(const mm_material&) = delete;

    // camera may be null (no camera made current): the view-projection
    // uniform then keeps its last value.
    virtual void bind(const mm_camera* camera);
    virtual void unbind();
    virtual void set_world(const mm_transform& world);

    mm_shader_program* program = nullptr;
};
