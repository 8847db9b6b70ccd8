// The sound engine's test plugin, built as a shared library named like a
// plugin. Built with SND_TEST_PLUGIN_WITHOUT_ENTRY it exports no entry.
#include "snd_plugin_probe.h"

namespace snd {
class ISoundEngine;
}

#ifndef SND_TEST_PLUGIN_WITHOUT_ENTRY
extern "C" __attribute__((visibility("default"))) void sndPluginInit(snd::ISoundEngine* engine, const char* version)
{
    snd_plugin_probe* probe = reinterpret_cast<snd_plugin_probe*>(engine);
    ++probe->calls;
    strncpy(probe->version, version, sizeof probe->version - 1);
}
#else
extern "C" __attribute__((visibility("default"))) int sndPluginVersion()
{
    return 1;
}
#endif
