// CVehicle: construction, the equipment's stream items, copying and the life
// cycle.
#include "sim/vehicle/vehicle.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/file_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "platform/assertion.h"
#include "scenery/cameras/camera.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/objects/world_globals.h"
#include "sim/body/bounding_surface_manager.h"
#include "shell/startup/settings.h"
#include "sim/air.h"
#include "sim/loads/variable_load.h"
#include "sim/ports/port.h"
#include "sim/situation.h"
#include "sim/vehicle/black_box_recorder.h"
#include "sim/wheels/suspension_manager.h"

// The vehicle reaches most of its equipment through this table of calls, so an entry left unset
// has to mean "not available". Test an entry before calling it, as the code below does: without a
// create entry, for instance, the item's object in a stream is passed over and its pointer stays
// null.
SVehicleEquipmentHooks gVehicleEquipmentHooks;
SVehicleHooks gVehicleHooks;
SVehicleSoundHooks gVehicleSoundHooks;
int32_t gCockpitDisplay = 1;
int32_t gDisplayFlagA = 0;
int32_t gDisplayFlagB = 0;
int32_t gPanelSelection = 0;

namespace {

constexpr uint32_t kVehicleGestalt = kGestaltVehicle | kGestaltNameLabel;

// A named check that reports and lets the work go on.
void check(bool holds, const char* expression)
{
    // The line reported is the one in this helper, the same for every caller, so the expression
    // text is what tells one failed check from another. The caller still has to cope with the bad
    // state afterwards.
    if (!holds) platform::checkFailed(expression, ZAV_SOURCE_FILE, __LINE__);
}

// Takes the pointer by reference so that it is null afterwards. The rest of the class reads a null
// pointer as "this vehicle has none", and a second call on the same member does nothing.
template <class T> void deleteItem(T*& item)
{
    delete item;
    item = nullptr;
}

// Reading an item: the checks for its stream kind, a new item from `make`
// where the vehicle stream brings one; false when nothing reads it.
template <class T, class Make>
bool readItem(T*& item, Make make, const char* absent, const char* present, CStream& stream)
{
    // Only a vehicle stream creates items; any other kind reads new state into the item that is
    // already there. In a vehicle stream the last one wins: a second 'fman' reports "fuel ==
    // NULL", drops the first fuel manager and reads into a fresh one.
    if (stream.GetStreamTag().getCode() == kVehicleStream) {
        check(item == nullptr, absent);
        deleteItem(item);
        item = make();
    } else {
        check(item != nullptr, present);
    }
    // Null here means that `make` had nothing to give or that a stream other than the vehicle's
    // speaks of an item the vehicle lacks. The object must still be consumed, or its contents
    // would be taken for the vehicle's own tags.
    if (!item) {
        // Nothing to read into: the item's object is passed over.
        stream.SkipObject();
        return false;
    }
    item->ReadObject(stream, true);
    return true;
}

// A clone of another vehicle's manager, or nothing.
template <class T> T* cloneOwn(const T* item) { return item ? item->Clone() : nullptr; }

// A clone of another vehicle's item for this one, or nothing.
CEquipment* cloneItem(const CEquipment* item, const SEquipmentEntry& entry, CVehicle& vehicle)
{
    if (!item || !entry.clone) return nullptr;
    return entry.clone(*item, vehicle);
}

// Covers the calls that take the item alone and whose result is not needed. Calls with more
// arguments, or with an answer, test the item and the entry themselves.
template <class Call> void with(CEquipment* item, Call call)
{
    if (item && call) call(*item);
}

} // namespace

CVehicle::CVehicle()
{
    mType = 'comp';
    SetGestalt(kVehicleGestalt);
    SetDetailLevel(0);
    mInfoDisplayMode = 0;
}

CVehicle::~CVehicle()
{
    // The pilot object and the flight plan are not part of DeleteEquipment, so they are deleted
    // separately below.
    DeleteEquipment();
    mWeightImages.clear();
    mFuelImages.clear();
    mRecorder.reset();
    deleteItem(mFlightPlan);
    deleteItem(mAIPilotObject);
}

void CVehicle::DeleteEquipment()
{
    // Frees the owned equipment and leaves each pointer null, so the vehicle can be given new
    // items afterwards. The AI pilot, the flight plan, the recorder and the panel images stay.
    deleteItem(mCockpit);
    deleteItem(mSuspension);
    deleteItem(mFuel);
    deleteItem(mEngine);
    deleteItem(mSystems);
    deleteItem(mGearManager);
    deleteItem(mLights);
    deleteItem(mLoads);
    deleteItem(mPorts);
    deleteItem(mRadio);
    deleteItem(mSoundEffects);
}

// ---------------------------------------------------------------- streams

bool CVehicle::ReadManaged(CEquipment*& item, const SEquipmentEntry& entry, const char* absent, const char* present,
    CStream& stream, STag type)
{
    // The type reaches nothing but the create call, and readItem makes that call only for a
    // vehicle stream. A missing create entry gives null, which readItem turns into a skipped
    // object.
    auto make = [&]() { return entry.create ? entry.create(*this, type) : nullptr; };
    return readItem(item, make, absent, present, stream);
}

void CVehicle::ReadUIImage(SUIImagesList& list, CStream& stream)
{
    // The order name, x, y is the one WriteTags uses for these images; change both together. Each
    // tag adds one image at the end, so repeated tags build up the list in file order.
    auto image = std::make_unique<SUIImage>();
    stream.ReadString(image->name);
    stream.ReadInt(image->x);
    stream.ReadInt(image->y);
    list.push_back(std::move(image));
}

void CVehicle::ReadFlightPlan(CStream& stream)
{
    VRKStr name;
    // The stream holds just the name; the plan itself is read from a file of its own. The name is
    // therefore fully consumed here, and each early return below leaves the stream ready for the
    // next tag.
    stream.ReadString(name);
    check(mFlightPlan == nullptr, "flightPlan != NULL");
    deleteItem(mFlightPlan);
    // The name is written back where it was read, whether the plan opened
    // or not: a save must not leave a reloaded vehicle without its plan.
    mFlightPlanFile = name;
    // Name and stream kind belong together: WriteFlightPlanFile writes the name only into a stream
    // of this same kind. A plan named by a situation is thus saved with the situation and does not
    // end up in the vehicle file.
    mFlightPlanStream = stream.GetStreamTag().getCode();
    const SFlightPlanEntry& entry = gVehicleEquipmentHooks.flightPlan;
    // A name from data is opened bare: one that could leave the data folder
    // reads as a file that does not open.
    std::unique_ptr<CFileStream> file;
    if (isSafeDataFileName(name.getText())) {
        file = std::make_unique<CFileStream>("", name.getText(), "rb", 'none', false, kTextStream);
        // A file that did not open is dropped, so the single null test below covers both a refused
        // name and a missing file.
        if (!file->IsOpen()) file.reset();
    }
    if (!file) {
        // A plan that is not there costs the plan only, as a damaged one
        // does; it is told once the vehicle is read and has its name.
        mMissingFlightPlan = name.getText();
        return;
    }
    if (!entry.create) return;
    mFlightPlan = entry.create(*this, STag());
    // Outside the try on purpose of scope: running out of memory goes up to the caller, while
    // trouble in the plan's contents is caught below.
    if (!mFlightPlan) VRK_RAISE("No memory for new flight plan", gMsgOutOfMemory);
    // A damaged plan costs the plan only: the vehicle, and every other one
    // of the situation, loads without it.
    try {
        mFlightPlan->ReadObject(*file, true);
    } catch (const VRK_BasicException& failure) {
        // The plan may be half read at this point, so it is removed whole. The file name recorded
        // above stays, and a later save still writes it.
        deleteItem(mFlightPlan);
        std::fprintf(stderr, "Flight plan file %s not read: %s; the vehicle goes without a flight plan\n",
            file->GetSourceName(), failure.getMessage());
    }
}

int CVehicle::ReadTag(STag tag, CStream& stream)
{
    // Each case has to consume exactly the value its tag carries, since the next read starts where
    // this one stops. Tags not known here go to the base class. Items follow one of two patterns:
    // most go through readItem, which creates only for a vehicle stream, while the cockpit, lights
    // and pilot are created here whatever the stream.
    SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    const bool vehicleStream = stream.GetStreamTag().getCode() == kVehicleStream;
    const bool situationStream = stream.GetStreamTag().getCode() == kSituationStream;
    // A history file is the user's own, named after data: it may set the
    // hours and nothing else (no file it names is opened, no equipment made).
    if (stream.GetStreamTag().getCode() == kHistoryStream && tag.getCode() != 'HOBS' && tag.getCode() != 'TAKT')
        return CStreamableObject::ReadTag(tag, stream);
    switch (tag.getCode()) {
    case 'acid': stream.ReadString(mTailNumber); return kTagHandled;
    case 'make': stream.ReadString(mMake); return kTagHandled;
    case 'mini': stream.ReadString(mMiniPanel); return kTagHandled;
    case 'maxM': stream.ReadDouble(mMaximumMass); return kTagHandled;
    // This tag and 'gerU' carry no value; their presence is the flag. The systems may not have
    // been read yet, in which case only the flag is kept and Initialize powers them up from it.
    case 'engE': SetEnginesRunning(1); return kTagHandled;
    case 'gerU': mGearUp = 1; return kTagHandled;
    case 'HOBS':
    case 'TAKT': {
        double hours = 0.0;
        stream.ReadDouble(hours);
        if (tag.getCode() == 'HOBS') SetHobbsTime(hours);
        else SetTachTime(hours);
        return kTagHandled;
    }
    case 'uwgt': ReadUIImage(mWeightImages, stream); return kTagHandled;
    case 'uful': ReadUIImage(mFuelImages, stream); return kTagHandled;
    // Only the type and the file name are kept here. The effects themselves are made in EndRead,
    // once the whole object has been read.
    case 'sfxd': stream.ReadTagValue(mSoundType); stream.ReadString(mSoundFile); return kTagHandled;
    case 'fplf': ReadFlightPlan(stream); return kTagHandled;
    case 'ckmg':
        // Unlike readItem, this reads into a cockpit that already exists, without a report and in
        // any kind of stream. A loose 'ckpt' entry met earlier may have created it, and both then
        // fill the same object.
        if (!mCockpit && hooks.cockpit.create) mCockpit = hooks.cockpit.create(*this, STag());
        if (!mCockpit) {
            stream.SkipObject();
            return kTagHandled;
        }
        mCockpit->ReadObject(stream, true);
        // An empty cockpit is deleted so that a null pointer is the one sign of "no cockpit" for
        // the cameras, the mouse and the messages.
        if (hooks.cockpit.holdsNothing && hooks.cockpit.holdsNothing(*mCockpit)) deleteItem(mCockpit);
        return kTagHandled;
    case 'ckpt':
        // A panel entry loose in the vehicle's object, as files written by
        // writing the cockpit's entries without their 'ckmg' have it.
        if (!vehicleStream) return CSimulatedObject::ReadTag(tag, stream);
        if (!mCockpit && hooks.cockpit.create) mCockpit = hooks.cockpit.create(*this, STag());
        if (!mCockpit) return kTagHandled;
        // The entry's tag has been read already, so the cockpit is given the tag to handle instead
        // of a whole object to read.
        mCockpit->ReadTag(tag, stream);
        if (hooks.cockpit.holdsNothing && hooks.cockpit.holdsNothing(*mCockpit)) deleteItem(mCockpit);
        return kTagHandled;
    case 'elec': {
        STag type;
        stream.ReadTagValue(type);
        // The type stands before the object and must be read in each kind of stream to get to it.
        // It chooses what is created, though, and creation belongs to the vehicle stream, so
        // elsewhere it is cleared.
        if (!vehicleStream) type = STag();
        ReadManaged(mSystems, hooks.systems, "system == NULL", "system != NULL", stream, type);
        return kTagHandled;
    }
    case 'engm':
        // The order of the tests matters: true from ReadManaged is what guarantees an engine to
        // look into. An engine manager that holds nothing is removed, and the vehicle then counts
        // as having no engine.
        if (ReadManaged(mEngine, hooks.engine, "engine == NULL", "engine != NULL", stream) && hooks.engine.holdsNothing &&
            hooks.engine.holdsNothing(*mEngine))
            deleteItem(mEngine);
        return kTagHandled;
    case 'fman':
        if (ReadManaged(mFuel, hooks.fuel, "fuel == NULL", "fuel != NULL", stream) && hooks.fuel.holdsNothing &&
            hooks.fuel.holdsNothing(*mFuel))
            deleteItem(mFuel);
        return kTagHandled;
    case 'sspm':
        // The suspension, the ports and the loads are classes known here, so they are made
        // directly and not through the table. The suspension also needs its owner from the start.
        if (readItem(mSuspension, [this] { return new CSuspensionManager(this); }, "suspension == NULL",
                "suspension != NULL", stream) &&
            mSuspension->IsEmpty())
            deleteItem(mSuspension);
        return kTagHandled;
    case 'psys':
        readItem(mPorts, [] { return new CPortManager; }, "pitotStaticSystem == NULL", "pitotStaticSystem != NULL",
            stream);
        return kTagHandled;
    case 'rdmn': ReadManaged(mRadio, hooks.radio, "radio == NULL", "radio != NULL", stream); return kTagHandled;
    case 'vLdm':
        readItem(mLoads, [] { return new CVariableLoadManager; }, "vLoad == NULL", "vLoad != NULL", stream);
        return kTagHandled;
    case 'germ':
        // A situation carries the gear's state only, and a vehicle without gear passes over it
        // without a report. The gear is made from the vehicle stream alone; other kinds are
        // skipped.
        if (situationStream) {
            if (mGearManager) mGearManager->ReadObject(stream, true);
            else stream.SkipObject();
        } else if (vehicleStream) {
            // The empty text can never be reported: readItem uses it for streams other than the
            // vehicle's, and this branch is taken for that one only.
            ReadManaged(mGearManager, hooks.gear, "gearManager == NULL", "", stream);
        } else {
            stream.SkipObject();
        }
        return kTagHandled;
    case 'ltmn':
        // Lights are not replaced as other items are: a second 'ltmn' raises, in whichever stream
        // it comes. A missing create entry skips the object, but a create call that returns null
        // raises too.
        if (mLights) VRK_RAISE("Already have vehicle light manager for this plane", gMsgInternalError);
        if (!hooks.lights.create) {
            stream.SkipObject();
            return kTagHandled;
        }
        mLights = hooks.lights.create(*this, STag());
        if (!mLights) VRK_RAISE("No memory for new vehicle light manager", gMsgOutOfMemory);
        mLights->ReadObject(stream, true);
        return kTagHandled;
    case 'pilt': {
        // A pilot read flies the vehicle, as 'aion' says. A second pilot
        // replaces the first.
        SetAIPilot(1);
        deleteItem(mAIPilotObject);
        // The AI flag set above stands even when no pilot object can be made; only the object's
        // data is passed over.
        if (!hooks.pilot.create) {
            stream.SkipObject();
            return kTagHandled;
        }
        mAIPilotObject = hooks.pilot.create(*this, STag());
        if (mAIPilotObject) mAIPilotObject->ReadObject(stream, true);
        else stream.SkipObject();
        return kTagHandled;
    }
    default: return CSimulatedObject::ReadTag(tag, stream);
    }
}

int CVehicle::EndRead()
{
    // Waits until now because the name used in the message may follow the plan's tag in the
    // stream. Clearing the text makes the report come once, even if the vehicle is read again from
    // another stream.
    if (!mMissingFlightPlan.empty()) {
        std::fprintf(stderr, "Can't open flight plan file %s for %s; the vehicle goes without a flight plan\n",
            mMissingFlightPlan.c_str(), vehicleLabel(this).c_str());
        mMissingFlightPlan.clear();
    }
    // The null test keeps effects made by an earlier read, so reading a situation into a vehicle
    // already loaded does not build them a second time.
    if (mSoundFile.getLength() != 0 && !mSoundEffects) {
        mSoundEffects = CreateSoundEffects();
        ReadSoundEffects();
    }
    return CSimulatedObject::EndRead();
}

void CVehicle::ReadSoundEffects()
{
    // A refused or missing sound file is no error: the effects object stays as created, simply
    // with nothing read into it.
    if (!mSoundEffects || !isSafeDataFileName(mSoundFile.getText())) return;
    CFileStream file("world", mSoundFile.getText(), "rb", 'none', false, kTextStream);
    if (file.IsOpen()) mSoundEffects->ReadObject(file, true);
}

CEquipment* CVehicle::CreateSoundEffects()
{
    return gVehicleEquipmentHooks.sound.create ? gVehicleEquipmentHooks.sound.create(*this, STag()) : nullptr;
}

void CVehicle::WriteTags(CStream& stream)
{
    // The kind of stream decides what is saved. A situation gets the state of the equipment, a
    // vehicle stream the description of the vehicle, and any other kind what the base class writes
    // and no more.
    CSimulatedObject::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    // An absent item writes neither tag nor object. The two must stay paired, as the reader
    // expects an object right after the tag.
    auto item = [&stream](uint32_t tag, const char* comment, CEquipment* object) {
        if (!object) return;
        stream.WriteTag(tag, comment);
        object->WriteObject(stream);
    };
    if (kind == kSituationStream) {
        // The user's airplane keeps its tail number (and with it the call
        // sign its conversations use) from one load to the next.
        if (mGivenTailNumber.getLength() != 0) {
            stream.WriteTag('acid', "---- tail number ----");
            stream.WriteString(mGivenTailNumber);
        }
        WriteFlightPlanFile(stream);
        item('fman', "---- fuel ----", mFuel);
        item('engm', "---- engine ----", mEngine);
        // The systems cannot use the helper above because their type goes between tag and object.
        // It is written even when typeOf is missing, as an empty tag, since ReadTag reads a type
        // every time and would otherwise lose its place.
        if (mSystems) {
            stream.WriteTag('elec', "---- system ----");
            const auto typeOf = gVehicleEquipmentHooks.systems.typeOf;
            stream.WriteTagValue(typeOf ? typeOf(*mSystems) : STag());
            mSystems->WriteObject(stream);
        }
        item('rdmn', "---- radio manager ----", mRadio);
        item('vLdm', "---- Variable Load manager ----", mLoads);
        item('psys', "---- Pitot -Static System ----", mPorts);
        item('germ', "---- landing gear manager ---", mGearManager);
        item('pilt', "---- AI pilot ----", mAIPilotObject);
    } else if (kind == kVehicleStream) {
        // As an object under its tag: its entries loose in the vehicle's
        // object would not be read back as a cockpit.
        item('ckmg', "---- cockpit manager ----", mCockpit);
        WriteFlightPlanFile(stream);
        item('sspm', "---- suspension ----", mSuspension);
        item('rdmn', "---- radio manager ----", mRadio);
        if (mSoundFile.getLength() != 0) {
            stream.WriteTag('sfxd', "---- sfx data file ----");
            stream.WriteTagValue(mSoundType);
            stream.WriteString(mSoundFile);
        }
        item('ltmn', "---- vehicle light manager ---", mLights);
        // Zero stands for "not given" and is left out. The same holds for the empty names around
        // it: a tag that is absent leaves the reader's member as it was.
        if (mMaximumMass != 0.0) {
            stream.WriteTag('maxM', "-- max mass --");
            stream.WriteDouble(mMaximumMass);
        }
        // One tag is written for each image, with name, x and y in the order ReadUIImage reads
        // them. An empty list writes nothing.
        auto images = [&stream](uint32_t tag, const char* comment, const SUIImagesList& list) {
            for (const auto& image : list) {
                stream.WriteTag(tag, comment);
                stream.WriteString(image->name);
                stream.WriteInt(image->x);
                stream.WriteInt(image->y);
            }
        };
        images('uwgt', "-- UI Weight Image --", mWeightImages);
        images('uful', "-- UI Fuel Image --", mFuelImages);
        if (mMiniPanel.getLength() != 0) {
            stream.WriteTag('mini', "---- mini cockpit panel ----");
            stream.WriteString(mMiniPanel);
        }
    }
}

// ---------------------------------------------------------------- copies

CWorldObject* CVehicle::Clone() const
{
    // The assignment does the work, so the copy gets its own equipment, bound to it and not to the
    // source. The caller owns the result.
    auto* copy = new CVehicle;
    *copy = *this;
    return copy;
}

CVehicle& CVehicle::operator=(const CVehicle& other)
{
    // Needed for more than speed: each item below is deleted before its counterpart is cloned, so
    // assigning a vehicle to itself would clone from freed objects.
    if (this == &other) return *this;
    CSimulatedObject::operator=(other);
    mSoundType = other.mSoundType;
    mSoundFile = other.mSoundFile;
    mCockpitSwitch = other.mCockpitSwitch;
    mCockpitToggle = other.mCockpitToggle;
    mMagneticVariation = other.mMagneticVariation;
    mEnginesRunning = other.mEnginesRunning;
    mGearUp = other.mGearUp;
    mMaximumMass = other.mMaximumMass;
    mIcing = other.mIcing;
    mVariationCountdown = other.mVariationCountdown;
    mMake = other.mMake;
    mTailNumber = other.mTailNumber;
    mGivenTailNumber = other.mGivenTailNumber;
    mCallSign = other.mCallSign;
    mLandingState = other.mLandingState;
    mTakeoffState = other.mTakeoffState;
    const SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    // The old item is dropped first, then the other's is cloned for this vehicle. If the source
    // has none, or its entry has no clone call, this vehicle ends up without the item instead of
    // keeping its old one or sharing the source's.
    auto replace = [this](CEquipment*& mine, const CEquipment* theirs, const SEquipmentEntry& entry) {
        deleteItem(mine);
        mine = cloneItem(theirs, entry, *this);
    };
    replace(mCockpit, other.mCockpit, hooks.cockpit);
    deleteItem(mSuspension);
    mSuspension = cloneOwn(other.mSuspension);
    // Clone takes no vehicle here, unlike the clone calls of the table, so the new suspension has
    // to be told whose it is.
    if (mSuspension) mSuspension->SetOwner(this);
    replace(mFuel, other.mFuel, hooks.fuel);
    replace(mEngine, other.mEngine, hooks.engine);
    replace(mGearManager, other.mGearManager, hooks.gear);
    replace(mSystems, other.mSystems, hooks.systems);
    replace(mRadio, other.mRadio, hooks.radio);
    replace(mLights, other.mLights, hooks.lights);
    deleteItem(mSoundEffects);
    // Sound effects are not cloned but made anew and read from their file. This relies on
    // mSoundFile having been copied above, so keep that assignment ahead of this block.
    if (other.mSoundEffects) {
        mSoundEffects = CreateSoundEffects();
        ReadSoundEffects();
        if (mSoundEffects && hooks.sound.camera && mCameraManager && mCameraManager->GetCurrentCamera())
            hooks.sound.camera(*mSoundEffects, mCameraManager->GetCurrentCamera()->GetTag().getCode());
    }
    deleteItem(mLoads);
    mLoads = cloneOwn(other.mLoads);
    deleteItem(mPorts);
    mPorts = cloneOwn(other.mPorts);
    return *this;
}

// ---------------------------------------------------------------- life

void CVehicle::Initialize()
{
    const SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    // Looks like assigning the flag to itself, but the call also powers up the systems. While
    // reading, the 'engE' tag may have come before the systems existed; by now they do.
    SetEnginesRunning(mEnginesRunning);
    if (mGearUp) with(mGearManager, hooks.gear.raise);
    if (mCameraManager) mCameraManager->SetCockpitManager(mCockpit);
    CSimulatedObject::Initialize();
    PlacementChanged();
    with(mSystems, hooks.systems.initialize);
    // After the systems: a radio manager read before them binds its radios now.
    with(mRadio, hooks.radio.initialize);
    with(mFuel, hooks.fuel.initialize);
    with(mEngine, hooks.engine.initialize);
    with(mCockpit, hooks.cockpit.initialize);
    if (mSoundEffects && hooks.sound.camera && mCameraManager && mCameraManager->GetCurrentCamera())
        hooks.sound.camera(*mSoundEffects, mCameraManager->GetCurrentCamera()->GetTag().getCode());
    if (mModelManager) {
        // The surfaces are built again on each call, so the old ones are freed first. Without a
        // model manager this is skipped and whatever surfaces exist are kept.
        delete mBoundingSurfaces;
        mBoundingSurfaces = nullptr;
        BuildBoundingSurfaces(1);
    }
    if (mSuspension) mSuspension->Prepare();
    with(mGearManager, hooks.gear.initialize);
    if (mPorts) {
        // Icing is cleared at every start, but the pressure needs an atmosphere and is set only in
        // the full simulation. The check merely reports missing air, which is why Air() is tested
        // again before its use.
        mPorts->SetIcing(0);
        if (IsFullSimulation()) {
            check(Air() != nullptr, "Air()");
            if (Air())
                mPorts->UpdatePressure(GetStaticAirPressure(), Air()->GetDensity(), mBodyAirVelocity, mBodyAngularVelocity);
        }
    }
    // Only the user's vehicle records. An existing recorder is kept, so a second Initialize does
    // not throw away what has been recorded.
    if (TestGestalt(kGestaltUserVehicle) && !mRecorder)
        mRecorder = std::make_unique<CBlackBoxRecorder>(this, kVehicleRecorderBytes);
    AssignCallSign();
    LoadHistory();
}

void CVehicle::SetReady()
{
    CSimulatedObject::SetReady();
    PlacementChanged();
    // Comes after the placement has been renewed, so the systems restart with the vehicle where it
    // now stands.
    with(mSystems, gVehicleEquipmentHooks.systems.restart);
    UpdateMagneticVariation();
    with(mAIPilotObject, gVehicleEquipmentHooks.pilot.restart);
}

void CVehicle::SetRunning(int running)
{
    CSimulatedObject::SetRunning(running);
    // Refreshed on starting only; stopping leaves the last value in place.
    if (running) UpdateMagneticVariation();
}

void CVehicle::Shutdown()
{
    CSimulatedObject::Shutdown();
    with(mCockpit, gVehicleEquipmentHooks.cockpit.shutdown);
    SaveHistory();
}

int CVehicle::SetUserControlled(int on)
{
    const SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    // Releasing control prefers the call that switches everything off. The second branch serves
    // both taking control and a release for which deactivateAll is missing: with `on` 0 it then
    // becomes setActive(0).
    if (mCockpit && !on && hooks.cockpit.deactivateAll) hooks.cockpit.deactivateAll(*mCockpit);
    else if (mCockpit && hooks.cockpit.setActive) hooks.cockpit.setActive(*mCockpit, on);
    if (mEngine && hooks.engine.enableControls) hooks.engine.enableControls(*mEngine, on);
    if (mRadio && hooks.radio.setActive) hooks.radio.setActive(*mRadio, on);
    if (mSoundEffects && hooks.sound.setActive) hooks.sound.setActive(*mSoundEffects, on);
    // Giving up control saves the history as Shutdown does, so the record does not depend on an
    // orderly end of the vehicle.
    if (!on) SaveHistory();
    return CSimulatedObject::SetUserControlled(on);
}

int CVehicle::ActivateControls(int on)
{
    if (mEngine && gVehicleEquipmentHooks.engine.setControlsActive)
        gVehicleEquipmentHooks.engine.setControlsActive(*mEngine, on);
    return CSimulatedObject::ActivateControls(on);
}

void CVehicle::PlacementChanged() { CSimulatedObject::PlacementChanged(); }

void CVehicle::RenderShadow()
{
    if (airShadowFlag >= 1) CSimulatedObject::RenderShadow();
}

void CVehicle::PublishCamera()
{
    CSimulatedObject::PublishCamera();
    const SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    const CCamera* camera = mCameraManager ? mCameraManager->GetCurrentCamera() : nullptr;
    // With no current camera the tag is 0, and the sound effects are still told.
    const uint32_t tag = camera ? camera->GetTag().getCode() : 0;
    // This only ever switches the cockpit off, when the view has left it. Returning to the cockpit
    // camera does not switch it on here.
    if (!CockpitCameraCurrent() && mCockpit && hooks.cockpit.setActive) hooks.cockpit.setActive(*mCockpit, 0);
    if (mSoundEffects && hooks.sound.camera) hooks.sound.camera(*mSoundEffects, tag);
}

int CVehicle::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    // Returning 1 means the message is taken and goes no further. The order is camera messages,
    // radio data, the engine, the systems and last the base class, so an earlier one can keep a
    // message from those after it.
    const SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    if (group == 'aCam') {
        switch (id) {
        case 'cock': {
            int32_t view = 0;
            // The message counts as taken even when there is no cockpit or no view number; nothing
            // else gets to try it.
            if (!mCockpit || !message || !message->GetInt(view)) return 1;
            const bool shown = CockpitCameraCurrent();
            // The checklists' highlight and end carry the panel and the
            // gauge in their user fields.
            const STag panel(static_cast<uint32_t>(message->GetUser(EventMessage::DATATAG)));
            const STag gauge(static_cast<uint32_t>(message->GetUser(EventMessage::UNIT)));
            // The checklist comes first and is asked even when the cockpit is not in view; `shown`
            // tells it which is the case. Only if it declines does the ordinary view change
            // follow, and that needs the cockpit camera.
            if (hooks.cockpit.checklistView && hooks.cockpit.checklistView(*mCockpit, view, panel, gauge, shown))
                return 1;
            if (shown && hooks.cockpit.cameraView) hooks.cockpit.cameraView(*mCockpit, view);
            return 1;
        }
        // These camera messages are taken without any action. Other ids of the group fall through
        // to the handlers below.
        case 'demo':
        case 'ecam':
        case 'edit':
        case 'flyb':
        case 'icam':
        case 'obsv':
        case 'spot': return 1;
        default: break;
        }
    }
    if (message && message->GetSystem() == 'radi' && (id == 'getd' || id == 'setd')) {
        void* radio = FindRadio(static_cast<uint32_t>(message->GetUser(EventMessage::UNIT)),
            static_cast<uint32_t>(message->GetUser(EventMessage::HARDWARE)), 1);
        // A 'getd' hands back the radio found, which may be null, so the sender must test it. A
        // 'setd' for a radio not found changes nothing, yet is still taken.
        if (id == 'getd') message->SetVoid(radio);
        else if (radio && hooks.radio.takeMessage) hooks.radio.takeMessage(radio, *message);
        return 1;
    }
    // The engine sees each message that got this far, whatever its id, and only an answer of
    // exactly 1 stops it here.
    if (mEngine && hooks.engine.receiveMessage && hooks.engine.receiveMessage(*mEngine, id, group, message) == 1)
        return 1;
    // The gauges the vehicle owns ask and set its systems through it; the
    // systems' own announcements ('chan') do not come back to them this way.
    if ((id == 'getd' || id == 'setd') && mSystems && hooks.systems.receiveMessage &&
        hooks.systems.receiveMessage(*mSystems, id, group, message) == 1)
        return 1;
    return CSimulatedObject::ReceiveMessage(id, group, message);
}

CEquipment* CVehicle::GetMouseCockpit() const
{
    // All three must hold: a cockpit, the cockpit camera in view, and the user's own vehicle.
    // Other vehicles therefore never react to the mouse, even when seen from inside.
    return mCockpit && CockpitCameraCurrent() && TestGestalt(kGestaltUserVehicle) ? mCockpit : nullptr;
}

int CVehicle::CockpitMouse(int kind, int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture)
{
    // The kind is 0 for a press, 1 for a drag, 2 for a move and 3 for a release, as the four
    // handlers below pass it. The answer is 0, not taken, when no cockpit can be clicked.
    const auto mouse = gVehicleEquipmentHooks.cockpit.mouse;
    CEquipment* cockpit = GetMouseCockpit();
    if (!cockpit || !mouse) return 0;
    return mouse(*cockpit, kind, x, y, buttons, capture);
}

// A gauge that captured the press gets the held polls and the release
// itself (its MouseHeld and MouseReleased); else the vehicle passes them on.
int CVehicle::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler)
{
    CEventHandler* capture = nullptr;
    const int taken = CockpitMouse(0, x, y, buttons, capture);
    // `handler` is changed only when the press was taken; otherwise the caller's value stays as it
    // was.
    if (taken) handler = capture ? capture : this;
    return taken;
}

int CVehicle::OnMouseDrag(int32_t x, int32_t y, int32_t buttons)
{
    // A capture matters at the press alone, so what the cockpit might put here is dropped, as in
    // the two handlers that follow.
    CEventHandler* unused = nullptr;
    return CockpitMouse(1, x, y, buttons, unused);
}

int CVehicle::OnMouseMove(int32_t x, int32_t y)
{
    CEventHandler* unused = nullptr;
    return CockpitMouse(2, x, y, 0, unused);
}

int CVehicle::OnMouseUp(int32_t x, int32_t y, int32_t buttons)
{
    CEventHandler* unused = nullptr;
    return CockpitMouse(3, x, y, buttons, unused);
}

void CVehicle::CreateDefaultCameras()
{
    const bool airplane = gAirplaneHooks.isAirplane && gAirplaneHooks.isAirplane(this);
    // Only reports: a vehicle that is not an airplane is stripped down below all the same.
    check(airplane, "NotApprovedForThis");
    CSimulatedObject::CreateDefaultCameras();
    // From here the vehicle is cut down to what traffic needs: cockpit, fuel, loads, ports, radio,
    // panel images and recorder all go. Engine, gear, suspension, lights and sound effects stay,
    // and the systems lose just their cockpit parts.
    deleteItem(mCockpit);
    deleteItem(mFuel);
    with(mSystems, gVehicleEquipmentHooks.systems.dropCockpitParts);
    deleteItem(mLoads);
    deleteItem(mPorts);
    deleteItem(mRadio);
    mWeightImages.clear();
    mFuelImages.clear();
    mRecorder.reset();
    // Traffic keeps a radio manager for the systems' communication radio,
    // so that it still talks to ATC.
    const SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    if (!mSystems || !hooks.radio.create) return;
    // A fresh manager replaces the one deleted above, so that it starts without the old radios and
    // gets just the 'comm' one. Without such a subsystem, or without the calls to find and
    // register it, the manager stays but has no radio given to it here.
    mRadio = hooks.radio.create(*this, STag());
    if (!mRadio || !hooks.systems.findSubsystemOfType || !hooks.radio.registerRadio) return;
    if (void* comm = hooks.systems.findSubsystemOfType(*mSystems, 'comm')) hooks.radio.registerRadio(*mRadio, comm);
}

void CVehicle::AddEquipmentFiles(StringList& files, int pass)
{
    const SVehicleEquipmentHooks& hooks = gVehicleEquipmentHooks;
    // The pass number, 1 to 3, comes from AddFiles, AddFilesPass2 and AddFilesPass3 and is handed
    // on to each item. Items that are absent or have no addFiles call add nothing.
    auto add = [&files, pass](CEquipment* item, const SEquipmentEntry& entry) {
        if (item && entry.addFiles) entry.addFiles(*item, files, pass);
    };
    add(mCockpit, hooks.cockpit);
    add(mEngine, hooks.engine);
    add(mSoundEffects, hooks.sound);
    // Lights have nothing that a later pass would find.
    if (pass == 1) add(mLights, hooks.lights);
    add(mSystems, hooks.systems);
}

void CVehicle::AddFiles(StringList& files)
{
    CSimulatedObject::AddFiles(files);
    // Names are kept bare in the vehicle and get their folder here: a sound file "a.sfx" is listed
    // as "world\a.sfx", a mini panel under "data\". The folder must agree with the one
    // ReadSoundEffects opens.
    if (mSoundFile.getLength() != 0) files.add(new VRKStr(VRKStr("world\\").concat(mSoundFile.getText())));
    if (mMiniPanel.getLength() != 0) {
        files.add(new VRKStr(VRKStr("data\\").concat(mMiniPanel.getText())));
        const auto panelFiles = gVehicleEquipmentHooks.cockpit.panelFiles;
        if (panelFiles) panelFiles(mMiniPanel.getText(), files);
    }
    // Asked for after the vehicle's own files; the two later passes go straight to the equipment.
    AddEquipmentFiles(files, 1);
}

void CVehicle::AddFilesPass2(StringList& files)
{
    CSimulatedObject::AddFilesPass2(files);
    AddEquipmentFiles(files, 2);
}

void CVehicle::AddFilesPass3(StringList& files)
{
    CSimulatedObject::AddFilesPass3(files);
    AddEquipmentFiles(files, 3);
}

void CVehicle::ReloadBitmaps() { with(mCockpit, gVehicleEquipmentHooks.cockpit.reloadBitmaps); }

// ---------------------------------------------------------------- small services

void CVehicle::SetAIPilotObject(CEquipment* pilot)
{
    // The vehicle owns the pilot from here on. Setting the same object again must do nothing, as
    // the delete below would free the very one being kept. The AI flag is not touched; SetAIPilot
    // and RemoveAIPilot deal with that.
    if (pilot == mAIPilotObject) return;
    deleteItem(mAIPilotObject);
    mAIPilotObject = pilot;
}

void CVehicle::SetFlightPlan(CEquipment* plan)
{
    // Ownership passes to the vehicle here too, and this test keeps the present plan from being
    // deleted and then stored. Null is allowed and removes the plan together with its file name,
    // so a save no longer mentions it.
    if (plan == mFlightPlan) return;
    deleteItem(mFlightPlan);
    mFlightPlan = plan;
    // A plan given in flight is not the file's: the name no longer holds it.
    mFlightPlanFile = VRKStr();
    mFlightPlanStream = 0;
}

// The plan's file, in the kind of stream that named it: the vehicle file
// names its own plan, a situation the plan it gave the vehicle.
void CVehicle::WriteFlightPlanFile(CStream& stream) const
{
    // Called for both the situation and the vehicle stream; this test lets at most one of them
    // carry the name.
    if (mFlightPlanFile.getLength() == 0 || stream.GetStreamTag().getCode() != mFlightPlanStream) return;
    stream.WriteTag('fplf', "---- flight plan file ----");
    stream.WriteString(mFlightPlanFile);
}

void CVehicle::RemoveAIPilot()
{
    // The radio's ATC state is reset while the pilot still exists; then the object goes and the
    // flag is cleared, so the vehicle no longer counts as flown by AI.
    with(mRadio, gVehicleEquipmentHooks.radio.resetATC);
    deleteItem(mAIPilotObject);
    mAIPilot = 0;
}

void CVehicle::AlignCursor()
{
    // The cursor is looked up by id once and then kept. As long as it is not found, each call
    // tries again.
    if (!mCursor && gSituation) mCursor = gSituation->FindById("cursor");
    if (mCursor) mCursor->SetAngles(mAngles);
}

void CVehicle::SelectPanel(int32_t n)
{
    const auto hasCockpits = gVehicleEquipmentHooks.cockpit.hasCockpits;
    // Stored one higher than asked, so panel 0 gives 1 and stays distinct from the initial 0.
    // Without a cockpit that has panels, the selection is left alone.
    if (mCockpit && hasCockpits && hasCockpits(*mCockpit)) gPanelSelection = n + 1;
}

bool CVehicle::CockpitCameraCurrent() const
{
    const CCamera* camera = mCameraManager ? mCameraManager->GetCurrentCamera() : nullptr;
    return camera && camera->GetTag().getCode() == 'cock';
}

int CVehicle::CockpitQuery()
{
    const auto query = gVehicleEquipmentHooks.cockpit.query;
    // The answer 0 covers every case in which the cockpit cannot be asked: another camera in view,
    // no cockpit, or no query call. CockpitCommand below does the same.
    return CockpitCameraCurrent() && mCockpit && query ? query(*mCockpit) : 0;
}

int CVehicle::CockpitCommand(int32_t a, int32_t b)
{
    const auto command = gVehicleEquipmentHooks.cockpit.command;
    return CockpitCameraCurrent() && mCockpit && command ? command(*mCockpit, a, b) : 0;
}

bool CVehicle::HasMiniPanel(VRKStr& name) const
{
    // The name is assigned even when the answer is false, so the caller then gets an empty string
    // and not its old text.
    name = mMiniPanel;
    return mMiniPanel.getLength() != 0;
}

bool CVehicle::IsRecording() const { return mRecorder && mRecorder->IsRecording(); }
bool CVehicle::IsReplaying() const { return mRecorder && mRecorder->IsReplaying(); }

int32_t CVehicle::GetEngineState(int32_t n) const
{
    const SEngineEntry& entry = gVehicleEquipmentHooks.engine;
    // A vehicle without an engine manager answers 1, the same as one whose engines are all in
    // state 1. With n above 0 the answer is that engine's own state; with 0 or less it sums up all
    // of them.
    if (!mEngine || !entry.engineState) return 1;
    if (n > 0) return entry.engineState(*mEngine, n);
    const int32_t count = entry.engineCount ? entry.engineCount(*mEngine) : 0;
    // Engines are numbered from 1. States 1, 3, 1 stop the loop at the second engine and give 5;
    // with no engines the loop does not run and the answer is 1.
    for (int32_t i = 1; i <= count; ++i)
        if (entry.engineState(*mEngine, i) != 1) return 5;
    return 1;
}

// The angle is turned from radians to degrees before the variation, already in degrees, is taken
// off. The result is not brought into 0 to 360: a heading of 5 degrees with a variation of 12
// gives -7.
double CVehicle::GetMagneticHeading() const { return mAngles.y * 180.0 / 3.14159265358979323846 - mMagneticVariation; }

bool CVehicle::ToggleVehicleFlags(int32_t bits)
{
    // True only if all the given bits were clear before. Each bit flips by itself, so mixed bits
    // swap: flags 0101 toggled with 0011 become 0110, and the answer is false because one of the
    // two was set.
    const bool wereClear = (mVehicleFlags & bits) == 0;
    mVehicleFlags ^= bits;
    return wereClear;
}

void CVehicle::ClearVehicleFlags(int32_t bits)
{
    if (TestVehicleFlags(bits)) mVehicleFlags &= ~bits;
}

void CVehicle::UnlockThrottles()
{
    if (mEngine && gVehicleEquipmentHooks.engine.lockThrottles) gVehicleEquipmentHooks.engine.lockThrottles(*mEngine, false);
}

void CVehicle::LockThrottles()
{
    if (mEngine && gVehicleEquipmentHooks.engine.lockThrottles) gVehicleEquipmentHooks.engine.lockThrottles(*mEngine, true);
}

double CVehicle::IndicatedToTrue(double speed) const
{
    // The simple simulation, and a vehicle without air, make no difference between the two speeds.
    if (IsLoFidelitySim() || !Air()) return speed;
    const double ratio = Air()->GetDensityRatio();
    // Thinner air means a higher true speed: at a density ratio of 0.25 the root is 0.5, and 100
    // indicated becomes 200 true. A ratio of zero or less cannot be divided by and leaves the
    // speed unchanged.
    return ratio > 0.0 ? speed / std::sqrt(ratio) : speed;
}

double CVehicle::TrueToIndicated(double speed) const
{
    if (IsLoFidelitySim() || !Air()) return speed;
    const double ratio = Air()->GetDensityRatio();
    // The inverse of IndicatedToTrue, with the same exceptions, so a speed taken through both
    // comes back: 200 true at a ratio of 0.25 gives 100.
    return ratio > 0.0 ? speed * std::sqrt(ratio) : speed;
}

int32_t CVehicle::GetBrakeState() const
{
    return mSuspension && mSuspension->AnyParkingBrake() ? 1 : 0;
}

int CVehicle::IsOnGround() const
{
    // The contact state itself, not a yes or no: the engines cut their
    // ignition when the airframe touches (kContactPart) or floats, never when
    // the airplane rolls on its wheels.
    if (!mGroundContact) return 0;
    // The wheels' summary is used only in the full simulation and with a suspension; otherwise the
    // bounding surfaces answer. Callers should compare with the contact constants and not merely
    // test for nonzero.
    if (IsFullSimulation() && mSuspension) return mSuspension->GetContactSummary();
    return mBoundingSurfaces ? mBoundingSurfaces->GetContactState() : kContactNot;
}

int CVehicle::IsGearDown() const
{
    const auto call = gVehicleEquipmentHooks.gear.isDown;
    // Without a gear manager, or without the call, both this and IsGearUp answer 1. The two are
    // therefore not opposites, and neither may be worked out by negating the other.
    return mGearManager && call ? call(*mGearManager) : 1;
}

int CVehicle::IsGearUp() const
{
    const auto call = gVehicleEquipmentHooks.gear.isUp;
    return mGearManager && call ? call(*mGearManager) : 1;
}

void CVehicle::ToggleGear() { with(mGearManager, gVehicleEquipmentHooks.gear.toggle); }

int CVehicle::SetEnginesRunning(int flag)
{
    // Any nonzero flag is kept as true. The systems are powered up only when switching on; a flag
    // of 0 just clears the state and returns 0, as does a vehicle without systems.
    mEnginesRunning = flag != 0;
    const auto powerUp = gVehicleEquipmentHooks.systems.powerUp;
    if (mSystems && flag && powerUp) return powerUp(*mSystems);
    return 0;
}

int CVehicle::RadioQuery(int32_t a, int32_t b) const
{
    const auto call = gVehicleEquipmentHooks.radio.query;
    return mRadio && call ? call(*mRadio, a, b) : 0;
}

int32_t CVehicle::RadioManagerCount() const
{
    const auto call = gVehicleEquipmentHooks.radio.count;
    return mRadio && call ? call(*mRadio) : 0;
}

bool CVehicle::AreEnginesAllRunning() const
{
    const auto call = gVehicleEquipmentHooks.engine.allRunning;
    return mEngine && call && call(*mEngine);
}

int CVehicle::SoundEffectsEvent(int32_t a)
{
    const auto call = gVehicleEquipmentHooks.sound.event;
    return mSoundEffects && call ? call(*mSoundEffects, a) : 0;
}

void CVehicle::GlobalEvent(void* object)
{
    if (gVehicleSoundHooks.globalEvent) gVehicleSoundHooks.globalEvent(object);
}

bool CVehicle::IsNearViewer() const
{
    const SVector offset = mPosition.VectorFrom(gEyePosition);
    // Only x and z count, so a vehicle far above or below the eye but close to it in plan is still
    // near. A distance exactly at the limit is not.
    return std::sqrt(offset.x * offset.x + offset.z * offset.z) < kNearViewerDistance;
}

std::string vehicleLabel(const CVehicle* vehicle)
{
    if (!vehicle) return "a vehicle";
    const std::string name = vehicle->GetName().getText();
    const std::string file = vehicle->GetStaticDataFile().getText();
    // Uses whatever is known: the name "Alpha" with the file "alpha.veh" gives "Alpha
    // (alpha.veh)", either one alone stands by itself, and with neither the text is "a vehicle".
    // The result is never empty, so messages can use it as it is.
    if (name.empty()) return file.empty() ? "a vehicle" : file;
    return file.empty() ? name : name + " (" + file + ")";
}
