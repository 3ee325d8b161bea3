/*
 * Records from the microphone into a looping device buffer and hands out the new frames, converted
 * when the device format differs from the request. Everything shares gCapture: setCaptureFormat
 * stores the request, openCapture picks a device format and starts recording, and readCapture then
 * advances lastRead through the loop. A read leaves its region locked until releaseCapture, the
 * next read that finds data, or closing. In half duplex, opening stops the output, and closing or
 * a failed open starts it again unless muted.
 */
#include "sound/library/microphone_capture.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "sound/library/mixer_thread.h"
#include "sound/library/sound_library.h"

namespace MURO {

SCaptureState gCapture;

// Flag bits do not follow the row index: row 1 carries bit 2 and row 2 carries bit 1, so a row
// must be tested through its flag. Row order decides ties in nearestCaptureFormat.
const SStandardCaptureFormat kStandardCaptureFormats[12] = {
    {1u << 0, 11025, 8, 1}, {1u << 2, 11025, 16, 1}, {1u << 1, 11025, 8, 2}, {1u << 3, 11025, 16, 2},
    {1u << 4, 22050, 8, 1}, {1u << 6, 22050, 16, 1}, {1u << 5, 22050, 8, 2}, {1u << 7, 22050, 16, 2},
    {1u << 8, 44100, 8, 1}, {1u << 10, 44100, 16, 1}, {1u << 9, 44100, 8, 2}, {1u << 11, 44100, 16, 2},
};

namespace {

constexpr int32_t kMinimumBufferFrames = 1024;
constexpr int32_t kConversionSlack = 200;
// The most a capture buffer or its conversion buffer may take: an absurd
// request fails instead of exhausting memory.
constexpr int64_t kMostCaptureBytes = 64LL << 20;

platform::CAudioCapture& captureDevice() { return platform::audioCapture(); }

// Compares only what shapes the samples; bufferFrames is left out. Equal formats mean no
// conversion buffer, and readCapture then hands out the device's own memory.
bool sameFormat(const SCaptureFormat& a, const SCaptureFormat& b)
{
    return a.rate == b.rate && a.bits == b.bits && a.channels == b.channels && a.isSigned == b.isSigned;
}

// Stops and releases the capture buffer; the output stays as it is.
void releaseCaptureBuffer()
{
    platform::CAudioCapture& device = captureDevice();
    // The region is unlocked while its buffer still exists, before the stop and release below. The
    // flags make a call with nothing open harmless, and deviceOpen stays set so that the next open
    // can reuse the device.
    if (gCapture.locked) device.unlock(gCapture.lockedSpans);
    gCapture.locked = false;
    gCapture.lockedSpans = platform::SCaptureSpans();
    if (gCapture.bufferCreated) {
        device.stop();
        device.releaseBuffer();
    }
    gCapture.bufferCreated = false;
    gCapture.open = false;
    // An empty vector is how readCapture knows that no conversion is needed, so a leftover from an
    // earlier capture must not survive.
    gCapture.conversion.clear();
    gCapture.conversion.shrink_to_fit();
}

// Half duplex gives the output back once the microphone is closed; mute
// keeps it off.
void restartOutputAfterCapture()
{
    if (!gCapture.fullDuplex && !gVolume.muted) startOutput();
}

bool createCaptureBuffer()
{
    platform::CAudioCapture& device = captureDevice();
    if (!gCapture.deviceOpen) {
        if (!device.open()) return false;
        gCapture.deviceOpen = true;
    }
    device.releaseBuffer();
    gCapture.bufferCreated = false;
    const SCaptureFormat& asked = gCapture.request;
    // Each refusal clears one flag, so the loop ends after at most twelve attempts, either with a
    // buffer or with no format left.
    uint32_t offered = device.formatFlags();
    for (;;) {
        const int32_t index = nearestCaptureFormat(offered, asked);
        if (index < 0) return false;
        const SStandardCaptureFormat& chosen = kStandardCaptureFormats[index];
        const int64_t bytes = static_cast<int64_t>(chosen.bits) * asked.bufferFrames / 8 * chosen.channels;
        if (bytes > kMostCaptureBytes) return false;
        platform::SAudioFormat format;
        format.bits = chosen.bits;
        format.rate = chosen.rate;
        format.channels = chosen.channels;
        if (device.createBuffer(format, static_cast<int32_t>(bytes))) {
            // The device format takes the asked frame count, so loop positions are counted in
            // device frames, not in frames of the asked rate.
            gCapture.device = {asked.bufferFrames, chosen.rate, chosen.bits, chosen.channels, chosen.bits == 16};
            gCapture.bufferCreated = true;
            return true;
        }
        // A refused format leaves the list and the choice runs again.
        offered &= ~chosen.flag;
    }
}

bool createConversionBuffer()
{
    const int64_t bytes = conversionBufferBytes(gCapture.device, gCapture.request);
    if (bytes > kMostCaptureBytes) return false;
    // Zero bytes, for equal formats, leaves the vector empty, which selects the unconverted path
    // in readCapture.
    gCapture.conversion.assign(static_cast<size_t>(bytes), 0);
    return true;
}

// Reads 8-bit samples as 0 to 255 and 16-bit ones as signed, low byte first. The sign change, if
// needed, is left to writeChannel.
int32_t readChannel(const uint8_t* frame, int32_t bits, int32_t channel)
{
    if (bits == 8) return frame[channel];
    const uint8_t* at = frame + 2 * channel;
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}

// One channel's value in the target's bits: 16 to 8 keeps the high byte, 8
// to 16 multiplies by 256.
int32_t convertBits(int32_t value, int32_t from, int32_t to)
{
    if (from == to) return value;
    // The cast keeps the bit pattern of negative samples: -32768 becomes 0x8000 and gives 128,
    // which writeChannel turns into 0 for unsigned output.
    if (from == 16) return static_cast<uint16_t>(value) >> 8;
    return value * 256;
}

// The two channels' mean in the target's bits.
int32_t mixDown(int32_t left, int32_t right, int32_t from, int32_t to)
{
    // Shifting by 9 halves the sum and drops the low byte in one step: 1000 and 3000 give 4000 >>
    // 9 = 7, the high byte of their mean 2000.
    if (from == 16) return to == 16 ? (left + right) / 2 : ((left + right) >> 9);
    // 8-bit device data is unsigned: the mean of two bytes, or their sum
    // scaled by 128 for 16 bits.
    return to == 8 ? (left + right) / 2 : (left + right) * 128;
}

// Subtracting half the range converts in both directions, because the narrowing cast wraps:
// unsigned 128 becomes 0, and signed 0 becomes the byte 128.
void writeChannel(uint8_t* frame, int32_t bits, int32_t channel, int32_t value, bool flip)
{
    if (bits == 8) {
        frame[channel] = static_cast<uint8_t>(flip ? value - 128 : value);
        return;
    }
    const auto word = static_cast<uint16_t>(flip ? value - 0x8000 : value);
    frame[2 * channel] = static_cast<uint8_t>(word);
    frame[2 * channel + 1] = static_cast<uint8_t>(word >> 8);
}

} // namespace

int32_t nearestCaptureFormat(uint32_t offered, const SCaptureFormat& asked)
{
    int32_t best = -1;
    int32_t bestDistance = INT32_MAX;
    for (int32_t i = 0; i < 12; ++i) {
        const SStandardCaptureFormat& f = kStandardCaptureFormats[i];
        if (!(offered & f.flag)) continue;
        int32_t distance = f.rate == asked.rate ? 0 : f.rate > asked.rate ? 1 : 2;
        distance += f.bits == asked.bits ? 0 : f.bits > asked.bits ? 1 : 2;
        distance += f.channels == asked.channels ? 0 : f.channels > asked.channels ? 2 : 3;
        // Strictly less keeps the earlier row on a tie. Asked for 22050 Hz, 16-bit mono, with
        // 22050 Hz 8-bit mono (distance 2) and 44100 Hz 16-bit mono (distance 1) offered, the
        // latter wins.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int64_t conversionBufferBytes(const SCaptureFormat& device, const SCaptureFormat& asked)
{
    if (sameFormat(device, asked) || device.rate < 1) return 0;
    const int64_t rate = std::max(device.rate, asked.rate);
    const int64_t frameBytes = std::max(device.bytesPerFrame(), asked.bytesPerFrame());
    const int64_t frames = device.bufferFrames;
    // Each factor fits 31 bits; the product is checked before it can wrap.
    if (rate > kMostCaptureBytes || frames * frameBytes > kMostCaptureBytes) return kMostCaptureBytes + 1;
    // Taking the larger rate and frame size covers conversion either way. 1024 frames of 11025 Hz
    // 8-bit mono asked as 22050 Hz 16-bit stereo give 22050 * 1024 * 4 / 11025 + 200 = 8392 bytes,
    // while the output needs 8192.
    return rate * frames * frameBytes / device.rate + kConversionSlack;
}

int32_t convertCapture(const uint8_t* source, int32_t frames, const SCaptureFormat& device, uint8_t* out,
    const SCaptureFormat& asked)
{
    if (!source || !out || frames < 1 || device.rate < 1 || asked.rate < 1) return 0;
    // Rounds down: 100 frames from 44100 to 11025 Hz give 25. Going up to 44100 from 11025 gives
    // 400, and the last, 399 * 0.25 = 99.75, would round to frame 100, hence the clamp to 99
    // below.
    const auto count = static_cast<int32_t>(static_cast<int64_t>(frames) * asked.rate / device.rate);
    const int32_t inBytes = device.bytesPerFrame();
    const int32_t outBytes = asked.bytesPerFrame();
    const bool flip = device.isSigned != asked.isSigned;
    const double step = static_cast<double>(device.rate) / asked.rate;
    for (int32_t i = 0; i < count; ++i) {
        // The nearest source frame, no filtering; never past the span.
        const auto j = static_cast<int32_t>(std::min<double>(std::rint(i * step), frames - 1));
        const uint8_t* in = source + static_cast<ptrdiff_t>(j) * inBytes;
        uint8_t* to = out + static_cast<ptrdiff_t>(i) * outBytes;
        if (device.channels == 2 && asked.channels == 1) {
            const int32_t value = mixDown(readChannel(in, device.bits, 0), readChannel(in, device.bits, 1),
                device.bits, asked.bits);
            writeChannel(to, asked.bits, 0, value, flip);
            continue;
        }
        for (int32_t c = 0; c < asked.channels; ++c) {
            // Mono to stereo duplicates the one channel.
            const int32_t value = readChannel(in, device.bits, device.channels == 1 ? 0 : c);
            writeChannel(to, asked.bits, c, convertBits(value, device.bits, asked.bits), flip);
        }
    }
    return count;
}

bool setCaptureFormat(int32_t bufferFrames, int32_t rate, int32_t bits, int32_t channels, bool signedOutput)
{
    if (bufferFrames < kMinimumBufferFrames || rate < 1 || (bits != 8 && bits != 16) || (channels != 1 && channels != 2))
        return false;
    CLibraryLockGuard guard;
    if (!guard.ok()) return false;
    gCapture.request = {bufferFrames, rate, bits, channels, signedOutput};
    return true;
}

bool openCapture()
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return false;
    if (!gCapture.fullDuplex) stopOutput(false);
    releaseCaptureBuffer();
    const SCaptureFormat& asked = gCapture.request;
    // Half duplex requires the output to have really stopped; if it still runs, the open fails
    // before the device is touched.
    bool opened = !(!gCapture.fullDuplex && gOutput.outputRunning) && asked.rate >= 1 &&
                  (asked.bits == 8 || asked.bits == 16) && (asked.channels == 1 || asked.channels == 2);
    // The order matters: the conversion size depends on gCapture.device, which createCaptureBuffer
    // fills in, and recording starts only once both buffers exist.
    opened = opened && createCaptureBuffer() && createConversionBuffer() && captureDevice().start();
    if (!opened) {
        // Whatever step failed, the microphone is closed and a half-duplex
        // output is given back.
        releaseCaptureBuffer();
        restartOutputAfterCapture();
        return false;
    }
    gCapture.lastRead = 0;
    gCapture.open = true;
    return true;
}

// Succeeds even when nothing was open; false means only that the library lock was not obtained.
bool closeCapture()
{
    CLibraryLockGuard guard;
    if (!guard.ok()) return false;
    releaseCaptureBuffer();
    restartOutputAfterCapture();
    return true;
}

bool isCaptureOpen() { return gCapture.open; }

bool readCapture(void** data1, int32_t* frames1, void** data2, int32_t* frames2)
{
    const auto hand = [&](void* d1, int32_t n1, void* d2, int32_t n2) {
        if (data1) *data1 = d1;
        if (frames1) *frames1 = n1;
        if (data2) *data2 = d2;
        if (frames2) *frames2 = n2;
    };
    // Clears the results first, so every early return leaves them empty. Callers may pass null for
    // results they do not want.
    hand(nullptr, 0, nullptr, 0);
    if (!gCapture.open) return false;
    platform::CAudioCapture& device = captureDevice();
    const SCaptureFormat& from = gCapture.device;
    const int32_t frameBytes = from.bytesPerFrame();
    const int32_t offset = device.readPosition();
    if (offset < 0) {
        closeCapture();
        return false;
    }
    const int32_t position = offset / frameBytes % from.bufferFrames;
    int32_t available = position - gCapture.lastRead;
    // The write position has wrapped: with 1024 frames, lastRead 1000 and position 24, -976 + 1024
    // = 48 new frames. The count is known only modulo the buffer length, so reads must come less
    // than one buffer length apart.
    if (available < 0) available += from.bufferFrames;
    if (available == 0) return true;
    // The region of the previous read is given up here, so its pointers must not be used after
    // this call.
    if (gCapture.locked) device.unlock(gCapture.lockedSpans);
    gCapture.locked = false;
    platform::SCaptureSpans spans;
    if (!device.lock(gCapture.lastRead * frameBytes, available * frameBytes, spans) ||
        spans.bytes1 + spans.bytes2 != available * frameBytes) {
        closeCapture();
        return false;
    }
    gCapture.locked = true;
    gCapture.lockedSpans = spans;
    gCapture.lastRead = position;
    const int32_t n1 = spans.bytes1 / frameBytes;
    const int32_t n2 = spans.bytes2 / frameBytes;
    if (gCapture.conversion.empty()) {
        hand(const_cast<uint8_t*>(spans.data1), n1, n2 > 0 ? const_cast<uint8_t*>(spans.data2) : nullptr, n2);
        return true;
    }
    uint8_t* out = gCapture.conversion.data();
    const int32_t first = convertCapture(spans.data1, n1, from, out, gCapture.request);
    // The part after the wrap is converted separately and appended, so the caller gets one
    // continuous span. Without a wrap n2 is 0 and convertCapture returns 0.
    const int32_t second = convertCapture(spans.data2, n2, from,
        out + static_cast<ptrdiff_t>(first) * gCapture.request.bytesPerFrame(), gCapture.request);
    hand(out, first + second, nullptr, 0);
    return true;
}

bool releaseCapture()
{
    if (!gCapture.open) return false;
    if (!gCapture.locked) return true;
    // Cleared before the unlock, so that closeCapture does not unlock the same region again when
    // it fails.
    gCapture.locked = false;
    if (!captureDevice().unlock(gCapture.lockedSpans)) {
        closeCapture();
        return false;
    }
    gCapture.lockedSpans = platform::SCaptureSpans();
    return true;
}

void releaseCaptureDevice()
{
    CLibraryLockGuard guard;
    releaseCaptureBuffer();
    // The buffer is released before the device that holds it is closed.
    if (gCapture.deviceOpen) captureDevice().close();
    gCapture.deviceOpen = false;
}

void resetCaptureState()
{
    // Must come before the assignment, which wipes the flags that say what is still to be
    // released. The assignment also drops the request and the duplex mode.
    releaseCaptureDevice();
    gCapture = SCaptureState();
}

} // namespace MURO
