#pragma once
// Sound capture: the one path through which the sound library records. It is
// shaped like a capture device that offers some of the twelve standard
// formats and captures, round and round, into one looping buffer in the
// format it was created with; the reader follows the device's write offset.
// The backend is replaceable: SDL2 for the program, whatever a test scripts.
#include <cstdint>

#include "platform/audio_output.h"

namespace platform {

// The device's format flags: for the rates 11025, 22050 and 44100 Hz (r = 0,
// 1, 2), bit 4r is mono 8-bit, 4r + 1 stereo 8-bit, 4r + 2 mono 16-bit and
// 4r + 3 stereo 16-bit.
inline constexpr uint32_t kAllCaptureFormats = 0xFFF;

// A region of the capture buffer: a second part when it wraps past the end.
struct SCaptureSpans {
    const uint8_t* data1 = nullptr;
    int32_t bytes1 = 0;
    const uint8_t* data2 = nullptr;
    int32_t bytes2 = 0;
};

class CAudioCapture {
public:
    virtual ~CAudioCapture() = default;

    // Opens the system's default capture device; false when there is none.
    virtual bool open() = 0;
    // The standard formats the device offers (kAllCaptureFormats' bits).
    virtual uint32_t formatFlags() = 0;
    // The looping buffer of the given bytes in a format (8-bit samples
    // unsigned, 16-bit signed little-endian); false when the device refuses
    // the format. Replaces an older buffer.
    virtual bool createBuffer(const SAudioFormat& format, int32_t bytes) = 0;
    virtual void releaseBuffer() = 0;
    // Captures into the buffer from offset 0 on, wrapping at its end.
    virtual bool start() = 0;
    virtual bool stop() = 0;
    // The byte offset the device writes next: what lies before it (back to
    // the last read) is captured. -1 when the device cannot say.
    virtual int32_t readPosition() = 0;
    // The captured bytes from offset on; false when the region lies outside
    // the buffer or the device failed.
    virtual bool lock(int32_t offset, int32_t bytes, SCaptureSpans& spans) = 0;
    virtual bool unlock(const SCaptureSpans& spans) = 0;
    // Releases the buffer and the device.
    virtual void close() = 0;
};

// The SDL2 capture device.
CAudioCapture& sdlAudioCapture();

// The backend in use: SDL2 unless another was installed.
CAudioCapture& audioCapture();
// Installs a backend (not owned); null returns to SDL2.
void setAudioCapture(CAudioCapture* backend);

} // namespace platform
