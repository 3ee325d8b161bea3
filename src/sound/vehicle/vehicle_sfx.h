#pragma once
// CVehicleSfx: the sound of one vehicle. It reads the names of its sound
// files from the sound data file the vehicle names ('sfxd'), and once a frame
// turns the vehicle's state into sound: touchdown, crash and splash, the
// rolling noise of the wheels and the waves under a floating vehicle. Plain
// vehicles get this class; airplanes get the engine classes built on it.
//
// Every name pair holds the interior name (element 0) and the exterior name
// (element 1); the name played is element [view].
#include <atomic>
#include <cstdint>

#include "foundation/objects/event_message.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

class CAirplane;
class CVehicle;
class StringList;
struct SPosition;

// What the radios tell the vehicle's sound, filled by the avionics; unset,
// no transmission is heard, no switch is on and no station is tuned. The
// radios themselves are those the vehicle's radio entry finds.
struct SVehicleRadioSoundHooks {
    // The audio panel's switches and lamps the cockpit sounds follow.
    enum ESwitch : int32_t {
        kNav1Audio,
        kNav2Audio,
        kCom1Audio,
        kCom2Audio,
        // Either of the two selectors.
        kAdfAudio,
        kMarkerAudio,
        kOuterLamp,
        kMiddleLamp,
        kInnerLamp,
    };
    // Whether any radio of the vehicle plays a received transmission.
    bool (*isTransmissionPlaying)(CVehicle& vehicle) = nullptr;
    bool (*isSwitchOn)(void* audioPanel, int32_t which) = nullptr;
    float (*markerVolume)(void* audioPanel) = nullptr;
    // The frequency a radio is tuned to (MHz).
    double (*activeFrequency)(void* radio) = nullptr;
    // The identifier of the navaid a radio receives; false when it
    // receives none.
    bool (*stationIdent)(void* radio, VRKStr& ident) = nullptr;
};
extern SVehicleRadioSoundHooks gVehicleRadioSoundHooks;

class CVehicleSfx : public CStreamableObject, public CEventHandler {
public:
    static constexpr int32_t kMaxTouchSounds = 3;
    // The ground type of water.
    static constexpr int32_t kWaterSurface = 8;

    struct SNamePair {
        VRKStr name[2];
        bool operator==(const SNamePair& other) const;
    };

    explicit CVehicleSfx(CVehicle& vehicle);
    ~CVehicleSfx() override;
    CVehicleSfx(const CVehicleSfx&) = delete;
    CVehicleSfx& operator=(const CVehicleSfx&) = delete;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // Plays an event's sound at a place; the voice's handle, 0 for an event
    // this object has no sound for.
    virtual int32_t PlayEventAt(STag tag, const SPosition& position, int32_t argument);
    int32_t PlayEvent(STag tag, int32_t argument);
    virtual void StopEvent(STag tag);
    virtual void StopAll();
    virtual void Resume();
    virtual void SetViewpoint(uint32_t cameraTag);
    virtual void Update();
    virtual void Initialize(uint32_t cameraTag);
    virtual void Preload();
    virtual void AddSoundFiles(StringList& files);
    // A voice armed with this object's callback ended by itself.
    virtual void OnSoundFinished(int32_t handle, STag event);
    virtual void HandlePendingEvent(STag event);

    // Arms a voice: when it ends by itself, OnSoundFinished hears the event
    // (on the mixer's thread).
    void ArmEndOfVoice(int32_t handle, STag event) const;
    // The callback of armed voices: tag 1 is the id of the sound object,
    // tag 2 the event. An object gone meanwhile hears nothing.
    static void SoundEnded(int32_t handle, int32_t objectId, int32_t event);
    // The run-wide id of the object (a voice's tag holds 32 bits, not a
    // pointer).
    int32_t GetSoundId() const { return mSoundId; }

    // The touchdown sound for a uniform random value 0..32767; null when the
    // file names none.
    const VRKStr* TouchdownName(int r) const;

    CVehicle& GetVehicle() const { return mVehicle; }
    CAirplane* GetAirplane() const { return mAirplane; }
    int32_t GetView() const { return mView; }
    int32_t GetVolumeDivisor() const { return mVolumeDivisor; }
    bool IsPreloading() const { return (mFlags & kPreloadFlag) != 0; }
    STag GetPendingEvent() const { return STag(mPendingEvent.load()); }
    int32_t GetTouchCount() const { return mTouchCount; }
    const VRKStr& GetTouchName(int32_t view, int32_t index) const { return mTouch[view][index]; }
    const SNamePair& GetEngineStart() const { return mEngineStart; }
    const SNamePair& GetEngineStop() const { return mEngineStop; }
    const SNamePair& GetEngineStartIdle() const { return mEngineStartIdle; }
    const SNamePair& GetEngineIdleStop() const { return mEngineIdleStop; }
    const SNamePair& GetRolling() const { return mRolling; }
    const SNamePair& GetBrake() const { return mBrake; }
    float GetPitchLow() const { return mPitchLow; }
    float GetPitchHigh() const { return mPitchHigh; }
    int32_t GetRollingVoice() const { return mRollingVoice; }
    int32_t GetWavesVoice() const { return mWavesVoice; }
    int32_t GetRainVoice() const { return mRainVoice; }

protected:
    static constexpr uint32_t kPreloadFlag = 1;
    static constexpr uint32_t kNoEvent = 'NONE';

    // Calls the function for every non-empty name of the object.
    template <class Function>
    void ForEachName(Function&& function) const;
    bool IsUserVehicle() const;
    // The sound played when the vehicle first touches the surface.
    STag FirstContactEvent() const;
    // The rolling noise on land, the waves on water (the user's vehicle on
    // the surface).
    void UpdateSurface();
    // The rain on the airframe (the user's vehicle).
    void UpdateRain();
    // The voice goes where the vehicle is, at its speed.
    void PlaceVoice(int32_t voice) const;

    void SetPendingEvent(STag event) { mPendingEvent.store(event.getCode()); }

    CVehicle& mVehicle;
    int32_t mSoundId = 0;
    CAirplane* mAirplane = nullptr;
    CStreamableObject* mEngineManager = nullptr;
    int32_t mView = 0;
    int32_t mContactState = 0;
    int32_t mRollingVoice = 0;
    int32_t mWavesVoice = 0;
    int32_t mRainVoice = 0;
    uint32_t mFlags = 0;
    int32_t mVolumeDivisor = 1;
    SNamePair mEngineStart;
    SNamePair mEngineStop;
    SNamePair mEngineStartIdle;
    SNamePair mEngineIdleStop;
    SNamePair mRolling;
    int32_t mTouchCount = 0;
    VRKStr mTouch[2][kMaxTouchSounds];
    SNamePair mBrake;
    float mPitchLow = 1.0f;
    float mPitchHigh = 2.0f;
    // Set from the mixer thread when an armed voice ends.
    std::atomic<uint32_t> mPendingEvent{kNoEvent};
};
