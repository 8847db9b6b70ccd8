/*
 * Stores the output rate; reading and seeking are left to derived resamplers.
 */
#include "sound/drivers/CSoftwareResampler.h"

namespace snd {

CSoftwareResampler::CSoftwareResampler(int outputRate) : outputRate(outputRate)
{
}

} // namespace snd
