/*
 * Turns file names found in the working folder into calls of each plugin's entry function. The
 * outer scans remember the working folder, enter another, run the common folder scan and go back;
 * that scan filters the names and passes the matches to loadPlugin. The list of tried names is
 * shared by all scans of one manager.
 */
#include "sound/core/CPluginManager.h"

#include "sound/interfaces/IFileList.h"
#include "sound/interfaces/IFileSystem.h"
#include "sound/base/snd_log.h"
#include "sound/interfaces/snd_version.h"

#include "platform/system/mm_directory.h"
#include "platform/system/mm_dynamic_library.h"

#include <cstring>

namespace snd {

CPluginManager::CPluginManager(ISoundEngine* engine, snd_internal::io::IFileSystem* fileSystem)
    : fileSystem(fileSystem)
    , engine(engine)
{
    if (fileSystem)
        fileSystem->grab();
}

CPluginManager::~CPluginManager()
{
    if (fileSystem)
        fileSystem->drop();
}

void CPluginManager::loadPluginsAtStart()
{
    if (!fileSystem)
        return;
    char programPath[1024];
    mm_program_file_path(programPath, sizeof programPath);
    stringc programFolder = fileSystem->getDirectory(programPath);
    // Copied before the folder changes, because the restore below needs the old value.
    stringc workingFolder(fileSystem->getWorkingDirectory());
    // The program's folder keeps its trailing separator, so the two texts
    // differ even for the same folder; loading each name once covers that.
    if (programFolder != workingFolder && fileSystem->changeWorkingDirectory(programFolder.c_str()))
        loadPluginsInFolder();
    fileSystem->changeWorkingDirectory(workingFolder.c_str());
    loadPluginsInFolder();
}

bool CPluginManager::loadPluginsFromFolder(const char* path)
{
    if (!fileSystem)
        return false;
    stringc workingFolder(fileSystem->getWorkingDirectory());
    // On this path the working folder has not changed, so there is nothing to restore.
    if (!path || !fileSystem->changeWorkingDirectory(path))
        return false;
    loadPluginsInFolder();
    fileSystem->changeWorkingDirectory(workingFolder.c_str());
    return true;
}

void CPluginManager::loadPluginsInFolder()
{
    if (!fileSystem)
        return;
    snd_internal::io::IFileList* files = fileSystem->createFileList();
    if (!files)
        return;
    for (int i = 0; i < files->getFileCount(); ++i) {
        stringc name(files->getFileName(i));
        // The shortest accepted name has one character between prefix and suffix: sepa.dll has 8
        // characters and passes, sep.dll has 7 and is skipped.
        if (name.size() < 8)
            continue;
        // Lower case makes SEPA.DLL pass both tests below and count as the same name as sepa.dll
        // in loadPlugin.
        name.lowerCase();
        if (strncmp(name.c_str(), "sep", 3) == 0 && name.find(".dll") >= 0)
            loadPlugin(name.c_str());
    }
    files->drop();
}

void CPluginManager::loadPlugin(const char* fileName)
{
    stringc name(fileName);
    for (int i = 0; i < loadedPluginNames.size(); ++i) {
        if (loadedPluginNames[i] == name)
            return;
    }
    // Recorded before the load, so a name that fails is not tried again by this manager either.
    loadedPluginNames.push_back(name);

    void* library = mm_dynamic_library_load(fileName);
    if (!library) {
        logMessageWithDetail("Could not load plugin", fileName, 2, true);
        return;
    }
    PluginInitFunction init = reinterpret_cast<PluginInitFunction>(mm_dynamic_library_symbol(library, "sndPluginInit"));
    if (!init) {
        logMessageWithDetail("Could not find function 'sndPluginInit' in plugin", fileName, 2, true);
        return;
    }
    init(engine, LIBRARY_VERSION);
    logMessageWithDetail("Loaded plugin", fileName, 0, true);
}

} // namespace snd
