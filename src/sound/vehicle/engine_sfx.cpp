/*
 * Keeps the recorded engine, propeller and auxiliary unit sounds in step with the run states of
 * the engines. On each update the state of an engine is compared with the one its record last
 * followed; a change or a lost voice raises an event, and PlayEventAt turns the event's tag into a
 * machine run. The machine picks the next sound and its start frame from the old and the new state
 * and opens it through Replace. The records carry voice, pitch, volume and ramp from one update to
 * the next. The dual engine update computes pitches, then volumes, then runs the machines, because
 * Replace starts a new voice with the record's values.
 */
#include "sound/vehicle/engine_sfx.h"

#include <algorithm>
#include <cmath>

#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "foundation/time/frame_time.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/vehicle/sfx_items.h"

using namespace vehicle_sound;
using namespace engine_run;

namespace {

// Engine voices open in this mode.
constexpr int32_t kEngineMode = 1;
// A pitch ramp lasts two seconds.
constexpr float kRampSeconds = 2.0f;
// Engine voices other than the single engine's stay panned inside: no
// distance attenuation and no Doppler.
constexpr int32_t kPannedFlags = 0x14;
// The propeller fades in and out over three seconds.
constexpr double kPropFade = 3.0;

// State 5 counts as starting for the dual machine; for the single engine it matches no step, so
// the voice stays as it was.
bool isStarting(int32_t state, bool dual) { return state == kStarting || (dual && state == kStartingLate); }
bool isStopped(int32_t state) { return state == kOff || state == kWindingDown; }

// Null for a null manager or one of another type. The constructors then leave the engine pointers
// null, and the machines and updates return early on such a record.
CEngineManager* engineManagerOf(CStreamableObject* manager) { return dynamic_cast<CEngineManager*>(manager); }

} // namespace

// ---------------------------------------------------------------- common

double CEnginePlaneSfx::PitchFor(double ratio) const
{
    // Linear from the low pitch at ratio 1 to the high pitch at ratio 2: with a range of 0.8 to
    // 1.2, ratio 1.5 gives 1.0. A ratio above 2 goes past the high pitch; a caller that wants a
    // ceiling applies it itself.
    const double pitch = mPitchLow + (static_cast<double>(mPitchHigh) - mPitchLow) * (ratio - 1.0);
    // A 'bend' range below 0, or one that is no number, plays no pitch the
    // mixer cannot take: the engine is then silent-pitched.
    return std::isfinite(pitch) && pitch > 0.0 ? pitch : 0.0;
}

double CEnginePlaneSfx::VolumeFor(double pitch) const
{
    // A silent pitch has no place in the range, so it gets a fixed volume, the same in each view.
    if (pitch <= 0.0) return 0.6;
    const double span = static_cast<double>(mPitchHigh) - mPitchLow;
    const double d = pitch - mPitchLow;
    // A narrow range spreads the volume over it; a wide one reaches full
    // volume one unit above the bottom. An empty range never divides.
    const double t = span > 0.0 && span <= 1.0 ? d / span : std::min(d, 1.0);
    // View 0 moves between 0.6 and 1.0, the others between 0.35 and 1.0. With a range of 0.8 to
    // 1.2 and pitch 1.0, t is 0.2 / 0.4 = 0.5, which gives 0.8 in view 0 and 0.675 elsewhere.
    return mView == 0 ? (40.0 * t + 60.0) / 100.0 : (65.0 * t + 35.0) / 100.0;
}

SPosition CEnginePlaneSfx::EnginePosition(CEngine& engine) const
{
    // The engine's location is relative to the vehicle, so it is turned into the world frame
    // before it offsets the vehicle's position; without that the sound would not turn with the
    // airplane.
    return mVehicle.GetPosition().OffsetBy(mVehicle.ToWorldFrame(engine.GetPosition()));
}

// The frame time counts 65536 units to the second: 32768 gives 0.5.
double CEnginePlaneSfx::FrameSeconds() { return gFrameTime / 65536.0; }

int32_t CEnginePlaneSfx::PlayFrameOf(int32_t voice) const
{
    // The 0 for a missing or finished voice lets the machines use the result directly as a start
    // frame.
    return voice != 0 && gSfxManager->isPlaying(voice) ? gSfxManager->getPlayFrame(voice) : 0;
}

int32_t CEnginePlaneSfx::LoopLengthOf(int32_t voice) const
{
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    if (voice == 0 ||
        !gSfxManager->getSampleInfo(voice, nullptr, nullptr, nullptr, nullptr, nullptr, &loopStart, &loopEnd))
        return 0;
    // An inverted loop gives 0 rather than a negative start frame.
    return std::max(loopEnd - loopStart, 0);
}

bool CEnginePlaneSfx::Loops(int32_t voice) const
{
    int32_t loopMode = 0;
    // A failed query counts as not looping. Callers test the voice for 0 first.
    return gSfxManager->getSampleInfo(voice, nullptr, nullptr, nullptr, nullptr, &loopMode, nullptr, nullptr) &&
           loopMode != 0;
}

void CEnginePlaneSfx::StopVoice(int32_t& voice) const
{
    if (voice != 0) gSfxManager->stop(voice);
    // The handle is cleared through the reference, so the record holds 0, meaning no voice, and a
    // second stop finds nothing to do.
    voice = 0;
}

void CEnginePlaneSfx::ApplyPitch(int32_t voice, double pitch, EPitch how, double& ramp) const
{
    // A ramp also sets the record's timer, which KeepPitch counts down before it lets the pitch
    // follow the engine frame by frame. Following leaves the timer alone, and an unchanged pitch
    // touches neither the voice nor the timer.
    if (how == kPitchRamp) {
        gSfxManager->setPitch(voice, static_cast<float>(pitch), kRampSeconds);
        ramp = kRampSeconds;
    } else if (how == kPitchFollow) {
        gSfxManager->setPitchOverFrame(voice, static_cast<float>(pitch));
    }
}

void CEnginePlaneSfx::Replace(SEngineSound& record, const VRKStr& name, EStart start, int32_t frame, EPitch pitch,
    bool volume, bool placed)
{
    // The old voice goes first, so anything taken from it, such as its play frame or loop length,
    // must be read before this call.
    StopVoice(record.voice);
    if (placed && record.engine) {
        const SPosition at = EnginePosition(*record.engine);
        record.voice = gSfxManager->openSoundAt(
            name.getText(), at.longitude.value(), at.latitude, at.altitude, &mVehicle, kEngineMode, mView);
    } else {
        record.voice = gSfxManager->openSound(name.getText(), &mVehicle, kEngineMode, mView);
    }
    const int32_t voice = record.voice;
    // When the sound could not be opened the record is left without a voice, and the next
    // FollowState raises the event again.
    if (voice == 0) return;
    if (start == kAtLoopStart) {
        int32_t loopStart = 0;
        gSfxManager->getSampleInfo(voice, nullptr, nullptr, nullptr, nullptr, nullptr, &loopStart, nullptr);
        // The frame is passed unsigned, so a negative loop start is raised to 0 before the cast.
        gSfxManager->setPlayFrame(voice, static_cast<uint32_t>(std::max(loopStart, 0)));
    } else if (start == kAtFrame) {
        gSfxManager->setPlayFrame(voice, static_cast<uint32_t>(std::max(frame, 0)));
    }
    ApplyPitch(voice, record.pitch, pitch, record.ramp);
    // Steps that pass false here leave the new voice at the volume it was opened with.
    if (volume) gSfxManager->setVolume(voice, static_cast<float>(record.volume / mVolumeDivisor));
}

// The handle from before the machine ran tells whether a step opened a new voice, so callers must
// save it before Replace. Views other than 0 keep the flags of the opened voice.
void CEnginePlaneSfx::FlagInside(int32_t voice, int32_t before, int32_t flags) const
{
    // A pair of states without a step leaves the voice as it was.
    if (voice != 0 && voice != before && mView == 0) gSfxManager->setFlags(voice, flags);
}

void CEnginePlaneSfx::StartIdleLoop(SEngineSound& record)
{
    if (!record.engine) return;
    if (record.voice != 0 && gSfxManager->isPlaying(record.voice)) gSfxManager->stop(record.voice);
    // Cleared here so that Replace has no old voice left to stop.
    record.voice = 0;
    gSfxManager->unload(mEngineStart.name[mView].getText(), 0);
    gSfxManager->lock();
    // Opened without a position; the next update places the voice. The record's state is not
    // touched, because the engine may still be starting when its start sound ends.
    Replace(record, mEngineStartIdle.name[mView], kAtLoopStart, 0, kPitchRamp, true, false);
    gSfxManager->unlock();
}

void CEnginePlaneSfx::RunFourSoundMachine(SEngineSound& record, STag startEnded, bool dual)
{
    if (!record.engine) return;
    // The state last followed and the engine's present one together pick the step. A pair that is
    // not listed leaves the voice playing as it is.
    const int32_t prev = record.state;
    const int32_t cur = record.engine->GetState();
    const VRKStr& start = mEngineStart.name[mView];
    const VRKStr& startIdle = mEngineStartIdle.name[mView];
    const VRKStr& idleStop = mEngineIdleStop.name[mView];
    const VRKStr& stopName = mEngineStop.name[mView];
    // Read before the voice it belongs to is stopped.
    const int32_t frame = PlayFrameOf(record.voice);
    // Taken now because Replace stops this voice before it opens the next one.
    const int32_t loopLength = LoopLengthOf(record.voice);
    const int32_t before = record.voice;
    gSfxManager->lock();
    if (prev == kOff && cur == kRunning) {
        // The engine is already running when first heard, so the start sound is skipped and the
        // loop begins at once.
        Replace(record, startIdle, kAtLoopStart, 0, kPitchRamp, true, dual);
    } else if (prev == kOff && isStarting(cur, dual)) {
        // Both sounds are loaded ahead, since the loop has to follow as soon as the start ends or
        // the engine catches.
        gSfxManager->preload(start.getText());
        gSfxManager->preload(startIdle.getText());
        Replace(record, start, kFromBeginning, 0, kPitchUnchanged, true, dual);
        // A start that does not loop runs on into the idle loop when it ends.
        if (record.voice != 0 && !Loops(record.voice)) ArmEndOfVoice(record.voice, startEnded);
    } else if (prev == kRunning && cur == kRunning) {
        // Reached when the state is unchanged but the voice is gone. The pitch follows at once,
        // because the engine is already at speed and has nothing to ramp from.
        Replace(record, startIdle, kAtLoopStart, 0, kPitchFollow, true, dual);
    } else if (prev == kRunning && isStopped(cur)) {
        if (dual) gSfxManager->unload(startIdle.getText(), 0);
        // The idle-stop sound begins as many frames in as the old loop was long: a loop from 1000
        // to 9000 starts it at 8000.
        Replace(record, idleStop, kAtFrame, loopLength, kPitchRamp, true, dual);
    } else if (prev == kWindingDown && cur == kRunning) {
        Replace(record, startIdle, kAtLoopStart, 0, kPitchRamp, true, dual);
    } else if (isStarting(prev, dual) && cur == kRunning) {
        // The engine caught: the loop takes over where the start had come.
        gSfxManager->unload(start.getText(), 0);
        Replace(record, startIdle, kAtFrame, frame, kPitchRamp, true, dual);
    } else if (isStarting(prev, dual) && isStopped(cur)) {
        // A start that is broken off goes on in the stop sound at the frame it had reached, with
        // no pitch or volume set.
        Replace(record, stopName, kAtFrame, frame, kPitchUnchanged, false, dual);
    }
    gSfxManager->unlock();
    FlagInside(record.voice, before, dual ? kPannedFlags : kUnplacedFlags);
    // Recorded even when no step matched; otherwise FollowState would see the same change again on
    // the next update.
    record.state = cur;
}

void CEnginePlaneSfx::RunTwoSoundMachine(
    SEngineSound& record, const SNamePair& startIdlePair, const SNamePair& idleStopPair, const VRKStr& unloadOnRestart)
{
    if (!record.engine) return;
    // Here one sample holds both the run-up and the idle loop: a starting engine plays it from the
    // beginning, a running one from its loop start.
    const int32_t prev = record.state;
    const int32_t cur = record.engine->GetState();
    const VRKStr& startIdle = startIdlePair.name[mView];
    const VRKStr& idleStop = idleStopPair.name[mView];
    const int32_t old = record.voice;
    const int32_t before = old;
    const int32_t frame = PlayFrameOf(old);
    int32_t loopStart = 0;
    int32_t frames = 0;
    if (old != 0) gSfxManager->getSampleInfo(old, nullptr, &frames, nullptr, nullptr, nullptr, &loopStart, nullptr);
    // How far the old voice had come past its loop start. With the loop start at 4000, frame 6500
    // begins the stop sound at 2500, while frame 3000, still in the run-up, begins it at 0.
    const int32_t intoStop = std::max(frame - loopStart, 0);
    gSfxManager->lock();
    if (prev == kOff && cur == kRunning) {
        Replace(record, startIdle, kAtLoopStart, 0, kPitchRamp, true, true);
    } else if (prev == kOff && cur == kStarting) {
        Replace(record, startIdle, kFromBeginning, 0, kPitchRamp, true, true);
    } else if (prev == kOff && cur == kStartingLate) {
        gSfxManager->preload(startIdle.getText());
        Replace(record, startIdle, kFromBeginning, 0, kPitchUnchanged, true, true);
    } else if (prev == kRunning && isStopped(cur)) {
        gSfxManager->unload(startIdle.getText(), 0);
        Replace(record, idleStop, kAtFrame, intoStop, kPitchRamp, true, true);
    } else if (prev == kRunning && cur == kRunning) {
        Replace(record, startIdle, kAtLoopStart, 0, kPitchFollow, true, true);
    } else if (prev == kRunning && cur == kStarting) {
        // The same sample goes on at the same frame, so the voice is reopened without a jump in
        // the recording.
        Replace(record, startIdle, kAtFrame, frame, kPitchFollow, true, true);
    } else if (prev == kWindingDown && cur == kRunning) {
        gSfxManager->unload(unloadOnRestart.getText(), 0);
        Replace(record, startIdle, kAtLoopStart, 0, kPitchRamp, true, true);
    } else if (prev == kWindingDown && cur == kStarting) {
        // Back up the wind-down: as far from the loop's end as the stop had
        // come, in frames whatever the sample's format.
        gSfxManager->unload(unloadOnRestart.getText(), 0);
        // With a stop sample of 10000 frames stopped at 3000, the start-idle sound begins at 7000.
        // Without an old voice both numbers are 0 and it plays from the beginning.
        Replace(record, startIdle, kAtFrame, frames - frame, kPitchRamp, true, true);
    } else if (prev == kWindingDown && cur == kStartingLate) {
        Replace(record, startIdle, kFromBeginning, 0, kPitchUnchanged, false, true);
    } else if ((prev == kStarting || prev == kStartingLate) && isStopped(cur)) {
        Replace(record, idleStop, kAtFrame, intoStop, kPitchUnchanged, false, true);
    }
    gSfxManager->unlock();
    FlagInside(record.voice, before, kPannedFlags);
    record.state = cur;
}

void CEnginePlaneSfx::FollowState(SEngineSound& record, STag event)
{
    if (!record.engine) return;
    const bool on = gSfxManager->IsEngineSoundOn(0);
    // With engine sounds off, the voice stops but the record keeps its old state, so the change is
    // still there to act on when the sounds come back.
    if (record.engine->GetState() != record.state) {
        if (on) PlayEvent(event, 0);
        else StopVoice(record.voice);
    }
    // The machine may now see equal states, and then just the running state has a step. A loop
    // that was lost is reopened, while a wind-down that has played to its end stays silent,
    // because 3 to 3 matches nothing.
    if (record.voice == 0 || !gSfxManager->isPlaying(record.voice)) {
        record.voice = 0;
        if (on) PlayEvent(event, 0);
    }
}

bool CEnginePlaneSfx::KeepPitch(int32_t voice, double pitch, double& ramp) const
{
    // The timer runs down even while the pitch is silent. With frames of half a second, a two
    // second ramp is over on the fourth call.
    ramp = std::max(ramp - FrameSeconds(), 0.0);
    // Checked before the voice is touched; the propeller uses the false to leave its volume alone
    // as well.
    if (pitch <= 0.0) return false;
    if (ramp == 0.0) gSfxManager->setPitchOverFrame(voice, static_cast<float>(pitch));
    else gSfxManager->setPitch(voice, static_cast<float>(pitch), kRampSeconds);
    return true;
}

void CEnginePlaneSfx::PlaceAtEngine(const SEngineSound& record) const
{
    // The engine is not tested here, so callers must have one. The velocity is the vehicle's, the
    // same for each of its engines.
    const SPosition at = EnginePosition(*record.engine);
    const SVector& velocity = mVehicle.GetInertialVelocity();
    gSfxManager->setPositionDouble(record.voice, at.longitude.value(), at.latitude, at.altitude);
    gSfxManager->setVelocity(record.voice, static_cast<float>(velocity.x), static_cast<float>(velocity.y),
        static_cast<float>(velocity.z));
}

// ---------------------------------------------------------------- single engine

CSingleEnginePlaneSfx::CSingleEnginePlaneSfx(CVehicle& vehicle) : CEnginePlaneSfx(vehicle)
{
    if (CEngineManager* engines = engineManagerOf(mEngineManager)) {
        engines->ResetIteration();
        // The record's state stays at off, so an engine that is already running is taken as off to
        // running on the first update, which opens the idle loop.
        mEngine.engine = engines->NextEngine();
    }
    mEngine.pitch = mPitchLow;
}

// The class is named in the call because a destructor runs when any derived part is already gone.
CSingleEnginePlaneSfx::~CSingleEnginePlaneSfx() { CSingleEnginePlaneSfx::StopAll(); }

int32_t CSingleEnginePlaneSfx::PlayEventAt(STag tag, const SPosition& position, int32_t argument)
{
    switch (tag.getCode()) {
    case 'engn':
        // With engine sounds off the machine does not run and the record keeps its state; the
        // caller gets whatever voice the record holds.
        if (gSfxManager->IsEngineSoundOn(0)) RunFourSoundMachine(mEngine, STag('ste1'), false);
        return mEngine.voice;
    case 'ste1':
        if (gSfxManager->IsEngineSoundOn(0)) StartIdleLoop(mEngine);
        return mEngine.voice;
    default: return CPlaneSfx::PlayEventAt(tag, position, argument);
    }
}

void CSingleEnginePlaneSfx::StopAll()
{
    CPlaneSfx::StopAll();
    StopVoice(mEngine.voice);
}

void CSingleEnginePlaneSfx::OnSoundFinished(int32_t handle, STag event)
{
    // The event is just noted here; HandlePendingEvent plays it later, and for 'ste1' that begins
    // the idle loop.
    if (event.getCode() == 'engn' || event.getCode() == 'ste1') SetPendingEvent(event);
    else CPlaneSfx::OnSoundFinished(handle, event);
}

void CSingleEnginePlaneSfx::HandlePendingEvent(STag event)
{
    if (event.getCode() == 'engn' || event.getCode() == 'ste1') PlayEvent(event, 0);
    CPlaneSfx::HandlePendingEvent(event);
}

void CSingleEnginePlaneSfx::ComputeEngineVolume() { mEngine.volume = VolumeFor(mEngine.pitch); }

void CSingleEnginePlaneSfx::UpdateEngines()
{
    if (!mEngine.engine) return;
    FollowState(mEngine, STag('engn'));
    // Tested after FollowState, which may have stopped the voice or failed to open a new one.
    if (mEngine.voice == 0 || !gSfxManager->isPlaying(mEngine.voice)) return;
    if (mEngine.state == kRunning) {
        // Capped at the top of the range: 0.8 to 1.2 at ratio 2.5 would give 1.4 and plays at 1.2.
        // In the other states the voice keeps the pitch and volume its machine step gave it.
        mEngine.pitch = std::min(PitchFor(mEngine.engine->GetRPMFactor()), static_cast<double>(mPitchHigh));
        if (mEngine.pitch > 0.0) {
            // The volume is derived from the pitch, so it has to come after it.
            ComputeEngineVolume();
            gSfxManager->setPitchOverFrame(mEngine.voice, static_cast<float>(mEngine.pitch));
            gSfxManager->setVolume(mEngine.voice, static_cast<float>(mEngine.volume / mVolumeDivisor));
        }
    }
    // The single engine is heard where the airplane is.
    PlaceVoice(mEngine.voice);
}

// ---------------------------------------------------------------- dual engine

CDualEnginePlaneSfx::CDualEnginePlaneSfx(CVehicle& vehicle) : CEnginePlaneSfx(vehicle)
{
    CEngineManager* engines = engineManagerOf(mEngineManager);
    if (!engines) return;
    // One engine drives both records; the iteration wraps.
    engines->ResetIteration();
    for (SEngineSound& record : mEngines) {
        record.engine = engines->NextEngine();
        // Starts from the engine's present state, so an engine that is already running is first
        // seen as running without a voice, and its loop opens without a ramp.
        if (record.engine) record.state = record.engine->GetState();
        record.pitch = mPitchLow;
    }
}

CDualEnginePlaneSfx::~CDualEnginePlaneSfx() { CDualEnginePlaneSfx::StopAll(); }

void CDualEnginePlaneSfx::TakeApu()
{
    CEngineManager* engines = engineManagerOf(mEngineManager);
    constexpr int kEnginesWithApu = 3;
    // With any other count the unit's engine stays null, and UpdateApu returns at once.
    if (!engines || engines->GetEngineCount() != kEnginesWithApu) return;
    engines->ResetIteration();
    // Each pass overwrites the pointer, so the third engine is the one that remains; the first two
    // already belong to the engine records.
    for (int i = 0; i < kEnginesWithApu; ++i) mApu.engine = engines->NextEngine();
    if (mApu.engine) mApu.state = mApu.engine->GetState();
    mApu.pitch = mPitchLow;
}

int CDualEnginePlaneSfx::EndRead()
{
    const int result = CPlaneSfx::EndRead();
    // Four is the largest count a class here returns. A class with more pairs needs this array
    // enlarged, and the same array in the methods below that ask for the pairs.
    SExtraPair pairs[4];
    for (int32_t i = 0, n = ExtraPairs(pairs); i < n; ++i) completePair(*pairs[i].pair);
    return result;
}

int CDualEnginePlaneSfx::ReadTag(STag tag, CStream& stream)
{
    SExtraPair pairs[4];
    // The class's own tags are tried first; the rest go to the base class.
    for (int32_t i = 0, n = ExtraPairs(pairs); i < n; ++i)
        if (tag.getCode() == pairs[i].tag) {
            readPair(stream, *pairs[i].pair);
            return kTagHandled;
        }
    return CPlaneSfx::ReadTag(tag, stream);
}

void CDualEnginePlaneSfx::WriteTags(CStream& stream)
{
    CPlaneSfx::WriteTags(stream);
    // The base class writes its tags to whatever stream it is given, but the extra pairs go into
    // sound data streams alone.
    if (stream.GetStreamTag().getCode() != kSoundDataStream) return;
    SExtraPair pairs[4];
    for (int32_t i = 0, n = ExtraPairs(pairs); i < n; ++i)
        writePair(stream, pairs[i].tag, pairs[i].comment, *pairs[i].pair);
}

void CDualEnginePlaneSfx::Preload()
{
    CPlaneSfx::Preload();
    if (!IsPreloading()) return;
    SExtraPair pairs[4];
    for (int32_t i = 0, n = ExtraPairs(pairs); i < n; ++i)
        for (const VRKStr& name : pairs[i].pair->name)
            if (name.getLength() != 0) gSfxManager->preload(name.getText());
}

void CDualEnginePlaneSfx::AddSoundFiles(StringList& files)
{
    CPlaneSfx::AddSoundFiles(files);
    SExtraPair pairs[4];
    for (int32_t i = 0, n = ExtraPairs(pairs); i < n; ++i)
        for (const VRKStr& name : pairs[i].pair->name)
            if (name.getLength() != 0) addSoundFiles(name.getText(), files);
}

int32_t CDualEnginePlaneSfx::PlayEventAt(STag tag, const SPosition& position, int32_t argument)
{
    switch (tag.getCode()) {
    case 'eng1':
    case 'eng2': {
        const int32_t index = tag.getCode() == 'eng1' ? 0 : 1;
        // The returned voice is read after the machine has run, so it is the new one when a step
        // opened it.
        if (gSfxManager->IsEngineSoundOn(0)) RunEngineMachine(index);
        return mEngines[index].voice;
    }
    case 'ste1':
    case 'ste2': {
        const int32_t index = tag.getCode() == 'ste1' ? 0 : 1;
        if (gSfxManager->IsEngineSoundOn(0)) StartIdleLoop(mEngines[index]);
        return mEngines[index].voice;
    }
    // Only the turboprop and jet classes take a unit.
    case '_apu':
        if (gSfxManager->IsEngineSoundOn(0)) RunApuMachine();
        return mApu.voice;
    default: return CPlaneSfx::PlayEventAt(tag, position, argument);
    }
}

void CDualEnginePlaneSfx::RunEngineMachine(int32_t index)
{
    // The end tag must match the index, or the end of one engine's start sound would begin the
    // other engine's loop.
    RunFourSoundMachine(mEngines[index], STag(index == 0 ? 'ste1' : 'ste2'), true);
}

// The unit has no separate start sound, so what a restart during the wind-down unloads is its own
// idle-stop sound. Without a unit the machine returns at once.
void CDualEnginePlaneSfx::RunApuMachine() { RunTwoSoundMachine(mApu, mApuStartIdle, mApuIdleStop, mApuIdleStop.name[mView]); }

void CDualEnginePlaneSfx::StopAll()
{
    CPlaneSfx::StopAll();
    for (SEngineSound& record : mEngines) StopVoice(record.voice);
    StopVoice(mApu.voice);
}

void CDualEnginePlaneSfx::OnSoundFinished(int32_t handle, STag event)
{
    switch (event.getCode()) {
    case 'eng1':
    case 'eng2':
    case 'ste1':
    case 'ste2': SetPendingEvent(event); break;
    default: CPlaneSfx::OnSoundFinished(handle, event); break;
    }
}

void CDualEnginePlaneSfx::HandlePendingEvent(STag event)
{
    switch (event.getCode()) {
    case 'eng1':
    case 'eng2':
    case 'ste1':
    case 'ste2': PlayEvent(event, 0); break;
    default: break;
    }
    CPlaneSfx::HandlePendingEvent(event);
}

void CDualEnginePlaneSfx::ComputeEnginePitches()
{
    // The unit is left out here; the turboprop and jet versions include it.
    for (SEngineSound& record : mEngines)
        if (record.engine) record.pitch = PitchFor(record.engine->GetRPMFactor());
}

void CDualEnginePlaneSfx::ComputeEngineVolumes()
{
    for (SEngineSound& record : mEngines) record.volume = VolumeFor(record.pitch);
    // Computed even without a unit, from the pitch its record was created with.
    mApu.volume = VolumeFor(mApu.pitch);
}

void CDualEnginePlaneSfx::UpdateEngines()
{
    // Both come before FollowState, because a machine step opens its voice with the record's pitch
    // and volume.
    ComputeEnginePitches();
    ComputeEngineVolumes();
    for (int32_t i = 0; i < 2; ++i) {
        SEngineSound& record = mEngines[i];
        if (!record.engine) continue;
        FollowState(record, STag(i == 0 ? 'eng1' : 'eng2'));
        if (record.voice == 0 || !gSfxManager->isPlaying(record.voice)) continue;
        // A winding down voice keeps the ramp its machine step began. A silent pitch still gets
        // its volume here, since the result of KeepPitch is not used.
        if (record.state == kRunning || record.state == kStarting || record.state == kStartingLate) {
            KeepPitch(record.voice, record.pitch, record.ramp);
            gSfxManager->setVolume(record.voice, static_cast<float>(record.volume / mVolumeDivisor));
        }
        PlaceAtEngine(record);
    }
}

void CDualEnginePlaneSfx::UpdateApu()
{
    if (!mApu.engine) return;
    FollowState(mApu, STag('_apu'));
    if (mApu.voice == 0 || !gSfxManager->isPlaying(mApu.voice)) return;
    // The unit's pitch was set earlier in the same update by ComputeEnginePitches. In state 5 the
    // voice keeps the pitch and volume it was opened with.
    if (mApu.state == kStarting || mApu.state == kRunning) {
        ComputeEngineVolumes();
        KeepPitch(mApu.voice, mApu.pitch, mApu.ramp);
        gSfxManager->setVolume(mApu.voice, static_cast<float>(mApu.volume / mVolumeDivisor));
    }
    PlaceAtEngine(mApu);
}

// ---------------------------------------------------------------- turboprop

CDualEngineTurboPropSfx::CDualEngineTurboPropSfx(CVehicle& vehicle) : CDualEnginePlaneSfx(vehicle)
{
    for (int32_t i = 0; i < 2; ++i) {
        // The base constructor has already read the engine states, so each propeller starts out
        // agreeing with its engine.
        mProps[i].state = mEngines[i].state;
        mProps[i].pitch = mPitchLow;
    }
    TakeApu();
}

CDualEngineTurboPropSfx::~CDualEngineTurboPropSfx() { CDualEngineTurboPropSfx::StopAll(); }

int32_t CDualEngineTurboPropSfx::ExtraPairs(SExtraPair* pairs)
{
    // The tags here are used for reading as well as writing, so changing one makes stored data
    // with the old tag unreadable for this class.
    pairs[0] = {'prsi', "---- Propeller start-idle sfx ----", &mPropStartIdle};
    pairs[1] = {'pris', "---- Propeller idle-stop sfx ----", &mPropIdleStop};
    pairs[2] = {'apsi', "---- APU start-idle sfx ----", &mApuStartIdle};
    pairs[3] = {'apis', "---- APU idle-stop sfx ----", &mApuIdleStop};
    return 4;
}

int32_t CDualEngineTurboPropSfx::PlayEventAt(STag tag, const SPosition& position, int32_t argument)
{
    switch (tag.getCode()) {
    case 'prp1':
    case 'prp2': {
        const int32_t index = tag.getCode() == 'prp1' ? 0 : 1;
        if (gSfxManager->IsEngineSoundOn(0)) RunPropMachine(index);
        return mProps[index].voice;
    }
    default: return CDualEnginePlaneSfx::PlayEventAt(tag, position, argument);
    }
}

void CDualEngineTurboPropSfx::StopAll()
{
    CDualEnginePlaneSfx::StopAll();
    for (SPropSound& prop : mProps) StopVoice(prop.voice);
}

void CDualEngineTurboPropSfx::ComputeEnginePitches()
{
    // The engines and the unit follow the spool factor, while the propellers follow the shaft
    // factor, so the two sounds of one engine can differ in pitch.
    for (SEngineSound* record : {&mEngines[0], &mEngines[1], &mApu})
        if (record->engine) record->pitch = PitchFor(record->engine->GetSpoolFactor());
}

void CDualEngineTurboPropSfx::ComputePropPitches()
{
    for (int32_t i = 0; i < 2; ++i)
        if (mEngines[i].engine) mProps[i].pitch = PitchFor(mEngines[i].engine->GetShaftFactor());
}

void CDualEngineTurboPropSfx::RunEngineMachine(int32_t index)
{
    SEngineSound& record = mEngines[index];
    if (!record.engine) return;
    const int32_t prev = record.state;
    const int32_t cur = record.engine->GetState();
    // A turboprop runs in 2 and 4 and cranks in 5.
    auto running = [](int32_t state) { return state == kRunning || state == kStarting; };
    const VRKStr& start = mEngineStart.name[mView];
    const VRKStr& startIdle = mEngineStartIdle.name[mView];
    const int32_t frame = PlayFrameOf(record.voice);
    const int32_t loopLength = LoopLengthOf(record.voice);
    const int32_t before = record.voice;
    // Shared by a crank from off and one during the wind-down: both play the start sound from its
    // beginning and, if it does not loop, arm its end to begin the idle loop.
    auto armedStart = [&]() {
        gSfxManager->preload(start.getText());
        gSfxManager->preload(startIdle.getText());
        Replace(record, start, kFromBeginning, 0, kPitchUnchanged, true, true);
        if (record.voice != 0 && !Loops(record.voice)) ArmEndOfVoice(record.voice, STag(index == 0 ? 'ste1' : 'ste2'));
    };
    gSfxManager->lock();
    if (prev == kOff && running(cur)) {
        Replace(record, startIdle, kAtLoopStart, 0, kPitchRamp, true, true);
    } else if (prev == kOff && cur == kStartingLate) {
        armedStart();
    } else if (prev == kRunning && running(cur)) {
        // States 2 and 4 share the loop. Going from 4 to 2 has no step, so the loop already
        // playing carries on.
        Replace(record, startIdle, kAtLoopStart, 0, kPitchFollow, true, true);
    } else if (prev == kRunning && isStopped(cur)) {
        gSfxManager->unload(startIdle.getText(), 0);
        Replace(record, mEngineIdleStop.name[mView], kAtFrame, loopLength, kPitchRamp, true, true);
    } else if (prev == kWindingDown && running(cur)) {
        gSfxManager->unload(start.getText(), 0);
        Replace(record, startIdle, kAtLoopStart, 0, kPitchRamp, true, true);
    } else if (prev == kWindingDown && cur == kStartingLate) {
        armedStart();
    } else if (prev == kStarting && isStopped(cur)) {
        Replace(record, mEngineStop.name[mView], kAtFrame, frame, kPitchUnchanged, false, true);
    } else if (prev == kStartingLate && running(cur)) {
        gSfxManager->unload(start.getText(), 0);
        // The crank hands over at the frame it had reached: a start stopped at frame 12000
        // continues at 12000 in the start-idle sound.
        Replace(record, startIdle, kAtFrame, frame, kPitchRamp, true, true);
    } else if (prev == kStartingLate && isStopped(cur)) {
        Replace(record, mEngineStop.name[mView], kAtFrame, frame, kPitchUnchanged, false, true);
    }
    gSfxManager->unlock();
    FlagInside(record.voice, before, kPannedFlags);
    record.state = cur;
}

void CDualEngineTurboPropSfx::RunPropMachine(int32_t index)
{
    SPropSound& prop = mProps[index];
    const SEngineSound& engine = mEngines[index];
    if (!engine.engine) return;
    // The propeller keeps its own last state, because the engine's machine has already recorded
    // the new one in the engine record by the time this runs.
    const int32_t prev = prop.state;
    const int32_t cur = engine.engine->GetState();
    const VRKStr& startIdle = mPropStartIdle.name[mView];
    const VRKStr& idleStop = mPropIdleStop.name[mView];
    const int32_t frame = PlayFrameOf(prop.voice);
    const int32_t before = prop.voice;
    // The propeller plays at its engine with the engine's volume and its own
    // pitch.
    SEngineSound voice{engine.engine, prop.voice, prop.state, prop.pitch, engine.volume, prop.ramp};
    gSfxManager->lock();
    if (prev == kOff && cur == kRunning) {
        // No volume is set, since the propeller fades in; UpdateProp gives the playing voice its
        // faded volume.
        Replace(voice, startIdle, kAtLoopStart, 0, kPitchRamp, false, true);
    } else if (prev == kOff && (cur == kWindingDown || cur == kStarting)) {
        // The propeller stays silent while the engine starts; its sound is just loaded ahead.
        gSfxManager->preload(startIdle.getText());
    } else if (prev == kRunning && isStopped(cur)) {
        gSfxManager->unload(startIdle.getText(), 0);
        Replace(voice, idleStop, kAtFrame, frame, kPitchRamp, true, true);
    } else if (prev == kRunning && cur == kRunning) {
        // Also how a late start ends: 5 to 2 has no step, but the state is recorded, UpdateProp
        // finds no voice and raises the event again, now as 2 to 2.
        Replace(voice, startIdle, kAtLoopStart, 0, kPitchFollow, true, true);
    } else if (prev == kWindingDown && cur == kRunning) {
        Replace(voice, startIdle, kAtLoopStart, 0, kPitchRamp, true, true);
    } else if (prev == kStarting && cur == kRunning) {
        // From the beginning, so that the run-up before the loop is heard.
        Replace(voice, startIdle, kFromBeginning, 0, kPitchRamp, true, true);
    } else if (prev == kStarting && isStopped(cur)) {
        Replace(voice, idleStop, kAtFrame, frame, kPitchUnchanged, false, true);
    }
    gSfxManager->unlock();
    // The machine worked on a temporary record, so the new voice and its ramp must be copied back,
    // or the propeller would keep a stopped handle.
    prop.voice = voice.voice;
    prop.ramp = voice.ramp;
    FlagInside(prop.voice, before, kPannedFlags);
    prop.state = cur;
}

void CDualEngineTurboPropSfx::UpdateProp(int32_t index)
{
    SPropSound& prop = mProps[index];
    const SEngineSound& engine = mEngines[index];
    if (!engine.engine) return;
    const STag event(index == 0 ? 'prp1' : 'prp2');
    const bool on = gSfxManager->IsEngineSoundOn(0);
    if (engine.engine->GetState() != prop.state) {
        if (on) PlayEvent(event, 0);
        else StopVoice(prop.voice);
    }
    ComputePropPitches();
    if (prop.voice == 0 || !gSfxManager->isPlaying(prop.voice)) {
        prop.voice = 0;
        if (on) PlayEvent(event, 0);
        // A voice that had to be reopened gets its fade and position from the next update on.
        return;
    }
    const double dt = FrameSeconds();
    // The fade runs from 0 to 3, so 1.5 gives half the engine's volume, before the divisor.
    auto fadedVolume = [&]() {
        gSfxManager->setVolume(
            prop.voice, static_cast<float>(prop.fade / kPropFade * engine.volume / mVolumeDivisor));
    };
    if (prop.state == kRunning) {
        // The fade grows even while the pitch is silent; the volume then waits until there is a
        // pitch to play.
        prop.fade = std::min(prop.fade + dt, kPropFade);
        if (KeepPitch(prop.voice, prop.pitch, prop.ramp)) fadedVolume();
    }
    // Tests the engine record, which the engine's own machine has brought up to date before. The
    // fade is kept across states: one second of winding down from 3 leaves 2, and a restart climbs
    // again from there.
    if (engine.state == kWindingDown && prop.fade > 0.0) {
        prop.fade = std::max(prop.fade - dt, 0.0);
        fadedVolume();
    }
    // PlaceAtEngine reads just the engine and the voice, so the other fields can keep their
    // defaults.
    SEngineSound placed{engine.engine, prop.voice};
    PlaceAtEngine(placed);
}

void CDualEngineTurboPropSfx::UpdateEngines()
{
    // Must come first: the propellers take their volume and the wind-down state from the engine
    // records it updates, and the unit takes the pitch it computes.
    CDualEnginePlaneSfx::UpdateEngines();
    for (int32_t i = 0; i < 2; ++i) UpdateProp(i);
    UpdateApu();
}

// ---------------------------------------------------------------- jet

CDualEngineJetSfx::CDualEngineJetSfx(CVehicle& vehicle) : CDualEnginePlaneSfx(vehicle) { TakeApu(); }

// This class adds no voices, so the base version covers them all. The base destructor calls it
// again and finds the engine handles already 0.
CDualEngineJetSfx::~CDualEngineJetSfx() { CDualEnginePlaneSfx::StopAll(); }

int32_t CDualEngineJetSfx::ExtraPairs(SExtraPair* pairs)
{
    pairs[0] = {'apsi', "---- APU start-idle sfx ----", &mApuStartIdle};
    pairs[1] = {'apis', "---- APU idle-stop sfx ----", &mApuIdleStop};
    return 2;
}

void CDualEngineJetSfx::ComputeEnginePitches()
{
    // The base update calls this override, so the unit's pitch is ready when UpdateApu runs.
    for (SEngineSound* record : {&mEngines[0], &mEngines[1], &mApu})
        if (record->engine) record->pitch = PitchFor(record->engine->GetSpoolFactor());
}

void CDualEngineJetSfx::RunEngineMachine(int32_t index)
{
    // Jets play the start-idle and idle-stop pairs alone; the start name is passed to be unloaded
    // when a wind-down turns back into a start or a run.
    RunTwoSoundMachine(mEngines[index], mEngineStartIdle, mEngineIdleStop, mEngineStart.name[mView]);
}

void CDualEngineJetSfx::UpdateEngines()
{
    CDualEnginePlaneSfx::UpdateEngines();
    UpdateApu();
}
