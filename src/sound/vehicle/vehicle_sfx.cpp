/*
 * Turns a vehicle's state into sound once a frame, and reads and writes the names of the sound
 * files it uses. ReadTag collects the names, EndRead fills in missing exterior ones, and Update
 * opens, follows and stops the voices through gSfxManager, keeping the handles of the lasting ones
 * in the object, where 0 stands for no voice. An armed voice that ends comes back through
 * SoundEnded on the mixer's thread, which finds its object by id in a table under a lock. An event
 * left in mPendingEvent is picked up by the next Update.
 */
#include "sound/vehicle/vehicle_sfx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "foundation/streams/tagged_stream.h"
#include "platform/crt_random.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "sim/airplane/airplane.h"
#include "shell/startup/settings.h"
#include "sim/vehicle/vehicle.h"
#include "sky/scene/scene_weather.h"
#include "sky/weather/weather_status.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/library/error_report.h"
#include "sound/vehicle/sfx_items.h"

using namespace vehicle_sound;

namespace {

// The ground-contact states of the vehicle.
constexpr int32_t kAirborne = 0;
constexpr int32_t kAllWheelsDown = 2;
constexpr int32_t kSomeWheelsDown = 3;

// The live sound objects by id, for the end-of-voice callback, which runs on
// the mixer's thread while objects may come and go on the frame's.
struct SLiveSounds {
    // SoundEnded holds this for its whole call into an object, so unregisterSound waits until a
    // running callback is over.
    std::mutex lock;
    std::unordered_map<int32_t, CVehicleSfx*> objects;
    int32_t nextId = 1;
};

SLiveSounds& liveSounds()
{
    static SLiveSounds live;
    return live;
}

int32_t registerSound(CVehicleSfx* sound)
{
    SLiveSounds& live = liveSounds();
    std::lock_guard<std::mutex> guard(live.lock);
    // Ids are never 0 (no object) and never one still in use.
    do {
        if (live.nextId <= 0) live.nextId = 1;
    } while (live.objects.count(live.nextId++) != 0);
    // The loop's test steps nextId past the id it tries: from a fresh table it tries 1, leaves
    // nextId at 2, and the id is 1.
    const int32_t id = live.nextId - 1;
    live.objects[id] = sound;
    return id;
}

void unregisterSound(int32_t id)
{
    SLiveSounds& live = liveSounds();
    std::lock_guard<std::mutex> guard(live.lock);
    live.objects.erase(id);
}

} // namespace

void vehicle_sound::reportPairListEnded(CStream& stream, uint32_t tag, int32_t count, int32_t read)
{
    // A stream over memory has no file: its kind stands in for the name.
    const char* file = *stream.GetSourceName() ? stream.GetSourceName() : stream.GetTypeName();
    // The buffer bounds the message: snprintf cuts a longer text and still ends it with a zero.
    char text[128];
    std::snprintf(text, sizeof text, "<%s> counts %d sound pairs, but the file ends after %d; the sounds read are kept",
        STag(tag).getText(), static_cast<int>(count), static_cast<int>(read));
    MURO::reportSoundErrorOnce(file, text);
}

SVehicleRadioSoundHooks gVehicleRadioSoundHooks;

bool CVehicleSfx::SNamePair::operator==(const SNamePair& other) const
{
    return name[0] == other.name[0] && name[1] == other.name[1];
}

// The cast leaves mAirplane null for a vehicle that is no airplane, so code using it has to test
// it first.
CVehicleSfx::CVehicleSfx(CVehicle& vehicle)
    : mVehicle(vehicle),
      mSoundId(registerSound(this)),
      mAirplane(dynamic_cast<CAirplane*>(&vehicle)),
      mEngineManager(vehicle.GetEngineManager())
{
    // Each hears the other: the vehicle's messages reach the sound, and the
    // sound's reach the vehicle.
    AddReceiver(&mVehicle);
    mVehicle.AddReceiver(this);
}

CVehicleSfx::~CVehicleSfx()
{
    // The id goes first, so that a voice ending while the voices are being stopped finds no object
    // to call.
    unregisterSound(mSoundId);
    CVehicleSfx::StopAll();
    mVehicle.RemoveReceiver(this);
    RemoveReceiver(&mVehicle);
}

// Falling back to the interior name here lets a player take the name of the current view without a
// choice of its own: a touch pair read as a.wav and an empty name holds a.wav twice afterwards.
int CVehicleSfx::EndRead()
{
    for (SNamePair* pair : {&mEngineStartIdle, &mEngineIdleStop, &mEngineStart, &mEngineStop, &mBrake})
        completePair(*pair);
    // The rolling noise is heard inside only; its exterior name stays as read.
    for (int32_t i = 0; i < mTouchCount; ++i)
        if (mTouch[1][i].getLength() == 0) mTouch[1][i] = mTouch[0][i];
    return CStreamableObject::EndRead();
}

// Each case has to read just what WriteTags puts after its tag, or the next tag is looked for in
// the wrong place. A pair read as 'iest' is written back as 'enst'.
int CVehicleSfx::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    // Files written earlier name three pairs under tags of their own.
    case 'enst':
    case 'iest': readPair(stream, mEngineStart); return kTagHandled;
    case 'ensp':
    case 'iess': readPair(stream, mEngineStop); return kTagHandled;
    case 'ensi': readPair(stream, mEngineStartIdle); return kTagHandled;
    case 'enis': readPair(stream, mEngineIdleStop); return kTagHandled;
    case 'grnd': readPair(stream, mRolling); return kTagHandled;
    case 'brak':
    case 'itbk': readPair(stream, mBrake); return kTagHandled;
    case 'tire': {
        // Of five pairs in a file all five are read, the first three are kept and mTouchCount
        // becomes 3, which keeps every index within mTouch.
        const SPairList list = readPairList(
            stream, 'tire', kMaxTouchSounds, [this](int32_t i, const VRKStr& inside, const VRKStr& outside) {
                mTouch[0][i] = inside;
                mTouch[1][i] = outside;
            });
        mTouchCount = list.kept;
        return pairListAnswer(list);
    }
    case 'bend':
        stream.ReadFloat(mPitchLow);
        stream.ReadFloat(mPitchHigh);
        return kTagHandled;
    case 'cach': mFlags |= kPreloadFlag; return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

// cloneSound copies an object by writing it to a stream and reading it back, so a field that gets
// no tag here is missing from the copy.
void CVehicleSfx::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kSoundDataStream) return;
    writePair(stream, 'ensi', "---- Engine start-idle sfx ----", mEngineStartIdle);
    writePair(stream, 'enis', "---- Engine idle-stop sfx ----", mEngineIdleStop);
    writePair(stream, 'enst', "---- Internal engine start sfx ----", mEngineStart);
    writePair(stream, 'ensp', "---- Internal engine stop sfx ----", mEngineStop);
    writePair(stream, 'grnd', "---- Tire noise sfx ----", mRolling);
    if (mTouchCount > 0) {
        stream.WriteTag('tire', "---- Tire touch sfx array ----");
        stream.WriteInt(mTouchCount);
        for (int32_t i = 0; i < mTouchCount; ++i) {
            stream.WriteString(mTouch[0][i]);
            stream.WriteString(mTouch[1][i]);
        }
    }
    writePair(stream, 'brak', "---- Internal tire brake sfx ----", mBrake);
    // A new object starts with 1 and 2, so a range left out here reads back the same.
    if (mPitchLow != 1.0f || mPitchHigh != 2.0f) {
        stream.WriteTag('bend', "---- Engine pitch range ----");
        stream.WriteFloat(mPitchLow);
        stream.WriteFloat(mPitchHigh);
    }
    // The tag alone carries the flag; no value follows it.
    if (mFlags & kPreloadFlag) stream.WriteTag('cach', "---- Preload sfx ----");
}

const VRKStr* CVehicleSfx::TouchdownName(int r) const
{
    if (mTouchCount <= 0) return nullptr;
    const auto index = static_cast<int32_t>(static_cast<double>(r) / platform::kRandMax * (mTouchCount - 1));
    // The clamp keeps the index among the kept names even for an r outside its range. The pointer
    // leads into this object, so it is good only as long as the object lives.
    return &mTouch[mView][std::clamp(index, 0, mTouchCount - 1)];
}

int32_t CVehicleSfx::PlayEventAt(STag tag, const SPosition& position, int32_t argument)
{
    (void)argument;
    auto openAt = [&](const char* name, int32_t mode) {
        return gSfxManager->openSoundAt(
            name, position.longitude.value(), position.latitude, position.altitude, &mVehicle, mode, 1);
    };
    int32_t handle = 0;
    switch (tag.getCode()) {
    case 'crsh': handle = openAt("crash.wav", kOneShotMode); break;
    case 'watr': handle = openAt("water.wav", kOneShotMode); break;
    case 'tire': {
        const VRKStr* name = TouchdownName(platform::crtRand());
        // A pair with an empty interior name is kept in the list all the same; nothing is opened
        // for it.
        if (!name || name->getLength() == 0) return 0;
        handle = openAt(name->getText(), kOneShotMode);
        break;
    }
    case 'wave':
        handle = openAt("waves.wav", kLoopMode);
        // The loop has to be stopped by hand, so its handle is kept for Update, UpdateSurface and
        // StopAll. The one-shot voices are left to run out.
        mWavesVoice = handle;
        break;
    default: return 0;
    }
    // In the interior view (0) the sound is heard at the listener and not at the place it was
    // opened for.
    if (handle != 0 && mView == 0) gSfxManager->setFlags(handle, kUnplacedFlags);
    return handle;
}

// Goes through the virtual PlayEventAt, so events a derived class adds there can be played from
// here too.
int32_t CVehicleSfx::PlayEvent(STag tag, int32_t argument)
{
    return PlayEventAt(tag, mVehicle.GetPosition(), argument);
}

void CVehicleSfx::StopEvent(STag) { }

// Zeroing the handles lets the sound come back: the next Update finds no voice and opens those the
// vehicle's state still calls for.
void CVehicleSfx::StopAll()
{
    for (int32_t* voice : {&mRollingVoice, &mRainVoice, &mWavesVoice}) {
        if (*voice != 0) gSfxManager->stop(*voice);
        *voice = 0;
    }
}

// A pause ends in StopAll, and Update reopens the voices, so there is nothing to do here.
void CVehicleSfx::Resume() { }

// Nothing in this class changes mView, so it stays at 0, the interior view, unless a derived class
// sets it.
void CVehicleSfx::SetViewpoint(uint32_t) { }

void CVehicleSfx::Initialize(uint32_t cameraTag) { SetViewpoint(cameraTag); }

// An exterior name completed by EndRead equals the interior one, so the function may get the same
// name twice and has to bear that. The fixed names in PlayEventAt and UpdateRain are not visited.
template <class Function>
void CVehicleSfx::ForEachName(Function&& function) const
{
    const SNamePair* const pairs[] = {
        &mEngineStart, &mEngineStop, &mEngineStartIdle, &mEngineIdleStop, &mRolling, &mBrake};
    for (const SNamePair* pair : pairs)
        for (const VRKStr& name : pair->name)
            if (name.getLength() != 0) function(name);
    for (int32_t i = 0; i < mTouchCount; ++i)
        for (const auto& view : mTouch)
            if (view[i].getLength() != 0) function(view[i]);
}

// Without the 'cach' tag in the sound data nothing is loaded ahead.
void CVehicleSfx::Preload()
{
    if (!IsPreloading()) return;
    ForEachName([](const VRKStr& name) { gSfxManager->preload(name.getText()); });
}

void CVehicleSfx::AddSoundFiles(StringList& files)
{
    ForEachName([&files](const VRKStr& name) { addSoundFiles(name.getText(), files); });
}

// An override runs on the mixer's thread with the lock of the live objects held, so it must not
// create or destroy a sound object, which takes the same lock. Handing the event to
// SetPendingEvent leaves the work to the next Update.
void CVehicleSfx::OnSoundFinished(int32_t, STag) { }

// Drops the event. An override has to clear it too, or Update hands it over again on the next
// frame.
void CVehicleSfx::HandlePendingEvent(STag) { mPendingEvent.store(kNoEvent); }

void CVehicleSfx::ArmEndOfVoice(int32_t handle, STag event) const
{
    if (handle == 0) return;
    // The tags are set before the callback, so that a voice ending at once already carries its id
    // and event.
    gSfxManager->setTag1(handle, mSoundId);
    gSfxManager->setTag2(handle, static_cast<int32_t>(event.getCode()));
    gSfxManager->setEndCallback(handle, &CVehicleSfx::SoundEnded);
}

void CVehicleSfx::SoundEnded(int32_t handle, int32_t objectId, int32_t event)
{
    if (objectId == 0) return;
    SLiveSounds& live = liveSounds();
    // Held while the object hears it, so that it cannot go meanwhile.
    std::lock_guard<std::mutex> guard(live.lock);
    const auto found = live.objects.find(objectId);
    if (found != live.objects.end()) found->second->OnSoundFinished(handle, STag(static_cast<uint32_t>(event)));
}

bool CVehicleSfx::IsUserVehicle() const { return gUserObject == &mVehicle; }

// Water is tested first, so an airplane beyond its load limits still splashes there; on land the
// limits choose between touchdown and crash.
STag CVehicleSfx::FirstContactEvent() const
{
    if (mVehicle.GetGroundType() == kWaterSurface) return STag('watr');
    if (!mAirplane) return STag('tire');
    return STag(mAirplane->IsLoadWithinLimits() ? 'tire' : 'crsh');
}

// The volume divisor is settled first, because UpdateSurface and UpdateRain divide their volumes
// by it in the same frame.
void CVehicleSfx::Update()
{
    const int32_t contact = mVehicle.GetGroundContact();
    const bool user = IsUserVehicle();
    // The user hears the radio over the noise of the airframe.
    const auto transmission = gVehicleRadioSoundHooks.isTransmissionPlaying;
    mVolumeDivisor = user && atcVolumeControl != 0 && transmission && transmission(mVehicle) ? 2 : 1;

    // There is room for one event: a second one set before this point replaces the first.
    const uint32_t pending = mPendingEvent.load();
    if (pending != kNoEvent) HandlePendingEvent(STag(pending));

    // Only a change of contact makes a sound. A landing that goes 0, 3, 2 plays the first-contact
    // event at 3 and a tire sound at 2; going from 2 back to 3 plays nothing.
    if (contact != mContactState) {
        if (contact == kAirborne) {
            if (mWavesVoice != 0) gSfxManager->stop(mWavesVoice);
            mWavesVoice = 0;
        } else if (mContactState == kAirborne || mContactState == 1) {
            PlayEvent(FirstContactEvent(), 0);
        } else if (mContactState == kSomeWheelsDown && contact == kAllWheelsDown) {
            PlayEvent(STag('tire'), 0);
        }
        mContactState = contact;
    }

    if (contact == kAirborne || !user) {
        if (mRollingVoice != 0 && gSfxManager->isPlaying(mRollingVoice)) gSfxManager->stop(mRollingVoice);
        mRollingVoice = 0;
    } else {
        UpdateSurface();
    }
    if (user) UpdateRain();
}

void CVehicleSfx::UpdateSurface()
{
    if (mVehicle.GetGroundType() == kWaterSurface) {
        // Asked every frame, so without the test a new loop would be opened on top of the last one
        // each time.
        if (!gSfxManager->isPlaying(mWavesVoice)) PlayEvent(STag('wave'), 0);
        return;
    }
    const SPosition& position = mVehicle.GetPosition();
    const SVector& velocity = mVehicle.GetInertialVelocity();
    if (mView == 0) {
        // The rolling sound is a one-shot, opened again on the first frame that finds it ended,
        // which keeps the noise going on land.
        if (!gSfxManager->isPlaying(mRollingVoice)) {
            mRollingVoice = gSfxManager->openSoundAt(mRolling.name[mView].getText(), position.longitude.value(),
                position.latitude, position.altitude, &mVehicle, kOneShotMode, 1);
            if (mRollingVoice != 0) gSfxManager->setFlags(mRollingVoice, kUnplacedFlags);
        }
        if (mRollingVoice != 0) {
            // Volume grows with speed up to 100: a speed of 50 gives 0.5, or 0.25 with a divisor
            // of 2, and standing still gives 0.
            const double speed = std::min(velocity.Length(), 100.0);
            PlaceVoice(mRollingVoice);
            gSfxManager->setVolume(mRollingVoice, static_cast<float>(speed / 100.0 / mVolumeDivisor));
        }
    }
    // The water branch has returned by now, so waves still running here were left from the water.
    if (mWavesVoice != 0) gSfxManager->stop(mWavesVoice);
    mWavesVoice = 0;
}

// A voice is opened at the place of that moment; the running ones are moved by calling this every
// frame.
void CVehicleSfx::PlaceVoice(int32_t voice) const
{
    const SPosition& position = mVehicle.GetPosition();
    const SVector& velocity = mVehicle.GetInertialVelocity();
    gSfxManager->setPositionDouble(voice, position.longitude.value(), position.latitude, position.altitude);
    gSfxManager->setVelocity(
        voice, static_cast<float>(velocity.x), static_cast<float>(velocity.y), static_cast<float>(velocity.z));
}

void CVehicleSfx::UpdateRain()
{
    const bool falling = gSceneWeather && gSceneWeather->raining != 0;
    // File and view are chosen when the voice is opened, so a change of intensity is not heard
    // while that voice still plays.
    if (!gSfxManager->isPlaying(mRainVoice) && falling && gSfxManager->IsEnvironmentSoundOn(0)) {
        CWeatherStatus status = gSceneWeather->status;
        if (status.GetPrecipitationType() == kWeatherRain) {
            const int intensity = status.GetPrecipitationIntensity();
            static const char* const kRain[][2] = {
                {"i-lit-rn.wav", "e-lit-rn.wav"}, {"i-med-rn.wav", "e-med-rn.wav"}, {"i-hvy-rn.wav", "e-hvy-rn.wav"}};
            // An intensity that is neither moderate nor heavy takes the light row.
            const int row = intensity == kWeatherModerate ? 1 : intensity == kWeatherHeavy ? 2 : 0;
            const SPosition& position = mVehicle.GetPosition();
            mRainVoice = gSfxManager->openSoundAt(kRain[row][mView], position.longitude.value(), position.latitude,
                position.altitude, &mVehicle, kLoopMode, mView);
        }
    } else if (mRainVoice != 0 && (!falling || !gSfxManager->IsEnvironmentSoundOn(1))) {
        gSfxManager->stop(mRainVoice);
        mRainVoice = 0;
    }
    // Leaving before the lock is taken keeps lock and unlock paired.
    if (mRainVoice == 0) return;
    // The faster the airframe, the louder and higher the rain on it.
    const double r = std::min(mVehicle.GetInertialVelocity().Length(), 200.0) / 200.0;
    gSfxManager->lock();
    // At a speed of 100 r is 0.5, giving volume 1.0 and pitch 1.5; at rest they are 0.5 and 1.0,
    // from 200 upward 1.5 and 2.0. The divisor lowers the volume alone.
    gSfxManager->setVolume(mRainVoice, static_cast<float>((r + 0.5) / mVolumeDivisor));
    gSfxManager->setPitchOverFrame(mRainVoice, static_cast<float>(r + 1.0));
    PlaceVoice(mRainVoice);
    gSfxManager->setFlags(mRainVoice, kUnplacedFlags);
    gSfxManager->unlock();
}
