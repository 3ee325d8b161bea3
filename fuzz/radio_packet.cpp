// Feeds arbitrary bytes to the live-microphone listener as a received 'lmic'
// body: the first byte sets how far the talkers' voices play between steps,
// the rest is the body. It is read in the sender's byte order and swapped,
// received from a known talker on the headless sink, and every channel is
// stepped 20 times. The coded-data decoder also runs on the raw input. A
// bad body must be dropped; whatever is taken must keep the channels' rings,
// positions and queues within their bounds.
#include "foundation/errors/vrk_exception.h"
#include "platform/audio_output_headless.h"
#include "roaming/messages/roam_message_stream.h"
#include "roaming/messages/roam_transport.h"
#include "sound/library/sample_cache.h"
#include "sound/library/sfx_systems.h"
#include "sound/library/sound_library.h"
#include "sound/voice/live_mic.h"
#include "sound/voice/radio_packet.h"
#include "sound/voice/voice_codec.h"
#include "support/fuzz_set_up.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kMostDecoded = 4000;

void checkListener(CLiveMic& listener)
{
    for (int32_t i = 0; i < kLiveMicChannels; ++i) {
        const SLiveMicChannel& c = listener.channel(i);
        if (!c.inUse()) continue;
        if (c.curBufferPosition < 0 || c.curBufferPosition >= BUF_LENGTH || c.curMessagePosition < 0) std::abort();
        if (c.queuedSamples() > kLiveMicMostQueued) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp([] {
        static platform::CHeadlessAudioOutput sink;
        platform::setAudioOutput(&sink);
        MURO::createLibraryLock();
        MURO::createPool(1 << 16);
        // The listener takes packets only while output runs.
        MURO::gOutput.deviceOpen = true;
        MURO::gOutput.outputRunning = true;
        gRoamTransportHooks.vouchesForSender = [](int32_t) { return true; };
    });
    if (size < 1) return 0;
    const int32_t advance = data[0] * 43;
    ++data;
    --size;

    CLiveMic& listener = liveMic();
    listener.reset();
    for (const bool swapped : {false, true}) {
        ROAM_MemoryMessageStream stream(data, size, swapped);
        SRadioPacket packet;
        packet.SetSenderID(5);
        packet.ReadSelf(stream);
        listener.ReceiveMessage(packet);
        checkListener(listener);
        for (int step = 0; step < 20; ++step) {
            for (int32_t i = 0; i < kLiveMicChannels; ++i) {
                const SLiveMicChannel& c = listener.channel(i);
                if (c.sfxHandle == 0) continue;
                const auto frame = static_cast<uint32_t>((c.curBufferPosition + advance) % BUF_LENGTH);
                MURO::mixerSfxManager().setPlayFrame(c.sfxHandle, frame);
            }
            listener.Update(0.05f);
            checkListener(listener);
        }
    }
    listener.reset();

    std::vector<int8_t> out(kMostDecoded);
    for (const int32_t count : {100, 4000}) {
        try {
            const int32_t n = DecompressVoice(data, out.data(), static_cast<int32_t>(size), count, true, kMostDecoded);
            if (size > 0 && n != count) std::abort();
        } catch (const VRK_WinException&) {
        }
    }
    return 0;
}
