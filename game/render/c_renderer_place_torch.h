// Where a character's torch lights stand this frame: the spot's camera takes
// the visual's beam_transform turned about its up axis by a small sway that
// follows the character's animation clock, and the spot and the glow omni sit
// at the beam's position; the glow's box is refitted and queued for
// re-upload.
//
// sign is +1 or -1 and mirrors the sway's turn; the forward path passes -1
// for a character facing -x. Nothing for a character without a torch. Main
// thread only.
#pragma once

class c_scene_character_object;
class mm_context;

void c_renderer_place_torch(mm_context* context, c_scene_character_object* character, bool facing, float sign);
