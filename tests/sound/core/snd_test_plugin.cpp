// The sound engine's test plugin, built as a shared library named like a
// plugin. Built with SND_TEST_PLUGIN_WITHOUT_ENTRY it exports no entry.
#include "tests/sound/core/snd_plugin_probe.h"

#include <dlfcn.h>

namespace snd {
class ISoundEngine;
}

#ifndef SND_TEST_PLUGIN_WITHOUT_ENTRY
extern "C" __attribute__((visibility("default"))) void sndPluginInit(snd::ISoundEngine* engine, const char* version)
{
    void* record = dlsym(RTLD_DEFAULT, SND_TEST_PLUGIN_RECORD_NAME);
    if (record)
        reinterpret_cast<snd_test_plugin_record_function>(record)(engine, version);
}
#else
extern "C" __attribute__((visibility("default"))) int sndPluginVersion()
{
    return 1;
}
#endif
