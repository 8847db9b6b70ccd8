// Program-wide flags of the game library that more than one state reads.
//
// g_gamepad_used: false at program start; the main menu's gamepad handlers
// set it once a pad is touched and nothing clears it; the chapter states
// ignore the pad while it is clear. Main thread only.
#pragma once

extern bool g_gamepad_used;
