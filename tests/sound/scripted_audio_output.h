#pragma once
// The sound tests' output device: the headless sink (virtual clock, every
// byte played recorded) with answers a test sets: the device lists, an open
// that fails, an emulated driver, refused controls, the rates it takes, a
// volume it applies itself, a play cursor that stands still or is lost.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio_output_headless.h"

namespace sound_test {

class CScriptedAudioOutput : public platform::CHeadlessAudioOutput {
public:
    std::string driver = "scripted";
    std::vector<std::string> devices;
    std::vector<std::string> queueDevices;
    bool openFails = false;
    bool emulated = false;
    bool refusePan = false;
    bool refuseVolume = false;
    bool deviceVolume = false;
    // The rate taken for an asked format, 0 to refuse it (default: as asked).
    std::function<int32_t(const platform::SAudioFormat&)> take;
    std::atomic<bool> cursorFrozen{false};
    std::atomic<bool> cursorLost{false};

    // What was asked of it.
    std::string opened;
    std::vector<std::pair<bool, bool>> primaries;

    std::string driverName() override { return driver; }
    std::vector<std::string> deviceNames() override { return devices; }
    std::vector<std::string> blockQueueDeviceNames() override { return queueDevices; }

    bool open(const std::string& device) override
    {
        opened = device;
        return !openFails && CHeadlessAudioOutput::open(device);
    }

    platform::SAudioCaps capabilities() override { return {emulated}; }

    bool createPrimary(bool pan, bool volume) override
    {
        primaries.emplace_back(pan, volume);
        return !(pan && refusePan) && !(volume && refuseVolume);
    }

    bool setFormat(const platform::SAudioFormat& asked, platform::SAudioFormat& taken) override
    {
        taken = asked;
        if (take) taken.rate = take(asked);
        return taken.rate > 0;
    }

    bool setVolume(float, float, bool& deviceSide) override
    {
        deviceSide = deviceVolume;
        return true;
    }

    int32_t playCursor() override
    {
        if (cursorLost) return -1;
        if (cursorFrozen) return 0;
        return CHeadlessAudioOutput::playCursor();
    }

    void sleep(int32_t milliseconds) override
    {
        {
            std::lock_guard<std::mutex> hold(mSleepMutex);
            if (std::this_thread::get_id() == mTestThread) mTestSleeps.push_back(milliseconds);
        }
        CHeadlessAudioOutput::sleep(milliseconds);
    }

    // The waits of the test's own thread (not the mixer thread's).
    std::vector<int32_t> testSleeps()
    {
        std::lock_guard<std::mutex> hold(mSleepMutex);
        return mTestSleeps;
    }
    void clearTestSleeps()
    {
        std::lock_guard<std::mutex> hold(mSleepMutex);
        mTestSleeps.clear();
    }

private:
    std::mutex mSleepMutex;
    std::thread::id mTestThread = std::this_thread::get_id();
    std::vector<int32_t> mTestSleeps;
};

} // namespace sound_test
