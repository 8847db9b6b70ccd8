// The engine made for an output driver this build does not contain yet: it
// has the core's operations, answers with the driver's name and reports
// that its device cannot be initialised, so the factory drops it and the
// caller gets null, as on a machine without that audio service.
#pragma once

#include "CSoundEngine.h"

namespace snd {

class CUnavailableSoundEngine : public CSoundEngine {
public:
    // driverName must live as long as the program (a text literal).
    CUnavailableSoundEngine(snd_internal::io::IFileSystem* fileSystem, int options, const char* driverName);
    ~CUnavailableSoundEngine() override;

    const char* getDriverName() override;
    bool initDriver() override;

private:
    const char* driverName;
};

} // namespace snd
