// Feeds arbitrary bytes to the sample cache as a sound: the input is cut into
// a WAV file, its loop file ".klp" and its volume file ".vol" (a 16-bit
// length of the WAV part, one length byte for each definition file, then the
// three parts) in a scratch data folder's "sound" folder, and the sample is
// loaded as a passing sound and as a kept one. A damaged sound must be
// refused; one that loads must keep its loops inside its frames and its data
// inside the pool, and the pool's entries must still cover the pool.
#include "sound/library/sample_cache.h"
#include "sound/library/sound_library.h"
#include "support/fuzz_set_up.h"
#include "support/temp_folder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void checkSample(const MURO::SSample* sample)
{
    if (!sample) return;
    if (sample->frames < 0 || sample->framesLoaded > sample->frames) std::abort();
    if (sample->loopCount < 0 || sample->loopCount > MURO::kMaxLoops) std::abort();
    for (int32_t i = 0; i < sample->loopCount; ++i)
        if (sample->loopStarts[i] < 0 || sample->loopStarts[i] > sample->loopEnds[i] ||
            sample->loopEnds[i] >= sample->frames)
            std::abort();
    if (sample->block < 0 || sample->block >= MURO::poolEntryCount()) std::abort();
    const MURO::SPoolEntry& entry = MURO::poolEntry(sample->block);
    if (entry.owner != sample || entry.size < sample->bytes) std::abort();
    const MURO::SPoolStats stats = MURO::getPoolStats();
    if (stats.bytes != MURO::poolSize()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] { MURO::createPool(4096); });
    // One scratch data folder for the process, removed at its end.
    static const test_support::TempFolder folder;
    if (size < 4) return 0;
    size_t wave = static_cast<size_t>(data[0] | data[1] << 8);
    size_t loop = data[2];
    size_t volume = data[3];
    data += 4;
    size -= 4;
    wave = wave < size ? wave : size;
    loop = loop < size - wave ? loop : size - wave;
    volume = volume < size - wave - loop ? volume : size - wave - loop;
    const auto* bytes = reinterpret_cast<const char*>(data);
    folder.write("sound/f.wav", std::string(bytes, wave));
    folder.write("sound/f.klp", std::string(bytes + wave, loop));
    folder.write("sound/f.vol", std::string(bytes + wave + loop, volume));

    // The cache reads the data folder, the current one, for this input only.
    const test_support::CurrentFolder inside(folder.path());
    for (int32_t keep : {0, 1}) {
        const MURO::SSample* sample = MURO::loadSample("f.wav", keep);
        checkSample(sample);
        if (sample && !MURO::unloadSample("f.wav", true)) std::abort();
    }
    return 0;
}
