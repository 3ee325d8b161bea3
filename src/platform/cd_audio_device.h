#pragma once
// The audio CD drive the engine plays music tracks from, shaped like the
// "cdaudio" device it was written against: status queries that answer the
// device's mode, the disc length, the track count and each track's type,
// a position in tracks, minutes, seconds and frames, and play, stop and
// close. The backend is replaceable: the system's (which has no usable
// drive) unless a test installs a scripted disc.
#include <cstdint>

namespace platform {

// Device modes.
inline constexpr int32_t kCdModeNotReady = 524;
inline constexpr int32_t kCdModeStopped = 525;
inline constexpr int32_t kCdModePlaying = 526;
inline constexpr int32_t kCdModeRecording = 527;
inline constexpr int32_t kCdModeSeeking = 528;
inline constexpr int32_t kCdModePaused = 529;
inline constexpr int32_t kCdModeOpen = 530;

// Track types.
inline constexpr int32_t kCdTrackAudio = 1088;
inline constexpr int32_t kCdTrackOther = 1089;

// A disc position packed as track | minute << 8 | second << 16 | frame << 24.
constexpr uint32_t packTmsf(int32_t track, int32_t minute, int32_t second, int32_t frame)
{
    return (static_cast<uint32_t>(track) & 0xFF) | (static_cast<uint32_t>(minute) & 0xFF) << 8 |
           (static_cast<uint32_t>(second) & 0xFF) << 16 | (static_cast<uint32_t>(frame) & 0xFF) << 24;
}

class CCdAudioDevice {
public:
    virtual ~CCdAudioDevice() = default;

    // Opens the drive shared with other programs, positions in TMSF; false
    // when there is no drive to open.
    virtual bool open() = 0;
    virtual void close() = 0;
    // Each query gives false when the drive cannot answer it.
    virtual bool readMode(int32_t& mode) = 0;
    // The disc's length: the engine notices a changed disc by it.
    virtual bool readDiscLength(int32_t& length) = 0;
    virtual bool readTrackCount(int32_t& count) = 0;
    virtual bool readTrackType(int32_t track, int32_t& type) = 0;
    virtual bool readPosition(uint32_t& tmsf) = 0;
    // Plays from a position to another (null: to the end of the disc). The
    // drive's notice that the play ended goes nowhere.
    virtual bool play(uint32_t from, const uint32_t* to) = 0;
    virtual bool stop() = 0;
};

// The backend in use: the system's unless another was installed.
CCdAudioDevice& cdAudioDevice();
// Installs a backend (not owned); null returns to the system's.
void setCdAudioDevice(CCdAudioDevice* backend);

} // namespace platform
