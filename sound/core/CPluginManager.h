// Finds and loads the engine's plugin libraries.
//
// A plugin is a shared library whose lower-cased file name is at least 8
// characters long, starts with "sep" and contains ".dll"; it exports
// sndPluginInit(engine, version text), which may register loaders or file
// factories through the engine. A manager lives for one scan: within it a
// name is tried once, so a folder scanned twice loads nothing twice. A
// library is loaded by its bare lower-cased name while the scanned folder is
// the working folder, and is never unloaded. Failures are logged at level 2
// ("Could not load plugin", "Could not find function 'sndPluginInit' in
// plugin"), successes at level 0 ("Loaded plugin"), each with the name as
// detail.
//
// The scans change the working folder and restore it afterwards; they run on
// the thread that creates the engine or asks it for plugins, and no other
// thread may rely on the working folder meanwhile. The engine is handed to
// the plugins, not grabbed; the file system is grabbed.
#pragma once

#include "sound/interfaces/IRefCounted.h"
#include "sound/base/snd_array.h"
#include "sound/base/snd_string.h"

namespace snd_internal {
namespace io {
class IFileSystem;
} // namespace io
} // namespace snd_internal

namespace snd {

class ISoundEngine;

// The entry every plugin exports, under the plain name "sndPluginInit".
using PluginInitFunction = void (*)(ISoundEngine* engine, const char* version);

class CPluginManager : public virtual IRefCounted {
public:
    CPluginManager(ISoundEngine* engine, snd_internal::io::IFileSystem* fileSystem);
    ~CPluginManager() override;

    // Scans the program's folder, then the working folder.
    void loadPluginsAtStart();
    // Scans path; false, nothing scanned, when path is null or cannot be entered.
    bool loadPluginsFromFolder(const char* path);
    // Scans the working folder.
    void loadPluginsInFolder();
    void loadPlugin(const char* fileName);

private:
    snd_internal::io::IFileSystem* fileSystem;
    ISoundEngine* engine;
    array<stringc> loadedPluginNames;
};

} // namespace snd
