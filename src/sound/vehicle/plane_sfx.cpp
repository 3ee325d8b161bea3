/*
 * Reads, writes and plays an airplane's airframe and cockpit sounds. The tag methods fill the
 * sound names, Initialize then looks up the systems and radios that drive them, and Update polls
 * these every frame to start, move or stop voices. Sounds start through PlayEvent with a
 * four-character tag, which PlayEventAt turns into a name and one slot of mVoices; a slot holds
 * one handle, and zero means no voice. mView selects the inside (0) or outside (1) name, so
 * SetViewpoint stops the voices before changing it. Missing systems or radios leave null pointers,
 * and the sounds that depend on them stay silent.
 */
#include "sound/vehicle/plane_sfx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/time/frame_time.h"
#include "scenery/objects/world_object.h"
#include "sim/airplane/airplane.h"
#include "sim/vehicle/vehicle.h"
#include "systems/cabin/radio_panels.h"
#include "systems/controls/flap_control.h"
#include "systems/network/dependent.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/vehicle/sfx_items.h"

using namespace vehicle_sound;

namespace {

// Writes the tag, then the message body in the form that the 'gmsg' and 'fmsg' cases of ReadTag
// read back. The request is const here, so a local copy is what the reader object works on.
void writeRequest(CStream& stream, uint32_t tag, const char* comment, const EventMessage& request)
{
    stream.WriteTag(tag, comment);
    EventMessage copy(request);
    EventMessageReader writer(&copy);
    writer.WriteObject(stream);
}

} // namespace

// The base class has set mAirplane by the time this body runs. Throwing when it is null lets the
// other methods use mAirplane without testing it.
CPlaneSfx::CPlaneSfx(CVehicle& vehicle) : CVehicleSfx(vehicle)
{
    if (!mAirplane) VRK_RAISE("Invalid vehicle type requesting airplane sfx.", gMsgUnexpectedError);
}

// The qualified call states which StopAll runs: during destruction a virtual call would not reach
// a derived class anyway. Voices are stopped while mVoices still exists.
CPlaneSfx::~CPlaneSfx() { CPlaneSfx::StopAll(); }

// Fills gaps once the names have been read. A flap entry without an outside name takes the inside
// one, so the outside view has a sound too; an empty inside name stays empty.
int CPlaneSfx::EndRead()
{
    const int result = CVehicleSfx::EndRead();
    for (int32_t i = 0; i < mFlapCount; ++i) {
        if (mFlapUp[1][i].getLength() == 0) mFlapUp[1][i] = mFlapUp[0][i];
        if (mFlapDown[1][i].getLength() == 0) mFlapDown[1][i] = mFlapDown[0][i];
    }
    // The gyro's two names are two sounds, not two views.
    for (SNamePair* pair : {&mWind, &mStall, &mGearHorn, &mGearUp, &mGearDown}) completePair(*pair);
    return result;
}

// One item can fill the up table, the down table or both, with each pair stored as inside name,
// then outside name. At most kMaxFlapSounds pairs fit in the tables.
int CPlaneSfx::ReadFlaps(CStream& stream, STag tag, bool up, bool down)
{
    const auto keep = [&](int32_t i, const VRKStr& inside, const VRKStr& outside) {
        if (up) {
            mFlapUp[0][i] = inside;
            mFlapUp[1][i] = outside;
        }
        if (down) {
            mFlapDown[0][i] = inside;
            mFlapDown[1][i] = outside;
        }
    };
    const SPairList list = readPairList(stream, tag.getCode(), kMaxFlapSounds, keep);
    // Both tables share this count, so the flap item read last sets it for up and down alike.
    mFlapCount = list.kept;
    return pairListAnswer(list);
}

// Takes the tags of this class and leaves the others to the base class. Old and new tags for wind
// and stall end in the same pair, and 'flap' fills both flap tables; WriteTags knows only the
// newer forms, so an old file changes form when it is saved.
int CPlaneSfx::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'flpu': return ReadFlaps(stream, tag, true, false);
    case 'flpd': return ReadFlaps(stream, tag, false, true);
    case 'flap': return ReadFlaps(stream, tag, true, true);
    // Files written earlier name the wind and the stall horn under tags of
    // their own.
    case 'wind':
    case 'iwnd': readPair(stream, mWind); return kTagHandled;
    case 'stal':
    case 'istl': readPair(stream, mStall); return kTagHandled;
    case 'outr': stream.ReadString(mMarker[0]); return kTagHandled;
    case 'midl': stream.ReadString(mMarker[1]); return kTagHandled;
    case 'innr': stream.ReadString(mMarker[2]); return kTagHandled;
    case 'gwrn': readPair(stream, mGearHorn); return kTagHandled;
    case 'gyro': readPair(stream, mGyro); return kTagHandled;
    case 'geru': readPair(stream, mGearUp); return kTagHandled;
    case 'gerd': readPair(stream, mGearDown); return kTagHandled;
    case '_elt': stream.ReadString(mLocatorTone); return kTagHandled;
    case 'gmsg':
    case 'fmsg': {
        const bool gyro = tag.getCode() == 'gmsg';
        EventMessageReader reader(gyro ? &mGyroRequest : &mFlapRequest);
        // The flag set after reading matters as much as the message: FindSystem uses the file's
        // request only when it is set, and WriteTags writes the request back only then.
        reader.ReadObject(stream, true);
        (gyro ? mGyroRequestRead : mFlapRequestRead) = true;
        return kTagHandled;
    }
    default: return CVehicleSfx::ReadTag(tag, stream);
    }
}

// The base class writes its tags first. The airplane's own items go only into a sound data stream;
// other streams get just the base part.
void CPlaneSfx::WriteTags(CStream& stream)
{
    CVehicleSfx::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kSoundDataStream) return;
    if (mFlapCount != 0) {
        // Writes two separate items with the same count, inside name before outside name, which is
        // the order ReadFlaps stores them in.
        for (const bool up : {true, false}) {
            stream.WriteTag(up ? 'flpu' : 'flpd', up ? "---- flap up sfx ----" : "---- flap down sfx ----");
            stream.WriteInt(mFlapCount);
            const VRKStr(&names)[2][kMaxFlapSounds] = up ? mFlapUp : mFlapDown;
            for (int32_t i = 0; i < mFlapCount; ++i) {
                stream.WriteString(names[0][i]);
                stream.WriteString(names[1][i]);
            }
        }
    }
    writePair(stream, 'wind', "---- wind sfx ----", mWind);
    writePair(stream, 'stal', "---- Internal stall sfx ----", mStall);
    writeName(stream, 'outr', "---- Outer marker sfx ----", mMarker[0]);
    writeName(stream, 'midl', "---- Middle marker sfx ----", mMarker[1]);
    writeName(stream, 'innr', "---- Inner marker sfx ----", mMarker[2]);
    writePair(stream, 'gwrn', "---- Gear Warning sfx ----", mGearHorn);
    writePair(stream, 'geru', "---- Gear up sfx ----", mGearUp);
    writePair(stream, 'gerd', "---- Gear down sfx ----", mGearDown);
    // The spin-up sound may stand alone; the loop is written as it is.
    if (mGyro.name[0].getLength() != 0 || mGyro.name[1].getLength() != 0) {
        stream.WriteTag('gyro', "---- Gyro sfx ----");
        stream.WriteString(mGyro.name[0]);
        stream.WriteString(mGyro.name[1]);
    }
    writeName(stream, '_elt', "---- Emergency locator sfx ----", mLocatorTone);
    if (mGyroRequestRead) writeRequest(stream, 'gmsg', "---- Gyro power request ----", mGyroRequest);
    if (mFlapRequestRead) writeRequest(stream, 'fmsg', "---- Flap request ----", mFlapRequest);
}

// Sets wind volume and pitch from speed, gear and flaps. Speed counts up to 200 ft/s, so at 100 r
// is 0.5; with the gear fully out and flaps up the volume is 0.0625 + 0.0625 + 0.125 = 0.25 before
// mVolumeDivisor, and the pitch is 1.0. Pitch runs from 0.5 at rest to 1.5 at 200 ft/s and above.
void CPlaneSfx::SetWindLevels(int32_t voice) const
{
    const double r = std::min(mVehicle.GetInertialVelocity().Length(), 200.0) / 200.0;
    double gear = 0.0;
    // The gear's share stays zero when the hook is unset, there is no gear manager, or the hook
    // returns zero.
    const auto position = gVehicleEquipmentHooks.gear.position;
    if (CEquipment* gearManager = mVehicle.GetGearManager(); gearManager && position) {
        double extension = 0.0;
        if (position(*gearManager, &extension) != 0) gear = std::clamp(extension, 0.0, 1.0);
    }
    // The deflection is in radians: a quarter turn counts as 1 and adds an eighth to the volume.
    const double flap = mAirplane->GetFlapDeflection() / (std::numbers::pi / 2.0);
    gSfxManager->setVolume(voice, static_cast<float>((r / 8 + r / 8 + gear / 8 + flap / 8) / mVolumeDivisor));
    gSfxManager->setPitchOverFrame(voice, static_cast<float>(r + 0.5));
}

// Starts the sound of a tag and returns its handle, or 0 when nothing plays. The cases of this
// class stop their own slot before checking whether the new sound may play, so a refused request
// still silences the old one. Tags not handled here go to the base class.
int32_t CPlaneSfx::PlayEventAt(STag tag, const SPosition& position, int32_t argument)
{
    const bool inside = mView == 0;
    // Stores the handle in the slot even when it is 0, so a failed opening leaves the slot marked
    // as empty.
    auto open = [&](EVoice voice, const VRKStr& name, int32_t mode, int32_t value) {
        mVoices[voice] = gSfxManager->openSoundAt(
            name.getText(), position.longitude.value(), position.latitude, position.altitude, &mVehicle, mode, value);
        return mVoices[voice];
    };
    auto stop = [this](EVoice voice) {
        if (mVoices[voice] != 0) gSfxManager->stop(mVoices[voice]);
        mVoices[voice] = 0;
    };
    auto follow = [this](int32_t handle) {
        const SVector& velocity = mVehicle.GetInertialVelocity();
        gSfxManager->setVelocity(
            handle, static_cast<float>(velocity.x), static_cast<float>(velocity.y), static_cast<float>(velocity.z));
    };
    // A voice heard in both views is unplaced inside only.
    auto finish = [&](int32_t handle, bool unplaced) {
        if (handle == 0) return 0;
        if (unplaced) gSfxManager->setFlags(handle, kUnplacedFlags);
        follow(handle);
        return handle;
    };
    switch (tag.getCode()) {
    case 'flpu':
    case 'flpd': {
        stop(kFlapVoice);
        // The argument is a table index here. UpdateFlaps can pass -1, or an entry beyond the
        // names that were read, and both end here without a sound.
        if (argument < 0 || argument >= mFlapCount || !gSfxManager->IsAirframeSoundOn(0)) return 0;
        const VRKStr& name = tag.getCode() == 'flpu' ? mFlapUp[mView][argument] : mFlapDown[mView][argument];
        return finish(open(kFlapVoice, name, kOneShotMode, mView), inside);
    }
    case 'geru':
    case 'gerd': {
        stop(kGearMotorVoice);
        if (!gSfxManager->IsAirframeSoundOn(0)) return 0;
        const SNamePair& pair = tag.getCode() == 'geru' ? mGearUp : mGearDown;
        return finish(open(kGearMotorVoice, pair.name[mView], kOneShotMode, mView), inside);
    }
    case 'stal':
        stop(kStallVoice);
        // The stall horn is an inside sound only, hence the fixed name index 0 rather than mView.
        if (!inside || !gSfxManager->IsAirframeSoundOn(0)) return 0;
        return finish(open(kStallVoice, mStall.name[0], kOneShotMode, 0), true);
    case 'gwrn':
        stop(kGearHornVoice);
        if (!inside || !gSfxManager->IsCockpitSoundOn(0)) return 0;
        return finish(open(kGearHornVoice, mGearHorn.name[0], kCockpitMode, 0), true);
    case 'outr':
    case 'midl':
    case 'innr': {
        // The three tones share one slot, so starting one ends another.
        stop(kMarkerVoice);
        if (!inside || !gSfxManager->IsCockpitSoundOn(0)) return 0;
        const int index = tag.getCode() == 'outr' ? 0 : tag.getCode() == 'midl' ? 1 : 2;
        const int32_t handle = finish(open(kMarkerVoice, mMarker[index], kCockpitMode, 0), true);
        // The panel's volume is applied at once, so the tone does not have to wait for the next
        // UpdateMarkers to get its level.
        if (handle != 0 && mAudioPanel && gVehicleRadioSoundHooks.markerVolume)
            gSfxManager->setVolume(handle, gVehicleRadioSoundHooks.markerVolume(mAudioPanel) / mVolumeDivisor);
        return handle;
    }
    case '_elt':
        stop(kLocatorVoice);
        if (!inside || !gSfxManager->IsCockpitSoundOn(0)) return 0;
        return finish(open(kLocatorVoice, mLocatorTone, kCockpitMode, 0), true);
    case 'gyro': {
        stop(kGyroVoice);
        // Without a spin-up name nothing is armed here. The loop still starts: UpdateGyros finds
        // no voice on the next frame with the power still on and asks for 'gyrl'.
        if (!inside || mGyro.name[0].getLength() == 0 || !gSfxManager->IsCockpitSoundOn(0)) return 0;
        const int32_t handle = open(kGyroVoice, mGyro.name[0], kCockpitMode, 0);
        if (handle == 0) return 0;
        // The running loop follows when the spin-up has played.
        ArmEndOfVoice(handle, STag('gyro'));
        return finish(handle, true);
    }
    case 'gyrl': {
        // Stopping the slot first ends the spin-up voice before its sound is unloaded below.
        stop(kGyroVoice);
        if (!inside || mGyro.name[1].getLength() == 0 || !gSfxManager->IsCockpitSoundOn(0)) return 0;
        gSfxManager->unload(mGyro.name[0].getText(), 0);
        gSfxManager->lock();
        const int32_t handle = open(kGyroVoice, mGyro.name[1], kCockpitMode, mView);
        if (handle != 0) gSfxManager->setFlags(handle, kUnplacedFlags);
        gSfxManager->unlock();
        if (handle != 0) follow(handle);
        return handle;
    }
    case 'wind': {
        stop(kWindVoice);
        if (!gSfxManager->IsEnvironmentSoundOn(0)) return 0;
        const int32_t handle = open(kWindVoice, mWind.name[mView], kLoopMode, mView);
        if (handle == 0) return 0;
        gSfxManager->lock();
        // The levels are set while opening, so the wind starts at the strength of the present
        // speed; UpdateWind keeps them current afterwards.
        SetWindLevels(handle);
        gSfxManager->setPositionDouble(handle, position.longitude.value(), position.latitude, position.altitude);
        if (inside) gSfxManager->setFlags(handle, kUnplacedFlags);
        gSfxManager->unlock();
        follow(handle);
        return handle;
    }
    default: return CVehicleSfx::PlayEventAt(tag, position, argument);
    }
}

void CPlaneSfx::StopEvent(STag tag)
{
    switch (tag.getCode()) {
    case 'outr':
    case 'midl':
    case 'innr':
    // 'mrkr' names no tone of its own in PlayEventAt; it stops whichever marker tone is in the
    // shared slot.
    case 'mrkr':
        if (mVoices[kMarkerVoice] != 0) gSfxManager->stop(mVoices[kMarkerVoice]);
        mVoices[kMarkerVoice] = 0;
        break;
    default: break;
    }
}

// Clears each slot after stopping it, so the next Update sees no voice and can start afresh the
// sounds whose conditions still hold.
void CPlaneSfx::StopAll()
{
    CVehicleSfx::StopAll();
    for (int32_t& voice : mVoices) {
        if (voice != 0) gSfxManager->stop(voice);
        voice = 0;
    }
}

// The inside view needs both an interior camera and the user's own vehicle. StopAll comes first
// because running voices were opened with the name and flags of the old view. Continuous sounds
// come back through Update; a flap or gear motor sound that was cut off does not resume.
void CPlaneSfx::SetViewpoint(uint32_t)
{
    StopAll();
    mView = mVehicle.IsInteriorView() && IsUserVehicle() ? 0 : 1;
}

CEventHandler* CPlaneSfx::FindSystem(const EventMessage& fileRequest, bool read, uint32_t defaultTarget)
{
    constexpr int32_t kSwitchHardware = 2;
    EventMessage ask(this);
    int32_t target = static_cast<int32_t>(defaultTarget);
    if (read) {
        // The assignment replaces the whole message, sender included, so this object must be set
        // as the sender again afterwards.
        ask = fileRequest;
        ask.SetSender(this);
        // A zero group in the file's request means that it names no target, and the default stays.
        if (fileRequest.GetGroup() != 0) target = fileRequest.GetGroup();
    } else {
        ask.SetUser(EventMessage::HARDWARE, kSwitchHardware);
    }
    // The sound's receiver is its vehicle, which hands the request on to its
    // systems.
    ask.Broadcast('getd', target, 0);
    // The receiver is read only if the request was processed. Callers cast the result with
    // dynamic_cast, which gives null both for no answer and for a system of another type.
    return ask.WasProcessed() ? ask.GetReceiver() : nullptr;
}

// Finds what the update methods poll, so the file's requests must have been read before this runs.
// Without them the searches use the default targets 'mBat' and 'flap'.
void CPlaneSfx::Initialize(uint32_t cameraTag)
{
    CVehicleSfx::Initialize(cameraTag);
    mGyroPower = dynamic_cast<CDependent*>(FindSystem(mGyroRequest, mGyroRequestRead, 'mBat'));
    mFlapControl = dynamic_cast<CFlapControl*>(FindSystem(mFlapRequest, mFlapRequestRead, 'flap'));
    // Recording the present notch keeps the first UpdateFlaps from taking the flaps' starting
    // position for a move, since an unchanged notch ends that method early.
    if (mFlapControl) {
        mFlapPositionBefore = std::trunc(mFlapControl->GetAngle());
        mFlapNotchBefore = mFlapControl->GetActualDetent();
    }
    mLocator = dynamic_cast<CEmergencyLocator*>(FindSystem(EventMessage(), false, 'elts'));
    CEquipment* radios = mVehicle.GetRadioManager();
    const auto find = gVehicleEquipmentHooks.radio.get;
    // Gives null without a radio manager or a hook. The code that uses these pointers tests them,
    // so such an airplane just lacks radio sounds.
    auto radio = [&](int32_t kind, int32_t unit) -> void* { return radios && find ? find(*radios, kind, unit) : nullptr; };
    // The radios by kind: audio panel 0x80, NAV 2, COM 1, ADF 0x40.
    mAudioPanel = radio(0x80, 1);
    mNav[0] = radio(2, 1);
    mNav[1] = radio(2, 2);
    mCom[0] = radio(1, 1);
    mCom[1] = radio(1, 2);
    mAdf = radio(0x40, 1);
}

// Visits the non-empty names shared by Preload and AddSoundFiles. Gear motor, gyro and locator
// names are left out on purpose of preloading; AddSoundFiles adds them itself, so a new sound name
// must be placed in one of the two.
template <class Function>
void CPlaneSfx::ForEachPlaneName(Function&& function) const
{
    auto name = [&function](const VRKStr& text) {
        if (text.getLength() != 0) function(text);
    };
    for (int32_t i = 0; i < mFlapCount; ++i)
        for (int view = 0; view < 2; ++view) {
            name(mFlapUp[view][i]);
            name(mFlapDown[view][i]);
        }
    for (const SNamePair* pair : {&mWind, &mStall, &mGearHorn})
        for (const VRKStr& text : pair->name) name(text);
    for (const VRKStr& marker : mMarker) name(marker);
}

void CPlaneSfx::Preload()
{
    CVehicleSfx::Preload();
    // The base class runs before this test, so its own preloading is not affected by it.
    if (!IsPreloading()) return;
    ForEachPlaneName([](const VRKStr& name) { gSfxManager->preload(name.getText()); });
}

void CPlaneSfx::AddSoundFiles(StringList& files)
{
    CVehicleSfx::AddSoundFiles(files);
    auto add = [&files](const VRKStr& name) { addSoundFiles(name.getText(), files); };
    ForEachPlaneName(add);
    for (const SNamePair* pair : {&mGearUp, &mGearDown, &mGyro})
        for (const VRKStr& text : pair->name)
            if (text.getLength() != 0) add(text);
    if (mLocatorTone.getLength() != 0) add(mLocatorTone);
}

// Voices keep the position and velocity they were last given, so a lasting sound needs this call
// every frame while the airplane moves.
void CPlaneSfx::FollowVehicle(int32_t voice) const
{
    const SPosition& position = mVehicle.GetPosition();
    const SVector& velocity = mVehicle.GetInertialVelocity();
    gSfxManager->setPositionDouble(voice, position.longitude.value(), position.latitude, position.altitude);
    gSfxManager->setVelocity(
        voice, static_cast<float>(velocity.x), static_cast<float>(velocity.y), static_cast<float>(velocity.z));
}

// Starts the wind above 20 ft/s and stops it at exactly 20 or below. A voice that has ended by
// itself counts as not playing and is started again while the speed holds.
void CPlaneSfx::UpdateWind()
{
    constexpr double kWindSpeed = 20.0; // ft/s; the air is heard above it
    const double speed = mVehicle.GetInertialVelocity().Length();
    int32_t& voice = mVoices[kWindVoice];
    const bool playing = voice != 0 && gSfxManager->isPlaying(voice);
    if (!playing) {
        if (speed > kWindSpeed) PlayEvent(STag('wind'), 0);
    } else if (speed <= kWindSpeed) {
        gSfxManager->stop(voice);
        voice = 0;
    } else {
        FollowVehicle(voice);
        SetWindLevels(voice);
    }
}

// Runs the base class first, then each airplane sound. For a vehicle that is not the user's, it
// stops everything and returns, so UpdateEngines is not reached either.
void CPlaneSfx::Update()
{
    CVehicleSfx::Update();
    // Another vehicle's airframe is not heard.
    if (!IsUserVehicle()) {
        StopAll();
        return;
    }
    UpdateWind();
    if (mVoices[kFlapVoice] != 0) FollowVehicle(mVoices[kFlapVoice]);
    UpdateGyros();
    UpdateFlaps();
    int32_t& gearMotor = mVoices[kGearMotorVoice];
    if (gearMotor != 0) {
        if (gSfxManager->isPlaying(gearMotor)) FollowVehicle(gearMotor);
        else gearMotor = 0;
    }
    UpdateMarkers();
    UpdateGearHorn();
    UpdateLocator();
    UpdateStallHorn();
    UpdateIdents();
    UpdateEngines();
}

// Serves the marker lamps as well as the audio switches. Without an audio panel or the hook,
// everything reads as off.
bool CPlaneSfx::IsRadioSwitchOn(int32_t which) const
{
    const auto on = gVehicleRadioSoundHooks.isSwitchOn;
    return mAudioPanel && on && on(mAudioPanel, which);
}

// With no tone playing, looks for lit lamps and starts one; with one playing, follows the vehicle
// and the panel's volume. A playing tone goes on while at least one lamp is lit, so if the middle
// lamp replaces the outer, the outer tone first runs out and the middle tone starts after that.
void CPlaneSfx::UpdateMarkers()
{
    using Hooks = SVehicleRadioSoundHooks;
    int32_t& voice = mVoices[kMarkerVoice];
    const bool selected = IsRadioSwitchOn(Hooks::kMarkerAudio);
    static constexpr struct {
        int32_t lamp;
        uint32_t event;
    } kLamps[] = {{Hooks::kOuterLamp, 'outr'}, {Hooks::kMiddleLamp, 'midl'}, {Hooks::kInnerLamp, 'innr'}};
    if (voice == 0 || !gSfxManager->isPlaying(voice)) {
        voice = 0;
        if (!selected) return;
        // A later lamp's tone replaces an earlier one's.
        for (const auto& lamp : kLamps)
            if (IsRadioSwitchOn(lamp.lamp)) PlayEvent(STag(lamp.event), 0);
        return;
    }
    FollowVehicle(voice);
    if (gVehicleRadioSoundHooks.markerVolume)
        gSfxManager->setVolume(voice, gVehicleRadioSoundHooks.markerVolume(mAudioPanel) / mVolumeDivisor);
    bool lit = false;
    for (const auto& lamp : kLamps) lit = lit || IsRadioSwitchOn(lamp.lamp);
    if (!lit || !selected) {
        gSfxManager->stop(voice);
        voice = 0;
    }
}

// Starts the horn again whenever it has ended while the warning is still active, so a short sound
// file repeats.
void CPlaneSfx::UpdateGearHorn()
{
    int32_t& voice = mVoices[kGearHornVoice];
    if (!mAirplane->IsGearWarningActive()) {
        if (voice != 0) gSfxManager->stop(voice);
        voice = 0;
    } else if (voice == 0 || !gSfxManager->isPlaying(voice)) {
        voice = 0;
        if (gSfxManager->IsCockpitSoundOn(0)) PlayEvent(STag('gwrn'), 0);
    } else {
        FollowVehicle(voice);
    }
}

bool CPlaneSfx::HearsDistressOn(void* com, int32_t comSwitch) const
{
    // The distress frequency, tuned exactly.
    constexpr double kDistressFrequency = 121.5;
    const auto frequency = gVehicleRadioSoundHooks.activeFrequency;
    // The exact comparison can work because 121.5 has an exact binary form. The cheap tests come
    // first and also keep a null radio or hook from being used.
    return mLocatorTone.getLength() != 0 && com && frequency && IsRadioSwitchOn(comSwitch) &&
           frequency(com) == kDistressFrequency;
}

// Stops the tone when the transmitter goes quiet or neither COM hears it any longer, and starts it
// when the locator transmits and at least one COM does. Either receiver is enough.
void CPlaneSfx::UpdateLocator()
{
    if (!mLocator) return;
    using Hooks = SVehicleRadioSoundHooks;
    int32_t& voice = mVoices[kLocatorVoice];
    const bool heard = HearsDistressOn(mCom[0], Hooks::kCom1Audio) || HearsDistressOn(mCom[1], Hooks::kCom2Audio);
    const bool playing = voice != 0 && gSfxManager->isPlaying(voice);
    if (!mLocator->IsTransmitting() || (playing && !heard)) {
        if (voice != 0) gSfxManager->stop(voice);
        voice = 0;
    } else if (!playing) {
        voice = 0;
        if (heard) PlayEvent(STag('_elt'), 0);
    }
}

void CPlaneSfx::UpdateStallHorn()
{
    // IsStallWarningActive fills this in, and it becomes the volume of a horn that is already
    // playing; the frame that starts the horn does not set it.
    double amount = 0.0;
    const bool active = mAirplane->IsStallWarningActive(&amount) != 0;
    int32_t& voice = mVoices[kStallVoice];
    if (!active) {
        if (voice != 0) gSfxManager->stop(voice);
        voice = 0;
    } else if (voice == 0 || !gSfxManager->isPlaying(voice)) {
        voice = 0;
        if (gSfxManager->IsCockpitSoundOn(0)) PlayEvent(STag('stal'), 0);
    } else {
        FollowVehicle(voice);
        gSfxManager->setVolume(voice, static_cast<float>(amount / mVolumeDivisor));
    }
}

// Counts down one timer per receiver, in the 1/65536 s units of gFrameTime. The periods 0xA0000,
// 0x80000 and 0x50000 are 10, 8 and 5 seconds. The timers start at zero, so the first call finds
// all three due. The order of the two arrays must match that of kIdentPeriods.
void CPlaneSfx::UpdateIdents()
{
    using Hooks = SVehicleRadioSoundHooks;
    void* const radios[3] = {mNav[0], mNav[1], mAdf};
    const int32_t switches[3] = {Hooks::kNav1Audio, Hooks::kNav2Audio, Hooks::kAdfAudio};
    for (int i = 0; i < 3; ++i) {
        mIdentTimers[i] -= gFrameTime;
        if (mIdentTimers[i] > 0) continue;
        // The next round comes a period after this frame, whether or not
        // this one spoke.
        mIdentTimers[i] = kIdentPeriods[i];
        if (!radios[i] || !IsRadioSwitchOn(switches[i]) || !gSfxManager->IsCockpitSoundOn(0)) continue;
        VRKStr ident;
        const auto station = gVehicleRadioSoundHooks.stationIdent;
        if (station && station(radios[i], ident)) SpeakIdent(ident.getText());
    }
}

// Works only in the inside view. Outside, mGyroPoweredBefore keeps its last value: power that was
// on before and is still on goes straight to the loop when the view returns, while power that came
// on in between starts with the spin-up.
void CPlaneSfx::UpdateGyros()
{
    if (mView != 0 || !mGyroPower) return;
    const int32_t on = mGyroPower->IsOn();
    int32_t& voice = mVoices[kGyroVoice];
    const bool playing = voice != 0 && gSfxManager->isPlaying(voice);
    if (!on) {
        if (playing) {
            gSfxManager->stop(voice);
            voice = 0;
        }
    } else {
        // Power that was already on finds the gyros running.
        if (!playing) PlayEvent(STag(mGyroPoweredBefore ? 'gyrl' : 'gyro'), 0);
        if (voice != 0) FollowVehicle(voice);
    }
    mGyroPoweredBefore = on;
}

void CPlaneSfx::UpdateFlaps()
{
    if (!mFlapControl) return;
    const double position = mFlapControl->GetAngle();
    const double notch = mFlapControl->GetActualDetent();
    // Both the angle and the notch must differ from the last recorded move. Until then the old
    // values stay, so a notch that changes before the flaps move is still measured from where it
    // began.
    if (position == mFlapPositionBefore || notch == mFlapNotchBefore) return;
    if (gSfxManager->IsAirframeSoundOn(0)) {
        // Entry 0 is a move of one notch. From notch 1 to 3 the difference is 2, so 'flpd' plays
        // entry 1; from 3 to 2 'flpu' plays entry 0.
        const int32_t entry = std::abs(static_cast<int32_t>(notch - mFlapNotchBefore)) - 1;
        PlayEvent(STag(notch > mFlapNotchBefore ? 'flpd' : 'flpu'), entry);
    }
    // Recorded even with airframe sounds off, so that switching them on later does not play a move
    // already made.
    mFlapPositionBefore = position;
    mFlapNotchBefore = notch;
}

// Indexes the tables by distance from '0' or 'A', so their order must stay as it is. For 'c',
// folding gives 'C' and index 2, charlie.wav. The result points to static text and is never null.
const char* CPlaneSfx::IdentWord(char c)
{
    static const char* const kDigits[] = {"zero.wav", "one.wav", "two.wav", "three.wav", "four.wav", "five.wav",
        "six.wav", "seven.wav", "eight.wav", "nine.wav"};
    static const char* const kLetters[] = {"alpha.wav", "bravo.wav", "charlie.wav", "delta.wav", "echo.wav",
        "foxtrot.wav", "golf.wav", "hotel.wav", "india.wav", "juliett.wav", "kilo.wav", "lima.wav", "mike.wav",
        "november.wav", "oscar.wav", "papa.wav", "quebec.wav", "romeo.wav", "sierra.wav", "tango.wav", "uniform.wav",
        "victor.wav", "whiskey.wav", "x-ray.wav", "yankee.wav", "zulu.wav"};
    if (c >= '0' && c <= '9') return kDigits[c - '0'];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
    return "";
}

// Opens all the words in one call and spaces them by start delay. Words of 0.6 s and 0.4 s
// followed by a third start at 0, 1.1 and 2.0 seconds.
void CPlaneSfx::SpeakIdent(const char* ident) const
{
    if (!ident) return;
    float delay = 0.0f;
    for (int32_t i = 0; i < kIdentCapacity && ident[i] != '\0'; ++i) {
        const int32_t handle = gSfxManager->openSound(IdentWord(ident[i]), &mVehicle, kCockpitMode, mView);
        gSfxManager->setFlags(handle, kUnplacedFlags);
        gSfxManager->setStartDelay(handle, delay);
        // A word that could not start still keeps its half-second gap.
        delay += gSfxManager->getDuration(handle) + 0.5f;
    }
}

// Only the spin-up matters here. The loop is not opened in this call; the event is left pending,
// and HandlePendingEvent then starts 'gyrl'.
void CPlaneSfx::OnSoundFinished(int32_t, STag event)
{
    if (event.getCode() == 'gyro') SetPendingEvent(event);
}

void CPlaneSfx::HandlePendingEvent(STag event)
{
    if (event.getCode() == 'gyro') PlayEvent(STag('gyrl'), 0);
    CVehicleSfx::HandlePendingEvent(event);
}
