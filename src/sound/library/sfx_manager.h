/*
 * Gives sound code one abstract class to call and a global pointer to the object that answers.
 * Systems register themselves: the protected constructor sets the pointer according to its
 * Registration argument, and the destructor clears it if it still names the object being
 * destroyed. A call goes from gCurrentSfxManager through the virtual table to whichever system is
 * there at that moment, so code should read the pointer when it calls and not keep an old copy.
 * Voices are reached by the handle a play call returned, never by owning an object.
 */
#pragma once
// The engine's one sound interface. Every caller plays named sounds as voices
// addressed by 32-bit handles and places them relative to a listener; the
// library keeps one current system behind it (gCurrentSfxManager): the null
// system, which does nothing, or the mixer system, which forwards to the
// library's functions.
//
// Operations keep their fixed order (the rows of the interface table); a name
// ending in Double takes double-precision coordinates and does nothing in
// both library systems.
#include <cstdint>

namespace MURO {

// Only pointers to a voice pass through this header, so a forward declaration is enough. Code that
// reads the fields of a locked voice needs the full type.
struct SVoice;

// Called when a voice ends by itself: (0, tag 1, tag 2).
using SoundEndCallback = void (*)(int32_t handle, int32_t tag1, int32_t tag2);

// Rows 1 to 96 are pure virtual, so a system must override them all before an object of it can
// exist. A new operation therefore has to be added to the null and the mixer system together.
class CSfxManager {
public:
    // Virtual, so deleting through a base pointer also runs the derived destructor. By the time
    // this body runs the derived part is already gone.
    virtual ~CSfxManager();                                                        // 0
    // The current system can change across this call: the null system makes itself current in both
    // init and shutdown. Read gCurrentSfxManager again afterwards.
    virtual int32_t init(int32_t poolBytes) = 0;                                   // 1
    virtual void shutdown() = 0;                                                   // 2
    virtual void playMusic(const char* name, int32_t track, int32_t play) = 0;     // 3
    virtual void stopMusic() = 0;                                                  // 4
    virtual void fadeMusic(float seconds, float target) = 0;                       // 5
    virtual bool isPlaying(int32_t handle) = 0;                                    // 6
    virtual void stopAllEffects() = 0;                                             // 7
    virtual bool stop(int32_t handle) = 0;                                         // 8
    virtual int32_t stopByTags(int32_t tag1, int32_t tag2) = 0;                    // 9
    virtual int32_t stopByTag1(int32_t value, int32_t mask) = 0;                   // 10
    virtual int32_t stopByTag2(int32_t value, int32_t mask) = 0;                   // 11
    // Even a row without effect holds its number: removing this one would make playAt 12 instead
    // of 13 and shift every row after it.
    virtual int32_t playAtDouble(const char* name, double x, double y, double z) = 0; // 12
    virtual int32_t playAt(const char* name, float x, float y, float z) = 0;       // 13
    virtual int32_t play(const char* name) = 0;                                    // 14
    // False does not prove that the file is missing, since the null system gives false for every
    // name.
    virtual bool preload(const char* name) = 0;                                    // 15
    // The cache's unloadSample refuses while a voice still uses the sample, so false can mean
    // "still in use" when stop is 0.
    virtual bool unload(const char* name, int32_t stop) = 0;                       // 16
    virtual void stopEverything() = 0;                                             // 17
    virtual bool setPlayFrame(int32_t handle, uint32_t frame) = 0;                 // 18
    virtual void setPositionDouble(int32_t handle, double x, double y, double z) = 0; // 19
    virtual bool setPosition(int32_t handle, float x, float y, float z) = 0;       // 20
    virtual void setDirectionDouble(int32_t handle, double x, double y, double z) = 0; // 21
    virtual bool setDirection(int32_t handle, float x, float y, float z) = 0;      // 22
    virtual void setVelocityDouble(int32_t handle, double x, double y, double z) = 0; // 23
    virtual bool setVelocity(int32_t handle, float x, float y, float z) = 0;       // 24
    virtual void setEffectsVolume(float volume) = 0;                               // 25
    virtual bool setVolume(int32_t handle, float volume) = 0;                      // 26
    virtual void setVolumeByTag1(int32_t value, float volume) = 0;                 // 27
    virtual void setVolumeByTag2(int32_t value, float volume) = 0;                 // 28
    virtual bool setPitch(int32_t handle, float pitch, float seconds) = 0;         // 29
    virtual bool setPitchOverFrame(int32_t handle, float pitch) = 0;               // 30
    virtual void setRolloffDouble(int32_t handle, double factor) = 0;              // 31
    virtual bool setRolloff(int32_t handle, float factor) = 0;                     // 32
    virtual bool setDuck(int32_t handle, float factor) = 0;                        // 33
    // The callback is a plain function pointer and cannot carry an object. As it receives 0 for
    // the handle, the two tags are all it has to tell one sound from another, so set them before
    // the voice can end.
    virtual bool setEndCallback(int32_t handle, SoundEndCallback callback) = 0;    // 34
    virtual bool setStartDelay(int32_t handle, float seconds) = 0;                 // 35
    virtual float getDuration(int32_t handle) = 0;                                 // 36
    virtual float getPlayTime(int32_t handle) = 0;                                 // 37
    virtual int32_t getPlayFrame(int32_t handle) = 0;                              // 38
    virtual bool setTags(int32_t handle, int32_t tag1, int32_t tag2) = 0;          // 39
    virtual bool setTag1(int32_t handle, int32_t tag1) = 0;                        // 40
    virtual bool setTag2(int32_t handle, int32_t tag2) = 0;                        // 41
    // Test the result before reading the tags: the null system returns false and writes neither of
    // them.
    virtual bool getTags(int32_t handle, int32_t* tag1, int32_t* tag2) = 0;        // 42
    virtual bool setFlags(int32_t handle, int32_t bits) = 0;                       // 43
    virtual bool clearFlags(int32_t handle, int32_t bits) = 0;                     // 44
    // Reports a single loop, although SSample has room for 20. Loop bounds in SSample are
    // inclusive, so a loop from 100 to 199 is 100 frames long, not 99.
    virtual bool getSampleInfo(int32_t handle, int32_t* bits, int32_t* frames, int32_t* bytes, int32_t* rate,
        int32_t* loopMode, int32_t* loopStart, int32_t* loopEnd) = 0;              // 45
    // The result can be null, as it is in the null system, so check it before use.
    virtual SVoice* lockVoice(int32_t handle) = 0;                                 // 46
    // Takes the handle, not the pointer lockVoice gave, so the caller has to keep the handle until
    // it unlocks.
    virtual void unlockVoice(int32_t handle) = 0;                                  // 47
    virtual void stopAll() = 0;                                                    // 48
    virtual void pause() = 0;                                                      // 49
    virtual void resume() = 0;                                                     // 50
    virtual void setMute(int32_t on) = 0;                                          // 51
    virtual bool isMuted() = 0;                                                    // 52
    virtual bool isDeviceAvailable() = 0;                                          // 53
    // Pair each call with unlock on every way out, early returns included; the interface has no
    // guard object that would do it.
    virtual void lock() = 0;                                                       // 54
    virtual void unlock() = 0;                                                     // 55
    virtual void setListenerPositionDouble(double x, double y, double z) = 0;      // 56
    virtual void setListenerPosition(float x, float y, float z) = 0;               // 57
    virtual void setListenerOrientationDouble(double a1, double a2, double a3) = 0; // 58
    virtual void setListenerOrientation(float a1, float a2, float a3) = 0;         // 59
    virtual void setListenerVelocityDouble(double x, double y, double z) = 0;      // 60
    virtual void setListenerVelocity(float x, float y, float z) = 0;               // 61
    virtual void setMaxDistanceDouble(double distance) = 0;                        // 62
    virtual void setMaxDistance(float distance) = 0;                               // 63
    virtual int32_t loadSettings(const char* fileName, const char* section) = 0;   // 64
    virtual void saveSettings(const char* fileName, const char* section) = 0;      // 65
    virtual void configure() = 0;                                                  // 66
    virtual void setMusicVolume(float volume) = 0;                                 // 67
    virtual float getMusicVolume() = 0;                                            // 68
    virtual float getEffectsVolume() = 0;                                          // 69
    virtual void setModMusicEnabled(int32_t on) = 0;                               // 70
    virtual bool isModMusicEnabled() = 0;                                          // 71
    virtual void enableAllCategories(int32_t on) = 0;                              // 72
    virtual bool anyCategoryEnabled() = 0;                                         // 73
    virtual void enableCategory(int32_t index, int32_t on) = 0;                    // 74
    virtual bool isCategoryEnabled(int32_t index) = 0;                             // 75
    virtual void setRedBookEnabled(int32_t on) = 0;                                // 76
    virtual bool isRedBookEnabled() = 0;                                           // 77
    virtual bool setSpeakerConfig(int32_t code) = 0;                               // 78
    virtual int32_t getSpeakerConfig() = 0;                                        // 79
    virtual bool setOutputRate(int32_t code) = 0;                                  // 80
    virtual int32_t getOutputRate() = 0;                                           // 81
    virtual bool setOutputBits(int32_t code) = 0;                                  // 82
    virtual bool getOutputBits() = 0;                                              // 83
    virtual int32_t getDeviceCount() = 0;                                          // 84
    // The name (at most 255 characters) into out, which holds 256; out.
    virtual char* getDeviceName(char* out, int32_t index) = 0;                     // 85
    virtual bool selectDeviceByName(const char* name) = 0;                         // 86
    virtual bool selectDevice(int32_t index) = 0;                                  // 87
    virtual int32_t getCurrentDeviceIndex() = 0;                                   // 88
    // Receives no buffer size either, so give it the same 256 characters as getDeviceName.
    virtual char* getCurrentDeviceName(char* out) = 0;                             // 89
    // Both ends are given as track, minute, second and frame. CD audio has 75 frames to the
    // second, so second 2, frame 37 lies about 2.49 seconds into its minute.
    virtual bool startRedBook(int32_t fromTrack, int32_t fromMinute, int32_t fromSecond, int32_t fromFrame,
        int32_t toTrack, int32_t toMinute, int32_t toSecond, int32_t toFrame) = 0; // 90
    virtual int32_t getRedBookPosition(int32_t* track, int32_t* minute, int32_t* second, int32_t* frame) = 0; // 91
    virtual bool stopRedBook() = 0;                                                // 92
    virtual int32_t getRedBookTrack() = 0;                                         // 93
    virtual int32_t getRedBookTrackCount() = 0;                                    // 94
    virtual int32_t getRedBookTrackType(int32_t track) = 0;                        // 95
    // The eight outputs come in the order of the fields of SPoolStats. They all have the same
    // type, so the compiler does not notice two that are swapped.
    virtual void getPoolStats(int32_t* blocks, int32_t* bytes, int32_t* freeBlocks, int32_t* freeBytes,
        int32_t* lockedBlocks, int32_t* lockedBytes, int32_t* cachedBlocks, int32_t* cachedBytes) = 0; // 96

protected:
    // How a new system registers itself as the current one.
    enum class Registration {
        // The default, which replaces whatever was current without telling it.
        current,   // it becomes current
        // With a null pointer the new system takes the place; with the mixer system already there,
        // the pointer stays as it is.
        fallback,  // it becomes current only when none is (the null system)
        // A forwarding manager must use this: if it became current, it would forward to itself.
        none,      // it stays out of it (the engine's manager, which forwards to it)
    };
    // A derived class that names no registration becomes current just by being constructed. Pass
    // fallback or none for a second system that must not take over.
    explicit CSfxManager(Registration registration = Registration::current);
    // Registration goes by address, so a copy would be a second system that the pointer does not
    // know. Copy and assignment are deleted to rule that out.
    CSfxManager(const CSfxManager&) = delete;
    CSfxManager& operator=(const CSfxManager&) = delete;
};

// The library's current system; null only after the null system is gone.
extern CSfxManager* gCurrentSfxManager;

} // namespace MURO
