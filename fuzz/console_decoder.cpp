// Feeds arbitrary bytes to the flight console's message decoder, split into
// reads at the points the first byte chooses: every call ends, the channels
// stay 0..127 and the button states 0 or 1.
#include "shell/devices/precision_flight_control.h"

#include <cstdint>
#include <cstdlib>

namespace {

class CSliceSource : public CConsoleByteSource {
public:
    CSliceSource(const uint8_t* data, size_t size) : mData(data), mSize(size) { }
    bool readByte(uint8_t& byte) override
    {
        if (mAt >= mEnd) return false;
        byte = mData[mAt++];
        return true;
    }
    // Lets the next slice of bytes arrive; false when all have.
    bool arrive(size_t count)
    {
        if (mEnd >= mSize) return false;
        mEnd = mEnd + count < mSize ? mEnd + count : mSize;
        return true;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
    size_t mEnd = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const size_t slice = data[0] % 7 + 1;
    CSliceSource source(data + 1, size - 1);
    SConsoleState state{};
    for (float& channel : state.channels) channel = 63.0f;
    while (source.arrive(slice)) {
        // As a poll does: at most ten messages, stopping when none is complete.
        for (int count = 0; count < 10; ++count)
            if (!decodeConsoleMessage(state, source)) break;
    }
    for (int count = 0; count < 2048; ++count)
        if (!decodeConsoleMessage(state, source)) break;
    for (float channel : state.channels)
        if (channel < 0.0f || channel > 127.0f) std::abort();
    for (int index = 0; index < kConsoleButtonCount; ++index)
        if (state.seen[index] > 1 || state.reported[index] > 1) std::abort();
    return 0;
}
