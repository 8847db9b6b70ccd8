// A second name for another source: it shares the other source's data,
// format and loading, and keeps its own name, default volume and default
// distances, which the engine applies to the sounds it plays through the
// alias. The sounds themselves belong to the other source, which the alias
// holds for its whole life.
#pragma once

#include "sound/core/CSoundSource.h"

namespace snd {

class CSoundSourceAlias : public CSoundSource {
public:
    CSoundSourceAlias(ISoundSource* aliasedSource, const char* name, CSoundEngine* engine);
    ~CSoundSourceAlias() override;

    void setStreamMode(int mode) override;
    int getStreamMode() override;
    int getPlayLength() override;
    AudioStreamFormat getAudioFormat() override;
    bool isSeekable() override;
    void releaseSamples() override;
    void setForcedStreamingThreshold(int bytes) override;
    int getForcedStreamingThreshold() override;
    const void* getSampleData() override;
    void prepare(snd_internal::io::IFileSystem* fileSystem) override;
    CSound* createSound(snd_internal::io::IFileSystem* fileSystem, bool looped, bool is3D, bool enableEffects,
                        float minDistance, float maxDistance) override;

private:
    ISoundSource* aliasedSource;
};

} // namespace snd
