// What the test plugin records when its entry is called. The tests hand a
// probe to the plugin manager in place of the engine, which the manager
// passes through to the plugin without using it.
#pragma once

#include <cstring>

struct snd_plugin_probe {
    int calls = 0;
    char version[16] = {};
};
