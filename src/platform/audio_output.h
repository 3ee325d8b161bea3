#pragma once
// Sound output: the one path through which the sound library plays. It is
// shaped like a mixing device with a primary buffer (the device's own format
// and master controls) and one looping buffer of equal blocks that the mixer
// refills behind a play cursor. The backend is replaceable: SDL2 for the
// program, a headless sink on a virtual clock for tests and headless runs,
// and whatever a test scripts.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct SAudioFormat {
    int32_t bits = 16;  // 8 (unsigned samples) or 16 (signed little-endian)
    int32_t rate = 22050;
    int32_t channels = 2;
};

struct SAudioCaps {
    // The device is driven through a slower emulation layer (high latency).
    bool emulated = false;
};

class CAudioOutput {
public:
    virtual ~CAudioOutput() = default;

    // The sound system's driver ("pulseaudio", "alsa"), empty when sound
    // cannot start at all.
    virtual std::string driverName() = 0;
    // The output devices by the names the system gives them.
    virtual std::vector<std::string> deviceNames() = 0;
    // Product names of devices reached through a queue of separate blocks;
    // the system has none, a test may list some.
    virtual std::vector<std::string> blockQueueDeviceNames() { return {}; }

    // Opens the named device (empty: the default one); false when it is not
    // there. Closes what was open.
    virtual bool open(const std::string& device) = 0;
    virtual SAudioCaps capabilities() = 0;
    // The primary buffer with the controls asked for; false when the device
    // refuses them.
    virtual bool createPrimary(bool panControl, bool volumeControl) = 0;
    // Sets the device's format and reads back the one it took.
    virtual bool setFormat(const SAudioFormat& asked, SAudioFormat& taken) = 0;
    // The master volume of both sides (0..1); deviceSide tells whether the
    // device applies it itself (else the caller scales its samples).
    virtual bool setVolume(float left, float right, bool& deviceSide) = 0;

    // The looping buffer of blockCount x blockBytes in the given format.
    virtual bool createLoopBuffer(const SAudioFormat& format, int32_t blockCount, int32_t blockBytes) = 0;
    virtual void releaseLoopBuffer() = 0;
    // Memory of a part of the loop buffer to write into, null on failure;
    // unlockRegion hands the written part to the device.
    virtual uint8_t* lockRegion(int32_t offset, int32_t bytes) = 0;
    virtual bool unlockRegion(int32_t offset, int32_t bytes) = 0;
    // Byte offset in the loop buffer the device plays next; -1 when the
    // device cannot say (it is gone).
    virtual int32_t playCursor() = 0;
    // Plays the loop buffer from offset 0, round and round; stop halts it.
    virtual bool play() = 0;
    virtual bool stop() = 0;
    virtual void close() = 0;

    // Waits on the device's clock, so that a device on a virtual clock moves
    // its play cursor by what its users wait.
    virtual void sleep(int32_t milliseconds) = 0;
};

// The SDL2 audio device.
CAudioOutput& sdlAudioOutput();

// The backend in use: SDL2 unless another was installed.
CAudioOutput& audioOutput();
// Installs a backend (not owned); null returns to SDL2.
void setAudioOutput(CAudioOutput* backend);

} // namespace platform
