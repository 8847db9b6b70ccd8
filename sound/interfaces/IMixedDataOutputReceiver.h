// The engine user's tap on the software mixer's output: a software engine
// (CSoftwareSoundEngine) hands it every block it mixes, silent ones
// included.
//
// The engine neither grabs nor owns the receiver. It calls
// onMixedDataReady on the thread that runs the update step (the worker,
// when there is one) with the engine's lock held, so the receiver must not
// wait for another thread that needs the engine. Once
// setMixedDataOutputReceiver has replaced or cleared it, it is not called
// again.
#pragma once

namespace snd {

class IMixedDataOutputReceiver {
public:
    virtual ~IMixedDataOutputReceiver() = default;
    // Interleaved signed 16-bit stereo, left first; byteCount is 4 per frame.
    virtual void onMixedDataReady(const void* mixedData, int byteCount, int sampleRate) = 0;
};

} // namespace snd
