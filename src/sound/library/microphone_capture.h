#pragma once
// Microphone capture: the caller asks for a format and a buffer length, the
// library takes the nearest standard format the capture device offers,
// captures into a looping buffer and hands out the new frames at each read,
// converted to the asked format when the device's differs. In half-duplex
// mode output stops while the microphone is open. Everything goes through
// the platform's sound capture (platform/audio_capture.h).
#include <cstdint>
#include <vector>

#include "platform/audio_capture.h"

namespace MURO {

// A capture format: the asked one or the device's. 8-bit device data is
// unsigned, 16-bit signed.
struct SCaptureFormat {
    int32_t bufferFrames = 1024;
    int32_t rate = 11025;
    int32_t bits = 8;
    int32_t channels = 1;
    bool isSigned = false;

    int32_t bytesPerFrame() const { return bits / 8 * channels; }
};

struct SCaptureState {
    // Output and capture at once; off (half duplex) stops output while the
    // microphone is open.
    bool fullDuplex = false;
    SCaptureFormat request;
    SCaptureFormat device;
    bool deviceOpen = false;
    bool bufferCreated = false;
    bool open = false;
    // Frames up to which the last read went.
    int32_t lastRead = 0;
    // The region the last read handed out, unlocked by releaseCapture.
    bool locked = false;
    platform::SCaptureSpans lockedSpans;
    // Present only when the asked format differs from the device's.
    std::vector<uint8_t> conversion;
};
extern SCaptureState gCapture;

// One of the twelve standard formats with its flag bit.
struct SStandardCaptureFormat {
    uint32_t flag;
    int32_t rate, bits, channels;
};
// In the order of choice: by rate, then mono 8, mono 16, stereo 8, stereo 16.
extern const SStandardCaptureFormat kStandardCaptureFormats[12];

// The offered format nearest to the asked one (distance: rate 0 equal, 1
// higher, 2 lower; bits +1 more, +2 fewer; channels +2 more, +3 fewer; the
// first in list order on ties); -1 when none is offered.
int32_t nearestCaptureFormat(uint32_t offered, const SCaptureFormat& asked);

// Bytes of the conversion buffer, 0 when the formats agree.
int64_t conversionBufferBytes(const SCaptureFormat& device, const SCaptureFormat& asked);

// Converts frames of source data (device format) into out (asked format);
// the frames written: frames x asked rate / device rate. Output frame i takes
// source frame rint(i x device rate / asked rate).
int32_t convertCapture(const uint8_t* source, int32_t frames, const SCaptureFormat& device, uint8_t* out,
    const SCaptureFormat& asked);

// False for buffer frames below 1024, a rate below 1, bits other than 8 or 16
// or channels other than 1 or 2; otherwise the request is kept.
bool setCaptureFormat(int32_t bufferFrames, int32_t rate, int32_t bits, int32_t channels, bool signedOutput);
bool openCapture();
bool closeCapture();
bool isCaptureOpen();
// The frames captured since the last read: two spans of device frames, or
// one span of converted frames; none (true, both empty) when nothing new
// came. False, with the capture closed, when the device fails.
bool readCapture(void** data1, int32_t* frames1, void** data2, int32_t* frames2);
bool releaseCapture();

// The device closes: the capture and the capture device go.
void releaseCaptureDevice();
// The state as at program start (tests, library reset).
void resetCaptureState();

} // namespace MURO
