// A ring of radio transmissions from arbitrary bytes, read as a tagged
// stream in text and in binary form. What was read is written, read into a
// new ring and written again: both writes must be the same bytes, since a
// written text line holds no line break, stops at 508 characters and keeps
// six decimals of a position. Every message held is then asked whether it
// needs a read-back and measured for its duration over the waves of a
// scratch "sound" folder (a wave of 8 and one of 16 bits). A reader either
// takes the input or refuses it with an engine exception; nothing may
// overrun, crash, loop or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "avionics/radio/radio_transmission.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/counting_stream.h"
#include "foundation/streams/memory_stream.h"
#include "sim/sim_stream.h"
#include "support/fuzz_set_up.h"
#include "support/temp_folder.h"

namespace {

// A mono PCM wave of `frames` silent samples.
std::string silentWave(int32_t bits, int32_t rate, int32_t frames)
{
    const int32_t bytes = frames * bits / 8;
    std::string wave;
    auto word = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) wave.push_back(static_cast<char>(value >> (8 * i)));
    };
    wave += "RIFF";
    word(static_cast<uint32_t>(36 + bytes), 4);
    wave += "WAVEfmt ";
    word(16, 4);
    word(1, 2);
    word(1, 2);
    word(static_cast<uint32_t>(rate), 4);
    word(static_cast<uint32_t>(rate * bits / 8), 4);
    word(static_cast<uint32_t>(bits / 8), 2);
    word(static_cast<uint32_t>(bits), 2);
    wave += "data";
    word(static_cast<uint32_t>(bytes), 4);
    wave.append(static_cast<size_t>(bytes), bits == 8 ? '\x80' : '\0');
    return wave;
}

// The buffer is sized by a counting write first: a buffer of a megabyte,
// zeroed and poisoned four times an input, cost more than the rest of it.
std::string writtenQueue(CRadioTransmissionQueue& queue, int32_t mode)
{
    CCountingStream count('levl', true, mode);
    queue.WriteObject(count);
    CMemoryStream out(count.GetCount() + 1, 'levl', true, mode);
    queue.WriteObject(out);
    return std::string(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
}

void readQueue(CRadioTransmissionQueue& queue, const std::string& bytes, int32_t mode)
{
    try {
        sim_test::readObject(queue, bytes, 'levl', mode);
    } catch (const VRK_BasicException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp();
    static const test_support::TempFolder folder;
    static const bool waves = [] {
        folder.write("sound/a.wav", silentWave(8, 11025, 64));
        folder.write("sound/b.wav", silentWave(16, 11025, 32));
        return true;
    }();
    (void)waves;
    const test_support::CurrentFolder inside(folder.path());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (int32_t mode : sim_test::kModes) {
        CRadioTransmissionQueue first;
        readQueue(first, bytes, mode);
        const std::string once = writtenQueue(first, mode);
        CRadioTransmissionQueue second;
        readQueue(second, once, mode);
        if (writtenQueue(second, mode) != once) std::abort();
        while (const CRadioTransmission* held = second.Front()) {
            (void)held->NeedsReadback();
            try {
                (void)held->GetDuration();
            } catch (const VRK_BasicException&) {
            }
            second.Pop();
        }
    }
    return 0;
}
