#pragma once
// The engine's sound manager, the object gSfxManager designates from program
// start. It forwards the library's operations to the current system and adds
// what engine callers need: sounds opened for an owner (openSound,
// openSoundAt), and geodetic places.
//
// Engine callers give geodetic positions in the order (longitude, latitude,
// altitude), arc-seconds and feet; the library works in feet around a
// listener it keeps at its origin. The manager keeps the listener's position
// and every placed voice's, and gives the library each voice's vector from
// the listener (x east, y up, z north) whenever either moves.
#include <cstdint>
#include <map>

#include "foundation/geodesy/position.h"
#include "sound/library/sfx_manager.h"

class CEngineSfxManager : public MURO::CSfxManager {
public:
    CEngineSfxManager();

    // A voice of an owner at the listener; its handle, 0 when none started.
    int32_t openSound(const char* name, const void* owner, int32_t mode, int32_t argument);
    // A voice of an owner at a geodetic place (longitude, latitude, altitude).
    int32_t openSoundAt(const char* name, double x, double y, double z, const void* owner, int32_t mode,
        int32_t argument);
    // Stops the voices an owner opened (an owner does so when it goes).
    int32_t stopOwnerSounds(const void* owner);

    // What the manager keeps of a live voice it opened.
    struct SOpenedSound {
        const void* owner = nullptr;
        int32_t mode = 0;
        int32_t argument = 0;
        bool placed = false;
        SPosition where;
    };
    // The record of a handle, null when the manager keeps none.
    const SOpenedSound* openedSound(int32_t handle) const;
    const SPosition& listenerPosition() const { return mListener; }
    // Forgets every record and the listener, and turns every sound category
    // on again (tests).
    void reset();

    // The sound categories, each with a switch of its own; all on at start.
    enum ESoundCategory : int32_t {
        kEngineSound,
        kAirframeSound,
        kCockpitSound,
        kEnvironmentSound,
        kRadioSound,
        kSoundCategoryCount
    };
    void SetSoundCategory(ESoundCategory category, bool on) { mCategories[category] = on ? 1 : 0; }
    // With raw set, the switch alone; otherwise the switch, while the
    // microphone is closed and the situation simulates. Cockpit and
    // environment sounds are heard whether or not the situation runs.
    bool IsEngineSoundOn(int32_t raw) const { return IsSoundOn(kEngineSound, raw, true); }
    bool IsAirframeSoundOn(int32_t raw) const { return IsSoundOn(kAirframeSound, raw, true); }
    bool IsCockpitSoundOn(int32_t raw) const { return IsSoundOn(kCockpitSound, raw, false); }
    bool IsEnvironmentSoundOn(int32_t raw) const { return IsSoundOn(kEnvironmentSound, raw, false); }
    bool IsRadioSoundOn(int32_t raw) const { return IsSoundOn(kRadioSound, raw, true); }

    int32_t init(int32_t poolBytes) override;
    void shutdown() override;
    void playMusic(const char* name, int32_t track, int32_t play) override;
    void stopMusic() override;
    void fadeMusic(float seconds, float target) override;
    bool isPlaying(int32_t handle) override;
    void stopAllEffects() override;
    bool stop(int32_t handle) override;
    int32_t stopByTags(int32_t tag1, int32_t tag2) override;
    int32_t stopByTag1(int32_t value, int32_t mask) override;
    int32_t stopByTag2(int32_t value, int32_t mask) override;
    int32_t playAtDouble(const char* name, double x, double y, double z) override;
    int32_t playAt(const char* name, float x, float y, float z) override;
    int32_t play(const char* name) override;
    bool preload(const char* name) override;
    bool unload(const char* name, int32_t stop) override;
    void stopEverything() override;
    bool setPlayFrame(int32_t handle, uint32_t frame) override;
    void setPositionDouble(int32_t handle, double x, double y, double z) override;
    bool setPosition(int32_t handle, float x, float y, float z) override;
    void setDirectionDouble(int32_t handle, double x, double y, double z) override;
    bool setDirection(int32_t handle, float x, float y, float z) override;
    void setVelocityDouble(int32_t handle, double x, double y, double z) override;
    bool setVelocity(int32_t handle, float x, float y, float z) override;
    void setEffectsVolume(float volume) override;
    bool setVolume(int32_t handle, float volume) override;
    void setVolumeByTag1(int32_t value, float volume) override;
    void setVolumeByTag2(int32_t value, float volume) override;
    bool setPitch(int32_t handle, float pitch, float seconds) override;
    bool setPitchOverFrame(int32_t handle, float pitch) override;
    void setRolloffDouble(int32_t handle, double factor) override;
    bool setRolloff(int32_t handle, float factor) override;
    bool setDuck(int32_t handle, float factor) override;
    bool setEndCallback(int32_t handle, MURO::SoundEndCallback callback) override;
    bool setStartDelay(int32_t handle, float seconds) override;
    float getDuration(int32_t handle) override;
    float getPlayTime(int32_t handle) override;
    int32_t getPlayFrame(int32_t handle) override;
    bool setTags(int32_t handle, int32_t tag1, int32_t tag2) override;
    bool setTag1(int32_t handle, int32_t tag1) override;
    bool setTag2(int32_t handle, int32_t tag2) override;
    bool getTags(int32_t handle, int32_t* tag1, int32_t* tag2) override;
    bool setFlags(int32_t handle, int32_t bits) override;
    bool clearFlags(int32_t handle, int32_t bits) override;
    bool getSampleInfo(int32_t handle, int32_t* bits, int32_t* frames, int32_t* bytes, int32_t* rate, int32_t* loopMode, int32_t* loopStart, int32_t* loopEnd) override;
    MURO::SVoice* lockVoice(int32_t handle) override;
    void unlockVoice(int32_t handle) override;
    void stopAll() override;
    void pause() override;
    void resume() override;
    void setMute(int32_t on) override;
    bool isMuted() override;
    bool isDeviceAvailable() override;
    void lock() override;
    void unlock() override;
    void setListenerPositionDouble(double x, double y, double z) override;
    void setListenerPosition(float x, float y, float z) override;
    void setListenerOrientationDouble(double a1, double a2, double a3) override;
    void setListenerOrientation(float a1, float a2, float a3) override;
    void setListenerVelocityDouble(double x, double y, double z) override;
    void setListenerVelocity(float x, float y, float z) override;
    void setMaxDistanceDouble(double distance) override;
    void setMaxDistance(float distance) override;
    int32_t loadSettings(const char* fileName, const char* section) override;
    void saveSettings(const char* fileName, const char* section) override;
    void configure() override;
    void setMusicVolume(float volume) override;
    float getMusicVolume() override;
    float getEffectsVolume() override;
    void setModMusicEnabled(int32_t on) override;
    bool isModMusicEnabled() override;
    void enableAllCategories(int32_t on) override;
    bool anyCategoryEnabled() override;
    void enableCategory(int32_t index, int32_t on) override;
    bool isCategoryEnabled(int32_t index) override;
    void setRedBookEnabled(int32_t on) override;
    bool isRedBookEnabled() override;
    bool setSpeakerConfig(int32_t code) override;
    int32_t getSpeakerConfig() override;
    bool setOutputRate(int32_t code) override;
    int32_t getOutputRate() override;
    bool setOutputBits(int32_t code) override;
    bool getOutputBits() override;
    int32_t getDeviceCount() override;
    char* getDeviceName(char* out, int32_t index) override;
    bool selectDeviceByName(const char* name) override;
    bool selectDevice(int32_t index) override;
    int32_t getCurrentDeviceIndex() override;
    char* getCurrentDeviceName(char* out) override;
    bool startRedBook(int32_t fromTrack, int32_t fromMinute, int32_t fromSecond, int32_t fromFrame, int32_t toTrack, int32_t toMinute, int32_t toSecond, int32_t toFrame) override;
    int32_t getRedBookPosition(int32_t* track, int32_t* minute, int32_t* second, int32_t* frame) override;
    bool stopRedBook() override;
    int32_t getRedBookTrack() override;
    int32_t getRedBookTrackCount() override;
    int32_t getRedBookTrackType(int32_t track) override;
    void getPoolStats(int32_t* blocks, int32_t* bytes, int32_t* freeBlocks, int32_t* freeBytes, int32_t* lockedBlocks, int32_t* lockedBytes, int32_t* cachedBlocks, int32_t* cachedBytes) override;
private:
    MURO::CSfxManager* current() const { return MURO::gCurrentSfxManager; }
    bool IsSoundOn(ESoundCategory category, int32_t raw, bool needsSimulation) const;
    void placeVoice(int32_t handle, const SPosition& where);
    // Drops the records of voices that have ended.
    void forgetEnded();

    SPosition mListener;
    std::map<int32_t, SOpenedSound> mOpened;
    int32_t mCategories[kSoundCategoryCount] = {1, 1, 1, 1, 1};
};

// Never null.
extern CEngineSfxManager* const gSfxManager;
