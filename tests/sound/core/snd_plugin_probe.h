// What the test plugin reports when its entry is called.
//
// The plugin never touches the engine it is handed: it looks up
// snd_test_plugin_record in the program that loaded it and reports the
// engine pointer and the version text there. sound_tests exports that one
// function, so every engine the tests make with plugins loading (option
// 0x04) stays intact; in a program without it the plugin does nothing.
#pragma once

#include <cstring>

struct snd_plugin_probe {
    int calls = 0;
    char version[16] = {};
    const void* engine = nullptr;
};

// The name the plugin looks up.
#define SND_TEST_PLUGIN_RECORD_NAME "snd_test_plugin_record"
using snd_test_plugin_record_function = void (*)(const void* engine, const char* version);
