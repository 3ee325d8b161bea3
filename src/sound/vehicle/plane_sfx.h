#pragma once
// CPlaneSfx: the sounds of an airplane's airframe and cockpit on top of a
// vehicle's: flap and gear motors, gear and stall horns, wind, marker tones,
// the gyros, the emergency locator tone and the spoken identifiers of the
// navaids. Only the engine classes built on it are made; an object that is
// not an airplane cannot carry it.
#include "foundation/objects/event_message.h"
#include "sound/vehicle/vehicle_sfx.h"

class CDependent;
class CEmergencyLocator;
class CFlapControl;

class CPlaneSfx : public CVehicleSfx {
public:
    static constexpr int32_t kMaxFlapSounds = 8;

    // The voices of the class, in order.
    enum EVoice : int32_t {
        kFlapVoice,
        kWindVoice,
        kStallVoice,
        kMarkerVoice,
        kGearHornVoice,
        kGearMotorVoice,
        kGyroVoice,
        kLocatorVoice,
        kVoiceCount
    };

    // Throws when the vehicle is not an airplane.
    explicit CPlaneSfx(CVehicle& vehicle);
    ~CPlaneSfx() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    int32_t PlayEventAt(STag tag, const SPosition& position, int32_t argument) override;
    void StopEvent(STag tag) override;
    void StopAll() override;
    void SetViewpoint(uint32_t cameraTag) override;
    // Also finds the airplane's systems the sounds follow.
    void Initialize(uint32_t cameraTag) override;
    void Preload() override;
    void AddSoundFiles(StringList& files) override;
    void OnSoundFinished(int32_t handle, STag event) override;
    void HandlePendingEvent(STag event) override;
    void Update() override;
    // The engine classes' part of the frame; nothing here.
    virtual void UpdateEngines() { }

    // The word file that speaks a character of an identifier (upper or lower
    // case); empty for a character without a word.
    static const char* IdentWord(char c);
    // Speaks an identifier word by word, half a second between words; the
    // identifier is cut to 8 characters.
    void SpeakIdent(const char* ident) const;
    static constexpr int32_t kIdentCapacity = 8;
    // The periods of the identifiers of NAV 1, NAV 2 and the ADF (1/65536 s).
    static constexpr int32_t kIdentPeriods[3] = {0xA0000, 0x80000, 0x50000};

    int32_t GetFlapCount() const { return mFlapCount; }
    const VRKStr& GetFlapUpName(int32_t view, int32_t index) const { return mFlapUp[view][index]; }
    const VRKStr& GetFlapDownName(int32_t view, int32_t index) const { return mFlapDown[view][index]; }
    const SNamePair& GetWind() const { return mWind; }
    const SNamePair& GetStall() const { return mStall; }
    const VRKStr& GetMarker(int32_t index) const { return mMarker[index]; }
    const SNamePair& GetGearHorn() const { return mGearHorn; }
    const SNamePair& GetGyro() const { return mGyro; }
    const SNamePair& GetGearUp() const { return mGearUp; }
    const SNamePair& GetGearDown() const { return mGearDown; }
    const VRKStr& GetLocatorTone() const { return mLocatorTone; }
    const EventMessage& GetGyroRequest() const { return mGyroRequest; }
    const EventMessage& GetFlapRequest() const { return mFlapRequest; }
    int32_t GetVoice(EVoice voice) const { return mVoices[voice]; }
    CDependent* GetGyroPower() const { return mGyroPower; }
    CFlapControl* GetFlapControl() const { return mFlapControl; }
    CEmergencyLocator* GetLocator() const { return mLocator; }

protected:
    // Reads a flap item: the count and its pairs, into one or both tables;
    // ReadTag's answer for the item.
    int ReadFlaps(CStream& stream, STag tag, bool up, bool down);
    template <class Function>
    void ForEachPlaneName(Function&& function) const;
    // The wind: started above 20 ft/s, stopped at or below, and its levels
    // following the speed.
    void UpdateWind();
    // The subsystem that answers a data request: the file's request when one
    // was read (its own target, else the default), otherwise a switch
    // request to the default target; null when none answers.
    CEventHandler* FindSystem(const EventMessage& fileRequest, bool read, uint32_t defaultTarget);
    // The gyros spin up when their power comes on and run while it stays.
    void UpdateGyros();
    // A flap move of whole notches plays the entry of its size.
    void UpdateFlaps();
    // The marker tones of the lamps the audio panel lights.
    void UpdateMarkers();
    // The gear horn while the gear warning sounds.
    void UpdateGearHorn();
    // The locator's tone, heard on a selected COM tuned to the distress
    // frequency.
    void UpdateLocator();
    bool HearsDistressOn(void* com, int32_t comSwitch) const;
    // The stall horn, as loud as the stall is near.
    void UpdateStallHorn();
    // Each navigation receiver's station says its identifier now and then.
    void UpdateIdents();
    bool IsRadioSwitchOn(int32_t which) const;
    // A voice follows the vehicle.
    void FollowVehicle(int32_t voice) const;
    // The wind's volume and pitch for the vehicle's speed, gear and flaps.
    void SetWindLevels(int32_t voice) const;

    CDependent* mGyroPower = nullptr;
    int32_t mGyroPoweredBefore = 0;
    int32_t mFlapCount = 0;
    VRKStr mFlapUp[2][kMaxFlapSounds];
    VRKStr mFlapDown[2][kMaxFlapSounds];
    SNamePair mWind;
    SNamePair mStall;
    // Outer, middle, inner.
    VRKStr mMarker[3];
    SNamePair mGearHorn;
    // The spin-up sound, then the running loop.
    SNamePair mGyro;
    SNamePair mGearUp;
    SNamePair mGearDown;
    VRKStr mLocatorTone;
    int32_t mVoices[kVoiceCount] = {};
    // NAV 1, NAV 2, ADF; 1/65536 s.
    int32_t mIdentTimers[3] = {};
    CEmergencyLocator* mLocator = nullptr;
    // The radios, as the vehicle's radio entry hands them out; null when the
    // airplane has none.
    void* mAudioPanel = nullptr;
    void* mNav[2] = {};
    void* mCom[2] = {};
    void* mAdf = nullptr;
    CFlapControl* mFlapControl = nullptr;
    EventMessage mGyroRequest;
    EventMessage mFlapRequest;
    bool mGyroRequestRead = false;
    bool mFlapRequestRead = false;
    double mFlapPositionBefore = 0.0;
    double mFlapNotchBefore = 0.0;
};
