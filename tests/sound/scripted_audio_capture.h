#pragma once
// The sound tests' capture device: it offers the formats a test sets, refuses
// the buffers a test names, fails where a test asks, and "captures" the bytes
// a test feeds it into its looping buffer, as a microphone would.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/audio_capture.h"

namespace sound_test {

class CScriptedAudioCapture : public platform::CAudioCapture {
public:
    // A capture device is there at all.
    bool present = true;
    uint32_t offered = platform::kAllCaptureFormats;
    // Flags of the formats whose buffer creation fails.
    uint32_t refused = 0;
    bool startFails = false;
    bool positionFails = false;
    bool lockFails = false;
    bool unlockFails = false;

    // What was asked of it.
    std::vector<platform::SAudioFormat> created;
    int32_t bufferBytes = 0;
    int32_t opens = 0;
    int32_t closes = 0;
    int32_t locks = 0;
    int32_t unlocks = 0;
    bool capturing = false;

    bool open() override
    {
        ++opens;
        return present;
    }

    uint32_t formatFlags() override { return offered; }

    bool createBuffer(const platform::SAudioFormat& format, int32_t bytes) override
    {
        created.push_back(format);
        if (refused & flagOf(format)) return false;
        mRing.assign(static_cast<size_t>(bytes), format.bits == 8 ? 0x80 : 0);
        mWrite = 0;
        bufferBytes = bytes;
        return true;
    }

    void releaseBuffer() override
    {
        mRing.clear();
        bufferBytes = 0;
        capturing = false;
    }

    bool start() override
    {
        if (startFails || mRing.empty()) return false;
        mWrite = 0;
        capturing = true;
        return true;
    }

    bool stop() override
    {
        capturing = false;
        return true;
    }

    int32_t readPosition() override { return positionFails ? -1 : mWrite; }

    bool lock(int32_t offset, int32_t bytes, platform::SCaptureSpans& spans) override
    {
        ++locks;
        spans = platform::SCaptureSpans();
        const auto size = static_cast<int32_t>(mRing.size());
        if (lockFails || offset < 0 || offset >= size || bytes < 0 || bytes > size) return false;
        const int32_t first = std::min(bytes, size - offset);
        spans.data1 = mRing.data() + offset;
        spans.bytes1 = first;
        if (first < bytes) {
            spans.data2 = mRing.data();
            spans.bytes2 = bytes - first;
        }
        return true;
    }

    bool unlock(const platform::SCaptureSpans&) override
    {
        ++unlocks;
        return !unlockFails;
    }

    void close() override
    {
        ++closes;
        releaseBuffer();
    }

    // The microphone hears bytes (in the buffer's format): they land at the
    // write offset, wrapping at the buffer's end.
    void capture(const std::vector<uint8_t>& bytes)
    {
        if (mRing.empty()) return;
        for (uint8_t byte : bytes) {
            mRing[static_cast<size_t>(mWrite)] = byte;
            mWrite = (mWrite + 1) % static_cast<int32_t>(mRing.size());
        }
    }

    // The flag bit of a standard format.
    static uint32_t flagOf(const platform::SAudioFormat& format)
    {
        const int32_t rate = format.rate == 11025 ? 0 : format.rate == 22050 ? 1 : format.rate == 44100 ? 2 : -1;
        if (rate < 0) return 0;
        return 1u << (4 * rate + (format.bits == 16 ? 2 : 0) + (format.channels == 2 ? 1 : 0));
    }

private:
    std::vector<uint8_t> mRing;
    int32_t mWrite = 0;
};

} // namespace sound_test
