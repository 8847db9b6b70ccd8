#include "sound/core/CSound.h"

#include "sound/base/CScopedCriticalSection.h"
#include "sound/core/CSoundEngine.h"
#include "sound/core/CSoundSource.h"
#include "sound/interfaces/IStopEventReceiver.h"

#include <cfloat>
#include <cmath>

using snd_internal::CScopedCriticalSection;

namespace snd {

namespace {

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

float wrapDegrees(float angle)
{
    return fmodf(fmodf(angle, 360.0f) + 360.0f, 360.0f);
}

} // namespace

CSound::CSound(CSoundSource* source, bool looped, float minDistance, float maxDistance)
    : minDistance(minDistance)
    , maxDistance(maxDistance)
    , source(source)
    , looped(looped)
{
    if (source)
        source->grab();
}

CSound::~CSound()
{
    if (source)
        source->drop();
}

snd_internal::ICriticalSection* CSound::getLock() const
{
    CSoundEngine* engine = source ? source->getEngine() : nullptr;
    return engine ? engine->getCriticalSection() : nullptr;
}

ISoundSource* CSound::getSoundSource()
{
    if (!source)
        return nullptr;
    CScopedCriticalSection hold(getLock());
    return source;
}

void CSound::setPaused(bool pause)
{
    if (!source)
        return;
    CScopedCriticalSection hold(getLock());
    if (pause == paused)
        return;
    if (pause) {
        driverPause();
    } else {
        // Volume, pan and 3D state are brought up to date before the driver
        // starts, so the first block plays at the right level.
        if (CSoundEngine* engine = source->getEngine())
            engine->applyListenerToSound(this);
        driverPlay();
    }
    paused = pause;
}

bool CSound::isPaused()
{
    return paused;
}

void CSound::stop()
{
    if (!source)
        return;
    CScopedCriticalSection hold(getLock());
    stoppedByUser = true;
    driverStop();
}

float CSound::getVolume()
{
    if (!source)
        return 0.0f;
    CScopedCriticalSection hold(getLock());
    return volume;
}

void CSound::setVolume(float newVolume)
{
    if (!source)
        return;
    CScopedCriticalSection hold(getLock());
    volume = newVolume;
}

void CSound::setPan(float newPan)
{
    if (!source)
        return;
    CScopedCriticalSection hold(getLock());
    pan = newPan;
}

float CSound::getPan()
{
    if (!source)
        return 0.0f;
    CScopedCriticalSection hold(getLock());
    return pan;
}

bool CSound::isLooped()
{
    if (!source)
        return false;
    CScopedCriticalSection hold(getLock());
    return looped;
}

void CSound::setLooped(bool loop)
{
    if (!source)
        return;
    CScopedCriticalSection hold(getLock());
    looped = loop;
}

bool CSound::isFinished()
{
    if (!source)
        return true;
    CScopedCriticalSection hold(getLock());
    return isDriverFinished();
}

void CSound::setMinDistance(float distance)
{
    if (!source)
        return;
    CScopedCriticalSection hold(getLock());
    minDistance = distance;
}

float CSound::getMinDistance()
{
    if (!source)
        return 0.0f;
    CScopedCriticalSection hold(getLock());
    return minDistance;
}

void CSound::setMaxDistance(float distance)
{
    if (!source)
        return;
    CScopedCriticalSection hold(getLock());
    maxDistance = distance;
}

float CSound::getMaxDistance()
{
    if (!source)
        return 0.0f;
    CScopedCriticalSection hold(getLock());
    return maxDistance;
}

void CSound::setPosition(SVector3 newPosition)
{
    if (!source)
        return;
    CScopedCriticalSection hold(getLock());
    position = newPosition;
}

SVector3 CSound::getPosition()
{
    if (!source)
        return SVector3();
    CScopedCriticalSection hold(getLock());
    return position;
}

void CSound::setVelocity(SVector3 newVelocity)
{
    if (!source)
        return;
    CScopedCriticalSection hold(getLock());
    velocity = newVelocity;
}

SVector3 CSound::getVelocity()
{
    if (!source)
        return SVector3();
    CScopedCriticalSection hold(getLock());
    return velocity;
}

int CSound::getPlayPosition()
{
    return -1;
}

bool CSound::setPlayPosition(int)
{
    return false;
}

bool CSound::setPlaybackSpeed(float)
{
    return false;
}

float CSound::getPlaybackSpeed()
{
    return 1.0f;
}

int CSound::getPlayLength()
{
    if (!source)
        return 0;
    CScopedCriticalSection hold(getLock());
    return source->getPlayLength();
}

ISoundEffectControl* CSound::getEffectControl()
{
    return nullptr;
}

void CSound::setStopEventReceiver(IStopEventReceiver* receiver, void* userData)
{
    if (!source)
        return;
    CScopedCriticalSection hold(getLock());
    stopEventReceiver = receiver;
    stopEventUserData = userData;
}

void CSound::update3D(float, const SVector3&, const SVector3&, const SVector3&, bool, float)
{
}

void CSound::driverPause()
{
}

void CSound::driverPlay()
{
}

void CSound::driverStop()
{
}

bool CSound::isDriverFinished()
{
    return false;
}

void CSound::applyPan(float)
{
}

void CSound::applyVolume(float)
{
}

void CSound::setIs3D(bool value)
{
    is3D = value;
}

void CSound::callStopEventReceiver(bool sourceRemoval)
{
    if (!stopEventReceiver)
        return;
    E_STOP_CAUSE cause = STOP_CAUSE_FINISHED;
    if (sourceRemoval)
        cause = STOP_CAUSE_SOURCE_REMOVED;
    else if (stoppedByUser)
        cause = STOP_CAUSE_USER_STOPPED;
    stopEventReceiver->onStopped(this, cause, stopEventUserData);
}

float CSound::angleOf(float x, float y)
{
    if (y == 0.0f)
        return x < 0.0f ? 180.0f : 0.0f;
    if (x == 0.0f)
        return y < 0.0f ? 90.0f : 270.0f;
    float lengthSquared = x * x + y * y;
    // The length is taken in single precision; only when its square leaves
    // the normal float range (a vector shorter than about 1e-19 or longer
    // than about 1e19) is it taken in double: the float square would be 0,
    // inexact or infinite there and c NaN or plainly wrong.
    float c = lengthSquared >= FLT_MIN && lengthSquared <= FLT_MAX
                  ? y / sqrtf(lengthSquared)
                  : float(y / sqrt(double(x) * x + double(y) * y));
    float r = float(atan(sqrt(1.0 - double(c) * c) / c) * DEGREES_PER_RADIAN);
    if (x > 0.0f)
        return y > 0.0f ? 270.0f + r : 90.0f + r;
    return y < 0.0f ? 90.0f - r : 270.0f - r;
}

void CSound::applySoftware3D(float masterVolume, const SVector3& listener, const SVector3& look, const SVector3& up,
                             bool linearRolloff, float)
{
    float v = volume * masterVolume;
    if (!is3D) {
        applyPan(pan);
        applyVolume(v);
        return;
    }

    float dx = position.x - listener.x;
    float dy = position.y - listener.y;
    float dz = position.z - listener.z;
    float distance = sqrtf(dx * dx + dy * dy + dz * dz);
    // Inside the minimum distance the sound keeps its volume, even above 1.
    if (distance >= minDistance) {
        float excess = distance - minDistance;
        float range = maxDistance - minDistance;
        if (range <= 0.0f) {
            // This engine's choice for an empty or inverted range: full
            // volume beyond the minimum distance, neither the sound's nor
            // the master volume applied.
            v = 1.0f;
        } else {
            if (excess > range)
                excess = range;
            if (linearRolloff) {
                v *= 1.0f - excess / range;
            } else {
                // This engine's inverse roll-off measures from the minimum
                // distance, so just beyond it the factor is large and the
                // clamp below makes the sound louder than at the minimum
                // distance itself; it falls back to the sound's volume at
                // twice the minimum distance.
                v *= excess == 0.0f ? 1.0f : minDistance / excess;
            }
            if (v > 1.0f)
                v = 1.0f;
        }
    }

    float upLength = sqrtf(up.x * up.x + up.y * up.y + up.z * up.z);
    float inverse = upLength != 0.0f ? 1.0f / upLength : 0.0f;
    float ux = up.x * inverse;
    float uy = up.y * inverse;
    float uz = up.z * inverse;
    float ux2 = ux * ux;
    float uy2 = uy * uy;
    float uz2 = uz * uz;
    // The horizontal plane is the one across the up vector's dominant axis;
    // ties go to Y, then X.
    float a, b;
    if (uy2 >= ux2 && uy2 >= uz2) {
        a = angleOf(look.x, look.z);
        b = angleOf(dx, dz);
    } else if (ux2 >= uy2 && ux2 >= uz2) {
        a = angleOf(look.y, look.z);
        b = angleOf(dy, dz);
    } else {
        a = angleOf(look.x, look.y);
        b = angleOf(dx, dy);
    }
    float difference = wrapDegrees(a) - wrapDegrees(b);
    applyPan((fmodf(difference + 1260.0f, 360.0f) - 180.0f) / 180.0f);
    applyVolume(v);
}

} // namespace snd
