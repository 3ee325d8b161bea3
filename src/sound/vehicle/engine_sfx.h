#pragma once
// The airplane sound classes with engines. Each engine voice follows its
// engine's run state through a small machine that picks one of its recorded
// sounds (start, start-idle loop, idle-stop, stop) and where in the sample
// to begin, so that a start runs on into the idle loop and an engine that
// stops during its start winds down from the point it had reached; while the
// engine runs, the pitch follows its speed and the volume its pitch.
//
// CSingleEnginePlaneSfx ('psen') and CDualEnginePlaneSfx ('pden') play the
// four engine sounds; CDualEngineTurboPropSfx ('pdtp') adds a propeller
// voice per engine and an auxiliary power unit, CDualEngineJetSfx ('pdjt')
// plays its engines on two sounds and adds the auxiliary power unit.
#include "sound/vehicle/plane_sfx.h"

class CEngine;
class CEngineManager;

// The engine run states as the engines report them.
namespace engine_run {
inline constexpr int32_t kOff = 1;
inline constexpr int32_t kRunning = 2;
inline constexpr int32_t kWindingDown = 3;
// The starting states: piston engines crank in 4; turbines report 4 and 5.
inline constexpr int32_t kStarting = 4;
inline constexpr int32_t kStartingLate = 5;
} // namespace engine_run

// The common part of the engine classes: the engine records and the steps
// their machines take.
class CEnginePlaneSfx : public CPlaneSfx {
public:
    // One engine's voice and what it last followed.
    struct SEngineSound {
        CEngine* engine = nullptr;
        int32_t voice = 0;
        int32_t state = engine_run::kOff;
        double pitch = 1.0;
        double volume = 1.0;
        // Seconds left of a pitch ramp.
        double ramp = 0.0;
    };

    using CPlaneSfx::CPlaneSfx;

    // The pitch for a sound ratio (1 at the bottom of the engine's range, 2
    // at the top) within the 'bend' range; 0 where it would fall below 0.
    double PitchFor(double ratio) const;
    // The volume for a pitch, in the present view.
    double VolumeFor(double pitch) const;
    // The place of an engine: the vehicle's offset by the engine's location.
    SPosition EnginePosition(CEngine& engine) const;

protected:
    enum EStart { kFromBeginning, kAtLoopStart, kAtFrame };
    enum EPitch { kPitchUnchanged, kPitchRamp, kPitchFollow };

    // The machines' steps: the voice replaced by the sound, begun where
    // asked, its pitch ramped or followed and its volume set.
    void Replace(SEngineSound& record, const VRKStr& name, EStart start, int32_t frame, EPitch pitch,
        bool volume, bool placed);
    // The play frame of a voice, 0 when it is not playing.
    int32_t PlayFrameOf(int32_t voice) const;
    // Loop end minus loop start of the voice's sample (0 without one).
    int32_t LoopLengthOf(int32_t voice) const;
    bool Loops(int32_t voice) const;
    void StopVoice(int32_t& voice) const;
    void ApplyPitch(int32_t voice, double pitch, EPitch how, double& ramp) const;
    // After a machine step that started a voice, an interior voice gets the
    // class's flags.
    void FlagInside(int32_t voice, int32_t before, int32_t flags) const;
    // The start-idle loop begun after the start sound ended by itself.
    void StartIdleLoop(SEngineSound& record);
    // The four-sound machine of piston engines; dual counts state 5 as
    // starting too, plays at the engine and unloads the loop on shutdown.
    void RunFourSoundMachine(SEngineSound& record, STag startEnded, bool dual);
    // The two-sound machine of jet engines and auxiliary power units.
    void RunTwoSoundMachine(SEngineSound& record, const SNamePair& startIdle, const SNamePair& idleStop,
        const VRKStr& unloadOnRestart);
    // The change and restart rules of a record: the machine runs when the
    // engine's state changed or its voice is gone.
    void FollowState(SEngineSound& record, STag event);
    // While the voice plays: the ramp runs out, then the pitch follows;
    // false for a silent pitch, which is left alone.
    bool KeepPitch(int32_t voice, double pitch, double& ramp) const;
    void PlaceAtEngine(const SEngineSound& record) const;
    static double FrameSeconds();
};

class CSingleEnginePlaneSfx : public CEnginePlaneSfx {
public:
    explicit CSingleEnginePlaneSfx(CVehicle& vehicle);
    ~CSingleEnginePlaneSfx() override;

    int32_t PlayEventAt(STag tag, const SPosition& position, int32_t argument) override;
    void StopAll() override;
    void OnSoundFinished(int32_t handle, STag event) override;
    void HandlePendingEvent(STag event) override;
    void UpdateEngines() override;
    virtual void ComputeEngineVolume();

    const SEngineSound& GetEngineSound() const { return mEngine; }

protected:
    SEngineSound mEngine;
};

class CDualEnginePlaneSfx : public CEnginePlaneSfx {
public:
    explicit CDualEnginePlaneSfx(CVehicle& vehicle);
    ~CDualEnginePlaneSfx() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    int32_t PlayEventAt(STag tag, const SPosition& position, int32_t argument) override;
    void StopAll() override;
    void Preload() override;
    void AddSoundFiles(StringList& files) override;
    void OnSoundFinished(int32_t handle, STag event) override;
    void HandlePendingEvent(STag event) override;
    void UpdateEngines() override;
    virtual void ComputeEngineVolumes();
    virtual void ComputeEnginePitches();
    // The machine of engine 0 or 1.
    virtual void RunEngineMachine(int32_t index);

    const SEngineSound& GetEngineSound(int32_t index) const { return mEngines[index]; }
    const SEngineSound& GetApuSound() const { return mApu; }
    const SNamePair& GetApuStartIdle() const { return mApuStartIdle; }
    const SNamePair& GetApuIdleStop() const { return mApuIdleStop; }

protected:
    // The turboprop and jet classes take an auxiliary power unit: the third
    // engine of exactly three.
    void TakeApu();
    void UpdateApu();
    void RunApuMachine();
    // The extra name pairs of the derived classes, each with its tag.
    struct SExtraPair {
        uint32_t tag;
        const char* comment;
        SNamePair* pair;
    };
    virtual int32_t ExtraPairs(SExtraPair* pairs) { (void)pairs; return 0; }

    SEngineSound mEngines[2];
    SEngineSound mApu;
    SNamePair mApuStartIdle;
    SNamePair mApuIdleStop;
};

class CDualEngineTurboPropSfx : public CDualEnginePlaneSfx {
public:
    explicit CDualEngineTurboPropSfx(CVehicle& vehicle);
    ~CDualEngineTurboPropSfx() override;

    int32_t PlayEventAt(STag tag, const SPosition& position, int32_t argument) override;
    void StopAll() override;
    void UpdateEngines() override;
    void ComputeEnginePitches() override;
    void RunEngineMachine(int32_t index) override;
    virtual void ComputePropPitches();

    struct SPropSound {
        int32_t voice = 0;
        int32_t state = engine_run::kOff;
        double pitch = 1.0;
        double ramp = 0.0;
        // 0 to 3 s: the propeller fades in while its engine runs and out
        // while it winds down.
        double fade = 0.0;
    };
    const SPropSound& GetPropSound(int32_t index) const { return mProps[index]; }
    const SNamePair& GetPropStartIdle() const { return mPropStartIdle; }
    const SNamePair& GetPropIdleStop() const { return mPropIdleStop; }

protected:
    int32_t ExtraPairs(SExtraPair* pairs) override;
    void RunPropMachine(int32_t index);
    void UpdateProp(int32_t index);

    SPropSound mProps[2];
    SNamePair mPropStartIdle;
    SNamePair mPropIdleStop;
};

class CDualEngineJetSfx : public CDualEnginePlaneSfx {
public:
    explicit CDualEngineJetSfx(CVehicle& vehicle);
    ~CDualEngineJetSfx() override;

    void UpdateEngines() override;
    void ComputeEnginePitches() override;
    void RunEngineMachine(int32_t index) override;

protected:
    int32_t ExtraPairs(SExtraPair* pairs) override;
};
