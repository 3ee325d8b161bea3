/*
 * Declares the two concrete sound systems behind the common interface, one that stays silent and
 * one that does the work. Both override the same rows, so a caller holding a CSfxManager pointer
 * cannot tell them apart except by the answers it gets. Constructing either may change the current
 * pointer: the mixer system takes it, the null system only fills an empty place. The mixer system
 * adds functions outside the interface, which are reached through mixerSfxManager() and not
 * through the current pointer. It also holds the only data members here, the two settings names.
 */
#pragma once
// The library's two systems: the null system, current when no real system
// exists, and the mixer system, which forwards every operation to the
// library's functions. One static object of each exists for the whole run
// (sfx_systems.cpp).
#include <string>

#include "sound/library/sfx_manager.h"

namespace MURO {

// Every operation does nothing and gives 0, false or an empty string.
class CNullSfxManager : public CSfxManager {
public:
    // Registers as a fallback, so another null object made while a system is current has no effect
    // on the pointer.
    CNullSfxManager();
    // Clears the current pointer whichever system it names, so destroying any null object, even a
    // temporary one, leaves the library without a system.
    ~CNullSfxManager() override;
    // Ignores the size and makes this object current; the 0 it returns is the same answer the
    // other numeric operations give.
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
    // Returns 0 without looking at the name, so a null or unknown name makes no difference here.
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
    bool setEndCallback(int32_t handle, SoundEndCallback callback) override;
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
    // Returns false and writes none of the seven outputs, so the caller's variables keep their
    // earlier values.
    bool getSampleInfo(int32_t handle, int32_t* bits, int32_t* frames, int32_t* bytes, int32_t* rate, int32_t* loopMode, int32_t* loopStart, int32_t* loopEnd) override;
    SVoice* lockVoice(int32_t handle) override;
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
    // Opens no file and returns 0. The names are not remembered either; only the mixer system
    // keeps them.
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
    // Writes 0 through each pointer that is not null, so this call needs no check of a result.
    void getPoolStats(int32_t* blocks, int32_t* bytes, int32_t* freeBlocks, int32_t* freeBytes, int32_t* lockedBlocks, int32_t* lockedBytes, int32_t* cachedBlocks, int32_t* cachedBytes) override;
};

// The working system. Beyond the interface it offers defineSample, whose data stays in the
// caller's memory: that memory must remain valid as long as the sample is registered. The length
// is given in mono frames, so 1000 frames of 16 bits take 2000 bytes. Such samples count as locked
// and are never evicted.
class CMixerSfxManager : public CSfxManager {
public:
    // Defaulted, yet not without effect: the base constructor runs with its default argument and
    // makes the new object current, replacing whatever was there. Both settings names start empty.
    CMixerSfxManager() = default;
    // When choosing the size, allow for rounding: pool blocks are rounded up to 16 bytes, so a
    // sample of 1000 bytes takes 1008. However large the pool is, the cache has 64 sample records
    // and 138 pool entries.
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
    // A sample that is not cached has to be read from its WAV file first. Preloading moves that
    // work to a moment when a delay does not matter, but the sample can still be evicted if it is
    // not locked.
    bool preload(const char* name) override;
    // The flag is an int32_t here and a bool in unloadSample; any value other than 0 counts as
    // true in that conversion.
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
    // The callback is stored as a bare address, so its code must stay loaded as long as the voice
    // can still end.
    bool setEndCallback(int32_t handle, SoundEndCallback callback) override;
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
    // For 16-bit data bytes is twice frames, for 8-bit data the two are equal. Dividing bytes by
    // the rate therefore gives a length that is twice too long for 16 bits; use frames: 22050
    // frames at 22050 Hz last one second.
    bool getSampleInfo(int32_t handle, int32_t* bits, int32_t* frames, int32_t* bytes, int32_t* rate, int32_t* loopMode, int32_t* loopStart, int32_t* loopEnd) override;
    // Unlock with the same handle when done, and do not use the pointer after that.
    SVoice* lockVoice(int32_t handle) override;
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
    // Also records both names, so settingsPath and settingsSection tell which settings were used
    // last.
    int32_t loadSettings(const char* fileName, const char* section) override;
    // Replaces the recorded names as well, so saving to a second file changes what the two
    // accessors return.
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
    // Writes into the caller's buffer and returns that same pointer; there is nothing to free. A
    // buffer on the stack must outlive the use of the result.
    char* getDeviceName(char* out, int32_t index) override;
    bool selectDeviceByName(const char* name) override;
    bool selectDevice(int32_t index) override;
    int32_t getCurrentDeviceIndex() override;
    char* getCurrentDeviceName(char* out) override;
    // Eight integers in a row, from-address first, then to-address. A swapped pair compiles
    // without a warning, so check the order at each call.
    bool startRedBook(int32_t fromTrack, int32_t fromMinute, int32_t fromSecond, int32_t fromFrame, int32_t toTrack, int32_t toMinute, int32_t toSecond, int32_t toFrame) override;
    int32_t getRedBookPosition(int32_t* track, int32_t* minute, int32_t* second, int32_t* frame) override;
    bool stopRedBook() override;
    int32_t getRedBookTrack() override;
    int32_t getRedBookTrackCount() override;
    int32_t getRedBookTrackType(int32_t track) override;
    // The counts are separate integers here, while the cache's own getPoolStats returns them as
    // one SPoolStats. A new field there needs a new parameter here and in the interface.
    void getPoolStats(int32_t* blocks, int32_t* bytes, int32_t* freeBlocks, int32_t* freeBytes, int32_t* lockedBlocks, int32_t* lockedBytes, int32_t* cachedBlocks, int32_t* cachedBytes) override;

    // Rows the mixer system alone has: caller-owned samples and capture.
    bool defineSample(const char* name, int32_t bits, void* data, int32_t frames, int32_t rate);
    // This and the other capture functions are not virtual and the null system lacks them, so code
    // that records needs the mixer object itself.
    bool isCaptureOpen();
    bool openCapture();
    bool closeCapture();
    bool setCaptureFormat(int32_t bufferFrames, int32_t rate, int32_t bits, int32_t channels);
    // The data comes as two spans, each a pointer with its own length, so a caller has to handle
    // both and take them in order.
    bool readCapture(void** data1, int32_t* length1, void** data2, int32_t* length2);
    bool releaseCapture();

    // The names loadSettings and saveSettings were given last.
    const std::string& settingsSection() const { return mSettingsSection; }
    // Returns a reference to the member, not a copy: a later load or save changes the text behind
    // it. Copy the string to keep the old name.
    const std::string& settingsPath() const { return mSettingsPath; }

private:
    // Strings of its own, so the caller's character buffers may go away after the call that passed
    // them.
    std::string mSettingsSection;
    std::string mSettingsPath;
};

// The two static systems, null first.
CNullSfxManager& nullSfxManager();
// The way to the functions outside the interface; it returns the same object whether or not that
// object is current.
CMixerSfxManager& mixerSfxManager();

} // namespace MURO
