#pragma once
// The library as if a device ran in a format, for code that mixes blocks by
// hand (tests, benchmarks, fuzz targets): output flags on, the format and a
// block of the given frames.
#include <cstdint>

#include "sound/library/sound_library.h"

namespace sound_test {

inline void setMixFormat(int32_t bits, int32_t rate, int32_t speakerMode, int32_t blockFrames)
{
    MURO::gOutput.deviceOpen = MURO::gOutput.outputRunning = true;
    MURO::gOutput.bits = bits;
    MURO::gOutput.rate = rate;
    MURO::gOutput.speakerMode = speakerMode;
    MURO::gOutput.blockFrames = blockFrames;
    MURO::gOutput.blockSeconds = static_cast<float>(blockFrames) / static_cast<float>(rate);
}

} // namespace sound_test
