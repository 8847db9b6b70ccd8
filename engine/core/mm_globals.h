// Process-wide values that the application shell sets and the engine reads.
//
// g_force_forward_render: false at start; set by the application when it jumps
// straight into a level and by the menu from the measured frame rate or the
// saved setting. Model graphics read it when they are built (the forward
// renderer's tangent frame differs), the game state when it picks its
// renderer.
//
// right_to_left: false at start; set when the saved language is loaded and
// when a language is chosen. Read at every text layout.
//
// Main thread only.
#pragma once

extern bool g_force_forward_render;
extern bool right_to_left;
