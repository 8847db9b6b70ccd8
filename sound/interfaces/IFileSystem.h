// The sound engine's file system: opens files by UTF-8 name relative to the
// working folder, asks the user's file factories first, and answers the few
// folder questions of the plugin loader.
//
// One file system exists per engine; the engine, its loaders and its plugin
// managers each hold a reference. It takes no lock: the engine uses it under
// its own lock, the plugin manager on the thread that asks for plugins.
// Nothing here logs; failures are null or false results.
#pragma once

#include "sound/interfaces/IRefCounted.h"
#include "sound/base/snd_string.h"

namespace snd {
class IFileFactory;
class IFileReader;
} // namespace snd

namespace snd_internal {
namespace io {

class IFileList;

class IFileSystem : public virtual snd::IRefCounted {
public:
    // A new reader (count 1, owned by the caller) or null.
    virtual snd::IFileReader* open(const char* name) = 0;
    // The folder part of a path with its trailing separator ("data/rom/" of
    // "data/rom/x.wav"); "" when the path has none.
    virtual snd::stringc getDirectory(const char* path) const = 0;
    // The file name and extension of a path ("x.wav" of "data/rom/x.wav").
    virtual snd::stringc getFileName(const char* path) const = 0;
    // The working folder's path, in a buffer that the next call overwrites;
    // "" when the system cannot tell.
    virtual const char* getWorkingDirectory() = 0;
    virtual bool changeWorkingDirectory(const char* path) = 0;
    // True also when the folder exists already.
    virtual bool makeDirectory(const char* path) = 0;
    virtual bool fileExists(const char* name) const = 0;
    // Grabs the factory; null is ignored.
    virtual void addFileFactory(snd::IFileFactory* factory) = 0;
    // A new list of the working folder (count 1, owned by the caller).
    virtual IFileList* createFileList() = 0;
};

} // namespace io
} // namespace snd_internal
