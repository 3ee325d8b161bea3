#pragma once
// A current sound system that makes up handles and writes down every call
// that changes a voice, for the tests of the objects that drive voices. A
// voice plays from its start until it is stopped or the test ends it.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sound/library/sfx_systems.h"
#include "support/joined_text.h"

namespace sound_test {

class RecordingSoundSystem : public MURO::CNullSfxManager {
public:
    std::vector<std::string> calls;
    // Names that no voice can play (a missing file).
    std::set<std::string> missing;
    std::set<int32_t> playing;
    int32_t nextHandle = 1;

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    // The voice ends by itself, and its end callback hears it as the mixer
    // would tell it.
    void end(int32_t handle)
    {
        playing.erase(handle);
        const SArmed armed = this->armed[handle];
        if (armed.callback) armed.callback(handle, armed.tag1, armed.tag2);
    }

    struct SArmed {
        int32_t tag1 = 0;
        int32_t tag2 = 0;
        MURO::SoundEndCallback callback = nullptr;
    };
    std::map<int32_t, SArmed> armed;

    static std::string number(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", value);
        return text;
    }
    static std::string voice(int32_t handle) { return test_support::numbered("#", handle); }

    int32_t playAt(const char* name, float, float, float) override
    {
        if (name[0] == '\0' || missing.count(name) != 0) {
            calls.push_back(std::string("missing ") + name);
            return 0;
        }
        const int32_t handle = nextHandle++;
        playing.insert(handle);
        names[handle] = name;
        durations[handle] = static_cast<float>(std::string(name).size()) / 10.0f;
        calls.push_back(std::string("play ") + name + " " + voice(handle));
        return handle;
    }
    bool isPlaying(int32_t handle) override { return playing.count(handle) != 0; }
    bool stop(int32_t handle) override
    {
        calls.push_back("stop " + voice(handle));
        return playing.erase(handle) != 0;
    }
    bool setFlags(int32_t handle, int32_t bits) override
    {
        calls.push_back("flags " + voice(handle) + " " + std::to_string(bits));
        return true;
    }
    bool setVolume(int32_t handle, float volume) override
    {
        calls.push_back("volume " + voice(handle) + " " + number(volume));
        return true;
    }
    bool setPitch(int32_t handle, float pitch, float seconds) override
    {
        calls.push_back("pitch " + voice(handle) + " " + number(pitch) + " " + number(seconds));
        return true;
    }
    bool setPitchOverFrame(int32_t handle, float pitch) override
    {
        calls.push_back("pitchOverFrame " + voice(handle) + " " + number(pitch));
        return true;
    }
    bool setPosition(int32_t handle, float, float, float) override
    {
        calls.push_back("position " + voice(handle));
        return true;
    }
    bool setVelocity(int32_t handle, float x, float y, float z) override
    {
        calls.push_back("velocity " + voice(handle) + " " + number(x) + " " + number(y) + " " + number(z));
        return true;
    }
    bool setTag1(int32_t handle, int32_t tag1) override
    {
        armed[handle].tag1 = tag1;
        return true;
    }
    bool setTag2(int32_t handle, int32_t tag2) override
    {
        armed[handle].tag2 = tag2;
        return true;
    }
    bool setEndCallback(int32_t handle, MURO::SoundEndCallback callback) override
    {
        armed[handle].callback = callback;
        return true;
    }
    // Every voice lasts as long as its name's length in tenths of a second.
    std::map<int32_t, float> durations;
    float getDuration(int32_t handle) override { return durations.count(handle) ? durations[handle] : 0.0f; }
    bool setStartDelay(int32_t handle, float seconds) override
    {
        calls.push_back("delay " + voice(handle) + " " + number(seconds));
        return true;
    }
    bool preload(const char* name) override
    {
        calls.push_back(std::string("preload ") + name);
        return true;
    }
    bool unload(const char* name, int32_t stop) override
    {
        calls.push_back(std::string("unload ") + name + " " + std::to_string(stop));
        return true;
    }
    // The samples' frames and loops by name; a name not listed has 1000
    // frames of 16 bits (2000 bytes) and no loop.
    struct SSample {
        int32_t frames = 1000;
        int32_t loopMode = 0;
        int32_t loopStart = 0;
        int32_t loopEnd = 0;
    };
    std::map<std::string, SSample> samples;
    std::map<int32_t, std::string> names;
    // Where each voice plays, as the test sets it.
    std::map<int32_t, int32_t> playFrames;
    bool getSampleInfo(int32_t handle, int32_t* bits, int32_t* frames, int32_t* bytes, int32_t* rate,
        int32_t* loopMode, int32_t* loopStart, int32_t* loopEnd) override
    {
        if (names.count(handle) == 0) return false;
        const SSample sample = samples.count(names[handle]) ? samples[names[handle]] : SSample();
        if (bits) *bits = 16;
        if (frames) *frames = sample.frames;
        if (bytes) *bytes = sample.frames * 2;
        if (rate) *rate = 22050;
        if (loopMode) *loopMode = sample.loopMode;
        if (loopStart) *loopStart = sample.loopStart;
        if (loopEnd) *loopEnd = sample.loopEnd;
        return true;
    }
    int32_t getPlayFrame(int32_t handle) override { return playFrames.count(handle) ? playFrames[handle] : 0; }
    bool setPlayFrame(int32_t handle, uint32_t frame) override
    {
        calls.push_back("frame " + voice(handle) + " " + std::to_string(frame));
        playFrames[handle] = static_cast<int32_t>(frame);
        return true;
    }
    void lock() override { calls.push_back("lock"); }
    void unlock() override { calls.push_back("unlock"); }
};

} // namespace sound_test
