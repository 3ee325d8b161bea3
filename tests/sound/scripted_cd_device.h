#pragma once
// The sound tests' CD drive: a disc of tracks with their types and a length
// that names it, a mode a test sets, and every play and stop recorded. A
// play puts the drive in the playing mode at its start position.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/cd_audio_device.h"

namespace sound_test {

class CScriptedCdDevice : public platform::CCdAudioDevice {
public:
    bool opens = true;
    bool isOpen = false;
    int32_t mode = platform::kCdModeStopped;
    int32_t discLength = 1000;
    std::vector<int32_t> trackTypes = std::vector<int32_t>(10, platform::kCdTrackAudio);
    uint32_t position = 0;
    bool playFails = false;
    // Plays that name an end position fail (the drive takes only plays to the end).
    bool playWithEndFails = false;
    // (from, to or none) of every play asked for.
    std::vector<std::pair<uint32_t, std::optional<uint32_t>>> plays;
    int32_t stops = 0;
    int32_t trackCountReads = 0;

    bool open() override
    {
        isOpen = opens;
        return opens;
    }
    void close() override { isOpen = false; }
    bool readMode(int32_t& out) override
    {
        out = mode;
        return isOpen;
    }
    bool readDiscLength(int32_t& out) override
    {
        out = discLength;
        return isOpen;
    }
    bool readTrackCount(int32_t& out) override
    {
        ++trackCountReads;
        out = static_cast<int32_t>(trackTypes.size());
        return isOpen;
    }
    bool readTrackType(int32_t track, int32_t& out) override
    {
        if (track < 1 || track > static_cast<int32_t>(trackTypes.size())) return false;
        out = trackTypes[static_cast<size_t>(track - 1)];
        return isOpen;
    }
    bool readPosition(uint32_t& out) override
    {
        out = position;
        return isOpen;
    }
    bool play(uint32_t from, const uint32_t* to) override
    {
        plays.emplace_back(from, to ? std::optional<uint32_t>(*to) : std::nullopt);
        if (playFails || (to && playWithEndFails)) return false;
        mode = platform::kCdModePlaying;
        position = from;
        return true;
    }
    bool stop() override
    {
        ++stops;
        if (mode == platform::kCdModePlaying) mode = platform::kCdModeStopped;
        return true;
    }
};

} // namespace sound_test
